// The first-use check and the install stamps. A printer is set up once per machine,
// but a connection's client copy and, on a terminal server, each user's settings INI
// and lists are further copies; whenever the printer is used the check finds out
// whether they are missing or older than the machine's installation (the stamps'
// time texts tell) and brings them up to date.

#include "ui64/install/first_use.h"

#include "core/settings/build_switches.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/admin_default_sync.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/system.h"
#include "ui64/base/interface_paths.h"
#include "ui64/base/printer_checks.h"
#include "ui64/base/ui_switches.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/package_files.h"
#include "ui64/install/printer_keys.h"
#include "ui64/install/printer_setup.h"
#include "ui64/install/setup_holds.h"
#include "ui64/install/setup_scenarios.h"
#include "ui64/install/setup_versions.h"
#include "ui64/install/user_data.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/settings_contexts.h"

namespace {

// The stamp keys stand in the section named after the printer. This one is written to the shared
// and to the per-user INI, and comparing the two texts tells whether the user's copy is behind.
inline constexpr WCHAR kInstallTimeKey[] = u"DrvInstTime";
inline constexpr WCHAR kFirstInstallTimeKey[] = u"DrvFirstInstTime";
inline constexpr WCHAR kInstallTypeKey[] = u"DrvInstType";

// Characters of a stamp's time text that are compared.
constexpr int kStampTimeLength = 14;
// Build levels of the contexts made here.
constexpr WORD kLevelPackageRefresh = 0x200;
constexpr WORD kLevelClientRefresh = 0x300;

// This text is only tested for equality, so a different text in either direction counts as another
// driver version. The number below is what gets ranked as older major, older minor or same.
const WCHAR* DriverVersionText() { return kModelRecord.slots[kSlotModelFileVersion].text; }
DWORD DriverSettingsVersion() { return static_cast<DWORD>(kModelRecord.slots[kSlotFormatVersion].number); }

// True when `a` sorts before `b` over the stamp's 14 characters (ordinal order).
bool StampBefore(const WCHAR* a, const WCHAR* b) {
    // The first differing character decides, so "20" sorts before "21". An empty `a` sorts before
    // a filled `b`, because its terminator is smaller than a character, while a filled `a` is
    // never before an empty `b`. A missing stamp on the right therefore never makes the left one
    // old.
    for (int i = 0; i < kStampTimeLength; ++i) {
        if (a[i] != b[i]) return a[i] < b[i];
        // Both texts end here together, so they are equal; reading on would go past their
        // terminators.
        if (a[i] == 0) return false;
    }
    return false;
}

// A connection that was set up on this client before but for another driver version:
// the package files and lists again, then the version noted.
void RefreshConnectionPackage(HANDLE printer, const WCHAR* sharedIni, const WCHAR* section) {
    SettingsContext* ctx = CreateSettingsContextLevel(printer, printer, nullptr, kLevelPackageRefresh,
                                                      kModeOtherEntryPoints);
    if (ctx != nullptr) {
        InstallPackageFiles(ctx, kPackageRefreshFlags);
        RefreshListsAfterInstall(printer, ctx);
        // The rights are applied last, after the package files and lists have been written.
        SecureSharedDataFolder(ctx);
        ReleaseSettingsContextKind(ctx, 1);
    }
    WriteIniString(section, kInstallVersionKey, DriverVersionText(), sharedIni);
}

// The connection's part of the check; 0 when the caller should stop.
int CheckConnection(HANDLE printer, const PRINTER_INFO_2W* info) {
    WCHAR sharedIni[MAX_PATH];
    // Without a path there is nothing to compare or mark, and the result 1 lets the caller go on
    // with the rest of its check.
    if (!BuildUserSettingsIniPath(sharedIni, MAX_PATH, 0, printer, info)) return 1;
    const WCHAR* section = info->pPrinterName;
    // A connection already marked as done is never set up again here; at most its package is
    // refreshed, when the noted version text differs from the driver's.
    if (ReadIniInt(section, kBatchInstallDoneKey, 0, sharedIni) != 0) {
        WCHAR version[MAX_PATH] = {};
        ReadIniString(section, kInstallVersionKey, u"", version, MAX_PATH, sharedIni);
        if (!wtext::EqualNoCase(version, DriverVersionText())) RefreshConnectionPackage(printer, sharedIni, section);
        return 1;
    }
    // On a terminal server the connection is only marked as done, with its version. The lists and
    // the upgrade follow per user, when RunFirstUseCheck goes on to RunPerUserSteps.
    if (IsTerminalServicesCached(printer)) {
        WriteIniString(section, kBatchInstallDoneKey, u"1", sharedIni);
        WriteIniString(section, kInstallVersionKey, DriverVersionText(), sharedIni);
        return 1;
    }
    DevmodeConversionActive = 1;
    const int setUp = SetUpPrinter(printer, nullptr, kSetUpConnectionNoSync);
    // The flag is global, so it is cleared before the result is tested; otherwise the early return
    // below would leave it set.
    DevmodeConversionActive = 0;
    if (setUp == 0 || WriteInstallStamp(printer, 1, kStampShared) == 0) return 0;
    // The version is noted only after setup succeeded; a failed setup returns before this line.
    if (!WriteIniString(section, kInstallVersionKey, DriverVersionText(), sharedIni)) return 0;
    if (CopySharedListsToUserFolder(printer) == 0 || UpgradePrinterData(printer, kFirstUseNew) == 0) return 0;
    // The sense is turned round here: a result of 1 from the list step stops the caller, and every
    // other value lets it go on.
    return ApplyBatchInstQstLists(printer, info) == 1 ? 0 : 1;
}

// The per-user steps of a first-use kind; 0 at the first that fails.
int RunPerUserSteps(HANDLE printer, int kind, const PRINTER_INFO_2W* info) {
    if (kind == kFirstUseCurrent) return 1;
    // Only a first use copies the shared lists. For the kinds 2 and 3 the copy is left out and
    // UpgradePrinterData alone gets the kind to act on.
    if (kind == kFirstUseNew && CopySharedListsToUserFolder(printer) == 0) return 0;
    if (UpgradePrinterData(printer, kind) == 0) return 0;
    return ApplyBatchInstQstLists(printer, info) == 1 ? 0 : 1;
}

}  // namespace

