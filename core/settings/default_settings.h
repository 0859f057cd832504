// The starting settings record of a context: the printer's stored default record
// when it belongs to this driver, else a record built from the model's defaults.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// A fresh settings buffer for the context, built for level `mode` (0-3); the
// context's own settings pointer is unchanged. Null without a context or memory.
// The caller owns the buffer (GlobalFree).
BYTE* CreateDefaultSettingsBuffer(SettingsContext* ctx, int mode);
