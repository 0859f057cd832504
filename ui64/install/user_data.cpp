// Per-user data: on a terminal server and for connections each user keeps a settings
// INI and list files of the printer in a per-user folder while the installation
// writes into the shared folder. Here the per-user copy is filled on first use,
// upgraded when the shared state is newer, given a batch install's lists, and moved
// from the places older releases kept it in. File names read from the INI files are
// joined to the per-user folder only when they are plain names: the shared INI is
// writable by every user and must not place files outside the user's own folder.

#include "ui64/install/user_data.h"

#include "core/settings/build_switches.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/admin_default_sync.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/default_presets.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_key_names.h"
#include "core/store/locale_probes.h"
#include "core/store/paths.h"
#include "core/store/preset_lists.h"
#include "core/store/printer_sections.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "ui64/base/interface_paths.h"
#include "ui64/base/ui_switches.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/data_folders.h"
#include "ui64/install/first_use.h"
#include "ui64/install/install_files.h"
#include "ui64/install/printer_keys.h"
#include "ui64/install/printer_setup.h"
#include "ui64/install/setup_holds.h"
#include "ui64/install/setup_scenarios.h"
#include "ui64/install/setup_versions.h"
#include "ui64/intake/job_control_side.h"
#include "ui64/intake/settings_contexts.h"
#include "ui64/messages/help_language.h"
#include "ui64/sync/server_sync.h"

