// The device capabilities the printer-interface library answers for applications
// and the spooler: constants of the driver, values from the printer data and the
// driver INI, and lists from the model description evaluated on the caller's
// settings.
#pragma once

#include "platform/devmode.h"
#include "platform/wintypes.h"

// Output entry widths of the list answers, in characters.
constexpr int kBinNameWidth = 24;
constexpr int kPaperNameWidth = 64;
constexpr int kPersonalityWidth = 32;

// Device capabilities: a count or value; GDI_ERROR for an unsupported index.
DWORD DeviceCapabilitiesBody(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output, DEVMODEW* record);
