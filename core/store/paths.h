// Folders and file paths of the driver: every place in the core that needs a file
// name asks here. Folder rules write a folder into the caller's buffer (capacity in
// characters, terminator included) and answer its length, or 0 on failure; folder
// texts end without a backslash, except the driver directory, which ends in one.
#pragma once

#include <string>

#include "platform/wintypes.h"

struct SettingsContext;

// Name of the registry and printer-data values that configure the shared data folder.
inline constexpr WCHAR kDataFolderClientValue[] = u"_QVEXDirectoryClient";
inline constexpr WCHAR kDataFolderRegistryValue[] = u"_QVEXDirectory";
// The last component of every data folder the driver makes up itself.
inline constexpr WCHAR kDataFolderLeaf[] = u"_qvex";

// ---- folder rules ----------------------------------------------------------------

// GetSystemDirectoryW into the buffer; the length or 0.
int GetSystemFolder(WCHAR* buffer, int capacity);
// GetWindowsDirectoryW into the buffer; the length or 0.
int GetWindowsFolder(WCHAR* buffer, int capacity);

// The folder of the driver file, ending in a backslash, from the printer's driver
// information into `buffer`: its length, or 0 when the information cannot be read
// or does not fit (the buffer is then left as it was).
int ReadDriverFolder(HANDLE printer, WCHAR* buffer, int capacity);
// Writes the printer's driver directory, ending in a backslash, into `buffer`: the
// folder of the driver file, or the system directory's "\spool\drivers\w32x86\2\"
// when the driver information cannot be read. Answers the buffer; it is empty when
// neither fits.
WCHAR* GetDriverDirectoryOfPrinter(WCHAR* buffer, int capacity, HANDLE printer);
// The same into the context's driver-directory buffer, refilled on every call.
WCHAR* GetDriverDirectory(SettingsContext* ctx);

// While a scope lasts, the driver folder of its printer handle is read from the
// printer's driver information once and answered again from that read, the last
// error as the read left it: a settings load or build asks for it from several
// places, and each ask fetches the whole driver information twice. The driver is
// taken to stay as it is over the scope; the next scope reads it afresh. Other
// handles ask the system as always. Scopes do not nest.
class DriverFolderScope {
public:
    explicit DriverFolderScope(HANDLE printer);
    ~DriverFolderScope();
    DriverFolderScope(const DriverFolderScope&) = delete;
    DriverFolderScope& operator=(const DriverFolderScope&) = delete;

private:
    friend int ReadDriverFolder(HANDLE printer, WCHAR* buffer, int capacity);
    bool active_;
    HANDLE printer_;
    bool read_ = false;
    bool found_ = false;  // the driver information could be read
    // The driver file's path up to its last backslash, kept in place so that a read
    // never fails for want of memory; a longer folder is kept as none.
    WCHAR folder_[1024] = {};
    int length_ = 0;
    DWORD error_ = 0;
};

// The shared data folder: for a connection to a server's printer the folder its
// "_QVEXDirectoryClient" printer data names; else the machine's registry value
// "_QVEXDirectory"; else the system drive's "_qvex" folder.
int GetSharedDataFolder(WCHAR* buffer, int capacity, SettingsContext* ctx);
int GetSharedDataFolderOfPrinter(WCHAR* buffer, int capacity, HANDLE printer);
// The settings data folder: the shared data folder (the system directory before
// Windows 2000).
int GetSettingsDataFolder(WCHAR* buffer, int capacity, SettingsContext* ctx);
int GetSettingsDataFolderOfPrinter(WCHAR* buffer, int capacity, HANDLE printer);

// While a scope lasts, the settings data folder of its context is looked up once
// and answered again from that look: an all-capabilities record build asks for it
// with every user INI access, hundreds of times, and each ask reads the registry.
// The configuration is taken to stay as it is over the scope; the next scope reads
// it afresh. Other contexts, and buffers of another capacity than MAX_PATH, ask the
// system as always. Scopes do not nest.
class SettingsDataFolderScope {
public:
    explicit SettingsDataFolderScope(const SettingsContext* ctx);
    ~SettingsDataFolderScope();
    SettingsDataFolderScope(const SettingsDataFolderScope&) = delete;
    SettingsDataFolderScope& operator=(const SettingsDataFolderScope&) = delete;

private:
    friend int GetSettingsDataFolder(WCHAR* buffer, int capacity, SettingsContext* ctx);
    bool active_;
    const SettingsContext* ctx_;
    bool read_ = false;
    int length_ = 0;
    WCHAR folder_[MAX_PATH] = {};
};
// The user's profile folder through the user-environment library; the shared data
// folder of the printer when it cannot be had, unless `withFallback` is 0 (setup
// must not mistake the shared folder for a user's own). Non-zero on success.
int GetUserProfileFolder(WCHAR* buffer, int capacity, HANDLE printer, int withFallback = 1);
// The per-user data folder: the profile folder + "\_qvex". The context variant takes
// the folder of the user INI path when that path is a drive path.
int GetUserDataFolder(WCHAR* buffer, int capacity, HANDLE printer);
int GetContextUserDataFolder(WCHAR* buffer, int capacity, SettingsContext* ctx);
// The preset folder: the per-user data folder under terminal services (unless a
// settings record is being converted), else the settings data folder.
int GetPresetFolder(WCHAR* buffer, int capacity, SettingsContext* ctx);

