// Setup scenarios: when a user stores a settings file from the settings-file dialog,
// a time-stamped folder in the shared data folder receives a settings package with
// copies of the stored presets and quality entries, and a list file beside the
// user's file names them, so that an administrator can hand the package to the
// batch install.
#pragma once

#include "ui64/base/ini_sections.h"
#include "ui64/base/stamp_codes.h"

#include "platform/system.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The section of the scenario header and of the list file.
inline constexpr WCHAR kScenarioSection[] = u"ScenarioInstallData";

// The list file of a user's settings file into `list` (MAX_PATH characters): the
// three characters after the last '.' of its name become "lst" (a shorter extension
// becomes "lst"); a name without '.' gets ".lst" appended. 0 when it does not fit.
int MakeScenarioListPath(const WCHAR* userFile, WCHAR* list);
// Copies "VORNAINFO" of section "PrinterInformation" from one INI file to another
// when the first has it. 1.
int CopyPrinterInformationKey(const WCHAR* fromFile, const WCHAR* toFile);

// Saves the device settings and rewrites the lists in the current format.
int RefreshListsAfterInstall(HANDLE printer, SettingsContext* ctx);
// Writes the setup scenario of a chosen settings file; 0 on failure.
int ExportSetupScenario(const WCHAR* chosenFile, const WCHAR* backupPath, SettingsContext* ctx);
// Creates a scenario's backup folder and answers the backup file's path; 0 on failure.
int MakeScenarioBackupPath(const WCHAR* chosenFile, WCHAR* outPath, SettingsContext* ctx);
// Deletes every file in the file's folder and the folder.
int RemoveFolderOfFile(const WCHAR* path);
// Deletes the backup folder recorded for a settings file.
int RemoveScenarioBackup(const WCHAR* deletedFile);
