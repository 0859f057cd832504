// The starting settings record of a context: the printer's stored default record
// when it belongs to this driver and model, else a record built field by field from
// the model's defaults; the private header and the tests that decide whether a
// caller's private part is taken, converted version by version, or replaced.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// Verdicts on a caller's private part.
enum PrivatePartClass : int { kPrivatePartAccept = 0, kPrivatePartConvert = 1, kPrivatePartReplace = 2 };

// A fresh settings buffer for the context, built for level `mode` (0-3); the
// context's own settings pointer is unchanged. Null without a context or memory.
// The caller owns the buffer (GlobalFree).
BYTE* CreateDefaultSettingsBuffer(SettingsContext* ctx, int mode);
// The same, choosing whether the work settings (and the expected model file version)
// take their model defaults after the printer's default record was adopted; a
// library that leaves them at zero passes FALSE.
BYTE* CreateSettingsBufferVariant(SettingsContext* ctx, int mode, BOOL refreshWorkDefaults);

// Fills the context's current record with defaults.
void BuildDefaultSettings(SettingsContext* ctx);
// The steps of the build, also called alone.
void FillModelDefaults(SettingsContext* ctx);
// What a library's build of FillModelDefaults does its own way: which settings keep
// their values instead of taking the model's default (the preset number always takes
// it), and the UI language the two language settings take.
struct DefaultsVariant {
    bool (*keepsValue)(SettingsContext* ctx, WORD id);
    WORD (*languageId)(SettingsContext* ctx);
};
void FillModelDefaultsVariant(SettingsContext* ctx, const DefaultsVariant& variant);
void SetEnvironmentBytes(SettingsContext* ctx);
// The environment bytes with the two companion-program flags read from the registry
// (a library's build of the step) or cleared (the core's).
void SetEnvironmentBytesVariant(SettingsContext* ctx, BOOL readCompanionPrograms);
void RefreshWorkFieldDefaults(SettingsContext* ctx);
void SetDriverVersionText(SettingsContext* ctx);
void FinishDefaultSettings(SettingsContext* ctx);

// The private header: signature, qdmPageWeaver and the words from byte 349 on; the
// texts and blocks of bytes 228-348.
void WritePrivateHeader(BYTE* record, const SettingsContext* ctx);
void WritePrivateHeaderStrings(BYTE* record, const SettingsContext* ctx);

// The printer's stored default record into the context's current record: 1 when it
// was copied and is of this model and private size, else 0.
int AdoptPrinterDefaultDevmode(SettingsContext* ctx);
// Replaces the current record by the printer's stored one when that one is current
// and carries the same sizes and driver version.
void AdoptCurrentPrinterDevmode(SettingsContext* ctx);

// Writes the field's model default into the field.
void ResetFieldToDefault(SettingsContext* ctx, FieldDescriptor* field);
// The same for setting `id`, as the rule engine's value check resets a field.
void ResetFieldToModelDefault(SettingsContext* ctx, WORD id);

// Identity tests of a whole settings record (1236 bytes at least); 0 for null.
int IsPrivatePartWellFormed(const BYTE* record);
int IsPrivatePartCurrent(const BYTE* record);
int IsPrivatePartSameModel(const BYTE* record);
int IsPrivatePartSameModelAndSize(const BYTE* record);
// The classification of a caller's private part (PrivatePartClass).
int ClassifyPrivatePart(const BYTE* record);

// The record's version against the driver's: -1 for null, else CompareDriverVersions.
int CheckDevmodeVersion(const BYTE* record);
// The verdict on a record's version against the driver's (both major * 100 + minor,
// compared unsigned): 2 when both majors are below 3 or the record's major is older,
// 1 for an older minor of the same major (convert), 0 for the same or a newer minor
// or a newer major (take as it is).
int CompareDriverVersions(DWORD recordVersion, DWORD driverVersion);

// Converts the context's current record (a copy of `record`) when its version is an
// older minor: 1 when the model's action ran, else 0. The version word is then the
// driver's, whether or not the action exists.
int UpgradeOldDevmode(const BYTE* record, SettingsContext* ctx);
// Runs the model's conversion action for every version after `fromVersion` up to
// `toVersion`. 1 when the model has the action, else 0.
int RunDevmodeConversionSteps(DWORD fromVersion, DWORD toVersion, SettingsContext* ctx);
