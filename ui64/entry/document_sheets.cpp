// The document property sheets (a job's settings or a user's printing
// preferences): the context a sheet works on from its init to its destroy, what OK
// and Cancel write back, the no-UI path that merges a caller's record without a
// dialog, and the document-properties calls of applications that reach either.

#include "ui64/entry/document_sheets.h"

#include <cstring>

#include "core/settings/build_switches.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/merge_flags.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/bidi_switches.h"
#include "core/store/device_config.h"
#include "core/store/field_persistence.h"
#include "core/store/job_control.h"
#include "core/store/job_control_item_names.h"
#include "core/store/locale_probes.h"
#include "core/store/registry_data.h"
#include "core/store/settings_files.h"
#include "platform/heap.h"
#include "platform/winddiui.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/entry_switches.h"
#include "ui64/base/interface_paths.h"
#include "ui64/base/printer_checks.h"
#include "ui64/base/ui_switches.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/entry/sheet_steps.h"
#include "ui64/install/first_use.h"
#include "ui64/install/printer_rename.h"
#include "ui64/intake/device_query.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/settings_contexts.h"
#include "ui64/intake/settings_file_import.h"
#include "ui64/intake/sheet_session.h"
#include "ui64/intake/user_code_side.h"
#include "ui64/intake/write_back.h"
#include "ui64/modules/default_packages.h"
#include "ui64/sync/server_lists.h"
#include "ui64/sync/server_sync.h"

