// The fix-ups the status changes and Enable run on the settings: margins and shift,
// the OS kind, the mode forwarder, a record's user paper size and the action setting.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// The shift direction and horizontal shift back to their model defaults when the
// model cannot shift margins (capability 34 answers 0).
void ResetShiftWhenUnsupported(SettingsContext* ctx);
// The margin functions off: the shift direction to its default, the rest to 0.
void ClearMarginFunctions(SettingsContext* ctx);
// True when a margin status change needs its margins checked again.
bool NeedsMarginRecheck(SettingsContext* ctx, DWORD statusId);
// Clears the margin functions when margin selection is off.
void ClearMarginsIfSwitchedOff(SettingsContext* ctx);
// The environment's OS kind from the platform.
void SetOsKindByPlatform(SettingsContext* ctx);
// Code 1 re-derives the paper fields; any other code goes to the feature modules.
void RunModeForwarder(SettingsContext* ctx, WORD code);
// The user paper size of a status-7 record (second to fourth words) into the
// settings record, the size in tenths of a millimetre whatever the display unit;
// nothing while the size is too large for the public fields (qdmFuncSelectFreeShortOver).
void ApplyRecordPaperSize(SettingsContext* ctx, const void* record);
// Saves a job-type action setting under the common key "qdmAction" as a 16-bit
// value in `iniPath`; the descriptor is as it was afterwards.
int SaveActionSetting(SettingsContext* ctx, FieldDescriptor* field, LPCWSTR iniPath);