namespace {

inline constexpr WCHAR kTsCorrectionDoneKey[] = u"TSIniCorrectDone";
inline constexpr WCHAR kLocalLowDoneKey[] = u"LocalLowCorrectDone";
inline constexpr WCHAR kLocalLowLeaf[] = u"\\_qvex";
// A key read with this default was missing.
inline constexpr WCHAR kMissing[] = u"\x01";

// The first read of a section copied whole; a larger section is read again, larger.
constexpr DWORD kSectionCopyChars = 61440;
constexpr WORD kLevelUpgrade = 0x300;
constexpr WORD kLevelBatchLists = 0x301;

// The paths one printer's per-user work needs.
struct UserPaths {
    WCHAR userIni[MAX_PATH];
    WCHAR userFolder[MAX_PATH];
    WCHAR sharedIni[MAX_PATH];
    WCHAR sharedFolder[MAX_PATH];
    const WCHAR* section;        // the printer name
};

// The folder part of `path` (without the last backslash) into `folder`; false
// without a backslash.
bool FolderOf(const WCHAR* path, WCHAR* folder) {
    const WCHAR* name = FindFileBaseName(path);
    if (path == nullptr || name == path) return false;
    return wtext::CopyN(folder, MAX_PATH, path, static_cast<int>(name - path - 1)) != 0;
}

// `folder` + "\" + `name` into `path`; false when it does not fit.
bool JoinPath(WCHAR* path, const WCHAR* folder, const WCHAR* name) {
    return wtext::Copy(path, MAX_PATH, folder) && wtext::Append(path, MAX_PATH, u"\\") &&
           wtext::Append(path, MAX_PATH, name);
}

// Builds the per-user and shared INI paths (per-user only when `withShared` is
// false) and their folders; false when one cannot be built.
bool BuildUserPaths(HANDLE printer, const PRINTER_INFO_2W* info, UserPaths* paths, bool withShared = true) {
    *paths = {};
    if (info == nullptr || info->pPrinterName == nullptr || info->pPrinterName[0] == 0) return false;
    paths->section = info->pPrinterName;
    if (!BuildUserSettingsIniPath(paths->userIni, MAX_PATH, 1, printer, info) ||
        !FolderOf(paths->userIni, paths->userFolder))
        return false;
    if (!withShared) return true;
    return BuildUserSettingsIniPath(paths->sharedIni, MAX_PATH, 0, printer, info) &&
           FolderOf(paths->sharedIni, paths->sharedFolder);
}

bool HasKey(const WCHAR* file, const WCHAR* section, const WCHAR* key) {
    WCHAR text[8] = {};
    ReadIniString(section, key, kMissing, text, 8, file);
    return !wtext::EqualNoCase(text, kMissing);
}

// Copies `key` from one INI section to another when the source has it.
void CopyKeyIfPresent(const WCHAR* fromFile, const WCHAR* toFile, const WCHAR* section, const WCHAR* key) {
    WCHAR text[MAX_PATH * 2] = {};
    ReadIniString(section, key, kMissing, text, MAX_PATH * 2, fromFile);
    if (!wtext::EqualNoCase(text, kMissing)) WriteIniString(section, key, text, toFile);
}

// Copies each of `sections` of one file whole into the other.
void CopySections(const WCHAR* from, const WCHAR* to, std::initializer_list<const WCHAR*> sections) {
    for (const WCHAR* section : sections) CopyWholeIniSection(from, section, to, section, kSectionCopyChars);
}

// The plain file name of `path` (after its last backslash) and the per-user path for
// it; false when the name is not plain or the path does not fit.
bool PerUserPathFor(const WCHAR* path, const WCHAR* userFolder, WCHAR* userPath) {
    const WCHAR* name = FindFileBaseName(path);
    return IsPlainFileName(name) && JoinPath(userPath, userFolder, name);
}

// "Stamp%d%s"-like entry section names: `prefix`, the index and the language code.
void EntrySection(WCHAR* buffer, int capacity, const WCHAR* prefix, int index, const WCHAR* language) {
    WCHAR digits[16] = {};
    wtext::FormatDecimal(digits, 16, static_cast<ULONGLONG>(index));
    wtext::Copy(buffer, capacity, prefix);
    wtext::Append(buffer, capacity, digits);
    wtext::Append(buffer, capacity, language);
}

// Copies the list files of the shared INI (their "qsd"/"qsq" companions) into the
// per-user folder.
void CopyListCompanions(HANDLE printer, const UserPaths& paths, bool quality) {
    // A damaged list (-1) is walked for nothing.
    const int count = ReadCheckedListCount(paths.sharedIni, paths.section, quality ? kQualityListKind : kPresetListKind);
    for (int n = 0; n < count; ++n) {
        WCHAR key[kUserListKeyLength], path[MAX_PATH] = {}, companion[MAX_PATH], target[MAX_PATH];
        if (quality) MakeQualityListKey(key, n); else FormatPresetKey(key, n, kPresetKeyPath);
        ReadIniString(paths.section, key, u"", path, MAX_PATH, paths.sharedIni);
        if (!IsPlainFileName(FindFileBaseName(path))) continue;
        const int made = quality ? MakeQsqFileName(companion, MAX_PATH, path) : MakeQsdFileName(companion, MAX_PATH, path);
        if (!made || !IsPlainFileName(FindFileBaseName(companion))) continue;
        BuildUserDataFilePath(target, MAX_PATH, FindFileBaseName(companion), printer);
        if (target[0] != 0) CopyFileIfChanged(target, companion, 2);
    }
}

// The version class of the per-user copy against the shared one; -1 when either
// version is missing (nothing to do).
int VersionClass(int kind, const UserPaths& paths, SettingsContext* ctx) {
    if (kind == kFirstUseNew || kind == kFirstUseAdminChanged) return kVersionOlderMajor;
    if (kind != kFirstUseReinstalled) return kVersionSameOrNewer;
    const WCHAR* language = StoreSettingsLanguageCode(ctx);
    SettingsMutexHold mutex;
    const int user = ReadIniInt(language, kQstVersionKey, kVersionMissing, paths.userIni);
    const int shared = ReadIniInt(language, kQstVersionKey, kVersionMissing, paths.sharedIni);
    if (user == kVersionMissing || shared == kVersionMissing) return -1;
    return CompareDriverVersions(static_cast<DWORD>(user), static_cast<DWORD>(shared));
}

// Repoints the per-user list keys from the shared folder (walk of the correction):
// kTsIniDone, or kTsIniFirstUse at a key that is missing or not a usable path.
int RepointSharedListKeys(const UserPaths& paths, bool quality) {
    // A damaged list (-1) is left as it is: nothing to repoint.
    const int count = ReadCheckedListCount(paths.userIni, paths.section, quality ? kQualityListKind : kPresetListKind);
    for (int n = 0; n < count; ++n) {
        WCHAR key[kUserListKeyLength], nameKey[kUserListKeyLength], path[MAX_PATH] = {}, folder[MAX_PATH];
        if (quality) {
            MakeQualityListKey(key, n);
            wtext::Copy(nameKey, kUserListKeyLength, key);
            wtext::Append(nameKey, kUserListKeyLength, kNameSuffix);
        } else {
            FormatPresetKey(key, n, kPresetKeyPath);
            FormatPresetKey(nameKey, n, kPresetKeyName);
        }
        ReadIniString(paths.section, key, u"", path, MAX_PATH, paths.userIni);
        if (!FolderOf(path, folder)) return kTsIniFirstUse;
        if (wtext::EqualNoCase(folder, paths.sharedFolder)) {
            WCHAR userPath[MAX_PATH];
            if (!PerUserPathFor(path, paths.userFolder, userPath)) return kTsIniFirstUse;
            WriteIniString(paths.section, key, userPath, paths.userIni);
            if (quality) {
                CopySections(path, userPath, {paths.section});
            } else {
                CopySections(path, userPath, {paths.section, kConditionSection, kDisableSection});
            }
        }
        if (!HasKey(paths.userIni, paths.section, nameKey)) return kTsIniFirstUse;
    }
    return kTsIniDone;
}

// Gives the batch install's lists of the shared INI per-user paths and files.
void ApplyBatchLists(const UserPaths& paths, bool quality) {
    const WCHAR* countKey = quality ? kQualityCountKey : kPresetCountKey;
    // A damaged list of the shared INI is not handed on.
    const int count = ReadCheckedListCount(paths.sharedIni, paths.section, quality ? kQualityListKind : kPresetListKind);
    if (count < 0) return;
    WCHAR text[16] = {};
    wtext::FormatSignedDecimal(text, 16, count);
    WriteIniString(paths.section, countKey, text, paths.userIni);
    for (int n = 0; n < count; ++n) {
        WCHAR key[kUserListKeyLength], path[MAX_PATH] = {}, userPath[MAX_PATH];
        if (quality) MakeQualityListKey(key, n); else FormatPresetKey(key, n, kPresetKeyPath);
        ReadIniString(paths.section, key, u"", path, MAX_PATH, paths.sharedIni);
        if (!PerUserPathFor(path, paths.userFolder, userPath)) continue;
        WriteIniString(paths.section, key, userPath, paths.userIni);
        WCHAR nameKey[kUserListKeyLength];
        if (quality) {
            CopySections(path, userPath, {paths.section});
            wtext::Copy(nameKey, kUserListKeyLength, key);
            wtext::Append(nameKey, kUserListKeyLength, kNameSuffix);
            CopyKeyIfPresent(paths.sharedIni, paths.userIni, paths.section, nameKey);
        } else {
            CopySections(path, userPath, {paths.section, kConditionSection, kDisableSection});
            CopyKeyIfPresent(paths.sharedIni, paths.userIni, paths.section, FormatPresetKey(nameKey, n, kPresetKeyName));
            CopyKeyIfPresent(paths.sharedIni, paths.userIni, paths.section,
                             FormatPresetKey(nameKey, n, kPresetKeyComment));
        }
    }
}

// The LocalLow data folder and its INI; false when there is no LocalLow folder.
bool LocalLowPaths(WCHAR* folder, WCHAR* ini) {
    if (!GetLocalLowFolder(folder, MAX_PATH) || !wtext::Append(folder, MAX_PATH, kLocalLowLeaf)) return false;
    const WCHAR* name = kModelRecord.slots[kSlotUserIniName].text;
    return JoinPath(ini, folder, name);
}

// `path` moved from the LocalLow folder to the per-user folder when it lies directly
// in the first; false when it lies elsewhere or its name is not plain.
bool MovedPath(const WCHAR* path, const WCHAR* lowFolder, const WCHAR* userFolder, WCHAR* moved) {
    WCHAR folder[MAX_PATH];
    return FolderOf(path, folder) && wtext::EqualNoCase(folder, lowFolder) && PerUserPathFor(path, userFolder, moved);
}

// The printer part of the LocalLow move after its section was copied.
void MoveLocalLowLists(const UserPaths& paths, const WCHAR* lowFolder, const WCHAR* lowIni) {
    for (int quality = 0; quality < 2; ++quality) {
        const int count = ReadCheckedListCount(lowIni, paths.section, quality ? kQualityListKind : kPresetListKind);
        for (int n = 0; n < count; ++n) {
            WCHAR key[kUserListKeyLength], path[MAX_PATH] = {}, moved[MAX_PATH];
            if (quality) MakeQualityListKey(key, n); else FormatPresetKey(key, n, kPresetKeyPath);
            ReadIniString(paths.section, key, u"", path, MAX_PATH, paths.userIni);
            if (!MovedPath(path, lowFolder, paths.userFolder, moved)) continue;
            WriteIniString(paths.section, key, moved, paths.userIni);
            if (quality) {
                CopySections(path, moved, {paths.section, kDisableSection});
            } else {
                CopySections(path, moved, {paths.section, kDisableSection, kConditionSection});
            }
        }
    }
    for (const WCHAR* key : {u"DrvDefJobMergePath", u"DrvDefPreviewPath"}) {
        WCHAR path[MAX_PATH] = {}, moved[MAX_PATH];
        ReadIniString(paths.section, key, u"", path, MAX_PATH, paths.userIni);
        if (MovedPath(path, lowFolder, paths.userFolder, moved)) WriteIniString(paths.section, key, moved, paths.userIni);
    }
}

// The language part of the LocalLow move after its section was copied.
void MoveLocalLowLanguageData(const UserPaths& paths, const WCHAR* language, const WCHAR* lowFolder,
                              const WCHAR* lowIni) {
    CopyWholeIniSection(lowIni, kPrinterInformationSection, paths.userIni, kPrinterInformationSection,
                        kSectionCopyChars);
    // Each list's count is taken up to the entries the list can hold.
    const struct { const WCHAR* prefix; const WCHAR* countKey; int most; } entries[] = {
        {kStampSectionBase, kStampCountKey, kMaxStampCount},
        {kFreeSizeSectionBase, kFreeSizeCountKey, kFreeSizeSlotCount},
        {u"ColorMatching", u"CmmCount", kUserListMostEntries}};
    for (const auto& entry : entries) {
        const int count = ReadStoredEntryCount(lowIni, language, entry.countKey, entry.most);
        for (int i = 0; i < count; ++i) {
            WCHAR section[kSectionNameLength];
            EntrySection(section, kSectionNameLength, entry.prefix, i, language);
            CopyWholeIniSection(lowIni, section, paths.userIni, section, kSectionCopyChars);
        }
    }
    WCHAR package[MAX_PATH] = {};
    ReadIniString(paths.section, kDefaultPackageKey, u"", package, MAX_PATH, paths.userIni);
    if (package[0] == 0) return;
    const struct { const WCHAR* countKey; const WCHAR* prefix; } lists[] = {
        {kPackagePresetCountKey, kPackagePresetEntryKey}, {kPackageQualityCountKey, kPackageQualityEntryKey}};
    for (const auto& list : lists) {
        const int count = ReadStoredEntryCount(package, language, list.countKey, kMaxDefaultEntries);
        for (int i = 1; i <= count; ++i) {
            WCHAR key[kUserListKeyLength], value[MAX_PATH] = {}, from[MAX_PATH], to[MAX_PATH];
            EntrySection(key, kUserListKeyLength, list.prefix, i, u"");
            ReadIniString(language, key, u"", value, MAX_PATH, package);
            const std::u16string_view text(value);
            if (text.find(kSystemFolderToken) == std::u16string_view::npos) continue;
            const WCHAR* name = value + text.rfind(u'%') + 1;
            if (!IsPlainFileName(name) || !JoinPath(from, lowFolder, name) || !JoinPath(to, paths.userFolder, name))
                continue;
            CopyFileW(from, to, FALSE);
        }
    }
}

}  // namespace

