// The shared data folder at setup: creating and securing it, the administrator's
// settings that move it or give a connection its own client folder, the spool folder
// setting, and the removal of the old default folder once the data lives elsewhere.
// Where the folder lies is always the core's answer.

#include "ui64/install/data_folders.h"

#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/settings/system_path_prefix.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "ui64/base/driver_values.h"
#include "ui64/base/printer_checks.h"
#include "ui64/install/folder_security.h"
#include "ui64/install/install_files.h"

namespace {

// Room the folder settings leave for the names the driver puts below them.
constexpr int kDataFolderReserve = 46;
// With a MAX_PATH of 260 the spool folder may be at most 238 characters long, since 238 + 21 = 259
// still passes the test in ApplySpoolDirectorySetting. The larger data folder reserve of 46 allows
// 213, counted with the closing backslash but before the leaf is added.
constexpr int kSpoolFolderReserve = 21;
constexpr int kSpoolAllLength = 32;

// A folder setting with its system prefix expanded into `out`, else as written;
// false when it does not fit.
bool ExpandFolderSetting(const WCHAR* text, WCHAR* out, int capacity, SystemPrefixForm form) {
    // Text without a system prefix is copied unchanged. Any answer other than expanded or absent
    // is a failure, and the callers then drop the setting instead of storing a half-expanded path.
    const int answer = ExpandSystemPrefix(text, out, capacity, form);
    return answer == kSystemPrefixExpanded || (answer == kSystemPrefixAbsent && wtext::Copy(out, capacity, text) != 0);
}

// Whether a directory search on `path` finds it.
bool IsFound(const WCHAR* path) {
    WIN32_FIND_DATAW find;
    HANDLE search = FindFirstFileW(path, &find);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// Joins folder, backslash and name into `path`; false when it does not fit.
bool JoinPath(WCHAR* path, int capacity, const WCHAR* folder, const WCHAR* name) {
    return wtext::Copy(path, capacity, folder) && wtext::Append(path, capacity, u"\\") &&
           wtext::Append(path, capacity, name);
}

}  // namespace

int GetSharedDataDirectory(WCHAR* buffer, DWORD size, HANDLE printer, const PRINTER_INFO_2W* /*info*/) {
    return GetSettingsDataFolderOfPrinter(buffer, static_cast<int>(size), printer);
}

bool IsSecurableDataFolder(const WCHAR* folder, HANDLE printer) {
    // The leaf name, compared without regard to case, must be the driver's own.
    // ApplyDataFolderSettings appends that leaf to the folder an administrator names, so a moved
    // data folder still qualifies while its parent does not.
    if (folder == nullptr || !wtext::EqualNoCase(FindFileBaseName(folder), kDataFolderLeaf)) return false;
    const DWORD attributes = GetFileAttributesW(folder);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first comparison a missing folder
    // would look like a link. A missing folder therefore passes this test; only an existing
    // reparse point is refused.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    if (IsRemotePrinterHandle(printer)) {
        // A print server names a connection's client folder: it must not make this
        // machine hand a user's own folders to everyone.
        WCHAR profile[MAX_PATH];
        // The added backslash makes the prefix end at a folder boundary: the profile "C:\Users\ab"
        // must match "C:\Users\ab\x" but not "C:\Users\abc\x".
        if (GetUserProfileFolder(profile, MAX_PATH, printer, 0) && wtext::Append(profile, MAX_PATH, u"\\") &&
            wtext::StartsWithNoCase(folder, profile))
            return false;
    }
    return true;
}

