// What the printer-interface library does when the spooler installs a new driver
// version for a printer or creates, initialises or deletes a printer or a
// connection to one: which installation steps run, in which order, under which
// identity and with which access.
#pragma once

#include "platform/wintypes.h"
#include "platform/winuser.h"

// The integer the printer data and the administrator's INI files carry to ask for
// the pop-ups at a document's start.
inline constexpr const WCHAR* kUserCustomizePopupName = u"UserCustomizePopup";

// Moves "UserCustomizePopup" of `section` in INI file `iniPath` into the printer's
// data (the text as an unsigned decimal when it holds digits only, else 0) and
// takes it out of the INI file, keeping the file's time: 1 when a value was moved.
int TransferUserCustomizePopup(HANDLE printer, const WCHAR* section, const WCHAR* iniPath);

// Upgrade of a printer's driver; FALSE with ERROR_INVALID_PARAMETER for a level but 1.
BOOL UpgradePrinterBody(DWORD level, LPBYTE info);
// Printer events.
BOOL PrinterEventBody(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam);