int CopySharedListsToUserFolder(HANDLE printer) {
    PrinterInfoHold info(printer, nullptr);
    UserPaths paths;
    if (!BuildUserPaths(printer, info.get(), &paths) || !CreateFolder(paths.userFolder)) return 0;
    SettingsMutexHold mutex;
    CopyListCompanions(printer, paths, false);
    CopyListCompanions(printer, paths, true);
    return 1;
}

int UpgradePrinterData(HANDLE printer, int kind) {
    PrinterInfoHold info(printer, nullptr);
    UserPaths paths;
    if (!BuildUserPaths(printer, info.get(), &paths)) return 0;
    SettingsContext* ctx = CreateSettingsContextLevel(printer, printer, nullptr, kLevelUpgrade, kModeOtherEntryPoints);
    if (ctx == nullptr) return 0;
    const int verdict = VersionClass(kind, paths, ctx);
    if (verdict < 0) {
        ReleaseSettingsContextKind(ctx, 1);
        return 1;
    }
    SyncJobControlAfterInstall(ctx);
    if (IsFeatureCompiledIn(ctx, kFeaturePrintNotification)) ReadPrintNotificationSupport(ctx, 1);
    int answer = 1;
    if (verdict == kVersionOlderMajor) {
        if (SetUpPrinter(printer, nullptr, kSetUpUpgrade) == 0) answer = 0;
        else WritePrinterInformationTo(printer, 0, 0, ctx, 1);
    } else {
        RefreshCopyAfterDriverChange(printer, verdict == kVersionOlderMinor, ctx);
    }
    if (answer != 0) {
        WriteUserDefaultFolders(printer);
        if (WriteInstallStamp(printer, 1, kStampPerUser)) SecureSharedDataFolder(ctx);
        else answer = 0;
    }
    ReleaseSettingsContextKind(ctx, 1);
    return answer;
}

