// The administrator lock data the device sheets store in the printer data, and the
// single printer-data and INI values the sheets read: the lock bits, the
// authentication mode, the pop-up switch and the bidirectional flags.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Lock-bit items whose byte "qdmLock000InfoBit" / "qdmLock001InfoBit" holds.
constexpr WORD kLockInfoItem000 = 10418;
constexpr WORD kLockInfoItem001 = 10426;

// Stores the values of every locked group (tray, media, print method, colour, N-up,
// duplex, header and footer) in that order: 1 when every write succeeded or no lock
// is set; 0 at the first failed write, or without a text buffer (nothing written).
int WriteLockData(HANDLE printer, SettingsContext* ctx);
// One byte of the lock bits of item 10418 or 10426 into *bits: 1 on success; 0 for
// another item, a null output or a failed read.
int ReadLockInfoBits(HANDLE printer, BYTE* bits, WORD item);
// The 4-byte "AuthenticationMode" and "UserCustomizePopup" values: 1 on success.
int ReadAuthenticationModeData(HANDLE printer, DWORD* value);
int ReadUserCustomizePopup(HANDLE printer, DWORD* value);
// "BidiFunc" (1 byte) and "BidiExFlag" (4 bytes) of the printer data; 1 on success.
int ReadBidiFuncPrinterData(HANDLE printer, BYTE* value);
int ReadBidiExFlagPrinterData(HANDLE printer, DWORD* value);
int WriteBidiExFlagPrinterData(HANDLE printer, DWORD value);
// 1 when "BidiExFlag" reads and its bit 0 (the device's default trays were applied)
// is set.
int IsBidiExFlagSetInPrinterData(HANDLE printer);
// Whether the printer's section of the device-configuration INI file holds the key
// "BidiExFlag", and whether it reads non-zero; 0 without a path buffer.
int HasBidiExFlagInIni(SettingsContext* ctx);
int IsBidiExFlagSetInIni(SettingsContext* ctx);
