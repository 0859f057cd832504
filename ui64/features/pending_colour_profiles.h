// The colour-profile module's pieces the file dialogs call: the check of a chosen
// profile file and the hook of the profile variant of the file-reference dialog.
#pragma once

#include "platform/commdlg.h"

namespace qvexui {

// 1 when the file at `path` is a colour-matching profile the driver accepts, else 0.
int CheckColorProfileHeader(const WCHAR* path);
// The hook procedure of the profile file dialog; 1 for messages it consumes.
UINT_PTR ColorProfileFileHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qvexui
