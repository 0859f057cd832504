// The tray choices of the chapter dialog and of the cover, separator-sheet,
// back-cover and reverse-cover dialogs: each tray the printer reported as a default
// for that sheet is marked with a note, and the tray labels beside them are painted.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DialogControlRow;

// Fills the chapter dialog's tray choice when `control` is it (WM_INITDIALOG). 1 handled.
int FillChapterTrayChoice(SettingsContext* ctx, HWND dialog, DialogControlRow* control);
// The sheet dialogs' tray choices and the tray labels of all five dialogs. 1 handled.
int HandleSheetTrayDialog(SettingsContext* ctx, HWND dialog, DialogControlRow* control, WORD dialogId, UINT message,
                          UINT_PTR wParam, LONG_PTR lParam);
