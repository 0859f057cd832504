// The file dialogs run with their checks: the chosen file is checked for its kind
// after the dialog closes (a settings file loads on trial, a save name fits and is no
// read-only preset, a bitmap or profile has its header), refused with the kind's
// message, and a confirmed file has its folder remembered.

#include "ui64/dialog/file_dialog_checks.h"

#include <algorithm>

#include "core/settings/companion_tables.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/message_texts.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "ui64/base/ui_state.h"
#include "ui64/base/ui_switches.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/file_dialog_kinds.h"
#include "ui64/dialog/file_dialogs.h"
#include "ui64/features/preset_slots.h"
#include "ui64/intake/settings_file_import.h"
#include "ui64/messages/message_boxes.h"
#include "ui64/modules/cmm_profile_dialogs.h"

namespace qvexui {

namespace {

constexpr WORD kMessageProfileRefused = 10077;
constexpr WORD kMessageBitmapRefused = 10043;
constexpr WORD kMessagePathTooLong = 10024;
constexpr WORD kMessageReadOnlyPreset = 374;
// The trial load of a chosen settings file: preset members, also from a file written
// under the driver's name.
constexpr DWORD kTrialFlags = kQstDriverProbe | kQstPresets;

// Loads `path` on trial and puts the settings back; a file kept under another section
// name is rewritten under this printer's. The settings-file status it left.
LONG TryLoadSettingsFile(SettingsContext* ctx, const WCHAR* path) {
    PushSettingsSnapshot(ctx);
    SetLastFileStatus(ctx, 0);
    ImportSettingsFile(ctx->printer, path, kTrialFlags, ctx);
    const LONG status = GetLastFileStatus(ctx);
    if (status == 0 && !wtext::EqualNoCase(GetPrinterSectionName(ctx), GetDriverSectionName(ctx)))
        ExportSettingsFile(ctx->printer, path, kTrialFlags, ctx);
    PopSettingsSnapshot(ctx, TRUE);
    return status;
}

// The kind's check of a chosen file; true when it is accepted (and stored where the
// kind keeps it).
bool CheckChosenFile(HWND owner, SettingsContext* ctx, DialogPage* dialog, const FileDialogKind* kind,
                     WCHAR* file) {
    const DWORD bit = kind != nullptr ? kind->bit : 0;
    switch (bit) {
    case kFileKindOpenSettings: return CheckSettingsFileSelection(owner, ctx, dialog, file) != 0;
    case kFileKindSettingsFile: return CheckSettingsSaveName(owner, ctx, dialog, file) != 0;
    case kFileKindColourProfile:
        if (!CheckColorProfileHeader(file)) {
            ShowWarningBox(ctx, owner, kMessageProfileRefused);
            return false;
        }
        SetDlgItemTextW(owner, kIdc_CMM_EDIT_FILE, file);
        return true;
    case kFileKindBitmap: {
        HANDLE handle = INVALID_HANDLE_VALUE;
        if (!OpenBitmapFile(file, &handle)) {
            ShowWarningBox(ctx, owner, kMessageBitmapRefused);
            return false;
        }
        CloseHandle(handle);
        SetDlgItemTextW(owner, kIdc_STAMP_IMAGE_EDIT_FILE, file);
        return true;
    }
    case kFileKindSaveOverlay:
        if (file[0] == 0) return false;
        SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmOvlPath), file);
        return true;
    case kFileKindSaveSettings:
        if (file[0] == 0) return false;
        if (wtext::Length(file) >= kLongestSavePath) {
            ShowWarningBox(ctx, owner, kMessagePathTooLong);
            return false;
        }
        SetFileDialogResult(ctx, kFileDialogSave);
        return true;
    default:
        if (file[0] == 0) return false;
        SetDlgItemTextW(owner, kIdc_OVERLAY_EDIT_FILE, file);
        return true;
    }
}

}  // namespace

