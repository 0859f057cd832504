// The steps the document and device property sheets share: the opening checks, the
// stored-settings check and install options of a new sheet context, the pages, the
// info header, COM around a sheet and the binding of the common property-sheet
// library, which is loaded by name for each sheet as the print system provides it.

#include "ui64/entry/sheet_steps.h"

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/bidi_switches.h"
#include "core/store/font_lists.h"
#include "core/store/ini_files.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/com.h"
#include "platform/devmode.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/prsht.h"
#include "platform/winuser.h"
#include "ui64/base/accessors.h"
#include "ui64/base/printer_checks.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/entry/library_state.h"
#include "ui64/install/first_use.h"
#include "ui64/install/install_options.h"
#include "ui64/intake/sheet_session.h"
#include "ui64/install/printer_rename.h"

namespace {

// "QvexInstDone" of the install INI: the install options were applied (1) or are
// still to apply (0).
constexpr int kInstallDone = 1;
constexpr int kInstallPending = 0;
// PSUIHDRF_PROPTITLE has the sheet library add its "Properties" wording to pTitle, so the title
// passed in is the bare name.
constexpr UINT kSheetHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;

using CommonPropertySheetProc = LONG (*)(HWND, PFNPROPSHEETUI, LPARAM, DWORD*);

}  // namespace

// After true the caller owns opening->info and must call EndOpeningChecks; after false info is
// null and nothing is left to free.
bool BeginOpeningChecks(HANDLE printer, SheetOpening* opening) {
    opening->info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    opening->renamed = false;
    if (opening->info == nullptr) return false;
    opening->renamed = WasPrinterRenamed(printer, opening->info);
    // The rename test comes first because a renamed printer skips the first-use check; the caller
    // finds that case in opening->renamed.
    if (!opening->renamed && RunFirstUseCheck(printer, 1, opening->info) != 1) {
        EndOpeningChecks(opening);
        return false;
    }
    return true;
}

// Nulling info makes a second call harmless; renamed keeps its value.
void EndOpeningChecks(SheetOpening* opening) {
    if (opening->info != nullptr) GlobalFree(opening->info);
    opening->info = nullptr;
}

void CheckStoredSettings(SettingsContext* ctx) {
    const auto* record = reinterpret_cast<const DEVMODEW*>(ctx->settings);
    // The public and private sizes must add up exactly. Were the total 1236, a dmSize of 220 with
    // a dmDriverExtra of 1016 would pass, while 1000 would give 1220 and force a rebuild.
    bool rebuild = static_cast<UINT>(record->dmSize) + record->dmDriverExtra != GetDevmodeTotalSize();
    // The private part is examined only once the size matches, since a record of another size may
    // not hold it where these checks look.
    if (!rebuild && !IsPrivatePartCurrent(ctx->settings)) {
        if (IsPrivatePartSameModel(ctx->settings) && CheckDevmodeVersion(ctx->settings) == 1)
            UpgradeOldDevmode(ctx->settings, ctx);
        else
            rebuild = true;
    }
    if (!rebuild) return;
    // The defaults go in first, so that the bidirectional settings applied afterwards are not
    // overwritten by them.
    BuildDefaultSettings(ctx);
    FreeFontListFields(ctx);
    ApplyStoredBidiSettings(ctx);
}

