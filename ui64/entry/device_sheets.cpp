// The device property sheets (a printer's installed options, device configuration
// and administrator settings): the context from init to destroy, the directory
// service told of every call on it, what OK stores, and the older PrinterProperties
// entry that shows the same sheets after probing whether the caller may change the
// printer.

#include "ui64/entry/device_sheets.h"

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/bidi_switches.h"
#include "core/store/device_config.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "core/store/locale_probes.h"
#include "core/store/registry_data.h"
#include "core/store/settings_files.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "ui64/base/driver_values.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/entry/sheet_steps.h"
#include "ui64/install/first_use.h"
#include "ui64/install/printer_rename.h"
#include "ui64/intake/device_query.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/settings_contexts.h"
#include "ui64/intake/settings_file_import.h"
#include "ui64/intake/sheet_session.h"
#include "ui64/intake/user_code_side.h"
#include "ui64/intake/write_back.h"
#include "ui64/modules/default_packages.h"

namespace {

// RefreshDefaultPresets modes of the device sheets: at OK and at open.
constexpr int kPresetsDeviceOk = 1;
constexpr int kPresetsDeviceOpen = 2;
constexpr DWORD kDirectoryUpdate = 2;  // DSPRINT_UPDATE

// One flag feeds two values: the qdmNoPermission field takes this 1 or 0 directly, and the
// session's permission takes the opposite. With DPS_NOPERMISSION set, the field is 1 and the
// session's permission is 0.
DWORD NoPermissionOf(const DEVICEPROPERTYHEADER* header) { return (header->Flags & DPS_NOPERMISSION) != 0 ? 1 : 0; }

// Steps 1-10 of reason 0: the context with the stored record taken in; null (the
// context released) on failure.
SettingsContext* OpenDeviceContext(const DEVICEPROPERTYHEADER* header, const SheetOpening& opening) {
    HANDLE printer = header->hPrinter;
    SettingsContext* ctx = CreateSettingsContextWithInfo(printer, printer, nullptr, kModeOtherEntryPoints, opening.info);
    if (ctx == nullptr) return nullptr;
    // Each failure after this point has to leave through this lambda, because the caller sees only
    // null and has no context left to release.
    auto fail = [&]() {
        ReleaseSettingsContext(ctx);
        return static_cast<SettingsContext*>(nullptr);
    };
    // StartDeviceSheets uses the sheet session without a null test and relies on this check having
    // passed.
    if (ctx->modelRecord == nullptr || ctx->settings == nullptr || GetSheetSession(ctx) == nullptr) return fail();
    CheckStoredSettings(ctx);
    // For a renamed printer the rename is handled before the first-use check runs. Any answer but
    // 1 from that check abandons the opening.
    if (opening.renamed) {
        HandlePrinterRename(ctx);
        if (RunFirstUseCheck(printer, 1, opening.info) != 1) return fail();
    }
    ApplyInstallIniOptions(ctx);
    SetSessionFlags(ctx);
    // The bidi settings file is read only when qdmServerClientMode is not 1 and bidi is configured
    // for the printer; otherwise the context keeps what it already has.
    if (GetFieldValue(ctx, kId_qdmServerClientMode) != 1 && IsBidiConfigured(ctx)) LoadBidiSettingsFile(ctx);
    BroadcastDeviceConfigEvent(ctx, nullptr);

    SetFieldValue(ctx, kId_qdmOSKind, IsNt5OrLater() ? 2 : 1);
    SetFieldValue(ctx, kId_qdmCallSrc, 1);
    SetFieldValue(ctx, kId_qdmPropertyType, 1);
    SetFieldValue(ctx, kId_qdmNoPermission, NoPermissionOf(header));
    SetFieldValue(ctx, kId_qdmPWInstalled, IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) != 0 ? 1 : 0);
    SetFieldValue(ctx, kId_qdmPLInstalled, IsCompanionProgramInstalled(kCompanionPreview, ctx) != 0 ? 1 : 0);
    SetUserCodeProviderModeGated(ctx);
    if (IsFeatureCompiledIn(ctx, kFeatureAuthentication)) ExportJobControlItems(ctx, kJobMask_AuthenticationNetworkKey);
    // Presets are refreshed at open only for a caller who may change the printer, and only while
    // qdmBiDirect is 0. This test reads the permission field, so it has to come after the field is
    // set above.
    if (GetFieldValue(ctx, kId_qdmNoPermission) == 0 && GetFieldValue(ctx, kId_qdmBiDirect) == 0)
        RefreshDefaultPresets(ctx, kPresetsDeviceOpen);
    // This is the last step that can fail, so a context returned from here has its record adopted
    // and is ready for StartDeviceSheets.
    if (!AdoptIncomingDevmode(ctx, nullptr, kAdoptDeviceSheets)) return fail();
    return ctx;
}

