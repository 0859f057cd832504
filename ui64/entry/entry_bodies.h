// The bodies behind the printer-interface library's exports: each export passes
// its arguments unchanged to one of these and returns its result unchanged.
#pragma once

#include "platform/compstui.h"
#include "platform/winddiui.h"
#include "platform/winuser.h"
#include "platform/wintypes.h"

// The settings record's size that the document-properties calls answer for a size
// request: the public and private parts.
constexpr LONG kSettingsRecordSize = 1236;

// Device property sheets: 1 on success, -1 on failure and for the get-icon reason.
LONG DevicePropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lParam);
// Document events: 1 handled, 0 not supported.
INT DocumentEventBody(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
// Document property sheets; with no PROPSHEETUI_INFO the no-UI path on the header in
// `lParam`.
LONG DocumentPropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lParam);
// Settings-record conversion in mode 1, 2 or 4.
BOOL ConvertDevModeBody(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* outSize, DWORD mode);
// Print-time query: TRUE when the job can be printed with its settings.
BOOL QueryPrintBody(DEVQUERYPRINT_INFO* info);
// Upgrade of a printer's driver; FALSE with ERROR_INVALID_PARAMETER for a level but 1.
BOOL UpgradePrinterBody(DWORD level, LPBYTE info);
// Printer events.
BOOL PrinterEventBody(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam);
// Device capabilities: a count or value; GDI_ERROR for an unsupported index.
DWORD DeviceCapabilitiesBody(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output, DEVMODEW* record);
// Document properties of an application.
LONG DocumentPropertiesBody(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                            DWORD mode);
// The advanced document properties.
LONG AdvancedDocumentPropertiesBody(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                    DEVMODEW* input);
// The printer's device properties.
BOOL PrinterPropertiesBody(HWND window, HANDLE printer);
