// The number edit: a whole or fixed-point number followed by the item's unit text.
// A length setting (1/1200 inch) is shown and typed in the user's display unit, with
// one decimal in millimetres and two in inches; any other setting is its option code
// at the item's scale. Typing stores as it goes without a rule check; leaving the
// edit commits the value and checks the rules.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The number in `text` in units of 1/scale; 0 without digits or when it does not
// fit 32 bits. A "-" before the first digit makes it negative; the decimal separator
// is the language's.
LONG ParseDecimalText(const WCHAR* text, DWORD scale, const SettingsContext* ctx);