// The rest of reason 0 once the context is the sheet's: the sheet session and the
// device pages.
void StartDeviceSheets(PROPSHEETUI_INFO* info, const DEVICEPROPERTYHEADER* header, SettingsContext* ctx) {
    SheetSession* session = GetSheetSession(ctx);
    // comHeld is cleared before BeginSheetCom so that the sheet starts from a known state;
    // DestroyDeviceSheets makes the matching EndSheetCom call.
    session->comHeld = 0;
    BeginSheetCom(ctx);
    ApplyCountryDefaults(ctx);
    // These fields were already set in OpenDeviceContext. Setting them again makes them hold
    // whatever the adopted record and the country defaults have put in the context since.
    SetFieldValue(ctx, kId_qdmCallSrc, 1);
    SetFieldValue(ctx, kId_qdmPropertyType, 1);
    SetFieldValue(ctx, kId_qdmNoPermission, NoPermissionOf(header));
    session->permission = NoPermissionOf(header) == 0 ? 1 : 0;
    // The function and handle belong to the running property sheet and are only borrowed here;
    // DestroyDeviceSheets clears them before it releases the context.
    session->sheetFunction = info->pfnComPropSheet;
    session->sheetHandle = info->hComPropSheet;
    session->input = nullptr;
    session->output = nullptr;
    session->applied = 0;
    ctx->working->sheetFlags = kSheetDevice;
    AddDialogPages(ctx, kDevicePages);
}

// Reason 2: OK stores the device settings; then the context is released.
LONG DestroyDeviceSheets(PROPSHEETUI_INFO* info, SettingsContext* ctx) {
    // Storing happens only when the dialog was accepted. On cancel nothing is written and Result
    // becomes 0, but the cleanup below runs either way.
    if (GetDialogAccepted(ctx) == 1) {
        StoreNetworkKeyOfDeviceSheets(ctx);
        SaveDeviceSettings(ctx);
        // The setup copy and the section text file are written after SaveDeviceSettings, and only
        // when the save-setup option is enabled for this context.
        if (IsSaveDeviceSetupEnabled(ctx)) {
            SaveDeviceSetupToDefaultQst(ctx);
            SaveDeviceSectionTextFile(nullptr, 8, ctx);
        }
        RefreshDefaultPresets(ctx, kPresetsDeviceOk);
        if (CanWriteBidiPrinterData(ctx)) DeleteBidiSettingsSection(ctx);
        info->Result = 1;
        SetSheetResult(ctx, kSheetResultAccepted);
    } else {
        info->Result = 0;
    }
    EndSheetCom(ctx);
    if (SheetSession* session = GetSheetSession(ctx)) {
        session->sheetFunction = nullptr;
        session->sheetHandle = nullptr;
    }
    ReleaseSettingsContext(ctx);
    // Clearing UserData keeps the freed context from being used again: a further destroy call
    // finds null and returns -1.
    info->UserData = 0;
    return 1;
}

// Tells the directory service that the printer changed; a failure is of no concern
// to the sheets.
void PublishPrinterUpdate(HANDLE printer) {
    PRINTER_INFO_7W update{nullptr, kDirectoryUpdate};
    SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&update), 0);
}

}  // namespace

// Handles each reason of the common property sheet. Init creates the context and keeps it in
// info->UserData, the later reasons find it there, and destroy stores the settings if accepted and
// frees it. Every reason but destroy passes through the opening checks first.
LONG DevicePropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lParam) {
    if (info == nullptr || info->lParamInit == 0) return -1;
    auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
    auto* ctx = reinterpret_cast<SettingsContext*>(info->UserData);
    if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
        // Destroy without a context means that init never succeeded, so there is nothing to store
        // or release.
        if (ctx == nullptr) return -1;
        PublishPrinterUpdate(header->hPrinter);
        return DestroyDeviceSheets(info, ctx);
    }
    SheetOpening opening{};
    if (!BeginOpeningChecks(header->hPrinter, &opening)) return -1;
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        ctx = OpenDeviceContext(header, opening);
        if (ctx != nullptr) info->UserData = reinterpret_cast<ULONG_PTR>(ctx);
    }
    // The checks are ended before the null test, so they are closed even when OpenDeviceContext
    // failed.
    EndOpeningChecks(&opening);
    // Covers both a failed init and any later reason that arrives without a context from init.
    if (ctx == nullptr) return -1;
    PublishPrinterUpdate(header->hPrinter);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: StartDeviceSheets(info, header, ctx); return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        if (lParam == 0) return -1;
        FillSheetInfoHeader(reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam), header->pszPrinterName);
        return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
        if (lParam == 0) return -1;
        // Passes the page's result on to whoever opened the sheet; whether settings are stored
        // depends on GetDialogAccepted, not on this value.
        info->Result = static_cast<DWORD>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
        return 1;
    case PROPSHEETUI_REASON_GET_ICON: return -1;
    default: return 1;
    }
}

// Builds the header that the spooler would otherwise supply and runs the same sheet procedure with
// it. The header lives on this stack frame, and its address reaches DevicePropertySheetsBody as
// info->lParamInit.
BOOL PrinterPropertiesBody(HWND window, HANDLE printer) {
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof(DEVICEPROPERTYHEADER);
    header.hPrinter = printer;
    const DWORD probe = 1;
    // The permission is found by trying a real write of a DWORD 1. Any result but 1 sets
    // DPS_NOPERMISSION, which the sheets turn into qdmNoPermission = 1.
    if (WritePermissionData(printer, &probe, sizeof(probe)) != 1) header.Flags |= DPS_NOPERMISSION;
    DWORD result = 1;
    CallCommonPropertySheetUi(window, &DevicePropertySheetsBody, reinterpret_cast<LPARAM>(&header), &result);
    return result != 0 ? TRUE : FALSE;
}