int WriteInstallStamp(HANDLE printer, int installType, int target) {
    // Stamps serve the per-user comparison, so without terminal services nothing is written and
    // that counts as success.
    if (!IsTerminalServicesCached(printer)) return 1;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR time[kTimeStampLength + 1];
    FormatTimeStamp(&now, time);
    // The mutex is taken before the first key is written and held to the end, so the keys of one
    // stamp are written under a single hold.
    SettingsMutexHold mutex;
    PrinterInfoHold info(printer, nullptr);
    if (info.name() == nullptr) return 0;
    WCHAR iniPath[MAX_PATH] = {};
    // Only kStampPerUser (1) selects the per-user INI; the targets 0 and 2 both write to the
    // shared one.
    if (!GetIniFileNameForPrinter(iniPath, nullptr, target == kStampPerUser ? 1 : 0, printer) || iniPath[0] == 0)
        return 0;
    WCHAR type[16] = {};
    wtext::FormatSignedDecimal(type, 16, installType);
    WriteIniString(info.name(), kInstallTimeKey, time, iniPath);
    // The first-install time gets the same text as the install time, and a later stamp with
    // kStampShared moves only the install time. That difference lets CompareInstallStamps tell a
    // user copy from before the first installation from one that is merely behind a later setup.
    if (target == kStampSharedFirst) WriteIniString(info.name(), kFirstInstallTimeKey, time, iniPath);
    WriteIniString(info.name(), kInstallTypeKey, type, iniPath);
    WriteIniString(info.name(), kInstallVersionKey, DriverVersionText(), iniPath);
    return 1;
}