int CheckTsIniCorrection(HANDLE printer, const PRINTER_INFO_2W* info) {
    UserPaths paths;
    if (!BuildUserPaths(printer, info, &paths, false)) return kTsIniFailed;
    if (GetFileAttributesW(paths.userIni) == INVALID_FILE_ATTRIBUTES) return kTsIniFirstUse;
    if (HasKey(paths.userIni, paths.section, kTsCorrectionDoneKey)) return kTsIniDone;
    return HasKey(paths.userIni, paths.section, kPresetCountKey) ? kTsIniCorrectionDue : kTsIniFirstUse;
}

int CorrectTsIniPaths(HANDLE printer, const PRINTER_INFO_2W* info) {
    UserPaths paths;
    if (!BuildUserPaths(printer, info, &paths)) return kTsIniFailed;
    if (RepointSharedListKeys(paths, false) != kTsIniDone || RepointSharedListKeys(paths, true) != kTsIniDone)
        return kTsIniFirstUse;
    if (!WriteUserDefaultFolders(printer)) return kTsIniFirstUse;
    WriteIniString(paths.section, kTsCorrectionDoneKey, u"1", paths.userIni);
    return kTsIniDone;
}

int ApplyBatchInstQstLists(HANDLE printer, const PRINTER_INFO_2W* given) {
    PrinterInfoHold info(printer, given);
    UserPaths paths;
    if (!BuildUserPaths(printer, info.get(), &paths)) return 1;
    SettingsMutexHold mutex;
    WCHAR package[MAX_PATH] = {};
    ReadIniString(paths.section, kKeyBatchInstQst, u"", package, MAX_PATH, paths.sharedIni);
    if (package[0] == 0) return 0;
    WriteIniString(paths.section, kKeyBatchInstQst, package, paths.userIni);
    SettingsContext* ctx = CreateSettingsContextLevel(printer, printer, nullptr, kLevelBatchLists,
                                                      kModeOtherEntryPoints);
    if (ctx == nullptr) return 1;
    const WCHAR* language = GetLanguageSection(ctx);
    ImportPackageSettings(package, language, ctx);
    ImportPackageCustomSizes(package, language, ctx);
    ImportPackageStamps(package, language, ctx);
    SaveStoredFields(printer, ctx, 3, 0);
    ApplyBatchLists(paths, false);
    ApplyBatchLists(paths, true);
    ReleaseSettingsContextKind(ctx, 1);
    return 0;
}

