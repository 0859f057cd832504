// Tests of the printer and the platform that the interface library's bodies make:
// where the printer lives, whether it was renamed since setup, which Windows runs,
// and the administrator's change flag.
#pragma once

#include "platform/spooler.h"
#include "platform/wintypes.h"

// Access the remote-printer test opens the printer with (PRINTER_READ).
constexpr DWORD kPrinterReadAccess = 0x20008;

// 1 when the named printer's information names a server; 0 when it names none, for
// a null name and when the printer cannot be opened.
int IsRemotePrinterName(const WCHAR* printerName);
// True when the printer's information cannot be read or names no server.
bool IsLocalPrinter(HANDLE printer);
// True when `info` is given and has a server name.
bool IsServerPrinterInfo(const PRINTER_INFO_2W* info);
// True when the version reads and its major number is 6 or higher.
bool IsOsMajorAbove5();
// Windows 2000 before service pack 4, and with service pack 4 exactly.
bool IsWin2000BeforeSp4();
bool IsWin2000Sp4();
// True when printer data "AdminChange" (4 bytes) reads and is not 0; the value goes
// to *value when given.
bool IsAdminChangeSet(HANDLE printer, DWORD* value);
// Bit `bit` of the low byte of `value`: 0 or 1.
int TestByteBit(DWORD value, int bit);
