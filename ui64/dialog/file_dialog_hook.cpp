// The hook of the engine's common file dialogs: it keeps the accepted flag and the
// pending follow-up dialog in step with the dialog, keeps context help away, and
// runs the spool-folder dialog, in which the user picks the folder for the driver's
// intermediate files, for this printer or for all users.

#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/printer_data_names.h"
#include "core/store/registry_data.h"
#include "platform/files.h"
#include "platform/regtypes.h"
#include "platform/system.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/printer_checks.h"
#include "ui64/base/ui_switches.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/file_dialog_hook.h"
#include "ui64/dialog/file_dialogs.h"

namespace {

constexpr int kTextChars = 1025;

SettingsContext* ContextOf(HWND window) {
    auto* ctx = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
    return ctx != nullptr && ctx->working != nullptr ? ctx : nullptr;
}

// The Windows folder followed by "\temp" into `path`; with `fallBack`, the Windows
// folder itself when that folder does not exist. False when it does not fit.
bool TemporaryFolder(WCHAR* path, bool fallBack) {
    WCHAR temp[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(temp, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !wtext::Copy(path, MAX_PATH, temp)) return false;
    if (!wtext::Append(temp, MAX_PATH, u"\\temp")) return false;
    const DWORD attributes = GetFileAttributesW(temp);
    if (!fallBack || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
        wtext::Copy(path, MAX_PATH, temp);
    return true;
}

// The folder the old-style folder list shows: entry 0 (the drive), then every entry
// down to the selected one, separated by backslashes.
void ShownFolder(HWND window, WCHAR* path) {
    path[0] = 0;
    HWND list = GetDlgItem(window, kIdc_FILE_LIST_1121);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    for (LRESULT i = 0; i <= selected; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        WCHAR entry[MAX_PATH] = {};
        if (length < 0 || length >= MAX_PATH) return;
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        if (!wtext::Append(path, kTextChars, entry) || (i > 0 && !wtext::Append(path, kTextChars, u"\\"))) return;
    }
    const int length = wtext::Length(path);
    if (selected > 0 && length > 0 && path[length - 1] == u'\\') path[length - 1] = 0;
}

// OK in the spool-folder dialog. A typed name is left to the dialog (it changes
// folder or filters); an empty one chooses the folder shown, stored for all users or
// for this printer as the "For all users" box stands. Answers 1 when it closed the
// dialog.
UINT_PTR ChooseSpoolFolder(SettingsContext* ctx, HWND window) {
    ClearPendingFollowUp(ctx, 0, 0, 0, 1);
    WCHAR text[kTextChars] = {};
    GetDlgItemTextW(window, kIdc_FILE_EDIT_1152, text, kTextChars);
    if (wtext::EqualNoCase(text, u"*.*")) text[0] = 0;
    if (text[0] != 0) return 0;
    WCHAR folder[kTextChars] = {};
    ShownFolder(window, folder);
    WCHAR temp[MAX_PATH] = {};
    // The Windows temporary folder is the default, stored as the empty text.
    if (TemporaryFolder(temp, false) && wtext::EqualNoCase(folder, temp)) folder[0] = 0;
    const DWORD bytes = static_cast<DWORD>((wtext::Length(folder) + 1) * sizeof(WCHAR));
    // The box as the user left it decides: its state is the setting it writes.
    if (IsDlgButtonChecked(window, kIdc_CREATE_MIDFILES_CHECK_2897) == BST_CHECKED)
        WriteDriverRegistryString(kSpoolFolderValue, folder, bytes);
    else
        WritePrinterDataTyped(ctx->printer, folder, bytes, REG_SZ, kSpoolFolderValue);
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return 1;
}

// Types `text` into the name edit and presses OK, so that the old-style dialog moves
// or filters as the user would make it.
void PressOkWith(HWND window, const WCHAR* text) {
    SetDlgItemTextW(window, kIdc_FILE_EDIT_1152, text);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
}

UINT_PTR OnInitDialog(HWND window, LPARAM lParam) {
    const auto* request = reinterpret_cast<const OPENFILENAMEW*>(lParam);
    auto* ctx = request != nullptr ? reinterpret_cast<SettingsContext*>(request->lCustData) : nullptr;
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(ctx));
    if (IsOsMajorAbove5())
        SetWindowLongPtrW(window, GWL_EXSTYLE,
                          GetWindowLongPtrW(window, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
    if (ctx == nullptr || ctx->working == nullptr) return 1;
    RestoreClassWindowProcs(ctx, window);
    if (ctx->currentDialogId == kIdd_DIALOG_CREATE_MIDFILES)
        CheckDlgButton(window, kIdc_CREATE_MIDFILES_CHECK_2897,
                       GetSnapshotFieldValue(ctx, kId_wdmSpoolDirectoryAll) != 0 ? BST_CHECKED : BST_UNCHECKED);
    return 1;
}

UINT_PTR OnCommand(HWND window, WPARAM wParam) {
    SettingsContext* ctx = ContextOf(window);
    if (ctx == nullptr) return 0;
    switch (LOWORD(wParam)) {
    case IDCANCEL:
        ClearPendingFollowUp(ctx, 0, 0, 0, 1);
        SetDialogAccepted(ctx, 0);
        return 0;
    case kIdc_CREATE_MIDFILES_CHECK_2897:
        SetFieldValue(ctx, kId_wdmSpoolDirectoryAll, IsDlgButtonChecked(window, kIdc_CREATE_MIDFILES_CHECK_2897) == BST_CHECKED ? 1 : 0);
        return 0;
    case kIdc_CREATE_MIDFILES_BUTTON_2887: {
        WCHAR folder[MAX_PATH] = {};
        if (!TemporaryFolder(folder, true)) return 1;
        SetDialogAccepted(ctx, 0);
        PressOkWith(window, folder);
        return 1;
    }
    case kIdc_FILE_CHOICE_1136:
        if (HIWORD(wParam) != CBN_SELCHANGE) return 0;
        if (const WCHAR* filter = qvexui::GetFileDialogFilter(FindDialogPage(ctx, ctx->currentDialogId)))
            PressOkWith(window, filter);
        return 1;
    case IDOK: return ctx->currentDialogId == kIdd_DIALOG_CREATE_MIDFILES ? ChooseSpoolFolder(ctx, window) : 0;
    default: return 0;
    }
}

}  // namespace

UINT_PTR FileDialogHookProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(window, lParam);
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        SettingsContext* ctx = ContextOf(window);
        if (header != nullptr && header->code == CDN_FILEOK && IsBuildSwitchOn(kSwitchCheckedFileDialogs) && ctx != nullptr) {
            ClearPendingFollowUp(ctx, 0, 0, 0, 1);
            SetDialogAccepted(ctx, 1);
        }
        // Every notification counts as handled, so that the dialog offers no context help.
        return 1;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return 1;
    case WM_COMMAND: return OnCommand(window, wParam);
    default: return 0;
    }
}
