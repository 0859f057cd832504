// TEMPORARY: the installation services still to come. Each definition here does the
// least that keeps its callers correct and goes when the service is built.

#include "ui64/install/setup_services.h"

// Record intake and conversion: no printer is set up, and the install stamps are left as
// they are.
int SetUpPrinter(HANDLE, DEVMODEW*, int) { return 0; }
int WriteInstallStamp(HANDLE, int, int) { return 1; }

// Document events, device capabilities, upgrade and printer events: the first-use
// work is taken as done, the user's lists and the stored data need nothing, and no
// batch lists apply.
int CheckFirstUseOfPrinter(HANDLE) { return 1; }
int RunFirstUseCheck(HANDLE, int, const PRINTER_INFO_2W*) { return 1; }
// The server lists' import: the user's copy is taken as current.
int GetFirstUseKind(HANDLE, int* kind) {
    if (kind != nullptr) *kind = 0;
    return 1;
}
int CopySharedListsToUserFolder(HANDLE) { return 1; }
int UpgradePrinterData(HANDLE, int) { return 1; }
int ApplyBatchInstQstLists(HANDLE, const PRINTER_INFO_2W*) { return 0; }

// Document and device property sheets: a renamed printer's data stays where it is.
int HandlePrinterRename(SettingsContext*) { return 1; }
