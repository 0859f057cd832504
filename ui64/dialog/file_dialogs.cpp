// The file dialogs of the dialog table: which kind a row's flags name, what each kind
// offers (filter, title, default name, flags, start folder) and the folder remembered
// per kind in the printer's section of the user INI.

#include "ui64/dialog/file_dialogs.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

#include "core/settings/companion_tables.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/printer_data_names.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/printer_checks.h"
#include "ui64/base/ui_state.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/file_dialog_kinds.h"
#include "ui64/modules/cmm_profile_dialogs.h"

namespace qvexui {

namespace {

// Request flags by the button that opened the dialog, checked dialogs being built in.
constexpr DWORD kFlagsMultiOpen = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK |
                                  OFN_HIDEREADONLY;  // 0x81224
// OFN_PATHMUSTEXIST stands where the open masks have OFN_FILEMUSTEXIST, because the file to be
// saved may not exist yet. OFN_OVERWRITEPROMPT asks before an existing one is replaced.
constexpr DWORD kFlagsSave = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                             OFN_OVERWRITEPROMPT;  // 0x80826
constexpr DWORD kFlagsOpen = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY;  // 0x81024
// Without OFN_EXPLORER, the template and hook flags select the old-style dialog and its kind of
// hook procedure.
constexpr DWORD kFlagsSpoolFolder = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;   // 0x64
static_assert(kFlagsMultiOpen == 0x81224 && kFlagsSave == 0x80826 && kFlagsOpen == 0x81024 &&
              kFlagsSpoolFolder == 0x64);

// PrepareFileDialog looks the opener up here: these buttons get the save flags whatever kind the
// row has.
constexpr WORD kSaveButtons[] = {kIdc_OTHERS_BUTTON_SAVE, kIdc_MAINTENANCE_BUTTON_PRESET_SAVE,
                                 kIdc_PRESET_BUTTON_PRINTTYPE, kIdc_BASIC_BUTTON_PRINT_TYPE};
constexpr WORD kTitleRestore = 5003;

// The spool folder is read into the start-folder buffer: 1,025 characters.
constexpr DWORD kSpoolFolderBytes = kFileDialogTextChars * sizeof(WCHAR);
static_assert(kSpoolFolderBytes == 2050);

// The kinds in the order in which one wins when several bits are set.
constexpr FileDialogKind kFileDialogKinds[] = {
    {kFileKindOpenSettings, 376, u"*.qst", 0, nullptr, 5002, 0, u"OpenFilePath", false},
    {kFileKindSettingsFile, 376, u"*.qst", 0, nullptr, 5003, 0, u"SaveFilePath", true},
    {kFileKindColourProfile, 918, u"*.qcm", 920, u"*.*", 917, kIdc_CMM_EDIT_FILE, u"RefFile2Path", false},
    {kFileKindBitmap, 377, u"*.bmp", 0, nullptr, 5004, kIdc_STAMP_IMAGE_EDIT_FILE, u"RefFilePath", false},
    {kFileKindSaveOverlay, 433, u"*.qpo", 0, nullptr, 5008, 0, nullptr, true},
    {kFileKindReferOverlay, 433, u"*.qpo", 0, nullptr, 5009, kIdc_OVERLAY_EDIT_FILE, u"QporefPath", false},
    {kFileKindSaveSettings, 376, u"*.qst", 0, nullptr, 5010, 0, u"QstSavePath", true},
    {kFileKindSpoolFolder, 0, nullptr, 0, nullptr, 0, 0, nullptr, false},
};

// Appends `text` and its terminator to the filter list at *used; false when it does
// not fit with the list's closing terminator.
bool AppendFilterText(WCHAR* filter, int* used, const WCHAR* text) {
    const int length = wtext::Length(text);
    // The 2 covers the text's own terminator and the list's closing one. With 1000 characters
    // used, a text of 23 fits exactly (1025) and one of 24 is refused.
    if (*used + length + 2 > kFileDialogTextChars) return false;
    for (int i = 0; i < length; ++i) filter[*used + i] = text[i];
    *used += length;
    filter[(*used)++] = 0;
    // The closing terminator is written but not counted in *used, so the next text overwrites it
    // and the list stays closed after each append.
    filter[*used] = 0;
    return true;
}

// Description (a message text) and pattern of one filter.
void AppendFilter(SettingsContext* ctx, WCHAR* filter, int* used, WORD descriptionId, const WCHAR* pattern) {
    WCHAR description[kFileDialogTextChars] = {};
    LoadMessageText(ctx, descriptionId, description, kFileDialogTextChars, FALSE);
    // Description and pattern go in as a pair. If either does not fit, the list is cut back to
    // this position, so that no description is left without its pattern.
    const int before = *used;
    if (!AppendFilterText(filter, used, description) || !AppendFilterText(filter, used, pattern)) {
        *used = before;
        filter[before] = 0;
    }
}

// The folder of `path`: the text before its last backslash, a drive root with its
// backslash, the whole text when it has none.
void FolderOfPath(const WCHAR* path, WCHAR* folder, int capacity) {
    const int length = wtext::Length(path);
    int last = -1;
    for (int i = 0; i < length; ++i)
        if (path[i] == u'\\') last = i;
    if (last < 0) {
        // A bare file name comes back unchanged, so a caller that needs a real folder must rule
        // that case out first.
        wtext::CopyCut(folder, capacity, path);
        return;
    }
    // The capacity passed does the cutting, with 1 added for the terminator. In "C:\data\a.qst"
    // the last backslash is at 7, so 8 leaves "C:\data"; in "C:\a.qst" it is at 2, so 4 leaves
    // "C:\".
    wtext::CopyCut(folder, std::min(capacity, (last == 2 ? 3 : last) + 1), path);
}

// The Documents folder on systems after major version 5, else the system folder.
void DefaultStartFolder(WCHAR* folder, int capacity) {
    folder[0] = 0;
    if (IsOsMajorAbove5()) {
        WCHAR documents[MAX_PATH] = {};
        // S_FALSE, returned for a valid folder id whose folder does not exist, is no S_OK either
        // and goes on to the system folder.
        if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents) == S_OK) {
            wtext::CopyCut(folder, capacity, documents);
            return;
        }
    }
    WCHAR system[MAX_PATH] = {};
    // A result of 0 means failure; the folder then stays empty, as set at the top.
    if (GetSystemDirectoryW(system, MAX_PATH) > 0) wtext::CopyCut(folder, capacity, system);
}

