// The package's files at setup and refresh: the driver INI and the default settings
// file taken from the driver folder, the files the driver INI lists, and the default
// presets and quality lists installed from the default settings file.

#include "ui64/install/package_files.h"

#include <algorithm>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/default_presets.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/key_name_numbers.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "platform/heap.h"
#include "ui64/base/interface_paths.h"
#include "ui64/modules/default_packages.h"


namespace {

// "NumInstallfiles" when missing, and the highest count it may give.
constexpr int kInstallFileCountMissing = 0xFFFF;
constexpr int kInstallFileCountMax = 0xFFFE;

// The path of a package file named `name` into `path`: a drive path is refreshed
// from the driver folder and used as it is, a plain name is the driver folder's file.
void ResolvePackageFile(const WCHAR* name, WCHAR* path, SettingsContext* ctx) {
    path[0] = 0;
    if (IsDrivePath(name)) {
        RefreshFileFromDriverFolder(name, nullptr, kSyncCopyWhenDifferent, ctx);
        wtext::Copy(path, MAX_PATH, name);
    } else {
        // From Windows 2000 on the driver folder is readable for every user, so the
        // file is read where the package put it.
        MakeDriverFolderPath(path, MAX_PATH, name, ctx);
    }
}

// "Installfiles%u" for `n`.
void FormatInstallFileKey(WCHAR* key, int capacity, int n) {
    wtext::Copy(key, capacity, u"Installfiles");
    const int length = wtext::Length(key);
    wtext::FormatDecimal(key + length, capacity - length, static_cast<ULONGLONG>(n));
}

// The numbers 1..`last` that the section's key names end in, ascending: the only n
// for which "Installfiles<n>" can name a key. A count the file claims may run to
// 65,534, and asking for each n in turn would read the file that many times for a
// list of a few files. Every key of the section is in the list of its names, so a
// number left out is one whose key would have read as empty.
std::vector<int> ListedFileNumbers(const WCHAR* driverIni, const WCHAR* section, int last) {
    std::vector<WCHAR> names(4096);
    for (;;) {
        const DWORD got = ReadIniString(section, nullptr, u"", names.data(), static_cast<DWORD>(names.size()), driverIni);
        if (got + 2 < names.size() || names.size() >= (size_t{1} << 24)) break;
        names.assign(names.size() * 2, 0);
    }
    // The list ends in two NULs even where the last call was cut short.
    names.push_back(0);
    names.push_back(0);
    std::vector<int> numbers;
    for (long long n : KeyNameNumbers(names.data(), 1, last)) numbers.push_back(static_cast<int>(n));
    return numbers;
}

}  // namespace

int InstallListedFiles(const WCHAR* driverIni, const WCHAR* section, SettingsContext* ctx) {
    const int count = ReadIniInt(section, kInstallFileCountKey, kInstallFileCountMissing, driverIni);
    if (count == kInstallFileCountMissing || count <= 0) return 1;
    auto* target = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    if (target == nullptr) return 0;
    WCHAR key[32];
    const int last = count < kInstallFileCountMax ? count : kInstallFileCountMax;
    for (int n : ListedFileNumbers(driverIni, section, last)) {
        FormatInstallFileKey(key, 32, n);
        ReadIniString(section, key, u"", target, MAX_PATH, driverIni);
        if (target[0] == 0 || !ExpandInstallPath(target, MAX_PATH, ctx)) continue;
        // A newer file an administrator put in place is kept.
        if (IsDrivePath(target))
            SyncFileFromDriverFolder(target, nullptr, kSyncCopyWhenDifferent, ctx, 1);
        else
            CopyDriverFileToSystemFolder(target, nullptr, kSyncCopyWhenDifferent, ctx);
    }
    GlobalFree(target);
    return 1;
}

int InstallPackageFiles(SettingsContext* ctx, DWORD flags) {
    if (ctx == nullptr || ctx->modelRecord == nullptr) return 0;
    auto* driverIni = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    auto* package = static_cast<WCHAR*>(AllocZeroedBuffer(MAX_PATH * sizeof(WCHAR)));
    if (driverIni == nullptr || package == nullptr) {
        if (driverIni != nullptr) GlobalFree(driverIni);
        if (package != nullptr) GlobalFree(package);
        return 0;
    }
    SplitCombinedDefaultFiles(ctx);
    const WCHAR* language = StoreSettingsLanguageCode(ctx);

    const WCHAR* iniName = ctx->modelRecord->slots[kSlotDriverIniName].text;
    if (iniName != nullptr && iniName[0] != 0) {
        ResolvePackageFile(iniName, driverIni, ctx);
        if (driverIni[0] != 0) InstallListedFiles(driverIni, language, ctx);
    }

    WCHAR name[MAX_PATH] = {};
    if (driverIni[0] != 0 && ReadIniString(language, kDefaultPackageKey, u"", name, MAX_PATH, driverIni) > 0)
        ResolvePackageFile(name, package, ctx);
    if (package[0] != 0) {
        InstallDefaultPresets(package, language, flags | kInstallRefreshFiles, ctx, 0, nullptr);
        InstallDefaultQualityFiles(package, language, flags | kInstallRefreshFiles, ctx);
    }
    GlobalFree(package);
    GlobalFree(driverIni);
    return 1;
}
