// The installation, settings-file and server-synchronisation services that the
// sheets, the dialog engine and the record intake of the printer-interface library
// call: one declaration each, defined where the service is built.
#pragma once

#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;

// --- Printer setup and first use ---
// The printer's install and setup work for a setup kind (0 driver default,
// 1 initialise, 2 connection, 5 batch); non-zero on success.
int SetUpPrinter(HANDLE printer, DEVMODEW* record, int kind);
// The first-use or version-change work when needed (mode 1 from the sheets, 0 from
// the capability queries); 1 when the printer may be used.
int RunFirstUseCheck(HANDLE printer, int mode, const PRINTER_INFO_2W* info);
// The printer's first-use kind for this user into *kind (0 current, 1 first use, 2
// and 3 set up again after the user's copy); 1 when it could be read.
int GetFirstUseKind(HANDLE printer, int* kind);
// RunFirstUseCheck with mode 1 and no information.
int CheckFirstUseOfPrinter(HANDLE printer);
// Per-version upgrade of the printer's stored data; 0 on failure.
int UpgradePrinterData(HANDLE printer, int kind);
// Writes the install stamps into the shared (scope 0) or per-user (2) INI.
int WriteInstallStamp(HANDLE printer, int installKind, int scope);
// Writes the printer's current name into printer data "QVEXPrinterName".
int StoreOriginalPrinterName(HANDLE printer);
// Moves a renamed local printer's data to its new name.
int HandlePrinterRename(SettingsContext* ctx);
// Copies the "PrinterInformation" entries of the package INI into the per-printer INI.
int WritePrinterInformation(HANDLE printer, int flag, int mode, SettingsContext* ctx);
// Re-reads the model database entry when the model's modules changed.
int ReloadModelIfDatabaseChanged(SettingsContext* ctx);

// --- Batch install ---
// Copies the preset and quality lists named by the batch INI; 1 means stop.
int ApplyBatchInstQstLists(HANDLE printer, const PRINTER_INFO_2W* info);
// Applies the install options of the install INI, or derives locale defaults.
int ApplyInstallOptions(const WCHAR* sectionName, SettingsContext* ctx);
// True when the system folder's or the package's batch INI has settings for the name.
bool HasBatchSettingsForName(const WCHAR* sectionName);
bool HasPackageBatchSettings(const WCHAR* sectionName, HANDLE printer);
// True when the system folder's batch INI has a non-empty section for the printer.
bool HasBatchSettingsForPrinter(HANDLE printer);
// 1 when printer data "BatchInstallDone" can be read and is non-zero.
int IsBatchInstallDoneSet(HANDLE printer, const void* unused);
// Writes the integer "BatchInstallDone".
int WriteBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value);
// Writes the integer "DrvInstSet"; true when "DrvInstSet" is present and non-zero.
int WriteDrvInstSet(const WCHAR* iniPath, const WCHAR* section, int value);
bool IsDrvInstSet(const WCHAR* iniPath, const WCHAR* section);
// Writes "BatchInstallDone" and, when asked, the printer data value of that name.
int MarkBatchInstallDone(const WCHAR* iniPath, const WCHAR* section, int value, int withPrinterData,
                         SettingsContext* ctx);
// True when the batch INI has settings for the context's printer.
bool HasBatchSettingsForContext(SettingsContext* ctx);
// The batch install's steps in the order printer setup calls them: the preparation
// (true when the batch run should follow), the run (upgrade 1 for an upgrade install)
// and the package's own defaults when either answered false.
int PrepareBatchInstall(SettingsContext* ctx);
int RunBatchInstall(DWORD flags, SettingsContext* ctx, int upgrade);
int InstallPackageDefaults(DWORD flags, int setupKind, SettingsContext* ctx);

// --- Install options and per-printer keys ---
// Takes the install options of the install INI over once; true when taken.
bool ReadInstallOptions(const WCHAR* sectionName, SettingsContext* ctx);
// Writes the working install options back into the install INI; 0 without memory.
int RewriteInstallOptions(const WCHAR* sectionName, SettingsContext* ctx);
// Writes the per-user default folders "QMP" and "PREVIEW"; 1 when written.
int WriteUserDefaultFolders(HANDLE printer);
// WritePrinterInformation with the target chosen: 1 per-user, any other the shared INI.
int WritePrinterInformationTo(HANDLE printer, int flag, int onlyVersion, SettingsContext* ctx, int target);
// Rebuilds stored custom sizes and stamps that are broken; true when the paths and
// sections were available.
bool RepairUserLists(SettingsContext* ctx);

