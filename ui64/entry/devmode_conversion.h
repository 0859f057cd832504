// The spooler's settings-record conversions: a record into the current or the older
// layout, and the driver's default record. Asking for either is also how the spooler
// first meets a printer after installing or upgrading the driver, so the same body
// sets up the printer's stored settings or upgrades them on the way.
#pragma once

#include "platform/devmode.h"
#include "platform/wintypes.h"

// Settings-record conversion in mode 1, 2 or 4.
BOOL ConvertDevModeBody(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* outSize, DWORD mode);

// The size checks and copies of a conversion: 0 failed (last error set), 1
// converted, 2 the caller has more to do (the driver's default record is wanted and
// *size says there is room; also any unlisted mode). `printerName` is not read.
int ConvertDevmodeCore(const WCHAR* printerName, const DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode);
// Copies the settings record into the caller's output, shaped after the smaller
// public and private parts of the caller's input when one is given. 1 copied, 0 the
// copy failed, -1 no output.
int CopyDevmodeForOutput(const DEVMODEW* record, const DEVMODEW* in, DEVMODEW* out);
// True when the printer's level-2 information holds a stored default record.
bool HasPrinterDefaultDevmode(HANDLE printer);
