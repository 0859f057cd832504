// Resets of the dialog area's files, which QvexResetDialogArea calls, and the
// pieces its files share. Nothing outside platform/ includes it.
#pragma once

#include <string>
#include <vector>

#include "platform/commdlg.h"

void QvexResetDialogs();
void QvexResetMenus();
void QvexResetPropertySheets();
void QvexResetFileDialogs();
// Writes several files picked in `folder` into a multiple-selection request as the
// explorer style does (the folder, a NUL, each name and a NUL, a final NUL) with
// nFileOffset at the first name; FNERR_BUFFERTOOSMALL (the size needed in the
// first character) when nMaxFile is too small, else 0.
DWORD QvexWriteFileList(OPENFILENAMEW* request, const std::u16string& folder, const std::vector<std::u16string>& names);
void QvexResetHelpAndShell();
