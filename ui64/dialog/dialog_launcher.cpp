// The launcher of the dialog engine: a dialog of the dialog table opened by id, as a
// common file dialog, as a nested property sheet or as a modal sub-dialog, on a
// settings snapshot that is kept when the dialog is accepted and restored when not.

#include "ui64/dialog/dialog_launcher.h"

#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/message_texts.h"
#include "core/store/printer_sections.h"
#include "core/store/settings_files.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/prsht.h"
#include "ui64/base/printer_checks.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/file_dialog_checks.h"
#include "ui64/dialog/file_dialog_hook.h"
#include "ui64/dialog/file_dialogs.h"
#include "ui64/dialog/page_refills.h"
#include "ui64/install/setup_scenarios.h"
#include "ui64/intake/settings_file_import.h"
#include "ui64/messages/message_boxes.h"

namespace {

// OpenSubDialog takes a settings snapshot, finds the row of the id and lets the row's flags and
// the caller's mask pick one of three ways to open it. When the dialog has closed, the accepted
// mark in the context, not the dialog's result, decides whether the snapshot is kept or put back.
// The current dialog id is shared with the dialog procedures: they look up their row by it and
// change it as sheet pages are activated, and the launcher puts the caller's id back at the end.
// File dialogs do their saving, loading or deleting here, before the mark is set.
constexpr DWORD kFileDialogFlags = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000;
constexpr DWORD kUserSettingsSheet = 0x20;
constexpr DWORD kSheetMembers = 0xF0;
constexpr DWORD kTextChars = 1025;
constexpr size_t kFileBlockSize = 8352;
constexpr DWORD kBackupPathBytes = 520;
constexpr DWORD kExportForBackup = 0x10000;
constexpr WORD kUserSettingsCaption = 5001;

// OPENFILENAMEW takes 152 bytes in a 64-bit build and the four texts 4 * 1025 * 2 = 8200, together
// 8352. Changing a text length without the block size stops the build here instead of letting the
// last text run past the block.
static_assert(sizeof(OPENFILENAMEW) + 4 * kTextChars * sizeof(WCHAR) == kFileBlockSize);

// Exports the settings to the chosen file, with a backup of the setup scenario
// beside it; the change marks are cleared since the file now holds the settings.
void SaveToChosenFile(SettingsContext* ctx, const WCHAR* file, WORD dialogId, HWND owner) {
    // The block is zeroed and holds 260 characters. If it cannot be allocated only the backup is
    // left out; the export to the chosen file still runs.
    if (auto* backup = static_cast<WCHAR*>(GlobalAlloc(GPTR, kBackupPathBytes))) {
        if (MakeScenarioBackupPath(file, backup, ctx)) {
            // A package that could not be written whole leaves no scenario behind.
            if (ExportSettingsFile(ctx->printer, backup, kExportForBackup, ctx) != 1 ||
                !ExportSetupScenario(file, backup, ctx))
                RemoveFolderOfFile(backup);
        }
        GlobalFree(backup);
    }
    const int result = ExportSettingsFile(ctx->printer, file, 0, ctx);
    ClearChangeMarks(ctx);
    if (result == 1) {
        ExportSettingsTextCopy(ctx->printer, file, 0, ctx);
        ClearChangeMarks(ctx);
    } else if (dialogId == kIdd_FILESAVE) {
        ShowSystemErrorBox(ctx, static_cast<DWORD>(GetLastFileStatus(ctx)), owner);
    }
}

// Reads the chosen settings file and fills again the lists whose sources it changed.
void LoadChosenFile(SettingsContext* ctx, const WCHAR* file) {
    ImportSettingsFile(ctx->printer, file, 0, ctx);
    RefillStampTypeList(ctx);
    ReinitEditTypeCombos(ctx);
    ReinitSourceTrayCombos(ctx);
    RefreshPresetControls(ctx);
    ReinitOutputTrayCombos(ctx);
    ReinitPaperSizeCombos(ctx);
    GetFieldValue(ctx, kId_wdmChapterNum);
    // The row of the BASIC page exists even while the page is not open, so its window is checked
    // before the billing code text is written again.
    if (DialogPage* basic = FindDialogPage(ctx, kIdd_BASIC); basic != nullptr && basic->window != nullptr)
        if (FindControlById(ctx, basic, kIdc_BASIC_STATIC_BILLINGCODE) != nullptr)
            ShowSettingTextIn(ctx, GetDlgItem(basic->window, kIdc_BASIC_STATIC_BILLINGCODE), kId_wdmBillingCode);
}

// A file dialog row: the common dialog with the engine's hook, then the action the
// hook chose. Answers the dialog's result.
int RunFileDialogRow(SettingsContext* ctx, DialogPage* row, WORD id, HWND owner) {
    // One zeroed block holds the request and then the file, folder, title and filter texts, 2050
    // bytes each, at offsets 152, 2202, 4252 and 6302. Zeroing makes each text start out empty,
    // and one GlobalFree releases them all, so `file` must not be used after it.
    BYTE* block = static_cast<BYTE*>(GlobalAlloc(GPTR, kFileBlockSize));
    if (block == nullptr) return 0;
    auto* request = reinterpret_cast<OPENFILENAMEW*>(block);
    auto* file = reinterpret_cast<WCHAR*>(block + sizeof(OPENFILENAMEW));
    WCHAR* folder = file + kTextChars;
    WCHAR* title = folder + kTextChars;
    WCHAR* filter = title + kTextChars;
    request->lStructSize = sizeof(OPENFILENAMEW);
    request->hwndOwner = owner;
    request->hInstance = ctx->resourceLibrary;
    request->lpstrFilter = filter;
    request->lpstrFile = file;
    request->nMaxFile = kTextChars;
    request->lpstrInitialDir = folder;
    request->lpstrTitle = title;
    request->nFilterIndex = 1;
    request->lpTemplateName = MAKEINTRESOURCEW(id);
    request->lpfnHook = &FileDialogHookProc;
    request->lCustData = reinterpret_cast<LPARAM>(ctx);
    const WCHAR* pattern = qvexui::GetFileDialogFilter(row);
    // The default extension is wanted without its wildcard: "*.abc" gives "abc". A pattern of
    // another form, or none, is passed on as it is.
    request->lpstrDefExt = pattern != nullptr && pattern[0] == u'*' && pattern[1] == u'.' ? pattern + 2 : pattern;
    // The request has its text pointers by now, but no Flags. The hook and the template set above
    // take effect only with OFN_ENABLEHOOK and OFN_ENABLETEMPLATE, which this function does not
    // set itself.
    qvexui::PrepareFileDialog(ctx, row, request);
    // Cleared before the dialog runs, so that an action left from an earlier file dialog is not
    // carried out for this one.
    SetFileDialogResult(ctx, 0);
    const int result = qvexui::RunCheckedFileDialog(owner, ctx, row, request, file);
    if (result != 0) {
        switch (GetFileDialogResult(ctx)) {
        case kFileDialogSave: SaveToChosenFile(ctx, file, id, owner); break;
        case kFileDialogLoad: LoadChosenFile(ctx, file); break;
        case kFileDialogDelete:
            // The scenario backup goes only when the settings file itself was deleted, so a failed
            // delete leaves the pair together.
            if (DeleteFileW(file)) RemoveScenarioBackup(file);
            break;
        default: break;
        }
    }
    // A chosen file is the dialog's acceptance: what it loaded stays.
    SetDialogAccepted(ctx, result != 0 ? 1 : 0);
    GlobalFree(block);
    return result;
}

// The pages of a nested sheet: every row sharing a bit with `pageFlag` that its rule
// does not leave out. Answers PropertySheetW's result.
int RunNestedSheet(SettingsContext* ctx, DialogPage* row, DWORD mask, WORD id, HWND owner) {
    // A user settings row overrides the caller's mask: with row flags 0x20 and mask 0x10 the sheet
    // collects the 0x20 pages, not the 0x10 ones.
    const DWORD pageFlag = (row->flags & kUserSettingsSheet) != 0 ? kUserSettingsSheet : mask;
    std::vector<PROPSHEETPAGEW> pages;
    UINT start = 0;
    for (SHORT i = 0; i < ctx->dialogPages->count; ++i) {
        DialogPage& page = ctx->dialogPages->pages[i];
        if ((page.flags & pageFlag) == 0) continue;
        // Only user settings pages can be left out, and a symbol key of 0 means the page has no
        // rule to ask.
        if ((page.flags & kUserSettingsSheet) != 0 && page.symbolKey != 0 &&
            IsSettingItemDisabled(ctx, static_cast<SHORT>(page.symbolKey)) != 0)
            continue;
        // A handle from an earlier sheet is forgotten. The dialog procedure stores the new one
        // when the page is created, so a page the user never visits keeps null.
        page.window = nullptr;
        // The start page is an index among the pages kept so far, not the row number: if one of
        // two earlier matching rows was left out, the index is 1. It stays 0 when the requested
        // page itself is left out.
        if (static_cast<WORD>(page.dialogId) == id) start = static_cast<UINT>(pages.size());
        PROPSHEETPAGEW sheetPage{};
        sheetPage.dwSize = sizeof(PROPSHEETPAGEW);
        sheetPage.dwFlags = PSP_HASHELP;
        sheetPage.hInstance = ctx->resourceLibrary;
        sheetPage.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(page.dialogId));
        sheetPage.pfnDlgProc = &PageDialogProc;
        sheetPage.lParam = reinterpret_cast<LPARAM>(ctx);
        pages.push_back(sheetPage);
    }
    WCHAR caption[kTextChars] = {};
    if (pageFlag == kUserSettingsSheet) LoadMessageText(ctx, kUserSettingsCaption, caption, kTextChars, FALSE);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(PROPSHEETHEADERW);
    // PSH_PROPSHEETPAGE makes the sheet read the page array in `ppsp`. PSH_MODELESS is absent, so
    // the call returns only after closing, and the local caption and page vector live long enough.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP | (IsOsMajorAbove5() ? PSH_NOCONTEXTHELP : 0);
    header.hwndParent = owner;
    header.hInstance = ctx->resourceLibrary;
    header.pszCaption = pageFlag == kUserSettingsSheet ? caption : GetPrinterSectionName(ctx);
    header.nPages = static_cast<UINT>(pages.size());
    header.nStartPage = start;
    header.ppsp = pages.data();
    return static_cast<int>(PropertySheetW(&header));
}

}  // namespace