// Creates the folder or takes over an existing one. The answer comes from the state at the end: 1
// when a directory is there, even if hiding it or setting its owner or access did not succeed.
int CreateSharedDataFolder(HANDLE printer) {
    WCHAR folder[MAX_PATH];
    if (GetSharedDataDirectory(folder, MAX_PATH, printer, nullptr) == 0) return 0;
    CreateFolder(folder);
    if (IsSecurableDataFolder(folder, printer)) {
        SetFileAttributesW(folder, FILE_ATTRIBUTE_HIDDEN);
        ApplyAdministratorsOwner(folder, kSecureFolderOnly);
        ApplyEveryoneAccess(folder, kSecureFolderOnly);
    }
    const DWORD attributes = GetFileAttributesW(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

int CreateSharedDataFolderOfContext(SettingsContext* ctx) {
    return ctx != nullptr ? CreateSharedDataFolder(ctx->printer) : 0;
}

// Works on the folder as it stands and does not create it. The result is that of the access step
// alone; a failure to set the owner is not reported.
int SecureSharedFolderOfPrinter(HANDLE printer) {
    WCHAR folder[MAX_PATH];
    if (GetSharedDataDirectory(folder, MAX_PATH, printer, nullptr) == 0) return 0;
    if (!IsSecurableDataFolder(folder, printer)) return 0;
    ApplyAdministratorsOwner(folder, 0);
    return ApplyEveryoneAccess(folder, 0);
}

int SecureSharedDataFolder(SettingsContext* ctx) {
    // Before Windows 2000 the shared INI of the system folder would be secured
    // instead; a 64-bit driver never runs there.
    if (ctx == nullptr || !IsNt5OrLater()) return 0;
    return SecureSharedFolderOfPrinter(ctx->printer);
}

// Takes the drive root from the system folder, so "C:\Windows\System32" gives "C:\" plus the leaf.
// Returns the length of the path, or 0 when there is none.
int GetOldSharedFolderPath(WCHAR* buffer, DWORD size) {
    WCHAR system[MAX_PATH];
    if (buffer == nullptr || size == 0 || GetSystemFolder(system, MAX_PATH) < 3) return 0;
    const int capacity = static_cast<int>(size);
    if (!wtext::CopyN(buffer, capacity, system, 3) || !wtext::Append(buffer, capacity, kDataFolderLeaf)) {
        // A path cut short could be the bare drive root, and RemoveOldSharedFolder empties the
        // folder named here, so no partial text is left behind.
        buffer[0] = 0;
        return 0;
    }
    return wtext::Length(buffer);
}

// Returns 1 only when this call removed the folder; a folder that was already gone gives 0, as
// does one still in use as the current data folder.
int RemoveOldSharedFolder(HANDLE printer) {
    WCHAR old[MAX_PATH], current[MAX_PATH];
    if (GetOldSharedFolderPath(old, MAX_PATH) == 0) return 0;
    // The settings may have named the old folder again: it then still holds the data.
    if (GetSharedDataDirectory(current, MAX_PATH, printer, nullptr) > 0 && wtext::EqualNoCase(current, old)) return 0;
    const DWORD attributes = GetFileAttributesW(old);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    // Removing a link takes away only the link itself. This has to come before
    // DeleteFolderContents, which would list through it and delete the files of its target.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(old) ? 1 : 0;
    if (!DeleteFolderContents(old)) return 0;
    return RemoveDirectoryW(old) ? 1 : 0;
}

// True means that the listing could be started, not that everything was deleted. An entry that
// could not be removed shows up later, when RemoveDirectoryW fails on the folder that is not
// empty.
bool DeleteFolderContents(const WCHAR* folder) {
    WCHAR path[MAX_PATH];
    WIN32_FIND_DATAW find;
    if (folder == nullptr || !JoinPath(path, MAX_PATH, folder, u"*.*")) return false;
    HANDLE search = FindFirstFileW(path, &find);
    // No match at all counts as an empty folder; any other error, such as denied access, is a
    // failure.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const WCHAR* name = find.cFileName;
        // Without this test the recursion would follow ".." and delete the contents of the parent
        // folder.
        if (wtext::EqualNoCase(name, u".") || wtext::EqualNoCase(name, u"..")) continue;
        // The search pattern in the buffer is no longer needed, so each entry reuses it. A path
        // that does not fit is skipped and its entry stays, which also limits how deep the
        // recursion can go.
        if (!JoinPath(path, MAX_PATH, folder, name)) continue;
        const DWORD attributes = find.dwFileAttributes;
        // Tested before the directory bit because a junction carries both, and the branch below
        // would descend into its target.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // The link goes, whatever it leads to stays.
            if (attributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(path);
            else
                DeleteFileW(path);
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            DeleteFolderContents(path);
            RemoveDirectoryW(path);
        } else {
            ForceDeleteFile(path);
        }
    } while (FindNextFileW(search, &find));
    // The search handle must be closed before the caller removes this folder, as an open one holds
    // on to the directory.
    FindClose(search);
    return true;
}

// Each key has three cases: "*", also the default for an absent key, leaves the stored value
// alone, empty text is stored as empty, and other text sets it. The answer is true even when a
// folder was rejected.
bool ApplyDataFolderSettings(HANDLE printer, const WCHAR* section, const WCHAR* iniPath) {
    WCHAR value[MAX_PATH], folder[MAX_PATH];
    ReadIniString(section, kDataFolderKey, u"*", value, MAX_PATH, iniPath);
    if (!wtext::EqualNoCase(value, u"*")) {
        if (value[0] == 0) {
            WriteDriverRegistryString(kDataFolderRegistryValue, u"", sizeof(WCHAR));
        } else if (ExpandFolderSetting(value, folder, MAX_PATH, SystemPrefixForm::kFolderSetting) && IsFound(folder)) {
            // "D:\Share" becomes "D:\Share\" and then receives the leaf; a root such as "D:\"
            // already ends in a backslash and must not get a second.
            const int length = wtext::Length(folder);
            if (length > 0 && folder[length - 1] != u'\\') wtext::Append(folder, MAX_PATH, u"\\");
            if (wtext::Length(folder) + kDataFolderReserve < MAX_PATH && wtext::Append(folder, MAX_PATH, kDataFolderLeaf))
                WriteDriverRegistryString(kDataFolderRegistryValue, folder,
                                          static_cast<DWORD>((wtext::Length(folder) + 1) * sizeof(WCHAR)));
        }
    }
    // The key is cleared whether or not its value was accepted, so a rejected folder is not tried
    // again at the next setup.
    WriteIniKeepFileTime(section, kDataFolderKey, nullptr, iniPath);

    // Only a local printer stores the client folder. The text goes into the printer data as
    // written, with no prefix expansion and no check that the folder exists on this machine.
    if (IsLocalPrinter(printer)) {
        ReadIniString(section, kClientFolderKey, u"*", value, MAX_PATH, iniPath);
        if (!wtext::EqualNoCase(value, u"*"))
            SetPrinterDataW(printer, kDataFolderClientValue, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(wtext::Length(value) * sizeof(WCHAR)));
    }
    WriteIniKeepFileTime(section, kClientFolderKey, nullptr, iniPath);
    return true;
}

bool ApplyDataFolderSettingsFromDriverIni(HANDLE printer, SettingsContext* ctx) {
    if (ctx == nullptr) return false;
    return ApplyDataFolderSettings(printer, GetPrinterSectionName(ctx), GetDriverIniPath(ctx));
}

bool ApplyDataFolderSettingsFromBatchIni(HANDLE printer, SettingsContext* ctx) {
    WCHAR ini[MAX_PATH];
    if (ctx == nullptr) return false;
    MakeSystemFolderPath(ini, MAX_PATH, kBatchIniName);
    // Without a path for the batch INI there is nothing to apply, and that counts as success.
    return ini[0] == 0 || ApplyDataFolderSettings(printer, GetPrinterSectionName(ctx), ini);
}

// The second key selects the target: "ON" stores the folder in the driver's registry values for
// the whole machine, anything else in the data of this one printer. Only the latter needs the
// context.
int ApplySpoolDirectorySetting(const WCHAR* iniPath, const WCHAR* section, SettingsContext* ctx) {
    WCHAR value[MAX_PATH], folder[MAX_PATH], all[kSpoolAllLength];
    ReadIniString(section, kSpoolFolderKey, u"*", value, MAX_PATH, iniPath);
    ReadIniString(section, kSpoolFolderAllKey, u"OFF", all, kSpoolAllLength, iniPath);
    const bool machineWide = wtext::EqualNoCase(all, u"ON");
    if (!wtext::EqualNoCase(value, u"*")) {
        if (value[0] == 0) {
            if (machineWide) WriteDriverRegistryString(kSpoolFolderValue, u"", sizeof(WCHAR));
        } else if (ExpandFolderSetting(value, folder, MAX_PATH, SystemPrefixForm::kFolderSettingDriveOnly) && IsFound(folder) &&
                   wtext::Length(folder) + kSpoolFolderReserve < MAX_PATH) {
            // The byte count includes the terminator: "D:\Spool" has 8 characters and gives (8 +
            // 1) * 2 = 18 bytes.
            const DWORD bytes = static_cast<DWORD>((wtext::Length(folder) + 1) * sizeof(WCHAR));
            if (machineWide)
                WriteDriverRegistryString(kSpoolFolderValue, folder, bytes);
            else if (ctx != nullptr)
                WritePrinterDataTyped(ctx->printer, folder, bytes, REG_SZ, kSpoolFolderValue);
        }
    }
    // Both keys go together, since the switch has no meaning without the folder it was set for.
    WriteIniKeepFileTime(section, kSpoolFolderKey, nullptr, iniPath);
    WriteIniKeepFileTime(section, kSpoolFolderAllKey, nullptr, iniPath);
    return 1;
}
