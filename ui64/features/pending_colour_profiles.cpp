// TEMPORARY: the colour-profile module's check of a profile file and its file-dialog
// hook, still to come. Each definition does the least that keeps the file dialogs
// correct and goes when the module is built.

#include "ui64/features/pending_colour_profiles.h"

#include "ui64/dialog/file_dialog_hook.h"
#include "ui64/install/interface_paths.h"

namespace qvexui {

// A file that can be read is taken; its header is not looked at yet.
int CheckColorProfileHeader(const WCHAR* path) { return path != nullptr && IsFileReadable(path) ? 1 : 0; }

// The engine's own hook keeps the dialog's bookkeeping.
UINT_PTR ColorProfileFileHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return FileDialogHookProc(window, message, wParam, lParam);
}

}  // namespace qvexui
