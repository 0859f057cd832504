// Queries of the printer over the bidirectional channel on the dialog side: the
// core's query with a progress window, a short query of the firmware versions, the
// decision at the opening of the document sheets, the one-time copy of the device's
// default trays, and the small triggers through which code that needs a query asks
// the feature modules for one.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Messages of a query: the progress window's text and the failure.
enum : WORD {
    kMessageDeviceQueryRunning = 7001,
    kMessageDeviceQueryFailed = 7002,
};

// The bidirectional library's printer-address export.
inline constexpr char kPrinterAddressExport[] = "PMGetWinPrnAddr";
using PrinterAddressFn = DWORD (*)(const char* printerName, DWORD zero, DWORD size, char* buffer, DWORD zero2);

// The warning box of a failed query (message 7002); the button pressed.
int ShowDeviceQueryFailedMessage(SettingsContext* ctx, HWND window);
// The low 32 bits of the answer to context event 65; 0 when no module answers.
DWORD AskModulesForDeviceQuery(SettingsContext* ctx);
// Only the firmware versions, with the progress window; empties both version texts
// when the printer does not answer. Never touches the stored device configuration.
// 1 without a query when the model has no bidirectional support; 0 without memory.
int QueryDeviceVersions(SettingsContext* ctx, HWND owner);

namespace dialog_side {

// The core's copy of the device's default trays, done once per device configuration:
// nothing when they were applied before (or that could not be marked), and the
// chapter tray also written into the user INI.
void ApplyDeviceDefaultTrays(SettingsContext* ctx);

}  // namespace dialog_side

// Device configuration query without a progress window; 0 on failure.
int UpdateDeviceConfigSilently(SettingsContext* ctx);
// Device configuration query showing the progress window.
int UpdateDeviceConfigWithProgress(SettingsContext* ctx, HWND owner);
// At document-sheet open, refreshes the device configuration (a query runs through
// event 17 with `owner` as the owner of its windows).
int RefreshDeviceConfigAtOpen(SettingsContext* ctx, HWND owner);
// Sends context event 17 with `window`, which owns any progress or message window;
// the answer's low 32 bits, 0 when no module answers.
int BroadcastDeviceConfigEvent(SettingsContext* ctx, HWND window);
// 1 when the device's default trays were applied before, or when printer data cannot
// be written (they could not be marked).
int AreDeviceTraysApplied(SettingsContext* ctx);
// Marks the device's default trays as applied.
int MarkDeviceTraysApplied(SettingsContext* ctx);
// The printer's network address as 8-bit text, asked from the bidirectional library.
int GetPrinterNetworkAddress(SettingsContext* ctx, char* buffer, DWORD size);