int RunCheckedFileDialog(HWND owner, SettingsContext* ctx, DialogPage* dialog, OPENFILENAMEW* request, WCHAR* file) {
    if (ctx == nullptr || ctx->working == nullptr || request == nullptr || file == nullptr) return 0;
    const auto opener = static_cast<WORD>(GetLastMappedCommandId(ctx));
    if (opener == kIdc_OTHERS_BUTTON_RESTORE) SetFileDialogResult(ctx, kFileDialogLoad);
    else if (opener == kIdc_OTHERS_BUTTON_SAVE || opener == kIdc_MAINTENANCE_BUTTON_PRESET_SAVE) SetFileDialogResult(ctx, kFileDialogSave);

    const FileDialogKind* kind = FindFileDialogKind(dialog);
    const bool save = kind != nullptr && kind->save;
    const BOOL chosen = save ? GetSaveFileNameW(request) : GetOpenFileNameW(request);
    if (kind != nullptr && kind->bit == kFileKindSpoolFolder) return chosen;
    bool accepted = chosen && CheckChosenFile(owner, ctx, dialog, kind, file);
    // A dialog left without confirming a file chose nothing.
    if (GetDialogAccepted(ctx) == 0) accepted = false;
    if (!accepted) {
        SetDialogAccepted(ctx, 0);
        if (CommDlgExtendedError() != 0) ClearPendingFollowUp(ctx, 0, 0, 0, 1);
        return 0;
    }
    RememberFileFolder(ctx, dialog, request->nFileOffset, file);
    if (InterfaceUiState* state = GetInterfaceUiState(ctx)) {
        // A multiple choice (its first name after the folder's terminator) keeps its
        // names after the folder, up to the empty one.
        const bool several = request->nFileOffset > 0 && request->nFileOffset < kFileDialogTextChars &&
                             file[request->nFileOffset - 1] == 0;
        int at = 0;
        while (at + 2 < kFileDialogTextChars && (file[at] != 0 || (several && at > 0 && file[at - 1] != 0))) {
            state->lastFilePath[at] = file[at];
            ++at;
        }
        state->lastFilePath[at] = 0;
        state->lastFilePath[at + 1] = 0;
        state->lastFileNameOffset = request->nFileOffset;
    }
    return 1;
}

int CheckSettingsSaveName(HWND owner, SettingsContext* ctx, const DialogPage*, const WCHAR* path) {
    if (ctx == nullptr || path == nullptr || path[0] == 0) return 0;
    if (wtext::Length(path) >= kLongestSavePath) {
        ShowWarningBox(ctx, owner, kMessagePathTooLong);
        return 0;
    }
    if (FileExists(path) && !IsPresetFileWritable(ctx, path)) {
        ShowWarningBox(ctx, owner, kMessageReadOnlyPreset);
        return 0;
    }
    return 1;
}

int CheckSettingsFileSelection(HWND, SettingsContext* ctx, const DialogPage*, const WCHAR* selection) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->settings == nullptr) return 0;
    ResetSelectedFileCount(ctx);
    if (selection == nullptr || selection[0] == 0) return 0;
    // The launcher's name buffer holds the whole answer.
    const int count = CountSelectedNames(selection, kFileDialogTextChars);
    SetSelectedFileCount(ctx, static_cast<DWORD>(count));
    if (count < 2) return TryLoadSettingsFile(ctx, selection) == 0 ? 1 : 0;

    WCHAR folder[kFileDialogTextChars];
    const int folderLength = GetSelectionFolder(selection, folder, kFileDialogTextChars);
    if (folderLength == 0) return 0;
    const WCHAR* name = selection + wtext::Length(selection) + 1;
    const WCHAR* end = selection + kFileDialogTextChars;
    for (int n = 0; n < count && name < end; ++n) {
        WCHAR path[kFileDialogTextChars];
        wtext::Copy(path, kFileDialogTextChars, folder);
        // A folder and name that do not fit are refused, never joined past the end.
        const int step = CopySelectedName(path + folderLength, kFileDialogTextChars - folderLength, name);
        if (step == 0) return 0;
        if (TryLoadSettingsFile(ctx, path) != 0) return 0;
        name += step;
    }
    return 1;
}

int CountSelectedNames(const WCHAR* selection, int capacity) {
    if (selection == nullptr || capacity <= 0 || selection[0] == 0) return 0;
    int at = 0;
    while (at < capacity && selection[at] != 0) ++at;
    int count = 0;
    ++at;
    while (at < capacity && selection[at] != 0) {
        ++count;
        while (at < capacity && selection[at] != 0) ++at;
        ++at;
    }
    return count > 0 ? count : 1;
}

int GetSelectionFolder(const WCHAR* selection, WCHAR* folder, int capacity) {
    if (selection == nullptr || folder == nullptr || capacity <= 0) return 0;
    folder[0] = 0;
    const int length = wtext::Length(selection);
    if (length == 0 || !wtext::Copy(folder, capacity, selection)) return 0;
    if (selection[length - 1] == u'\\') return length;
    if (!wtext::Append(folder, capacity, u"\\")) {
        folder[0] = 0;
        return 0;
    }
    return length + 1;
}

int CopySelectedName(WCHAR* destination, int capacity, const WCHAR* name) {
    if (destination == nullptr || name == nullptr || name[0] == 0) return 0;
    const int length = wtext::Length(name);
    return wtext::Copy(destination, capacity, name) ? length + 1 : 0;
}

}  // namespace qvexui
