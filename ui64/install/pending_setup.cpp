// TEMPORARY: the installation, settings-file and server-synchronisation services
// still to come. Each definition here does the least that keeps its callers correct
// and goes when the service is built.

#include "ui64/install/setup_services.h"

// i53
int ExportSetupScenario(const WCHAR*, const WCHAR*, SettingsContext*) { return 0; }
int MakeScenarioBackupPath(const WCHAR*, WCHAR*, SettingsContext*) { return 0; }
int RemoveFolderOfFile(const WCHAR*) { return 0; }
int RemoveScenarioBackup(const WCHAR*) { return 0; }
