// Node queries by setting id: the compiled model description's items, options and
// file-wide names as the rest of the core asks for them.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The model description's "UIResDLLName" text (UTF-16), or null.
LPCWSTR GetUiResourceDllName(const SettingsContext* ctx);
