// TEMPORARY: the entry bodies whose sheets, events, capabilities and upgrade are
// still to come. Until then each answers what its body answers when
// the printer cannot be had, so callers see a plain failure and never a made-up
// success. The size request of the document properties is answered already, since
// the interface library for other programs asks it before anything else.

#include "ui64/entry/entry_bodies.h"

LONG DevicePropertySheetsBody(PROPSHEETUI_INFO* /*info*/, LPARAM /*lParam*/) { return -1; }

INT DocumentEventBody(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID) { return 0; }

LONG DocumentPropertySheetsBody(PROPSHEETUI_INFO* /*info*/, LPARAM /*lParam*/) { return -1; }

BOOL QueryPrintBody(DEVQUERYPRINT_INFO* /*info*/) { return FALSE; }

BOOL UpgradePrinterBody(DWORD /*level*/, LPBYTE /*info*/) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL PrinterEventBody(LPWSTR, INT, DWORD, LPARAM) { return FALSE; }

DWORD DeviceCapabilitiesBody(HANDLE, LPWSTR, WORD, PVOID, DEVMODEW*) { return static_cast<DWORD>(-1); }

LONG DocumentPropertiesBody(HWND, HANDLE, LPWSTR, DEVMODEW* output, DEVMODEW*, DWORD mode) {
    return mode == 0 || output == nullptr ? kSettingsRecordSize : -1;
}

LONG AdvancedDocumentPropertiesBody(HWND, HANDLE, LPWSTR, DEVMODEW* output, DEVMODEW*) {
    return output == nullptr ? kSettingsRecordSize : 0;
}

BOOL PrinterPropertiesBody(HWND, HANDLE) { return FALSE; }
