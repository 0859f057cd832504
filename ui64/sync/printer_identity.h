// What the printer tells about where it lives and what it was called: the print
// client's name, the name stored when the printer was set up and the print server's
// own report of its kind. The rename test of the interface library reads them.
#pragma once

#include "platform/wintypes.h"

// Bytes of the buffer the stored printer name is read into.
constexpr DWORD kOriginalPrinterNameBytes = 522;

// True when printer data "ClientName" is present and not empty.
bool HasClientNameData(HANDLE printer);
struct SettingsContext;
int ContextHasClientNameData(SettingsContext* ctx);
// Reads printer data "QVEXPrinterName" into `buffer` (522 bytes); non-zero on success.
int ReadOriginalPrinterName(HANDLE printer, WCHAR* buffer);
// True when the print-server configuration service reports server type 17.
bool ReportsServerType17(HANDLE printer, const WCHAR* printerName);

// Copies the print server's preset, quality, stamp and size lists when the server
// configuration asks for it; non-zero when it ran.
int SyncServerPresetFiles(SettingsContext* ctx);
