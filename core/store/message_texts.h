// Message texts: strings of the model's resource library, completed with the
// current values of the settings they name.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Loads string `id` of the context's resource library into `buffer` (`size`
// characters, always terminated), completed with the current values when `complete`
// is non-zero. A missing library or string leaves the buffer empty.
void LoadMessageText(SettingsContext* ctx, UINT id, WCHAR* buffer, int size, BOOL complete);
