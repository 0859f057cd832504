// The write-back of the property sheets: applying a page stores the settings and
// takes a new snapshot; the end of the document sheets writes the caller's output
// record (with the quick capabilities and the collate fields the model allows) and
// the per-user INI; the end of the device sheets stores the device settings with the
// network key's job-control value and the font lists.

#include "ui64/intake/write_back.h"

#include <cstddef>

#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/field_persistence.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "core/store/locale_probes.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "platform/winuser.h"
#include "ui64/base/entry_switches.h"
#include "ui64/base/printer_checks.h"
#include "ui64/base/ui_switches.h"
#include "ui64/entry/devmode_conversion.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/font_table_store.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/quick_block.h"
#include "ui64/intake/sheet_session.h"
#include "ui64/intake/user_code_side.h"
#include "ui64/modules/default_packages.h"

namespace {

// Job-control item masks of a document save: the record's items but the user code,
// without the network key when optional feature 0 is in and with it when not. The
// user code is loaded back after the save.
constexpr DWORD kJobItemsDocument = kJobControlPersonalItems & ~kJobMask_AuthenticationNetworkKey;
constexpr DWORD kFilledNetworkKey = 4;
constexpr DWORD kDirectoryUpdate = 2;  // DSPRINT_UPDATE
constexpr LPARAM kSetResultHandle = 0;
constexpr LPARAM kResultApplied = 1;
constexpr int kSyncDocumentApply = 4;
constexpr int kSyncSheetEnd = 3;

bool WantsOutput(DWORD fMode) { return (fMode & (DM_OUT_DEFAULT | DM_OUT_BUFFER)) != 0; }

// The collate fields of `record` by what the model allows now: DM_COLLATE and
// dmCollate from the sort selection when sorting is offered, cleared when not. A
// record whose public part ends before dmCollate is left alone.
void SetCollateFields(DEVMODEW* record, SettingsContext* ctx) {
    if (record->dmSize < offsetof(DEVMODEW, dmCollate) + sizeof(record->dmCollate)) return;
    if (IsSortAvailable(ctx)) {
        record->dmFields |= DM_COLLATE;
        record->dmCollate = (GetFieldValue(ctx, kId_qdmFuncSelectSort) & 0xFFFF) != 0 ? 1 : 0;
    } else {
        record->dmFields &= ~static_cast<DWORD>(DM_COLLATE);
        record->dmCollate = 0;
    }
}

// Device sheets: the network key goes to the job-control store, the default presets
// are refreshed and the device settings stored.
int StoreDeviceSheetSettings(SettingsContext* ctx) {
    StoreNetworkKeyOfDeviceSheets(ctx);
    RefreshDefaultPresets(ctx, 1);
    return SaveDeviceSettings(ctx);
}

}  // namespace

void StoreNetworkKeyOfDeviceSheets(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || !IsFeatureCompiledIn(ctx, kFeatureAuthentication)) return;
    const DWORD filled = GetFilledAuthFields(ctx, kFilledNetworkKey);
    OpenJobControl(ctx);
    if (filled != 0) {
        SaveJobControlValues(ctx, kJobMask_AuthenticationNetworkKey);
    } else {
        SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmAuthenticationNetworkKey), u"");
        SaveJobControlValues(ctx, kJobMask_AuthenticationNetworkKey);
        ctx->working->textScratch[0] = 0;
        const DialogPage* page = FindDialogPage(ctx, kIdd_ADVANCED);
        HWND control = page != nullptr && page->window != nullptr ? GetDlgItem(page->window, kIdc_ADVANCED_EDIT_NETWORK_KEY)
                                                                 : nullptr;
        if (control != nullptr) SetWindowTextW(control, u"");
    }
    if (GetFieldValue(ctx, kId_qdmPrnFuncAuthenticationMode) == 0)
        SetFieldValue(ctx, kId_qdmPrnFuncAuthenticationSecureMode, 0);
    CloseJobControl(ctx);
}