void ApplyInstallIniOptions(SettingsContext* ctx) {
    WCHAR path[MAX_PATH] = {};
    if (MakeDataFolderPath(path, MAX_PATH, kInstallOptionsIniName, ctx) == nullptr ||
        GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return;
    LPCWSTR section = GetPrinterSectionName(ctx);
    // The default of -1 matches neither constant, so a section without the key changes nothing.
    const int done = ReadIniInt(section, u"QvexInstDone", -1, path);
    // Only the low byte is kept: a DispLang of 1033 (0x409) is stored as 9.
    if (done == kInstallDone)
        SetFieldValue(ctx, kId_qdmLanguageID, static_cast<DWORD>(ReadIniInt(section, u"DispLang", 0, path)) & 0xFF);
    else if (done == kInstallPending)
        ApplyInstallOptions(section, ctx);
}

void SetSessionFlags(SettingsContext* ctx) {
    SetFieldValue(ctx, kId_qdmTSE, IsTerminalServicesPrinter(ctx->printer) != 0 ? 1 : 0);
    SetFieldValue(ctx, kId_qdmAdmin, HasAdminRights(ctx) != 0 ? 1 : 0);
}

// Every guard comes before the accepted flag is cleared, so a call that returns early leaves that
// flag as it was.
int AddDialogPages(SettingsContext* ctx, DWORD kindMask) {
    const SheetSession* session = GetSheetSession(ctx);
    if (ctx == nullptr || ctx->working == nullptr || session == nullptr || session->sheetFunction == nullptr ||
        session->sheetHandle == nullptr)
        return 0;
    SetDialogAccepted(ctx, 0);
    HMODULE resources = LoadResourceLibrary(ctx);
    int added = 0;
    for (SHORT i = 0; ctx->dialogPages != nullptr && i < ctx->dialogPages->count; ++i) {
        const DialogPage& row = ctx->dialogPages->pages[i];
        // One shared bit is enough: a row with flags 3 appears for kDocumentPages and for
        // kDevicePages.
        if ((row.flags & kindMask) == 0) continue;
        if (IsSettingItemDisabled(ctx, static_cast<SHORT>(row.symbolKey)) != 0) continue;
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof(PROPSHEETPAGEW);
        page.dwFlags = PSP_HASHELP;
        page.hInstance = resources;
        page.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(row.dialogId));
        page.pfnDlgProc = &PageDialogProc;
        // The page keeps this raw pointer, so the context must live until the sheet has destroyed
        // its pages.
        page.lParam = reinterpret_cast<LPARAM>(ctx);
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
        if (handle == nullptr) continue;
        // A nonzero answer hands the page over to the sheet. On zero it still belongs to this
        // function, which destroys it and does not count it.
        if (session->sheetFunction(session->sheetHandle, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle),
                                   0) != 0)
            ++added;
        else
            DestroyPropertySheetPage(handle);
    }
    return added;
}

// Only the title pointer is stored, so its text must last as long as the sheet library uses the
// header.
void FillSheetInfoHeader(PROPSHEETUI_INFO_HEADER* header, LPWSTR title) {
    header->Flags = kSheetHeaderFlags;
    header->pTitle = title;
    header->hInst = GetInterfaceModule();
    header->IconID = kSheetIconId;
}

void BeginSheetCom(SettingsContext* ctx) {
    SheetSession* session = GetSheetSession(ctx);
    if (session == nullptr || !UsesHtmlHelp(ctx) || IsOsMajorAbove5()) return;
    const HRESULT result = CoInitialize(nullptr);
    // S_FALSE means COM was already initialised on this thread, but it still has to be balanced by
    // CoUninitialize. A failure such as RPC_E_CHANGED_MODE must not be, so comHeld stays 0.
    session->comHeld = result == S_OK || result == S_FALSE ? 1 : 0;
}

// Must run on the thread that ran BeginSheetCom, because COM counts initialisations per thread.
// Clearing comHeld keeps a second call from releasing twice.
void EndSheetCom(SettingsContext* ctx) {
    SheetSession* session = GetSheetSession(ctx);
    if (session == nullptr || session->comHeld == 0) return;
    CoUninitialize();
    session->comHeld = 0;
}

// Without a session or sheet function this does nothing and the caller is not told.
void SetSheetResult(SettingsContext* ctx, LPARAM result) {
    const SheetSession* session = GetSheetSession(ctx);
    if (session != nullptr && session->sheetFunction != nullptr)
        session->sheetFunction(session->sheetHandle, CPSFUNC_SET_RESULT, 0, result);
}

LONG CallCommonPropertySheetUi(HWND window, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result) {
    HMODULE library = LoadLibraryW(u"compstui.dll");
    if (library == nullptr) return -1;
    auto show = reinterpret_cast<CommonPropertySheetProc>(GetProcAddress(library, "CommonPropertySheetUIW"));
    // A missing export also gives -1, and `result` is then left unwritten, so callers should check
    // the answer before reading it.
    const LONG answer = show != nullptr ? show(window, function, lParam, result) : -1;
    // The library is released only after `show` has returned, since its code runs for as long as
    // the sheets are open.
    FreeLibrary(library);
    return answer;
}
