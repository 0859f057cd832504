// Device configuration over the bidirectional channel: the printer's installed
// options and settings, queried from the printer and kept in printer data or, where
// printer data cannot be written, in the device-configuration INI file.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Printer data "BidiFlag".
inline constexpr WCHAR kBidiFlagValue[] = u"BidiFlag";

// The write-access probe: 1 when printer data "BidiFlag" can be read (4 bytes) and
// written back unchanged, else 0.
int CanWriteBidiPrinterData(SettingsContext* ctx);

// Queries the printer's installed options and settings over the channel. Flags: 8
// silent (from the core), 1 with a progress object (from context event 17). 1 when
// the configuration was taken, or the printer is served by the print-server service,
// or device configuration is switched off; 0 otherwise.
int QueryDeviceConfiguration(SettingsContext* ctx, void* progress, DWORD flags);