int MoveLocalLowUserData(HANDLE printer, const PRINTER_INFO_2W* info) {
    UserPaths paths;
    if (!BuildUserPaths(printer, info, &paths, false)) return 0;
    const WCHAR* language = GetHelpLanguageCodeOfPrinter(printer);
    if (language == nullptr) language = u"";
    const bool printerDue = ReadIniInt(paths.section, kLocalLowDoneKey, 0, paths.userIni) == 0;
    const bool languageDue = language[0] != 0 && ReadIniInt(language, kLocalLowDoneKey, 0, paths.userIni) == 0;
    if (!printerDue && !languageDue) return 1;
    CreateFolder(paths.userFolder);
    WCHAR lowFolder[MAX_PATH] = {}, lowIni[MAX_PATH] = {};
    if (!LocalLowPaths(lowFolder, lowIni)) return 1;
    if (printerDue && !IsIniSectionWithoutEntries(paths.section, lowIni) &&
        CopyWholeIniSection(lowIni, paths.section, paths.userIni, paths.section, kSectionCopyChars))
        MoveLocalLowLists(paths, lowFolder, lowIni);
    if (languageDue && !IsIniSectionWithoutEntries(language, lowIni) &&
        CopyWholeIniSection(lowIni, language, paths.userIni, language, kSectionCopyChars))
        MoveLocalLowLanguageData(paths, language, lowFolder, lowIni);
    if (printerDue) WriteIniString(paths.section, kLocalLowDoneKey, u"1", paths.userIni);
    if (languageDue) WriteIniString(language, kLocalLowDoneKey, u"1", paths.userIni);
    return 1;
}
