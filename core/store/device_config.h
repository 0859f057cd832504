// Device configuration over the bidirectional channel: the printer's installed
// options and settings, queried from the printer and kept in printer data or, where
// printer data cannot be written, in the device-configuration INI file.
#pragma once

#include "core/store/printer_data_names.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The user INI keys of the support switches, in the language section.
inline constexpr WCHAR kBidiSupportKey[] = u"bIsBIDISupportForQVEX";
inline constexpr WCHAR kBidiModelCheckKey[] = u"bIsBIDISupportForQVEXModel";

// Bits of qdmBidiFunc the tray roles set.
enum : DWORD {
    kBidiFuncCover = 0x01,
    kBidiFuncInsertion = 0x02,
    kBidiFuncChapter1 = 0x04,
    kBidiFuncChapter2 = 0x08,
    kBidiFuncChapter3 = 0x10,
    kBidiFuncReverseCover = 0x40,
};

// 1 when a configuration is present (setting qdmBiDirect from the support switch);
// else the query's result when `queryAllowed`, or 0 with qdmBiDirect cleared.
int RefreshDeviceConfiguration(SettingsContext* ctx, BOOL queryAllowed);
// The progress window of a query asked with flag 1: made just before the library is
// asked and destroyed right after, whatever the result. A library that shows one
// defines this table, which the linker binds; without it no window is made.
struct DeviceQueryProgressHooks {
    // Makes the window over `owner`; its handle, or null.
    HWND (*open)(SettingsContext* ctx, HWND owner);
    // Destroys the window `open` made.
    void (*close)(HWND owner, HWND window);
};
extern const DeviceQueryProgressHooks kLinkedDeviceQueryProgress __attribute__((weak, visibility("hidden")));

// Queries the printer's installed options and settings over the channel. Flags: 8
// silent (from the core), 4 plain, 1 with the progress window owned by `progress`,
// a window handle (from context event 17). 1 when
// the configuration was taken, or the printer is served by the print-server service,
// or device configuration is switched off; 0 otherwise, with qdmBiDirect and the two
// version settings cleared.
int QueryDeviceConfiguration(SettingsContext* ctx, void* progress, DWORD flags);
// 1 when the library loads and initialises and opens the printer with a non-zero
// status; the library is released again.
int CanOpenBidiPrinter(SettingsContext* ctx, DWORD flags);
// Copies the device's default trays into the cover, back cover, insertion,
// reverse-cover and chapter tray settings, unless the user INI names a
// batch-install settings file.
void ApplyDeviceDefaultTrays(SettingsContext* ctx);

// The support switches of the user INI's language section (default 1); false when
// the user INI path is not a drive path.
BOOL IsBidiSupportEnabled(SettingsContext* ctx);
BOOL IsBidiModelCheckEnabled(SettingsContext* ctx);

// Printer-data flags.
int IsBidiFlagSetInPrinterData(HANDLE printer, SettingsContext* ctx);
int WriteBidiFlagPrinterData(HANDLE printer, DWORD value, SettingsContext* ctx);
int WriteBidiFuncPrinterData(HANDLE printer, DWORD value, SettingsContext* ctx);
// The write-access probe: 1 when printer data "BidiFlag" can be read (4 bytes) and
// written back unchanged, else 0.
int CanWriteBidiPrinterData(SettingsContext* ctx);

// The printer's section of the device-configuration INI file.
// 1 when the section has a "BidiFlag" key at all (read with the default 7).
int HasBidiFlagEntry(SettingsContext* ctx);
// Loads the configuration kept in the section (a settings file of the extended
// settings), then qdmBidiFunc from its "BidiFunc" key. The load's result.
int LoadBidiSettingsFile(SettingsContext* ctx);
int LoadBidiSettingsFromFile(LPCWSTR path, SettingsContext* ctx);
// Writes the extended settings into the section with "BidiFlag" = "1", "BidiFunc" =
// qdmBidiFunc and "BidiExFlag" = "1". The export's result.
int SaveBidiSettingsToIni(SettingsContext* ctx);
// Removes the section. 1, or 0 when the path cannot be had.
int DeleteBidiSettingsSection(SettingsContext* ctx);
