// How the printer-interface library takes settings records from outside: the
// spooler's conversions between record layouts, and the merge of a caller's record
// into a settings context.
#pragma once

#include "core/settings/merge_flags.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The merge flag words the library's callers pass to AdoptIncomingDevmode.
enum : DWORD {
    kAdoptDocumentNoSheet = kMergeUnusedBit29 | kMergeRun | kMergeRunLegacy,  // ORed with the header's fMode
    kAdoptDeviceSheets = kMergeLock26 | kMergeRunLegacy | kMergeUnusedBit1,
    kAdoptQueryPrint = kMergeLock27 | kMergeRunLegacy,
    kAdoptDeviceCapabilities = kMergeActionOnly | kMergeRunLegacy,
    kAdoptAfterSetup = kMergeLock26 | kMergeRunLegacy,
    kAdoptSettingsFileImport = kMergeNoReload | kMergeRunLegacy,
    kAdoptLockedSettingsDialog = kMergeLock26 | kMergeKeepDisabled | kMergeWorkPrompt | kMergeRunLegacy,
};

// Conversion modes of DrvConvertDevMode.
enum : DWORD { kConvertCurrent = 1, kConvert351 = 2, kConvertDriverDefault = 4 };
// Sizes of the older layout the 351 conversion writes.
constexpr WORD kLegacyPublicSize = 188;
constexpr WORD kLegacySpecVersion = 0x320;
constexpr WORD kLegacyDriverVersion = 0x350;

// True when `record` is given but its own public size ends before its field bits:
// nothing of it can be read, so a call that would read it refuses it instead.
bool IsCallerRecordTooShort(const DEVMODEW* record);
// Merges a caller's record (or none) into the context with the interface library's
// rules; 1, or 0 when a working copy cannot be allocated.
int AdoptIncomingDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD flags);
