// Printer information the core asks the spooler for: level blocks of the printer and
// its driver, and the remote flag and attributes, cached in the context's working
// record after the first answer.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct PRINTER_INFO_2W;

// GetPrinterW of `level` into a new block of exactly the needed size, or null.
// The caller frees it with GlobalFree.
void* AllocPrinterInfo(HANDLE printer, DWORD level);
// GetPrinterDriverW (default environment) of `level` into a new block, or null.
void* AllocPrinterDriverInfo(HANDLE printer, DWORD level);
// Caches the remote flag, printer name, driver name and attributes of `info` into
// the context's working record, each only when not yet known.
void CachePrinterInfo2(const PRINTER_INFO_2W* info, SettingsContext* ctx);
// The printer's attributes AND `mask`, cached after the first query; 0 when the
// spooler cannot answer.
DWORD TestPrinterAttributes(DWORD mask, SettingsContext* ctx);
// Whether bidirectional communication is enabled for the printer.
DWORD IsBidiEnabled(SettingsContext* ctx);
// 1 when the context's printer is a connection to a print server; cached.
int IsRemotePrinter(SettingsContext* ctx);
// 1 when the printer's level-2 information names a server; asked every time.
int IsRemotePrinterHandle(HANDLE printer);
// Asks the spooler whether the context's printer is remote: 1 remote, 2 local,
// 0 when the spooler cannot answer.
int QueryRemotePrinter(SettingsContext* ctx);
