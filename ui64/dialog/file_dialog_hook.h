// The hook procedure of the engine's common file dialogs: it sets the file-dialog
// result (save, load, delete) and serves the extra controls of the templates.
#pragma once

#include "platform/commdlg.h"

// Answers 1 for messages it consumes, 0 to let the common dialog go on.
UINT_PTR FileDialogHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