// --- Data folders, package files and lists ---
// The driver's shared data folder; 0 when it is not found.
int GetSharedDataDirectory(WCHAR* buffer, DWORD size, HANDLE printer, const PRINTER_INFO_2W* info);
// Applies the driver's access rights to the shared data folder.
int SecureSharedDataFolder(SettingsContext* ctx);
// Creates the per-user data folder and copies the preset and quality files; 0 on failure.
int CopySharedListsToUserFolder(HANDLE printer);
// Installs the package's listed files and the default preset and quality files.
int InstallPackageFiles(SettingsContext* ctx, DWORD flags);
// Saves the device settings and rewrites the lists in the current format.
int RefreshListsAfterInstall(HANDLE printer, SettingsContext* ctx);
// Once per printer (until "PresetRefresh" is cleared), reinstalls the default presets
// after the installed options became known: mode 0 from the document sheets (which
// may first ask for the installed options), 1 an explicit refresh (the device apply),
// 2 from the device sheets. 1.
int RefreshDefaultPresets(SettingsContext* ctx, int mode);
// Installs the package's default presets again, keeping the user's own presets that
// can still be applied; a non-zero low byte of `mode` asks the user before any
// preset is dropped. 1 when installed again; 0 without a package list, with an
// unreadable entry or after the user's Cancel (nothing changed then).
int ReinstallDefaultPresets(SettingsContext* ctx, int mode);
// Writes the per-printer keys of the user settings INI from the driver INI (mode
// 0-4; `text` as the mode needs it). 1; 0 when a path or section is missing.
int WritePrinterPathKeys(SettingsContext* ctx, int mode, const WCHAR* text);
// Writes an INI value (null deletes the key) keeping the file's last-write time.
int WriteIniKeepFileTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);
// Rebuilds the default preset and quality-list files from the package's combined
// default file; false only without memory.
bool SplitCombinedDefaultFiles(SettingsContext* ctx);
// Installs the default quality-list entries that the language section of a settings
// package lists, by flags (0x1 add to the list, 0x2 refresh the copies, 0x100 batch).
int InstallDefaultQualityFiles(const WCHAR* packagePath, const WCHAR* languageCode, DWORD flags,
                               SettingsContext* ctx);

// --- Settings files and setup scenarios ---
// Reads a settings file into the settings.
int ImportSettingsFile(HANDLE printer, const WCHAR* path, DWORD flags, SettingsContext* ctx);
// Writes the settings text export beside a saved settings file.
int ExportSettingsTextCopy(HANDLE printer, const WCHAR* path, DWORD flags, SettingsContext* ctx);
// Writes the setup scenario of a chosen settings file; 0 on failure.
int ExportSetupScenario(const WCHAR* chosenFile, const WCHAR* backupPath, SettingsContext* ctx);
// Creates a scenario's backup folder and answers the backup file's path; 0 on failure.
int MakeScenarioBackupPath(const WCHAR* chosenFile, WCHAR* outPath, SettingsContext* ctx);
// Deletes every file in the file's folder and the folder.
int RemoveFolderOfFile(const WCHAR* path);
// Deletes the backup folder recorded for a settings file.
int RemoveScenarioBackup(const WCHAR* deletedFile);
// Writes the settings-file header and the device settings into the package's default file.
int SaveDeviceSetupToDefaultQst(SettingsContext* ctx);

// --- Job control and user code ---
// Empties the settings of the job-control items in the mask.
int ClearJobControlItems(SettingsContext* ctx, DWORD itemMask);
// Asks the open job-control store to drop the stored value of a kind.
int DeleteJobControlValue(SettingsContext* ctx, DWORD kind);
// After install: resets the job-control flags without the library, stores kinds 256-258.
int SyncJobControlAfterInstall(SettingsContext* ctx);
// The user-code provider steps; each returns at once in this build.
int SetUserCodeProviderModeGated(SettingsContext* ctx);
int RestoreUserCodeGated(SettingsContext* ctx);
int SaveUserCodeGated(SettingsContext* ctx);
// 1 when the setting has at least one selectable value.
int HasSelectableValues(SettingsContext* ctx, DWORD settingId);

// --- Device query and server synchronisation ---
// Device configuration query without a progress window; 0 on failure.
int UpdateDeviceConfigSilently(SettingsContext* ctx);
// Device configuration query showing the progress window.
int UpdateDeviceConfigWithProgress(SettingsContext* ctx, HWND owner);
// At document-sheet open, refreshes the device configuration (a query runs through
// event 17 with `owner` as the owner of its windows).
int RefreshDeviceConfigAtOpen(SettingsContext* ctx, HWND owner);
// Sends context event 17 with `window`, which owns any progress or message window;
// the answer's low 32 bits, 0 when no module answers.
int BroadcastDeviceConfigEvent(SettingsContext* ctx, HWND window);
// 1 when the device's default trays were applied before, or when printer data cannot
// be written (they could not be marked).
int AreDeviceTraysApplied(SettingsContext* ctx);
// Marks the device's default trays as applied.
int MarkDeviceTraysApplied(SettingsContext* ctx);
// The printer's network address as 8-bit text, asked from the bidirectional library.
int GetPrinterNetworkAddress(SettingsContext* ctx, char* buffer, DWORD size);
// Takes the server printer's settings record; non-zero when a record was delivered.
int FetchServerDevmode(SettingsContext* ctx, BYTE* record, DWORD* serverType);

// --- Driver values ---
// 1 when the machine-wide "SaveDeviceSetup" switch is 1.
int IsSaveDeviceSetupEnabled(SettingsContext* ctx);
// Writes printer data "Permission" (REG_DWORD); 1 on success.
int WritePermissionData(HANDLE printer, const void* value, DWORD size);
// Writes the driver's file names into printer data; non-zero on success.
int WriteDriverFileNames(HANDLE printer, SettingsContext* ctx);
// Writes a REG_SZ value under the driver's key; 1 on success.
int WriteDriverRegistryString(const WCHAR* valueName, const WCHAR* text, DWORD sizeBytes);
// The file name of the driver's help file; 0 when the driver has none.
int GetHelpFileBaseName(WCHAR* buffer, DWORD size, SettingsContext* ctx);
