// The file dialogs of the dialog table: the kind a row's flags name, the request
// record completed for it (flags, filter, title, default name, start folder), the
// dialog run with the kind's check of the chosen file, and the folder remembered per
// kind.
#pragma once

#include "platform/commdlg.h"

struct SettingsContext;
struct DialogPage;

namespace qvexui {

// The file-dialog kinds: the bits of a dialog row's flag word.
enum : DWORD {
    kFileKindOpenSettings = 0x100,
    kFileKindSettingsFile = 0x200,
    kFileKindBitmap = 0x400,
    kFileKindSaveOverlay = 0x800,
    kFileKindReferOverlay = 0x1000,
    kFileKindSaveSettings = 0x2000,
    kFileKindColourProfile = 0x4000,
    kFileKindSpoolFolder = 0x8000,
};
// The launcher's text buffers (name, start folder, title, filter) hold this many
// characters each.
constexpr int kFileDialogTextChars = 1025;
// A path the settings-file checks accept is shorter than this.
constexpr int kLongestSavePath = 259;

// True when any kind other than the colour-profile bit is set; the negation.
bool IsFileDialogEntry(const DialogPage* dialog);
bool IsPlainDialogEntry(const DialogPage* dialog);
// The filter pattern of a file dialog ("*.qst", "*.bmp", "*.qpo" or "*.qcm").
const WCHAR* GetFileDialogFilter(const DialogPage* dialog);
// Compares a file name's last four characters with the row's filter extension, each
// letter exactly or as its upper case; a pattern "*.*" accepts all.
int MatchFileExtension(const DialogPage* dialog, const WCHAR* lastFour);
// Completes the record for the row's file-dialog kind: flags, filter, title, default
// name, hook and start folder. 1 when done.
int PrepareFileDialog(SettingsContext* ctx, DialogPage* dialog, OPENFILENAMEW* request);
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

// The remembered-folder key of the row's kind ("OpenFilePath" ...); null for a kind
// without one.
const WCHAR* GetRememberedFolderKey(const DialogPage* dialog);
// The kind's remembered folder into `buffer` (260 characters); its length.
DWORD ReadRememberedFolder(SettingsContext* ctx, const DialogPage* dialog, WCHAR* buffer);
// Remembers the folder of `path` whose name begins at `nameOffset`: a drive root keeps
// its backslash, any other folder is stored without one.
void RememberFileFolder(SettingsContext* ctx, const DialogPage* dialog, int nameOffset, const WCHAR* path);
// The file last chosen in a checked file dialog and the offset of its name; empty
// when none.
const WCHAR* GetLastChosenFile(SettingsContext* ctx, WORD* nameOffset);

}  // namespace qvexui
