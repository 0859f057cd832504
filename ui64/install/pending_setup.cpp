// TEMPORARY: the installation, settings-file and server-synchronisation services
// still to come. Each definition here does the least that keeps its callers correct
// and goes when the service is built.

#include "ui64/install/setup_services.h"

#include "core/store/ini_files.h"
#include "platform/files.h"
#include "platform/handles.h"

// Record intake and conversion: no printer is set up, no server record is delivered, and the
// install stamps, package files, lists and folder rights are left as they are.
int SetUpPrinter(HANDLE, DEVMODEW*, int) { return 0; }
int FetchServerDevmode(SettingsContext*, BYTE*, DWORD*) { return 0; }
int WriteInstallStamp(HANDLE, int, int) { return 1; }
int ReloadModelIfDatabaseChanged(SettingsContext*) { return 1; }
int InstallPackageFiles(SettingsContext*, DWORD) { return 1; }
int RefreshListsAfterInstall(HANDLE, SettingsContext*) { return 1; }
int WritePrinterInformation(HANDLE, int, int, SettingsContext*) { return 1; }
int SecureSharedDataFolder(SettingsContext*) { return 1; }
int RefreshDefaultPresets(SettingsContext*, int) { return 1; }
bool HasBatchSettingsForName(const WCHAR*) { return false; }
bool HasPackageBatchSettings(const WCHAR*, HANDLE) { return false; }
// Printer data "BatchInstallDone", 4 bytes, non-zero.
int IsBatchInstallDoneSet(HANDLE printer, const void*) {
    DWORD value = 0, needed = 0;
    return GetPrinterDataW(printer, u"BatchInstallDone", nullptr, reinterpret_cast<BYTE*>(&value), sizeof value,
                           &needed) == ERROR_SUCCESS && value != 0 ? 1 : 0;
}

// The dialog engine's settings-file commands: no setup scenario is written or removed.
int ExportSetupScenario(const WCHAR*, const WCHAR*, SettingsContext*) { return 0; }
int MakeScenarioBackupPath(const WCHAR*, WCHAR*, SettingsContext*) { return 0; }
int RemoveFolderOfFile(const WCHAR*) { return 0; }
int RemoveScenarioBackup(const WCHAR*) { return 0; }

// Document events, device capabilities, upgrade and printer events: the first-use
// work is taken as done, the user's lists and the stored data need nothing, no
// batch lists or batch settings apply, and the INI writes do what they say.
int CheckFirstUseOfPrinter(HANDLE) { return 1; }
int RunFirstUseCheck(HANDLE, int, const PRINTER_INFO_2W*) { return 1; }
int CopySharedListsToUserFolder(HANDLE) { return 1; }
int UpgradePrinterData(HANDLE, int) { return 1; }
int ApplyBatchInstQstLists(HANDLE, const PRINTER_INFO_2W*) { return 0; }
bool HasBatchSettingsForPrinter(HANDLE) { return false; }
int WriteBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value) {
    return WriteIniInt(iniPath, section, value, u"BatchInstallDone");
}
int WriteIniKeepFileTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
    WIN32_FILE_ATTRIBUTE_DATA before{};
    const BOOL known = GetFileAttributesExW(file, GetFileExInfoStandard, &before);
    const BOOL written = WriteIniString(section, key, value, file);
    HANDLE handle = known ? CreateFileW(file, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr) : INVALID_HANDLE_VALUE;
    if (handle != INVALID_HANDLE_VALUE) {
        SetFileTime(handle, nullptr, nullptr, &before.ftLastWriteTime);
        CloseHandle(handle);
    }
    return written ? 1 : 0;
}
