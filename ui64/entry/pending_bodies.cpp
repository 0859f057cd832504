// TEMPORARY: the entry bodies whose sheets are still to come. Until then each
// answers what its body answers when the printer cannot be had, so callers see a
// plain failure and never a made-up success. The size request of the document properties is answered already, since
// the interface library for other programs asks it before anything else.

#include "ui64/entry/entry_bodies.h"

LONG DevicePropertySheetsBody(PROPSHEETUI_INFO* /*info*/, LPARAM /*lParam*/) { return -1; }

LONG DocumentPropertySheetsBody(PROPSHEETUI_INFO* /*info*/, LPARAM /*lParam*/) { return -1; }

LONG DocumentPropertiesBody(HWND, HANDLE, LPWSTR, DEVMODEW* output, DEVMODEW*, DWORD mode) {
    return mode == 0 || output == nullptr ? kSettingsRecordSize : -1;
}

LONG AdvancedDocumentPropertiesBody(HWND, HANDLE, LPWSTR, DEVMODEW* output, DEVMODEW*) {
    return output == nullptr ? kSettingsRecordSize : 0;
}

BOOL PrinterPropertiesBody(HWND, HANDLE) { return FALSE; }
