// The settings record of the driver interface's export in its defaults mode, on a
// context the caller holds.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Brings `ctx` to the printer's defaults and copies the settings record (the
// driver's whole record, UTF-16 public part) into `out`; its size, or -1.
int ExportDefaultSettingsRecord(SettingsContext* ctx, BYTE* out);
