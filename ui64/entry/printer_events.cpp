// Upgrade and printer events: a new driver version stores its file names for the
// printer; a connection or a printer being set up runs the installation steps as
// the spooler's own identity, with the install-in-progress flag and the settings
// mutex around the setup; deleting one drops the job-control values it stored.

#include "ui64/entry/printer_events.h"

#include "core/settings/build_switches.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "platform/system.h"
#include "platform/winddiui.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/entry_switches.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/first_use.h"
#include "ui64/install/install_files.h"
#include "ui64/install/printer_setup.h"
#include "ui64/install/user_data.h"
#include "ui64/intake/job_control_calls.h"
#include "ui64/intake/job_control_side.h"

namespace {

// Setup kinds of SetUpPrinter and the install kind and scope of the install stamp.
enum : int { kSetUpInitialise = 1, kSetUpConnection = 2 };
constexpr int kStampInstalled = 1;
constexpr int kStampSharedIni = 0;
constexpr int kUpgradeAtConnection = 1;
// ApplyBatchInstQstLists answers this when the batch lists could not be applied.
constexpr int kBatchListsFailed = 1;
// The administrator's batch-install INI in the system folder.
constexpr const WCHAR* kBatchIniName = u"\\QVEX.ini";
// Job-control kinds a deleted connection or printer leaves behind.
constexpr DWORD kConnectionJobKinds[] = {2, 3, 4, 5, 8, 9, 10};
constexpr DWORD kPrinterJobKinds[] = {256, 257, 258};

// Opens `name` with the first of `accesses` the spooler grants; null when none.
HANDLE OpenWithFirstAccess(const WCHAR* name, std::initializer_list<DWORD> accesses) {
    for (DWORD access : accesses) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE printer = nullptr;
        if (OpenPrinterW(name, &printer, &defaults)) return printer;
    }
    return nullptr;
}

// "QVEX.ini" in the system folder; false when the path does not fit.
bool BatchIniPath(WCHAR (&path)[MAX_PATH]) {
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return length > 0 && length < MAX_PATH && wtext::Append(path, MAX_PATH, kBatchIniName);
}

// Moves "UserCustomizePopup" of the printer's section from the driver INI and then
// from the batch-install INI into the printer data, within a context of its own.
void TransferPopupSettings(HANDLE printer) {
    SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeOtherEntryPoints);
    if (ctx == nullptr) return;
    const WCHAR* section = GetPrinterSectionName(ctx);
    if (section != nullptr && section[0] != 0) {
        if (const WCHAR* driverIni = GetDriverIniPath(ctx); driverIni != nullptr && driverIni[0] != 0)
            TransferUserCustomizePopup(printer, section, driverIni);
        WCHAR batchIni[MAX_PATH];
        if (BatchIniPath(batchIni)) TransferUserCustomizePopup(printer, section, batchIni);
    }
    ReleaseSettingsContext(ctx);
}

// Runs `step` as the spooler's own identity and returns to the caller's.
template <class Step>
BOOL AsSpooler(Step step) {
    HANDLE client = RevertToPrinterSelf();
    BOOL answer = step();
    if (client != nullptr) ImpersonatePrinterClient(client);
    return answer;
}

// A new connection: setup inside the install flag (and the settings mutex), then
// the install stamp, and while all went well the user's lists, the data upgrade
// and the batch lists.
BOOL AddConnection(const WCHAR* name) {
    HANDLE printer = OpenWithFirstAccess(name, {PRINTER_ALL_ACCESS, PRINTER_READ});
    if (printer == nullptr) return FALSE;
    BOOL answer = TRUE;
    const bool mutex = IsBuildSwitchOn(kSwitchHxService) != 0;
    DevmodeConversionActive = 1;
    if (mutex) AcquireSettingsMutex(nullptr);
    if (IsBuildSwitchOn(kSwitchStartDocPopups)) TransferPopupSettings(printer);
    if (SetUpPrinter(printer, nullptr, kSetUpConnection) == 0) answer = FALSE;
    if (mutex) ReleaseSettingsMutex(nullptr);
    DevmodeConversionActive = 0;
    if (WriteInstallStamp(printer, kStampInstalled, kStampSharedIni) == 0) answer = FALSE;
    if (answer && CopySharedListsToUserFolder(printer) == 0) answer = FALSE;
    if (answer && UpgradePrinterData(printer, kUpgradeAtConnection) == 0) answer = FALSE;
    if (answer) {
        auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
        if (ApplyBatchInstQstLists(printer, info) == kBatchListsFailed) answer = FALSE;
        if (info != nullptr) GlobalFree(info);
    }
    ClosePrinter(printer);
    return answer;
}

// Drops the job-control values of `kinds` from the printer's store, within a
// context of its own; `connection` also empties the user code and marks the
// user's batch install as not done.
void ForgetPrinterValues(HANDLE printer, const DWORD* kinds, size_t count, bool connection) {
    SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeOtherEntryPoints);
    if (ctx == nullptr) return;
    OpenJobControl(ctx);
    if (connection) {
        if (FieldDescriptor* userCode = FindFieldDescriptor(ctx, kId_qdmUserCode)) SetFieldText(ctx, userCode, u"");
    }
    for (size_t i = 0; i < count; ++i) DeleteJobControlValue(ctx, kinds[i]);
    CloseJobControl(ctx);
    if (connection) {
        const WCHAR* iniPath = GetUserIniPath(ctx);
        const WCHAR* section = GetPrinterSectionName(ctx);
        if (iniPath != nullptr && iniPath[0] != 0 && section != nullptr) {
            WriteBatchInstallDone(iniPath, section, 0);
            WriteIniString(section, kInstallVersionKey, u"", iniPath);
        }
    }
    ReleaseSettingsContext(ctx);
}