// ---- folder joins: each answers the buffer, emptied when the folder fails or the
// join does not fit; nothing happens when the buffer, the name or the capacity is
// missing -------------------------------------------------------------------------

// Settings data folder + "\" + name.
WCHAR* MakeDataFolderPath(WCHAR* buffer, int capacity, const WCHAR* name, SettingsContext* ctx);
// System directory + "\" + name.
WCHAR* MakeSystemFolderPath(WCHAR* buffer, int capacity, const WCHAR* name);
// Windows directory + "\" + name.
WCHAR* BuildWindowsDirectoryPath(WCHAR* buffer, int capacity, const WCHAR* name);
// Driver directory (with its backslash) + name. The buffer is emptied when the
// driver information cannot be read: a relative name must never stand for a path.
WCHAR* MakeDriverFolderPath(WCHAR* buffer, int capacity, const WCHAR* name, SettingsContext* ctx);
// Resolves the leading "..\" groups of `text` against the system directory:
// ..\a.dat gives C:\Windows\a.dat. Empty when the system directory has too few
// backslashes or the result does not fit.
WCHAR* MakeSystemParentPath(WCHAR* buffer, int capacity, const WCHAR* text);

// Rewrites a configured path text in place: a drive path stays; "%windir%",
// "%sysdir%", "..\", ".\" and plain names are joined to the folder their rule names
// (mode 1 on Windows 2000 and later: driver directory and settings data folder).
// Answers 1 when the result is a non-empty text, else 0.
int ExpandConfiguredPath(WCHAR* path, int capacity, int mode, SettingsContext* ctx);
// ExpandConfiguredPath in mode 1, and the result must have a 1-3 character
// extension. 1 or 0.
int ExpandDriverFilePath(WCHAR* path, int capacity, SettingsContext* ctx);

// ---- file-name builders ------------------------------------------------------------

// Copies `source` into `destination` (capacity characters) with the text after
// the last '.' of its base name replaced by `extension` (given without the dot);
// a name without one gets ".extension" appended. 0 when an argument is missing,
// the source is empty or the result does not fit.
int ReplaceFileExtension(WCHAR* destination, int capacity, const WCHAR* source, const WCHAR* extension);
// ReplaceFileExtension with "qsd" and "qsq".
int MakeQsdFileName(WCHAR* destination, int capacity, const WCHAR* source);
int MakeQsqFileName(WCHAR* destination, int capacity, const WCHAR* source);
// Preset folder + "\" + the base name of `name` with the extension "qsr". 1 or 0.
int MakeQsrFilePath(WCHAR* destination, const WCHAR* name, int capacity, SettingsContext* ctx);
// Flags of BuildSharedLockFilePath.
enum : DWORD { kLockFileQsd = 4, kLockFileQsq = 0x10 };
// Shared data folder + "\" + the base name of `name`, its extension made "qsd" with
// flag 4, else "qsq" with flag 0x10. 1 or 0.
int BuildSharedLockFilePath(WCHAR* destination, const WCHAR* name, int capacity, DWORD flags,
                            SettingsContext* ctx);
int BuildSharedQsqFilePath(WCHAR* destination, const WCHAR* name, int capacity, SettingsContext* ctx);
// The context's driver-directory buffer holding driver directory + name; null when
// the result does not fit. The text changes with the next call.
WCHAR* BuildDriverFilePath(SettingsContext* ctx, const WCHAR* name);
// The driver-directory buffer holding the path of the model's resource library:
// the model description's library name with the two characters before its
// extension replaced by the settings language's code. Null without a name.
WCHAR* BuildResourceLibraryPath(SettingsContext* ctx);
// The same join for a given library name (the part BuildResourceLibraryPath adds
// to the model's name); null when the result does not fit.
WCHAR* BuildLanguageLibraryPath(SettingsContext* ctx, const WCHAR* libraryName);
// 1 when the resource library path names the "jp" library.
int IsJapaneseResourceLibrary(SettingsContext* ctx);

// ---- path text helpers ---------------------------------------------------------------

// The text after the last backslash (all of it without one; null for null).
const WCHAR* FindFileBaseName(const WCHAR* path);
// The extension after the last '.' of the base name and its length; without a '.'
// the base name and 0; for an empty base name the path and 0.
const WCHAR* FindFileExtension(const WCHAR* path, int* length);
// The base name and the number of characters before its first '.'.
const WCHAR* FindFileStem(const WCHAR* path, int* length);
// 1 when the stem is not empty and the extension has 1 to 3 characters.
int HasShortExtension(const WCHAR* path);
// 1 for "X:\..." and for texts beginning with two backslashes.
int IsFullPath(const WCHAR* path);
// 1 when the second character is ':', the form every INI path must have.
inline int IsDrivePath(const WCHAR* path) {
    return path != nullptr && path[0] != 0 && path[1] == u':' ? 1 : 0;
}