namespace {

// Merge flags of the sheets' merge, and with the print-notification settings read.
constexpr DWORD kMergeSheets = kMergeRun;
constexpr DWORD kMergeSheetsWithNotices = kMergeRun | kMergeKeepJobBits;
// Job-control items OK saves when the authentication fields are in (else the
// personal items); the user code is loaded back after.
constexpr DWORD kJobItemsSheetOk = kJobMask_OwnerName | kJobMask_JOBPassword | kJobMask_UserID | kJobMask_DocumentName |
                                   kJobMask_StoredPassword | kJobMask_BillingCode;
constexpr DWORD kFilledUserName = 0x1;
constexpr DWORD kFilledPassword = 0x2;
constexpr DWORD kFilledUserAndPassword = 0x3;
// The advanced document properties' mode: DM_ADVANCED, DM_IN_PROMPT, DM_OUT_BUFFER.
constexpr DWORD kAdvancedMode = DM_ADVANCED | DM_IN_PROMPT | DM_OUT_BUFFER;
static_assert(kAdvancedMode == 22);

bool WantsOutput(DWORD fMode) { return (fMode & (DM_OUT_DEFAULT | DM_OUT_BUFFER)) != 0; }

// A caller's record too short to hold its own field bits cannot be merged: a call
// that asks for the merge (DM_IN_BUFFER) refuses it as a bad parameter, -1 with
// ERROR_INVALID_PARAMETER, with nothing created and the caller's records untouched.
bool RefusesCallerRecord(const DEVMODEW* input, DWORD fMode) {
    if ((fMode & DM_IN_BUFFER) == 0 || !IsCallerRecordTooShort(input)) return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

// Without the merge such a record is no record, as the merge itself takes it: the
// output is not shaped after it.
const DEVMODEW* UsableInput(const DEVMODEW* input) { return IsCallerRecordTooShort(input) ? nullptr : input; }

bool IsServerClient(const SettingsContext* ctx) { return GetFieldValue(ctx, kId_qdmServerClientMode) == 1; }

// Whether the device's default trays were applied before, and whether the device's
// bidirectional data is known; the trays are due when it is known and they were not.
struct TrayState {
    bool applied;
    bool bidiKnown;
    bool Due() const { return !applied && bidiKnown; }
};

TrayState ReadTrayState(SettingsContext* ctx) {
    TrayState state{AreDeviceTraysApplied(ctx) != 0, false};
    if (!IsServerClient(ctx) && HasBidiFlagEntry(ctx))
        state.bidiKnown = IsBidiConfigured(ctx) != 0;
    else
        state.bidiKnown = IsBidiFlagSetInPrinterData(ctx->printer, ctx) != 0;
    return state;
}

// qdmCallSrc and qdmOSKind: Windows 2000 before service pack 4 always calls as the
// spooler does; elsewhere only a user-default request does, except on service pack
// 4 from a program other than the shell.
void SetCallSourceAndPlatform(SettingsContext* ctx, DWORD fMode) {
    DWORD callSource = 0;
    DWORD osKind = 0;
    if (IsWin2000BeforeSp4()) {
        callSource = 1;
        osKind = 2;
    } else {
        callSource = (fMode & DM_USER_DEFAULT) != 0 && !(IsWin2000Sp4() && !IsExplorerProcess()) ? 1 : 0;
        osKind = IsNt5OrLater() ? 2 : 1;
    }
    SetFieldValue(ctx, kId_qdmCallSrc, callSource);
    SetFieldValue(ctx, kId_qdmOSKind, osKind);
}

// The companion-program flags and the user-code flag as they were before the merge,
// which may overwrite them from the caller's record.
struct OpeningFlags {
    DWORD pageWeaver;
    DWORD preview;
    DWORD userCodeGet;
};

OpeningFlags SetOpeningFlags(SettingsContext* ctx) {
    OpeningFlags flags{};
    flags.pageWeaver = IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) != 0 ? 1 : 0;
    flags.preview = IsCompanionProgramInstalled(kCompanionPreview, ctx) != 0 ? 1 : 0;
    SetFieldValue(ctx, kId_qdmPWInstalled, flags.pageWeaver);
    SetFieldValue(ctx, kId_qdmPLInstalled, flags.preview);
    SetUserCodeProviderModeGated(ctx);
    flags.userCodeGet = static_cast<DWORD>(GetFieldValue(ctx, kId_qdmUserCodeGet));
    return flags;
}

void RestoreOpeningFlags(SettingsContext* ctx, const OpeningFlags& flags) {
    SetFieldValue(ctx, kId_qdmPWInstalled, flags.pageWeaver);
    SetFieldValue(ctx, kId_qdmPLInstalled, flags.preview);
    const DWORD userCode = flags.userCodeGet == 1 ? 1 : 0;
    SetFieldValue(ctx, kId_qdmUserCodeGet, userCode);
    SetFieldValue(ctx, kId_qdmUserCodeDLL, userCode);
}

void FreeSavedSettings(SheetSession* session) {
    if (session->savedSettings != nullptr) GlobalFree(session->savedSettings);
    session->savedSettings = nullptr;
}

// Forgets the sheet and the caller's records, which do not outlive the call, so that
// a context taken again from the cache holds nothing of them.
void EndSession(SettingsContext* ctx) {
    if (SheetSession* session = GetSheetSession(ctx)) {
        FreeSavedSettings(session);
        session->sheetFunction = nullptr;
        session->sheetHandle = nullptr;
        session->input = nullptr;
        session->output = nullptr;
    }
}

// A printer renamed since setup moves its data to the new name and, with server
// synchronisation built in, takes the server's lists; it must then pass its first
// use when its information is given.
bool HandleRenamedPrinter(SettingsContext* ctx, HANDLE printer, const PRINTER_INFO_2W* info) {
    HandlePrinterRename(ctx);
    if (IsBuildSwitchOn(kSwitchServerPresetSync)) SyncServerPresetFiles(ctx);
    return info == nullptr || RunFirstUseCheck(printer, 1, info) == 1;
}

// Reason 0: builds the context of the sheets, merges the caller's record and adds
// the document pages. 1, or -1 with everything made released.
LONG InitDocumentSheets(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* header, const SheetOpening& opening) {
    if (RefusesCallerRecord(header->pdmIn, header->fMode)) return -1;
    HANDLE printer = header->hPrinter;
    SettingsContext* ctx = CreateSettingsContextWithInfo(printer, printer, nullptr, kModeOtherEntryPoints, opening.info);
    if (ctx == nullptr) return -1;
    SheetSession* session = GetSheetSession(ctx);
    BYTE* saved = nullptr;
    auto fail = [&]() {
        if (saved != nullptr) GlobalFree(saved);
        ReleaseSettingsContext(ctx);
        return LONG{-1};
    };
    if (ctx->modelRecord == nullptr || ctx->settings == nullptr || session == nullptr) return fail();
    CheckStoredSettings(ctx);
    if (opening.renamed && !HandleRenamedPrinter(ctx, printer, opening.info)) return fail();
    ApplyInstallIniOptions(ctx);
    SetSessionFlags(ctx);

    DWORD mergeFlags = kMergeSheets;
    if (IsFeatureCompiledIn(ctx, kFeaturePrintNotification) && GetFieldValue(ctx, kId_qdmPresentUIMode) == 0) {
        ReadPrintNotificationSupport(ctx, 1);
        mergeFlags = kMergeSheetsWithNotices;
    }
    if (!IsServerClient(ctx) && IsBidiConfigured(ctx)) LoadBidiSettingsFile(ctx);
    RefreshDeviceConfigAtOpen(ctx, nullptr);

    const TrayState trays = ReadTrayState(ctx);
    if (trays.Due()) {
        ApplyDeviceDefaultTrays(ctx);
        saved = static_cast<BYTE*>(GlobalAlloc(GPTR, kCurrentSettingsBufferSize));
        if (saved == nullptr) return fail();
    }

    const DWORD fMode = header->fMode;
    SetCallSourceAndPlatform(ctx, fMode);
    SetFieldValue(ctx, kId_qdmPropertyType, 0);
    SetFieldValue(ctx, kId_qdmNoPermission, (fMode & DM_NOPERMISSION) != 0 ? 1 : 0);
    const OpeningFlags flags = SetOpeningFlags(ctx);

    const bool mayWrite = GetFieldValue(ctx, kId_qdmNoPermission) == 0;
    if (IsWin2000BeforeSp4()) {
        if (mayWrite && SaveFieldToPrinterData(printer, ctx, FindFieldDescriptor(ctx, kId_qdmSourceOptionTypeDuplex)))
            RefreshDefaultPresets(ctx, 0);
    } else if (GetFieldValue(ctx, kId_qdmCallSrc) == 1 && mayWrite) {
        RefreshDefaultPresets(ctx, 0);
    }
    if (!AdoptIncomingDevmode(ctx, header->pdmIn, mergeFlags | fMode)) return fail();
    RestoreOpeningFlags(ctx, flags);

    info->UserData = reinterpret_cast<ULONG_PTR>(ctx);
    session->comHeld = 0;
    BeginSheetCom(ctx);
    ApplyCountryDefaults(ctx);
    if (trays.Due()) {
        ApplyDeviceDefaultTrays(ctx);
        std::memcpy(saved, ctx->settings, kCurrentSettingsBufferSize);
    }
    session->sheetFunction = info->pfnComPropSheet;
    session->sheetHandle = info->hComPropSheet;
    session->input = UsableInput(header->pdmIn);
    session->output = header->pdmOut;
    session->fMode = fMode;
    session->applied = 0;
    session->savedSettings = saved;
    ctx->working->sheetFlags = kSheetDocument;
    AddDialogPages(ctx, kDocumentPages);
    return 1;
}

// OK: the job-control values, the caller's record and the stores, the device's
// default trays marked, the device setup saved when asked for.
void StoreAcceptedSheet(SettingsContext* ctx, const SheetSession* session, const TrayState& trays) {
    OpenJobControl(ctx);
    if (IsFeatureCompiledIn(ctx, kFeatureAuthentication)) {
        SaveJobControlValues(ctx, kJobItemsSheetOk);
        const DWORD filled = GetFilledAuthFields(ctx, kFilledUserAndPassword);
        if ((filled & kFilledUserName) == 0) {
            DeleteJobControlValue(ctx, kJobItem_AuthenticationUserName);
            SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmAuthenticationUserName), u"");
        }
        if ((filled & kFilledPassword) == 0) {
            SetFieldText(ctx, FindFieldDescriptor(ctx, kId_wdmAuthenticationPassword), u"");
            SaveJobControlValues(ctx, kJobMask_AuthenticationPassword);
        }
    } else {
        SaveJobControlValues(ctx, kJobControlPersonalItems);
    }
    LoadJobControlValues(ctx, kJobMask_UserCode);
    CloseJobControl(ctx);
    if (WantsOutput(session->fMode)) WriteBackDocumentSettings(ctx);
    if (trays.Due()) MarkDeviceTraysApplied(ctx);
    if (IsSaveDeviceSetupEnabled(ctx)) {
        SaveDeviceSetupToDefaultQst(ctx);
        SaveDeviceSectionTextFile(nullptr, 8, ctx);
    }
}