// The checks run from the strongest reason to the weakest: no user INI, no user stamp or one older
// than the first installation, then one older than the latest installation. *kind is set to
// current at the start, so a return of 0 leaves a defined value.
int CompareInstallStamps(HANDLE printer, int* kind, const PRINTER_INFO_2W* info) {
    if (kind == nullptr) return 0;
    *kind = kFirstUseCurrent;
    if (info == nullptr || info->pPrinterName == nullptr) return 0;
    const WCHAR* section = info->pPrinterName;
    WCHAR userIni[MAX_PATH], sharedIni[MAX_PATH];
    if (!BuildUserSettingsIniPath(userIni, MAX_PATH, 1, printer, info)) return 0;
    // A missing user INI settles the kind at once, before the shared path is built.
    if (!FileExists(userIni)) {
        *kind = kFirstUseNew;
        return 1;
    }
    if (!BuildUserSettingsIniPath(sharedIni, MAX_PATH, 0, printer, info)) return 0;
    WCHAR userTime[MAX_PATH] = {}, firstTime[MAX_PATH] = {}, sharedTime[MAX_PATH] = {};
    {
        SettingsMutexHold mutex;
        ReadIniString(section, kInstallTimeKey, u"", userTime, MAX_PATH, userIni);
        ReadIniString(section, kFirstInstallTimeKey, u"", firstTime, MAX_PATH, sharedIni);
    }
    // With a first installation at 20240301000000, a user stamp of 20240215000000 is older, so the
    // user starts anew. If the shared INI has no first-install time, only an empty user stamp
    // leads here.
    if (userTime[0] == 0 || StampBefore(userTime, firstTime)) {
        *kind = kFirstUseNew;
        return 1;
    }
    ReadIniString(section, kInstallTimeKey, u"", sharedTime, MAX_PATH, sharedIni);
    // Equal times count as current, and so does a shared INI without a stamp. With a first
    // installation on 20240301, a user stamp of 20240305 and a shared stamp of 20240310, the user
    // is not new but behind, and "AdminChange" then chooses between the kinds 3 and 2.
    if (sharedTime[0] == 0 || !StampBefore(userTime, sharedTime)) {
        *kind = kFirstUseCurrent;
    } else {
        *kind = IsAdminChangeSet(printer, nullptr) ? kFirstUseAdminChanged : kFirstUseReinstalled;
    }
    return 1;
}

int CompareInstallStampsWithInfo(HANDLE printer, int* kind, const PRINTER_INFO_2W* info) {
    return CompareInstallStamps(printer, kind, info);
}

int CompareInstallStampsOfPrinter(HANDLE printer, int* kind) {
    // Set before the printer is asked, so the caller finds kind 0 even when its information cannot
    // be read.
    if (kind != nullptr) *kind = kFirstUseCurrent;
    PrinterInfoHold info(printer, nullptr);
    if (info.get() == nullptr) return 0;
    return CompareInstallStamps(printer, kind, info.get());
}

int GetFirstUseKind(HANDLE printer, int* kind) { return CompareInstallStampsOfPrinter(printer, kind); }

void RefreshCopyAfterDriverChange(HANDLE printer, bool olderMinor, SettingsContext* ctx) {
    InstallPackageFiles(ctx, kPackageRefreshFlags);
    if (olderMinor) RefreshListsAfterInstall(printer, ctx);
    WritePrinterInformation(printer, 0, 1, ctx);
    // The defaults are synchronised only if all four conditions hold, tested from left to right; a
    // newer build of the same settings version never gets this far.
    if (olderMinor && IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && GetLockInfoValue(ctx) != 0 &&
        IsDefaultLocked(ctx))
        SyncAdminDefaults(ctx);
}

int RefreshClientDataFolder(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (!IsNt5OrLater() || !IsServerPrinterInfo(info)) return 1;
    WCHAR folder[MAX_PATH] = {};
    // Only the result matters here, not the folder text: -1 is a failure, 0 means there is nothing
    // to refresh, and for any other value UpdateClientSharedIni builds the INI path itself.
    switch (ResolveDataFolderFromPrinterData(printer, u"_QVEXDirectoryClient", folder, MAX_PATH)) {
        case -1: return 0;
        case 0: return 1;
        default: return UpdateClientSharedIni(printer, nullptr, nullptr) ? 1 : 0;
    }
}

