// The driver's data folders at setup: where the shared folder lies and how an
// administrator moves it, creating and securing it, removing the old default folder,
// and the small file and folder operations the install steps share. The folder
// lookup itself is the core's.
#pragma once

#include "platform/security.h"
#include "core/store/ini_key_names.h"
#include "core/store/printer_data_names.h"
#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The batch INI beside the driver INI.
inline constexpr WCHAR kBatchIniName[] = u"QVEX.ini";

// Flags of the security walks.
enum : DWORD {
    kSecureFolderOnly = 0x1,     // the path itself, not the entries inside
    kSecureSubfolders = 0x2,     // subfolders get the descriptor part too
    kSecureDescend = 0x4,        // and the walk goes on inside them
};

// ---- descriptors (folder_security.cpp) -----------------------------------------------

// The access list of the data folders: every user may read, write, run and delete
// files there (0x1301BF), Administrators and SYSTEM have full control, all entries
// inherited by files and folders made later. Null when it cannot be built.
PSECURITY_DESCRIPTOR BuildEveryoneAccessDescriptor();
void FreeEveryoneAccessDescriptor(PSECURITY_DESCRIPTOR descriptor);
// A descriptor whose owner is the Administrators alias; null when it cannot be built.
PSECURITY_DESCRIPTOR BuildAdministratorsOwnerDescriptor();
void FreeAdministratorsOwnerDescriptor(PSECURITY_DESCRIPTOR descriptor);

// Sets the owner / the access list on `path` and, unless kSecureFolderOnly, on the
// entries inside by `flags`. 1 when the descriptor was built.
int ApplyAdministratorsOwner(const WCHAR* path, DWORD flags);
int ApplyEveryoneAccess(const WCHAR* path, DWORD flags);
// Gives `information` of `descriptor` to every entry of `folder`: files, and with
// kSecureSubfolders subfolders, into which kSecureDescend walks on. Links are never
// changed or followed, and a file with further hard links is left alone. 1 when the
// folder could be listed.
int ApplySecurityToFolderEntries(const WCHAR* folder, PSECURITY_DESCRIPTOR descriptor, DWORD flags,
                                 DWORD information);

// ---- the shared data folder (data_folders.cpp) -------------------------------------

// Whether setup may change the owner and rights of the printer's shared folder
// `folder`: it must be the driver's own "_qvex" folder, not a link, and for a
// connection not lie in the calling user's profile.
bool IsSecurableDataFolder(const WCHAR* folder, HANDLE printer);
// Creates the printer's shared data folder, hidden, owned by Administrators and with
// the data folders' access list on the folder itself. 1 when it exists afterwards.
int CreateSharedDataFolder(HANDLE printer);
int CreateSharedDataFolderOfContext(SettingsContext* ctx);
// Owner and access list on the printer's shared folder and each file directly in
// it; the result of the access-list step (0 when the folder may not be secured).
int SecureSharedFolderOfPrinter(HANDLE printer);
// "_qvex" in the root of the system drive; its length, or 0.
int GetOldSharedFolderPath(WCHAR* buffer, DWORD size);
// Deletes the old default folder with all it holds; 1 when removed. Nothing is
// deleted while it is still the printer's shared data folder.
int RemoveOldSharedFolder(HANDLE printer);
// Deletes every file of `folder` and every subfolder depth-first; links are removed
// themselves, never followed. True when the folder could be listed.
bool DeleteFolderContents(const WCHAR* folder);

// Applies "QVEXDirectory" and "QVEXDirectoryClient" of `section` of the INI file and
// deletes both keys from it. False only without memory.
bool ApplyDataFolderSettings(HANDLE printer, const WCHAR* section, const WCHAR* iniPath);
// The same from the driver INI and from the system folder's batch INI, section =
// the printer name.
bool ApplyDataFolderSettingsFromDriverIni(HANDLE printer, SettingsContext* ctx);
bool ApplyDataFolderSettingsFromBatchIni(HANDLE printer, SettingsContext* ctx);
// Applies "SpoolDirectory" and "SpoolDirectoryAll" of `section` of the INI file and
// deletes both keys. 0 only without memory.
int ApplySpoolDirectorySetting(const WCHAR* iniPath, const WCHAR* section, SettingsContext* ctx);

// ---- file operations (install_files.cpp) -----------------------------------------------

// Creates one folder; true when created or already there.
bool CreateFolder(const WCHAR* path);
// Resets the attributes of every match of a wildcard path with a folder part and
// deletes it; 1 when at least one reset succeeded.
int DeleteMatchingFiles(const WCHAR* pattern);
// Removes the read-only attribute when it is set; 1.
int ClearReadOnlyAttribute(const WCHAR* path);
// Puts `source` in place as `target` (both drive paths): type 1 only when the target
// is missing; other types unless both last-write times are equal, which answers 0.
// 1 when the target is in place.
int CopyFileIfChanged(const WCHAR* target, const WCHAR* source, int type);
// The user's LocalLow folder through the shell library; 1, or 0 when a library or
// function is missing, the lookup fails or the text does not fit `size` characters.
int GetLocalLowFolder(WCHAR* buffer, DWORD size);

// The driver's shared data folder; 0 when it is not found.
int GetSharedDataDirectory(WCHAR* buffer, DWORD size, HANDLE printer, const PRINTER_INFO_2W* info);
// Applies the driver's access rights to the shared data folder.
int SecureSharedDataFolder(SettingsContext* ctx);
