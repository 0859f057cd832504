// A renamed printer: its stored data carried over to the new name, and the original
// name kept so that a later rename can be recognised.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Moves a renamed local printer's data to its new name.
int HandlePrinterRename(SettingsContext* ctx);
// True for a local printer without a print client's name, not reported as server
// type 17, whose name stored at setup cannot be read or differs (ignoring case)
// from the name in `info`; false without `info`.
bool WasPrinterRenamed(HANDLE printer, const PRINTER_INFO_2W* info);

// True when printer data "ClientName" is present and not empty.
bool HasClientNameData(HANDLE printer);
int ContextHasClientNameData(SettingsContext* ctx);
// True when the print-server configuration service reports server type 17.
bool ReportsServerType17(HANDLE printer, const WCHAR* printerName);
