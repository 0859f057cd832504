// The document property sheets (a job's settings or a user's printing
// preferences): the context a sheet works on from its init to its destroy, what OK
// and Cancel write back, the no-UI path that merges a caller's record without a
// dialog, and the document-properties calls of applications that reach either.
#pragma once

#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/wintypes.h"
#include "platform/winuser.h"

// Document property sheets; with no PROPSHEETUI_INFO the no-UI path on the header in
// `lParam`.
LONG DocumentPropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lParam);
// Document properties of an application.
LONG DocumentPropertiesBody(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                            DWORD mode);
// The advanced document properties.
LONG AdvancedDocumentPropertiesBody(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                    DEVMODEW* input);
