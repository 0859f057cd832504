// The commands of an engine dialog: the closing buttons with the per-dialog checks
// that may keep a dialog open, the save-preset command, the routing of every other
// command to the dialog's controls, and a sheet page's apply with the sheet-wide
// work (storing the settings, the administrator's locks).
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;

// WM_COMMAND of an engine dialog after the common steps: the fixed command ids, the
// closing buttons, the save-preset command and the routing to the controls.
INT_PTR HandleDialogCommand(SettingsContext* ctx, DialogPage* dialog, HWND window, WPARAM wParam, LPARAM lParam);
// PSN_APPLY of a page: the dialog's own rule, the sheet-wide work on the top page.
INT_PTR HandlePageApply(SettingsContext* ctx, DialogPage* dialog, HWND window);