int ApplySheetChanges(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->working == nullptr) return 0;
    const ULONGLONG presentUiMode = GetFieldValue(ctx, kId_qdmPresentUIMode);
    if (SheetSession* applied = GetSheetSession(ctx)) applied->applied = 1;
    const int result = StoreSheetSettings(ctx);
    FreeSnapshotLists(ctx);
    SnapshotSettingsBuffer(ctx);
    ExportJobControlItems(ctx, kJobControlRecordItems);
    SetFieldValue(ctx, kId_qdmPresentUIMode, presentUiMode);

    const SheetSession* session = GetSheetSession(ctx);
    if (session == nullptr || session->sheetFunction == nullptr) return result;
    if (GetSheetKind(ctx) == kSheetDevice) {
        PRINTER_INFO_7W published{nullptr, kDirectoryUpdate};
        SetPrinterW(ctx->printer, 7, reinterpret_cast<LPBYTE>(&published), 0);
        session->sheetFunction(session->sheetHandle, CPSFUNC_SET_RESULT, kSetResultHandle, kResultApplied);
    } else if (WantsOutput(session->fMode)) {
        session->sheetFunction(session->sheetHandle, CPSFUNC_SET_RESULT, kSetResultHandle, kResultApplied);
    }
    return result;
}

int StoreSheetSettings(SettingsContext* ctx) {
    if (GetSheetKind(ctx) == kSheetDevice) return StoreDeviceSheetSettings(ctx);
    OpenJobControl(ctx);
    SaveJobControlValues(ctx, IsFeatureCompiledIn(ctx, kFeatureAuthentication) ? kJobItemsDocument
                                                                               : kJobControlPersonalItems);
    LoadJobControlValues(ctx, kJobMask_UserCode);
    CloseJobControl(ctx);
    return SyncAndWriteBack(ctx, kSyncDocumentApply);
}

int WriteBackDocumentSettings(SettingsContext* ctx) { return SyncAndWriteBack(ctx, kSyncSheetEnd); }

int SyncAndWriteBack(SettingsContext* ctx, int mode) {
    if (ctx == nullptr || ctx->settings == nullptr) return 1;
    SyncDevmodeFromSettings(reinterpret_cast<DEVMODEW*>(ctx->settings), ctx, mode);
    return WriteOutputAndUserIni(ctx);
}

int WriteOutputAndUserIni(SettingsContext* ctx) {
    if (ctx == nullptr) return 1;
    WriteDocumentSettingsToOutput(ctx);
    return SaveUserIniFields(ctx->printer, ctx);
}

int WriteDocumentSettingsToOutput(SettingsContext* ctx) {
    SheetSession* session = GetSheetSession(ctx);
    if (session == nullptr || ctx->settings == nullptr || !WantsOutput(session->fMode)) return 1;
    if ((session->fMode & DM_OUT_BUFFER) && IsCommonBlockEnabled()) WriteQuickCaps(ctx);
    ClearJobControlItems(ctx, kJobControlRecordItems);
    auto* record = reinterpret_cast<DEVMODEW*>(ctx->settings);
    const DEVMODEW* input = session->input;
    DEVMODEW* output = session->output;
    if ((session->fMode & DM_OUT_BUFFER) || (ctx->working->modeWord & kModeDocumentSheets)) {
        CopyDevmodeForOutput(record, input, output);
        if (output == nullptr) return 1;
        // An application that asked for collation itself keeps what it asked on a
        // system that mishandles the field, or when it did not come through the
        // spooler's own call. Its field bits are read only when its size holds them.
        const bool keepCallers = input != nullptr && !IsCallerRecordTooShort(input) &&
                                 (input->dmFields & DM_COLLATE) && (IsWin2000BeforeSp4() || GetCallSrc(ctx) != 1);
        if (!IsSortAvailable(ctx) || !keepCallers) SetCollateFields(output, ctx);
    } else {
        if (output != nullptr) CopyDevmodeForOutput(record, input, output);
        SetCollateFields(record, ctx);
    }
    return 1;
}

int SaveDeviceSettings(SettingsContext* ctx) { return SyncAndSaveDeviceSettings(ctx, kSyncSheetEnd); }

int SyncAndSaveDeviceSettings(SettingsContext* ctx, int mode) {
    if (ctx == nullptr || ctx->settings == nullptr) return 1;
    SaveUserCodeGated(ctx);
    SyncDevmodeFromSettings(reinterpret_cast<DEVMODEW*>(ctx->settings), ctx, mode);
    return SaveDeviceSettingsAndFonts(ctx->printer, ctx);
}
