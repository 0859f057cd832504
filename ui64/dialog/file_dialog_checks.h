// The file dialogs run with their checks: the chosen file is checked for its kind
// after the dialog closes (a settings file loads on trial, a save name fits and is no
// read-only preset, a bitmap or profile has its header), refused with the kind's
// message, and a confirmed file has its folder remembered.
#pragma once

#include "platform/commdlg.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;

namespace qvexui {

// Runs the open or save dialog of the row's kind and checks the chosen file;
// non-zero when a file was chosen, passed the check and was confirmed (its path in
// `file`, its folder remembered).
int RunCheckedFileDialog(HWND owner, SettingsContext* ctx, DialogPage* dialog, OPENFILENAMEW* request, WCHAR* file);

// The checks of the settings-file kinds. The save name: not empty, shorter than 259
// characters and not a read-only preset. The selection: every chosen file loads on
// trial (a file of another printer's section is rewritten under this printer's) and
// the settings are put back after each. 1 when accepted.
int CheckSettingsSaveName(HWND owner, SettingsContext* ctx, const DialogPage* dialog, const WCHAR* path);
int CheckSettingsFileSelection(HWND owner, SettingsContext* ctx, const DialogPage* dialog, const WCHAR* selection);
// The names of a multi-select answer (a folder, then names, each terminated, ended by
// an empty string) within `capacity` characters: 0 for an empty buffer, else the
// names after the folder, or 1 when there are none.
int CountSelectedNames(const WCHAR* selection, int capacity);
// The folder of a multi-select answer with a trailing backslash into `folder`; its
// length, 0 when it does not fit.
int GetSelectionFolder(const WCHAR* selection, WCHAR* folder, int capacity);
// Copies the name at `name` into `destination`; its length + 1, 0 for an empty name
// or one that does not fit.
int CopySelectedName(WCHAR* destination, int capacity, const WCHAR* name);

}  // namespace qvexui
