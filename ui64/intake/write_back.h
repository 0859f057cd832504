// The write-back road of the printer-interface library: applying a sheet, turning
// the context's settings back into the caller's record and storing what must
// survive in printer data and the per-user INI file.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The apply step of a sheet page; the result of StoreSheetSettings.
int ApplySheetChanges(SettingsContext* ctx);
