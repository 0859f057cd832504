// The starting settings record of a context: the printer's stored default record
// when it belongs to this driver, else a record built from the model's defaults.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// A fresh settings buffer for the context, built for level `mode` (0-3); the
// context's own settings pointer is unchanged. Null without a context or memory.
// The caller owns the buffer (GlobalFree).
BYTE* CreateDefaultSettingsBuffer(SettingsContext* ctx, int mode);

struct FieldDescriptor;

// The verdict on a record's version against the driver's (both major * 100 + minor,
// compared unsigned): 2 when both majors are below 3 or the record's major is older,
// 1 for an older minor of the same major (convert), 0 for the same or a newer minor
// or a newer major (take as it is).
int CompareDriverVersions(DWORD recordVersion, DWORD driverVersion);
// Runs the model's conversion action for every version after `fromVersion` up to
// `toVersion`. 1 when the model has the action, else 0.
int RunDevmodeConversionSteps(DWORD fromVersion, DWORD toVersion, SettingsContext* ctx);
// Writes the field's model default into the field.
void ResetFieldToDefault(SettingsContext* ctx, FieldDescriptor* field);
