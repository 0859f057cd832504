// Stamps and font lists (row 1 of the interface library's module table): what the
// other modules' dialogs take from it.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;

// The margin dialog's and the finishing dialogs' numeric edit fields: 1 when it
// handled the message.
int HandleNumericEditFields(SettingsContext* ctx, HWND dialog, int control, UINT message, WPARAM wParam,
                            LPARAM lParam);

// Fills font list `list` of `dialog` and selects the face of setting `faceId`, or the
// default face, or the first entry; the chosen face is stored back.
void FillFontList(SettingsContext* ctx, HWND dialog, WORD list, WORD faceId);
// The list's selection into its setting and its face into setting `faceId`.
void StoreFontChoice(SettingsContext* ctx, HWND dialog, WORD list, WORD faceId);
// Selects the default face (or the locked face the dialog keeps) in list `list`.
void ResetFontChoice(SettingsContext* ctx, HWND dialog, WORD control, WORD faceId, WORD list);