BOOL DeleteConnection(const WCHAR* name) {
    HANDLE printer = OpenWithFirstAccess(name, {PRINTER_ALL_ACCESS, SERVER_ALL_ACCESS, PRINTER_ACCESS_USE});
    if (printer == nullptr) return TRUE;
    ForgetPrinterValues(printer, kConnectionJobKinds, std::size(kConnectionJobKinds), true);
    ClosePrinter(printer);
    return TRUE;
}

void DeletePrinterEvent(const WCHAR* name) {
    HANDLE printer = OpenWithFirstAccess(name, {PRINTER_ALL_ACCESS, SERVER_ALL_ACCESS, PRINTER_ACCESS_USE});
    if (printer == nullptr) return;
    ForgetPrinterValues(printer, kPrinterJobKinds, std::size(kPrinterJobKinds), false);
    ClosePrinter(printer);
}

// A printer being set up: nothing when its batch install is done already; else the
// pop-up transfer and the setup under the settings mutex, then the install stamp.
BOOL InitializePrinter(const WCHAR* name) {
    HANDLE printer = OpenWithFirstAccess(name, {PRINTER_ALL_ACCESS});
    if (printer == nullptr) return FALSE;
    HANDLE client = RevertToPrinterSelf();
    DevmodeConversionActive = 1;
    BOOL answer = TRUE;
    if (IsBatchInstallDoneSet(printer, nullptr)) {
        // Set up by the batch install already.
    } else if (IsNt5OrLater()) {
        if (IsBuildSwitchOn(kSwitchStartDocPopups)) TransferPopupSettings(printer);
        if (!HasBatchSettingsForPrinter(printer)) {
            AcquireSettingsMutex(nullptr);
            const int setUp = SetUpPrinter(printer, nullptr, kSetUpInitialise);
            ReleaseSettingsMutex(nullptr);
            if (setUp == 0) {
                answer = FALSE;
            } else {
                DevmodeConversionActive = 0;
                if (WriteInstallStamp(printer, kStampInstalled, kStampSharedIni) == 0) answer = FALSE;
            }
        }
    } else {
        const int setUp = SetUpPrinter(printer, nullptr, kSetUpInitialise);
        DevmodeConversionActive = 0;
        if (setUp == 0 || WriteInstallStamp(printer, kStampInstalled, kStampSharedIni) == 0) answer = FALSE;
    }
    if (client != nullptr) ImpersonatePrinterClient(client);
    ClosePrinter(printer);
    DevmodeConversionActive = 0;
    return answer;
}

// The value of an all-digit text in unsigned 32-bit arithmetic (a longer number
// wraps as the stored DWORD does); 0 for any other text.
DWORD DigitsValue(const WCHAR* text) {
    DWORD value = 0;
    for (const WCHAR* c = text; *c != 0; ++c) {
        if (*c < u'0' || *c > u'9') return 0;
        value = value * 10u + static_cast<DWORD>(*c - u'0');
    }
    return value;
}

}  // namespace

int TransferUserCustomizePopup(HANDLE printer, const WCHAR* section, const WCHAR* iniPath) {
    WCHAR text[MAX_PATH] = {};
    ReadIniString(section, kUserCustomizePopupName, u"*", text, MAX_PATH, iniPath);
    if (text[0] == u'*' && text[1] == 0) return 0;
    const DWORD value = DigitsValue(text);
    if (SetPrinterDataW(printer, kUserCustomizePopupName, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value) != ERROR_SUCCESS)
        return 0;
    WriteIniKeepFileTime(section, kUserCustomizePopupName, nullptr, iniPath);
    return 1;
}

BOOL UpgradePrinterBody(DWORD level, LPBYTE info) {
    const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(info);
    HANDLE printer = nullptr;
    if (level == 1 && upgrade != nullptr)
        printer = OpenWithFirstAccess(upgrade->pPrinterName, {PRINTER_ALL_ACCESS});
    if (printer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL answer = FALSE;
    if (CheckFirstUseOfPrinter(printer) == 1) {
        if (SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeOtherEntryPoints)) {
            answer = WriteDriverFileNames(printer, ctx) != 0 ? TRUE : FALSE;
            ReleaseSettingsContext(ctx);
        }
    }
    ClosePrinter(printer);
    return answer;
}

BOOL PrinterEventBody(LPWSTR printerName, INT event, DWORD, LPARAM) {
    switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
        return AsSpooler([&] { return AddConnection(printerName); });
    case PRINTER_EVENT_DELETE_CONNECTION:
        AsSpooler([&] { return DeleteConnection(printerName); });
        return TRUE;
    case PRINTER_EVENT_INITIALIZE:
        return InitializePrinter(printerName);
    case PRINTER_EVENT_DELETE:
        DeletePrinterEvent(printerName);
        return TRUE;
    default:
        return TRUE;
    }
}
