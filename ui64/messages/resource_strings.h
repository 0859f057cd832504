// The resource strings of the printer-interface library: the language-independent
// common resource library beside the model's resource library.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The common resource library of the driver, loaded on first use and kept in the
// context; null when it cannot be loaded.
HMODULE GetCommonResourceModule(SettingsContext* ctx);