bool FolderExists(const WCHAR* path) {
    const DWORD attributes = GetFileAttributesW(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
    // missing path would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True when the driver's registry key has no value `name` (or no key at all).
bool IsDriverRegistryValueMissing(const WCHAR* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverRegistryKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return true;
    DWORD size = 0;
    // With no data buffer the query only tests for the value and reports its size.
    const LONG result = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    // Other errors count as "present", so the caller does not write an empty string over a value
    // that exists but could not be queried.
    return result == ERROR_FILE_NOT_FOUND;
}

// The spool-folder dialog: the folder of the intermediate files, for all printers
// from the registry, else this printer's; both values are created empty when missing.
void PrepareSpoolFolderDialog(SettingsContext* ctx, OPENFILENAMEW* request) {
    // Cleared first and set to 1 only when the registry value names a folder, so the setting tells
    // which of the two sources is in force, even after the early return.
    SetFieldValue(ctx, kId_wdmSpoolDirectoryAll, 0);
    // The record declares the member const, but the buffer behind it is written here and must hold
    // kFileDialogTextChars characters.
    auto* folder = const_cast<WCHAR*>(request->lpstrInitialDir);
    if (folder == nullptr) return;
    folder[0] = 0;
    if (!ReadDriverRegistryValue(kSpoolFolderValue, folder, kSpoolFolderBytes)) {
        folder[0] = 0;
        if (IsDriverRegistryValueMissing(kSpoolFolderValue))
            WriteDriverRegistryString(kSpoolFolderValue, u"", sizeof(WCHAR));
    }
    // A stored value need not end in a terminator: the buffer's last character is one.
    folder[kFileDialogTextChars - 1] = 0;
    if (folder[0] != 0) {
        SetFieldValue(ctx, kId_wdmSpoolDirectoryAll, 1);
    } else {
        DWORD type = 0, needed = 0;
        // The printer's own value is read only when the registry gave no folder, and into the same
        // buffer.
        const DWORD result = GetPrinterDataW(ctx->printer, kSpoolFolderValue, &type,
                                             reinterpret_cast<BYTE*>(folder), kSpoolFolderBytes, &needed);
        if (result == ERROR_FILE_NOT_FOUND) {
            const WCHAR empty[1] = {0};
            SetPrinterDataW(ctx->printer, kSpoolFolderValue, REG_SZ, reinterpret_cast<const BYTE*>(empty),
                            sizeof(empty));
        }
        // A failed read, for instance of a value too long for the buffer, must not leave partial
        // text behind; empty text leads to the default below.
        if (result != ERROR_SUCCESS) folder[0] = 0;
        folder[kFileDialogTextChars - 1] = 0;
    }
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    // With neither value set, the default is "temp" under the Windows folder, for example
    // "C:\Windows\temp".
    if (folder[0] == 0) {
        wtext::CopyCut(folder, kFileDialogTextChars, windows);
        wtext::Append(folder, kFileDialogTextChars, u"\\temp");
    }
    // This test covers stored folders as well as the default: one deleted since it was stored is
    // replaced by the Windows folder, though the setting above keeps its value.
    if (!FolderExists(folder)) wtext::CopyCut(folder, kFileDialogTextChars, windows);
    // This kind chooses a folder, so no default name, extension or filter index is carried over
    // from the caller.
    if (request->lpstrFile != nullptr) request->lpstrFile[0] = 0;
    request->lpstrDefExt = nullptr;
    request->nFilterIndex = 0;
}

}  // namespace

// The table order decides, not the bit value: flags 0x4400 give the colour-profile row, which
// stands before the bitmap row. The result points into the constant table and is not to be freed.
const FileDialogKind* FindFileDialogKind(const DialogPage* dialog) {
    if (dialog == nullptr) return nullptr;
    for (const FileDialogKind& kind : kFileDialogKinds)
        if ((dialog->flags & kind.bit) != 0) return &kind;
    return nullptr;
}

// The colour-profile bit is left out on purpose of the mask: a row with 0x4000 alone has a kind in
// FindFileDialogKind and yet counts as plain here. A null row is plain too.
bool IsFileDialogEntry(const DialogPage* dialog) {
    constexpr DWORD kFileKinds = kFileKindOpenSettings | kFileKindSettingsFile | kFileKindBitmap |
                                 kFileKindSaveOverlay | kFileKindReferOverlay | kFileKindSaveSettings |
                                 kFileKindSpoolFolder;
    return dialog != nullptr && (dialog->flags & kFileKinds) != 0;
}

bool IsPlainDialogEntry(const DialogPage* dialog) { return !IsFileDialogEntry(dialog); }

const WCHAR* GetFileDialogFilter(const DialogPage* dialog) {
    const DWORD flags = dialog != nullptr ? dialog->flags : 0;
    // With the checked dialogs built in, the profile kind always filters for profiles.
    if (flags & kFileKindColourProfile) return u"*.qcm";
    if (flags & kFileKindBitmap) return u"*.bmp";
    // The overlay dialog itself filters for overlays even when its row has none of the kind bits.
    if ((flags & (kFileKindSaveOverlay | kFileKindReferOverlay)) != 0 ||
        (dialog != nullptr && dialog->dialogId == kIdd_DIALOG_OVERLAY))
        return u"*.qpo";
    // The fallback also serves a null row and rows without a kind, so callers always get a pattern
    // of at least five characters.
    return u"*.qst";
}

int MatchFileExtension(const DialogPage* dialog, const WCHAR* lastFour) {
    const WCHAR* pattern = GetFileDialogFilter(dialog);
    // Index 2 is the first character after "*.", so a star there means any extension.
    if (pattern[2] == u'*') return 1;
    if (lastFour == nullptr) return 0;
    for (int i = 0; i < 4; ++i) {
        // The offset of 1 skips the star: "*.qst" is compared as ".qst", dot included.
        const WCHAR wanted = pattern[i + 1];
        if (wanted == 0 || lastFour[i] == 0) return 0;
        const auto upper = static_cast<WCHAR>(std::towupper(static_cast<wint_t>(wanted)));
        // Each position is judged by itself, so ".qst", ".QST" and ".Qst" all match. The pattern's
        // letters must be lower case for this, since only their upper case is tried.
        if (lastFour[i] != wanted && lastFour[i] != upper) return 0;
    }
    return 1;
}

int PrepareFileDialog(SettingsContext* ctx, DialogPage* dialog, OPENFILENAMEW* request) {
    if (ctx == nullptr || ctx->working == nullptr || request == nullptr) return 0;
    const FileDialogKind* kind = FindFileDialogKind(dialog);
    // The button pressed last, not the row, decides between open, multiple open and save flags, so
    // this must run before another command is recorded.
    const auto opener = static_cast<WORD>(GetLastMappedCommandId(ctx));
    request->Flags = kFlagsOpen;
    if (opener == kIdc_MAINTENANCE_BUTTON_PRESET_LOAD) request->Flags = kFlagsMultiOpen;
    for (WORD button : kSaveButtons)
        if (opener == button) request->Flags = kFlagsSave;
    // Emptied before the kind is known, so that a row without a kind does not show a title left in
    // the buffer.
    if (auto* title = const_cast<WCHAR*>(request->lpstrTitle)) title[0] = 0;
    // A row without a kind still counts as prepared: it has its flags, and the rest of the record
    // stays the caller's.
    if (kind == nullptr) return 1;
    if (kind->bit == kFileKindSpoolFolder) {
        request->Flags = kFlagsSpoolFolder;
        PrepareSpoolFolderDialog(ctx, request);
        return 1;
    }

    if (auto* filter = const_cast<WCHAR*>(request->lpstrFilter)) {
        int used = 0;
        // Two terminators make a valid empty list, should the first filter not fit.
        filter[0] = filter[1] = 0;
        AppendFilter(ctx, filter, &used, kind->filterText, kind->pattern);
        if (kind->secondPattern != nullptr) AppendFilter(ctx, filter, &used, kind->secondFilterText, kind->secondPattern);
    }
    if (auto* title = const_cast<WCHAR*>(request->lpstrTitle)) {
        // Open-settings rows serve more than one button; from the restore button the title is text
        // 5003 instead of the row's 5002.
        const WORD titleId = kind->bit == kFileKindOpenSettings && opener == kIdc_OTHERS_BUTTON_RESTORE ? kTitleRestore : kind->titleId;
        LoadMessageText(ctx, titleId, title, kFileDialogTextChars, FALSE);
    }
    // Other kinds keep the hook that the caller put into the record.
    if (kind->bit == kFileKindColourProfile) request->lpfnHook = &ColorProfileFileHookProc;

    // The default name: the file the calling dialog names, else the pattern.
    WCHAR* name = request->lpstrFile;
    if (name == nullptr) return 1;
    name[0] = 0;
    if (kind->nameBox != 0 && request->hwndOwner != nullptr)
        GetDlgItemTextW(request->hwndOwner, kind->nameBox, name, kFileDialogTextChars);
    else if (kind->bit == kFileKindSaveOverlay)
        GetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmOvlPath), name);
    name[kFileDialogTextChars - 1] = 0;
    // The pattern doubles as a marker: the comparison below recognises by it that no file was
    // named.
    if (name[0] == 0) wtext::CopyCut(name, kFileDialogTextChars, kind->pattern);

    auto* folder = const_cast<WCHAR*>(request->lpstrInitialDir);
    if (folder == nullptr) return 1;
    folder[0] = 0;
    if (wtext::EqualNoCase(name, kind->pattern)) {
        WCHAR remembered[MAX_PATH];
        // The reader takes no size and fills up to MAX_PATH characters, hence a buffer of its own.
        // Kinds without a key return 0 and leave the folder empty.
        if (ReadRememberedFolder(ctx, dialog, remembered) > 0) wtext::CopyCut(folder, kFileDialogTextChars, remembered);
    } else if (FileExists(name) || kind->bit == kFileKindSaveOverlay) {
        // An overlay about to be saved need not exist yet, so its folder is taken without the file
        // check that the other kinds must pass.
        FolderOfPath(name, folder, kFileDialogTextChars);
    }
    // Catches every case that gave no folder: nothing remembered, or a named file that does not
    // exist.
    if (folder[0] == 0) DefaultStartFolder(folder, kFileDialogTextChars);
    return 1;
}