// The result of a sheet that was not accepted: 1 when an apply already stored the
// settings, or when the device's default trays were due (they reach the stores even
// now, from the copy taken before the user changed anything); 0 otherwise.
ULONG_PTR EndUnacceptedSheet(SettingsContext* ctx, SheetSession* session, const TrayState& trays) {
    if (IsNt5OrLater() && session->applied != 0) {
        if (trays.Due()) MarkDeviceTraysApplied(ctx);
        return 1;
    }
    if (!trays.Due()) return 0;
    if (session->savedSettings != nullptr) {
        std::memcpy(ctx->settings, session->savedSettings, kCurrentSettingsBufferSize);
        FreeSavedSettings(session);
        WriteBackDocumentSettings(ctx);
    }
    MarkDeviceTraysApplied(ctx);
    return 1;
}

// Reason 2: what OK or Cancel leaves, then the context released.
LONG DestroyDocumentSheets(PROPSHEETUI_INFO* info, SettingsContext* ctx) {
    SheetSession* session = GetSheetSession(ctx);
    if (session != nullptr) {
        const TrayState trays = ReadTrayState(ctx);
        if (GetDialogAccepted(ctx) == 1) {
            StoreAcceptedSheet(ctx, session, trays);
            info->Result = 1;
        } else {
            info->Result = EndUnacceptedSheet(ctx, session, trays);
        }
        if (info->Result == 1) SetSheetResult(ctx, kSheetResultAccepted);
    }
    EndSheetCom(ctx);
    EndSession(ctx);
    ReleaseSettingsContext(ctx);
    info->UserData = 0;
    return 1;
}

