// The driver's data folders at setup: where the shared folder lies and how an
// administrator moves it, creating and securing it, and removing the old default
// folder. The folder lookup itself is the core's; the security descriptors are
// folder_security.h's and the small file operations install_files.h's.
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

// The driver's shared data folder; 0 when it is not found.
int GetSharedDataDirectory(WCHAR* buffer, DWORD size, HANDLE printer, const PRINTER_INFO_2W* info);
// Applies the driver's access rights to the shared data folder.
int SecureSharedDataFolder(SettingsContext* ctx);
