// The resource strings of the printer-interface library: the language-independent
// common resource library beside the model's resource library and the completion of
// loaded strings with the current settings. The three text rows handed to the
// graphics library by driver escape are escape_text_rows.h's.
#pragma once

#include "core/settings/escape_text_rows.h"
#include "platform/winuser.h"

struct SettingsContext;

// The escape that carries the text rows to the graphics library.
inline constexpr INT kSetOptionTextsEscape = 122;
// Rows of the escape text table before its zero row.
inline constexpr int kEscapeTextRowCount = 3;

// The common resource library of the driver, loaded on first use and kept in the
// context; null when it cannot be loaded (the next call tries again).
HMODULE GetCommonResourceModule(SettingsContext* ctx);

// Completes or replaces the text in `text` (`capacity` characters) by the
// completion rule of string `id`: the step LoadMessageText runs when asked to
// complete. A string without a rule keeps its text.
void AppendStringSuffix(SettingsContext* ctx, UINT id, WCHAR* text, int capacity);
