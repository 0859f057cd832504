// What the dialog engine asks of the file-dialog code: the record of a file dialog
// completed for its kind, the dialog run with its checks, the filter of a kind.
#pragma once

#include "platform/commdlg.h"

struct SettingsContext;
struct DialogPage;

namespace qvexui {

// Completes the record for the row's file-dialog kind: flags, filter, title, folder.
int PrepareFileDialog(SettingsContext* ctx, DialogPage* dialog, OPENFILENAMEW* request);
// Runs the open or save dialog of the row's kind and checks the chosen file;
// non-zero when a file was chosen (its path in `file`).
int RunCheckedFileDialog(HWND owner, SettingsContext* ctx, DialogPage* dialog, OPENFILENAMEW* request, WCHAR* file);
// The filter pattern of a file dialog ("*.qst", "*.bmp", "*.qpo", "*.qcm" or "*.*").
const WCHAR* GetFileDialogFilter(const DialogPage* dialog);
// Case-blind compare of a file name's last four characters with the row's filter
// extension; "*.*" accepts all.
int MatchFileExtension(const DialogPage* dialog, const WCHAR* lastFour);
}  // namespace qvexui
