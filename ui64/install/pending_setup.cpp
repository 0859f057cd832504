// TEMPORARY: the installation, settings-file and server-synchronisation services
// still to come. Each definition here does the least that keeps its callers correct
// and goes when the service is built.

#include "ui64/install/setup_services.h"

#include "core/store/ini_files.h"

int WritePrinterInformation(HANDLE, int, int, SettingsContext*) { return 1; }
bool HasBatchSettingsForName(const WCHAR*) { return false; }
bool HasPackageBatchSettings(const WCHAR*, HANDLE) { return false; }
// Printer data "BatchInstallDone", 4 bytes, non-zero.
int IsBatchInstallDoneSet(HANDLE printer, const void*) {
    DWORD value = 0, needed = 0;
    return GetPrinterDataW(printer, u"BatchInstallDone", nullptr, reinterpret_cast<BYTE*>(&value), sizeof value,
                           &needed) == ERROR_SUCCESS && value != 0 ? 1 : 0;
}

// The list refresh after an install: the per-printer keys of the user INI stay as
// they are.
int WritePrinterPathKeys(SettingsContext*, int, const WCHAR*) { return 1; }

// Document events, device capabilities, upgrade and printer events: no batch
// settings apply, and the batch-install mark is written.
bool HasBatchSettingsForPrinter(HANDLE) { return false; }
int WriteBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value) {
    return WriteIniInt(iniPath, section, value, u"BatchInstallDone");
}

// Document and device property sheets: install options waiting in the install INI
// are left for the installer.
int ApplyInstallOptions(const WCHAR*, SettingsContext*) { return 0; }

// Printer setup's calls into the batch install, install options and per-printer keys:
// no batch settings, no install options taken over, the package's defaults and the
// stored lists left as they are.
int WriteDrvInstSet(const WCHAR* iniPath, const WCHAR* section, int value) {
    return WriteIniInt(iniPath, section, value, u"DrvInstSet");
}
bool IsDrvInstSet(const WCHAR*, const WCHAR*) { return false; }
int MarkBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value, int, SettingsContext*) {
    return WriteBatchInstallDone(iniPath, section, value);
}
bool HasBatchSettingsForContext(SettingsContext*) { return false; }
int PrepareBatchInstall(SettingsContext*) { return 0; }
int RunBatchInstall(DWORD, SettingsContext*, int) { return 0; }
int InstallPackageDefaults(DWORD, int, SettingsContext*) { return 1; }
bool ReadInstallOptions(const WCHAR*, SettingsContext*) { return false; }
int RewriteInstallOptions(const WCHAR*, SettingsContext*) { return 1; }
int WriteUserDefaultFolders(HANDLE) { return 0; }
int WritePrinterInformationTo(HANDLE, int, int, SettingsContext*, int) { return 1; }
bool RepairUserLists(SettingsContext*) { return true; }

// The per-user batch lists' import of a settings package: nothing is taken over.
int ImportPackageSettings(const WCHAR*, const WCHAR*, SettingsContext*) { return 1; }
int ImportPackageCustomSizes(const WCHAR*, const WCHAR*, SettingsContext*) { return 1; }
int ImportPackageStamps(const WCHAR*, const WCHAR*, SettingsContext*) { return 1; }
