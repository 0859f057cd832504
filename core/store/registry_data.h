// Registry and printer-data helpers: the maker's machine-wide registry values the
// core reads (it writes none), the companion-program test, named printer-data
// values, and the adoption of the printer's stored default settings record.
#pragma once

#include "core/store/printer_data_names.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Kinds of IsCompanionProgramInstalled.
enum : int { kCompanionPageWeaver = 2, kCompanionPreview = 8 };

// Reads value `valueName` of HKEY_LOCAL_MACHINE\`keyPath` into `buffer` (`size`
// bytes). 1 when the key opens and the value fits, else 0.
int ReadMachineRegistryValue(LPCWSTR keyPath, LPCWSTR valueName, void* buffer, DWORD size);
// The same under "SOFTWARE\VORNA\QvexDrv".
int ReadDriverRegistryValue(LPCWSTR valueName, void* buffer, DWORD size);
// 1 when the companion program of `kind` (2 the document binder, 8 the preview) is
// installed: its 4-byte registry value reads and is not 0.
int IsCompanionProgramInstalled(int kind, const SettingsContext* ctx);

// Reads printer-data value `name` into `buffer` (`size` bytes). 1 on success.
int ReadPrinterDataValue(HANDLE printer, void* buffer, DWORD size, LPCWSTR name);
// Writes `size` bytes as printer-data value `name`, REG_BINARY or of `type`. 1 on
// success; 0 when an argument is missing or the size is 0.
int WritePrinterDataBinary(HANDLE printer, const void* data, DWORD size, LPCWSTR name);
int WritePrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD type, LPCWSTR name);

// Copies the printer's stored default settings record over the context's settings
// record when it is one of this driver's size (220 public and 1,016 private bytes)
// with a spec version. 1 when copied, else 0 with nothing changed.
int LoadPrinterDefaultDevmode(SettingsContext* ctx);