// A destroy that cannot run its checks still lets go of what the sheet held.
void AbandonDocumentSheets(PROPSHEETUI_INFO* info, SettingsContext* ctx) {
    EndSheetCom(ctx);
    EndSession(ctx);
    ReleaseSettingsContext(ctx);
    info->UserData = 0;
}

// The no-UI path: the record size, or the caller's record merged into the printer's
// settings and written to the caller's output. 1, -1 on failure, or the size.
LONG ApplyDocumentSettingsWithoutUi(DOCUMENTPROPERTYHEADER* header, const PRINTER_INFO_2W* info, bool nameChanged) {
    header->cbOut = GetDevmodeTotalSize();
    const DWORD fMode = header->fMode;
    if (fMode == 0 || header->pdmOut == nullptr) return static_cast<LONG>(header->cbOut);
    if (RefusesCallerRecord(header->pdmIn, fMode)) return -1;
    HANDLE printer = header->hPrinter;
    SettingsContext* ctx = CreateSettingsContextWithInfoEx(printer, printer, nullptr, kModeDocumentSheets,
                                                           static_cast<int>(fMode), info);
    if (ctx == nullptr) return -1;
    auto fail = [&]() {
        EndSession(ctx);
        ReleaseSettingsContext(ctx);
        return LONG{-1};
    };
    SheetSession* session = GetSheetSession(ctx);
    if (ctx->modelRecord == nullptr || ctx->settings == nullptr || session == nullptr) return fail();
    CheckStoredSettings(ctx);
    session->input = UsableInput(header->pdmIn);
    session->output = header->pdmOut;
    session->fMode = fMode;
    if (nameChanged && !HandleRenamedPrinter(ctx, printer, info)) return fail();

    SetCallSourceAndPlatform(ctx, fMode);
    SetFieldValue(ctx, kId_qdmNoPermission, (fMode & DM_NOPERMISSION) != 0 ? 1 : 0);
    SetFieldValue(ctx, kId_qdmServerClientMode, IsRemotePrinter(ctx) != 0 ? 1 : 0);
    const OpeningFlags flags = SetOpeningFlags(ctx);
    if ((fMode & DM_IN_BUFFER) != 0 && header->pdmIn != nullptr) {
        if (!AdoptIncomingDevmode(ctx, header->pdmIn, fMode | kAdoptDocumentNoSheet)) return fail();
        RestoreOpeningFlags(ctx, flags);
    }
    if (WantsOutput(fMode)) WriteDocumentSettingsToOutput(ctx);
    EndSession(ctx);
    ReleaseSettingsContext(ctx);
    return 1;
}

