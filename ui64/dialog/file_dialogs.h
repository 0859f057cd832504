// The file dialogs of the dialog table: the kind a row's flags name, the request
// record completed for it (flags, filter, title, default name, start folder) and the
// folder remembered per kind. The dialog run with the kind's check of the chosen
// file is file_dialog_checks.h's.
#pragma once

#include "platform/commdlg.h"
#include "platform/wintypes.h"
#include "ui64/dialog/file_dialog_kinds.h"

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

namespace qvexui {

// The kind of a row whose flags name several: the first in the order 0x100, 0x200,
// 0x4000, 0x400, 0x800, 0x1000, 0x2000, 0x8000; null for a plain dialog.
const FileDialogKind* FindFileDialogKind(const DialogPage* dialog);

}  // namespace qvexui
