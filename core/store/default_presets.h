// Default presets: the preset files an administrator ships with the driver, copied
// and converted into the user's preset list.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Rewrites settings file `target` from `source` through the context (loaded from
// the source's language section, exported into the target); the context's settings
// are unchanged afterwards. Nothing happens when the source does not exist.
void ConvertSettingsFile(LPCWSTR target, LPCWSTR source, DWORD flags, SettingsContext* ctx);