// The sheets, or the no-UI path without DM_IN_PROMPT; the result the sheets set.
LONG ShowOrApplyDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                   DEVMODEW* input, DWORD fMode) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof(DOCUMENTPROPERTYHEADER);
    header.hPrinter = printer;
    header.pszPrinterName = deviceName;
    header.pdmIn = input;
    header.pdmOut = output;
    header.fMode = fMode;
    if ((fMode & DM_IN_PROMPT) == 0) return ApplyDocumentSettingsWithoutUi(&header, nullptr, true);
    if (RefusesCallerRecord(input, fMode)) return -1;
    DWORD result = 0;
    CallCommonPropertySheetUi(window, &DocumentPropertySheetsBody, reinterpret_cast<LPARAM>(&header), &result);
    return static_cast<LONG>(result);
}

}  // namespace

LONG DocumentPropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lParam) {
    if (info == nullptr) {
        auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
        if (header == nullptr) return -1;
        if (header->fMode == 0 || header->pdmOut == nullptr)
            return ApplyDocumentSettingsWithoutUi(header, nullptr, false);
        SheetOpening opening{};
        if (!BeginOpeningChecks(header->hPrinter, &opening)) return -1;
        const LONG answer = ApplyDocumentSettingsWithoutUi(header, opening.info, opening.renamed);
        EndOpeningChecks(&opening);
        return answer;
    }
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    auto* ctx = reinterpret_cast<SettingsContext*>(info->UserData);
    if (header == nullptr) return -1;
    SheetOpening opening{};
    if (!BeginOpeningChecks(header->hPrinter, &opening)) {
        if (info->Reason == PROPSHEETUI_REASON_DESTROY && ctx != nullptr) AbandonDocumentSheets(info, ctx);
        return -1;
    }
    LONG answer = 1;
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        answer = InitDocumentSheets(info, header, opening);
    } else if (ctx == nullptr) {
        answer = -1;
    } else {
        switch (info->Reason) {
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            if (lParam == 0) answer = -1;
            else FillSheetInfoHeader(reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam), header->pszPrinterName);
            break;
        case PROPSHEETUI_REASON_DESTROY: answer = DestroyDocumentSheets(info, ctx); break;
        case PROPSHEETUI_REASON_SET_RESULT:
            if (lParam == 0) answer = -1;
            else info->Result = static_cast<DWORD>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
            break;
        case PROPSHEETUI_REASON_GET_ICON: answer = -1; break;
        default: break;
        }
    }
    EndOpeningChecks(&opening);
    return answer;
}

LONG DocumentPropertiesBody(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                            DWORD mode) {
    if (mode == 0 || output == nullptr) return static_cast<LONG>(GetDevmodeTotalSize());
    CheckFirstUseOfPrinter(printer);
    const LONG result = ShowOrApplyDocumentProperties(window, printer, deviceName, output, input, mode);
    return result > 0 ? IDOK : result == 0 ? IDCANCEL : result;
}

LONG AdvancedDocumentPropertiesBody(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                    DEVMODEW* input) {
    if (output == nullptr) return static_cast<LONG>(GetDevmodeTotalSize());
    CheckFirstUseOfPrinter(printer);
    return ShowOrApplyDocumentProperties(window, printer, deviceName, output, input, kAdvancedMode) > 0 ? 1 : 0;
}
