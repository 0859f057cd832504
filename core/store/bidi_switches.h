// Bidirectional-channel switches: the per-printer flags of the device-configuration
// INI file, the two-colour printing flag, the application of a kept device
// configuration when a context is built, and its refresh from a print server's copy.
#pragma once

#include "core/store/ini_key_names.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct ServerConfigLink;

// Fills `buffer` (260 characters) with the path of the device-configuration INI file.
// 0 when no path can be had.
int GetDeviceConfigIniPath(WCHAR* buffer, SettingsContext* ctx);

// Each INI function answers 0 when its path buffer cannot be allocated.
// 1 when "BidiFlag" reads non-zero (missing: 0).
int IsBidiConfigured(SettingsContext* ctx);
// "BidiFlag" = "1" for a non-zero flag, else "0"; 1.
int WriteBidiFlag(SettingsContext* ctx, DWORD flag);
// qdmBidiFunc from "BidiFunc" (missing: 0); 1.
int LoadBidiFunc(SettingsContext* ctx);
// "BidiFunc" = the decimal text of value AND 0xFF; 1.
int WriteBidiFunc(SettingsContext* ctx, DWORD value);
// "BidiExFlag" = "1" or "0"; 1.
int WriteBidiExFlag(SettingsContext* ctx, DWORD flag);
// For setting 10434: 1 when "qdmBidiFuncDataTwoColorPrint" reads non-zero; 0 for
// any other setting.
int ReadTwoColorPrintFlag(SettingsContext* ctx, WORD settingId);
// For setting 10434 writes the flag as "1" or "0"; any other setting: nothing. 1.
int WriteTwoColorPrintFlag(SettingsContext* ctx, WORD settingId, DWORD flag);

// For setting 10434 sets (flag non-zero) or clears bit 0 of printer data
// "BidiFuncData" (4 bytes, 0 when missing) and answers whether the write succeeded;
// 0 for any other setting.
int UpdateBidiFuncData(HANDLE printer, SettingsContext* ctx, WORD settingId, DWORD flag);
// Keeps a two-colour flag the device reported: in the INI when it holds the flag as
// 1 and the context is not in server-client mode 1, else in printer data.
void StoreBidiFuncData(SettingsContext* ctx, WORD settingId, DWORD flag);

// Reloads all stored settings and applies a device-configuration result that waits
// in the device-configuration INI file, moving it into printer data when that can be
// written. Answers 1.
int ApplyStoredBidiSettings(SettingsContext* ctx);
// The same, choosing whether the result moves into printer data; a library that only
// reads it passes FALSE, and the INI section stays for the printer interface.
int ApplyStoredBidiSettingsVariant(SettingsContext* ctx, BOOL moveToPrinterData);
// After a print server's copy of the device-configuration INI file was fetched to
// `fetchedPath`: takes the server printer's configuration (named by `link`) as this
// printer's, or removes this printer's when the server has none. Answers 1.
int RefreshBidiSettingsFromServer(LPCWSTR fetchedPath, ServerConfigLink* link, SettingsContext* ctx);

// Stores a value the device reported for the second setting of an option.
void StoreQueriedOptionValue(DWORD optionCode, WORD settingId, ULONGLONG value, SettingsContext* ctx);