const WCHAR* GetRememberedFolderKey(const DialogPage* dialog) {
    const FileDialogKind* kind = FindFileDialogKind(dialog);
    return kind != nullptr ? kind->rememberKey : nullptr;
}

DWORD ReadRememberedFolder(SettingsContext* ctx, const DialogPage* dialog, WCHAR* buffer) {
    if (buffer == nullptr) return 0;
    // Emptied before the other checks, so a caller that ignores the returned length still finds a
    // terminated string.
    buffer[0] = 0;
    const WCHAR* key = GetRememberedFolderKey(dialog);
    if (ctx == nullptr || ctx->working == nullptr || key == nullptr) return 0;
    return ReadIniString(GetPrinterSectionName(ctx), key, u"", buffer, MAX_PATH, GetUserIniPath(ctx));
}

void RememberFileFolder(SettingsContext* ctx, const DialogPage* dialog, int nameOffset, const WCHAR* path) {
    const WCHAR* key = GetRememberedFolderKey(dialog);
    if (ctx == nullptr || ctx->working == nullptr || path == nullptr || path[0] == 0 || nameOffset <= 0 ||
        key == nullptr)
        return;
    // A drive root keeps its backslash; any other folder is stored without one.
    const int length = nameOffset == 3 ? 3 : nameOffset - 1;
    WCHAR folder[kFileDialogTextChars];
    // For "C:\data\a.qst" the name begins at 8 and 7 characters are kept, "C:\data"; for
    // "C:\a.qst" it begins at 3 and "C:\" stays whole. An offset beyond the path, or a folder too
    // long for the buffer, stores nothing and keeps the old entry.
    if (length > wtext::Length(path) || !wtext::CopyN(folder, kFileDialogTextChars, path, length)) return;
    // Section, key and file are the ones ReadRememberedFolder uses; the two must change together.
    WriteIniString(GetPrinterSectionName(ctx), key, folder, GetUserIniPath(ctx));
}

const WCHAR* GetLastChosenFile(SettingsContext* ctx, WORD* nameOffset) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    if (nameOffset != nullptr) *nameOffset = state != nullptr ? state->lastFileNameOffset : 0;
    // The caller gets the state's own text, not a copy, so a later choice may change what it
    // points to.
    return state != nullptr ? state->lastFilePath : u"";
}

}  // namespace qvexui
