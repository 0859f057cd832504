// Stamps and font lists (row 1 of the interface library's module table): what the
// other modules' dialogs take from it.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;

// The margin dialog's and the finishing dialogs' numeric edit fields: 1 when it
// handled the message.
int HandleNumericEditFields(SettingsContext* ctx, HWND dialog, int control, UINT message, WPARAM wParam,
                            LPARAM lParam);