bool UpdateClientSharedIni(HANDLE printer, const WCHAR* iniPath, const WCHAR* section) {
    PrinterInfoHold info(printer, nullptr);
    WCHAR ownPath[MAX_PATH];
    if (iniPath == nullptr) {
        if (!BuildUserSettingsIniPath(ownPath, MAX_PATH, 0, printer, info.get())) return false;
        iniPath = ownPath;
    }
    if (section == nullptr) section = info.name();
    if (section == nullptr) return false;
    // kVersionMissing is the default for an absent key. It is caught before the comparison and
    // treated as an older major version, so a copy without a version gets the full setup.
    const int stored = ReadIniInt(section, kQstVersionKey, kVersionMissing, iniPath);
    const int verdict = stored == kVersionMissing
                            ? kVersionOlderMajor
                            : CompareDriverVersions(static_cast<DWORD>(stored), DriverSettingsVersion());
    // The same or a newer settings version is not enough to stop: if the version text differs, the
    // work below still runs, though without the list refresh meant for older minor versions.
    if (verdict == kVersionSameOrNewer) {
        WCHAR version[MAX_PATH] = {};
        ReadIniString(section, kInstallVersionKey, u"", version, MAX_PATH, iniPath);
        if (wtext::EqualNoCase(version, DriverVersionText())) return true;
    }
    // An older major version is set up again first; only a setup that ran goes on.
    if (verdict == kVersionOlderMajor && SetUpPrinter(printer, nullptr, kSetUpConnection) == 0) return false;
    SettingsContext* ctx = CreateSettingsContextLevel(printer, printer, nullptr, kLevelClientRefresh,
                                                      kModeOtherEntryPoints);
    if (ctx == nullptr) return false;
    SyncJobControlAfterInstall(ctx);
    // After an older major version SetUpPrinter has already run, so this refresh is left to the
    // other verdicts.
    if (verdict != kVersionOlderMajor) RefreshCopyAfterDriverChange(printer, verdict == kVersionOlderMinor, ctx);
    WCHAR text[16] = {};
    wtext::FormatDecimal(text, 16, DriverSettingsVersion());
    // Both versions are written after the work. The failure returns above come before this point,
    // so they do not mark the copy as current here.
    WriteIniString(section, kQstVersionKey, text, iniPath);
    WriteIniString(section, kInstallVersionKey, DriverVersionText(), iniPath);
    SecureSharedDataFolder(ctx);
    ReleaseSettingsContextKind(ctx, 1);
    return true;
}

int RunFirstUseCheck(HANDLE printer, int mode, const PRINTER_INFO_2W* given) {
    PrinterInfoHold info(printer, given);
    if (info.get() == nullptr) return 0;
    // Bit 0 of the mode admits the connection part, which may run a whole setup; with mode 0 it is
    // skipped and the rest of the check still runs.
    if ((mode & 1) != 0 && IsServerPrinterInfo(info.get()) && CheckConnection(printer, info.get()) == 0) return 0;
    // Without terminal services there are no per-user copies to compare, so the check ends with
    // the client data folder.
    if (!IsTerminalServicesCached(printer)) return RefreshClientDataFolder(printer, info.get());

    WCHAR profile[MAX_PATH];
    if (!GetUserProfileFolder(profile, MAX_PATH, printer, 0)) return 1;
    if (IsOsMajorAbove5()) {
        SettingsMutexHold mutex;
        // The move comes before the path correction and the stamp comparison, and a failure ends
        // the check.
        if (MoveLocalLowUserData(printer, info.get()) == 0) return 0;
    }
    int correction;
    {
        SettingsMutexHold mutex;
        correction = CheckTsIniCorrection(printer, info.get());
        // When a correction is due, its own result replaces the verdict, so the tests below see
        // how the correction ended.
        if (correction == kTsIniCorrectionDue) correction = CorrectTsIniPaths(printer, info.get());
    }
    if (correction == kTsIniFailed) return 0;
    int kind = kFirstUseCurrent;
    if (CompareInstallStampsWithInfo(printer, &kind, info.get()) != 1) return 0;
    // A first use found by the correction step overrides whatever the stamps say, but the
    // comparison must still have succeeded.
    if (correction == kTsIniFirstUse) kind = kFirstUseNew;
    return RunPerUserSteps(printer, kind, info.get());
}

int CheckFirstUseOfPrinter(HANDLE printer) { return RunFirstUseCheck(printer, 1, nullptr); }
