// The one dialog procedure behind every engine dialog and property page, the page
// procedure every page passes through first, and the deferred end of a dialog's
// setup. The dialog procedure finds its context in the dialog's user data and its
// dialog row by window, and routes what it does not handle itself to the controls.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;

// The dialog procedure of every engine dialog; the context is WM_INITDIALOG's lParam.
INT_PTR GenericDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The page procedure of every engine property page; the page's parameter is the context.
INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The deferred part of a dialog's setup: fit the children into the client area, show
// the unbound ones, enable the dialog and refresh everything.
void FinishDialogSetup(SettingsContext* ctx, HWND window);