int OpenSubDialog(SettingsContext* ctx, DWORD mask, WORD id, HWND owner) {
    if (ctx == nullptr || ctx->working == nullptr || LoadResourceLibrary(ctx) == nullptr) return -1;
    const WORD remembered = ctx->currentDialogId;
    ctx->currentDialogId = id;
    // From here on each way out has to pop the snapshot exactly once, as the missing row does
    // below with a restore.
    PushSettingsSnapshot(ctx);
    DialogPage* row = FindDialogPage(ctx, id);
    if (row == nullptr) {
        PopSettingsSnapshot(ctx, TRUE);
        ctx->currentDialogId = remembered;
        return 0;
    }
    int result = 0;
    // File dialog flags are tested first and win over the sheet bits. Otherwise a mask such as 0x4
    // shares no bit with 0xF0, so a row without the user settings flag opens as a modal dialog.
    if ((row->flags & kFileDialogFlags) != 0) {
        result = RunFileDialogRow(ctx, row, id, owner);
    } else if ((mask & kSheetMembers) != 0 || (row->flags & kUserSettingsSheet) != 0) {
        result = RunNestedSheet(ctx, row, mask, id, owner);
    } else {
        ctx->currentDialogId = id;
        DialogEngineState* state = GetDialogEngineState(ctx);
        // Sub-dialogs can open further ones, so the outer modal id is kept and put back. The top
        // id is cleared only if this dialog had claimed it, which lets the next dialog claim it.
        const WORD outerModal = state != nullptr ? state->modalDialogId : 0;
        if (state != nullptr) state->modalDialogId = id;
        result = static_cast<int>(DialogBoxParamW(ctx->resourceLibrary, MAKEINTRESOURCEW(id), owner, &GenericDialogProc,
                                                  reinterpret_cast<LPARAM>(ctx)));
        if (state != nullptr) {
            state->modalDialogId = outerModal;
            if (state->topDialogId == id) state->topDialogId = 0;
        }
    }

    // Read before the caller's id is put back: activating a page stores that page's id, so for a
    // sheet this is the row of the page last shown, not necessarily the one opened.
    DialogPage* closed = FindDialogPage(ctx, ctx->currentDialogId);
    ctx->currentDialogId = remembered;
    SubDialogEvent closing{closed, 0};
    // The pop comes before the event in both branches, so the handlers already see the settings
    // that remain.
    if (GetDialogAccepted(ctx) == 1) {
        PopSettingsSnapshot(ctx, FALSE);
        if (closed != nullptr) DispatchContextEvent(ctx, kEventSubDialogClosed, &closing);
        DialogPage* caller = FindDialogPage(ctx, remembered);
        if (owner != nullptr && caller != nullptr) {
            // PSM_CHANGED goes to the sheet, the parent of the page's window, and tells it that
            // the page has unsaved changes.
            if (IsModelessSubDialog(id) && caller->window != nullptr)
                SendMessageW(GetParent(caller->window), PSM_CHANGED, reinterpret_cast<WPARAM>(caller->window), 0);
            RefreshDialogControls(ctx, caller, 1);
        }
    } else {
        PopSettingsSnapshot(ctx, TRUE);
        if (closed != nullptr) DispatchContextEvent(ctx, kEventSubDialogCancelled, &closing);
    }
    return result;
}
