// The device property sheets (a printer's installed options, device configuration
// and administrator settings): the context from init to destroy, the directory
// service told of every call on it, what OK stores, and the older PrinterProperties
// entry that shows the same sheets after probing whether the caller may change the
// printer.
#pragma once

#include "platform/compstui.h"
#include "platform/wintypes.h"
#include "platform/winuser.h"

// Device property sheets: 1 on success, -1 on failure and for the get-icon reason.
LONG DevicePropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lParam);
// The printer's device properties.
BOOL PrinterPropertiesBody(HWND window, HANDLE printer);
