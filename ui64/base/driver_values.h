// Driver values the printer-interface library records at setup: which files make up
// the driver and under which name the printer was installed (printer data), the
// print log's registry defaults, and the small registry and printer-data writers the
// install steps share.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Printer-data values written here.
inline constexpr WCHAR kOutputModuleFileValue[] = u"SPLUserModePrinterDriver";
inline constexpr WCHAR kDriverIniFileValue[] = u"DriverIniFileName";
inline constexpr WCHAR kGraphicsFileValue[] = u"DriverGRFileName";
inline constexpr WCHAR kConstraintFileValue[] = u"DriverEDFileName";
inline constexpr WCHAR kLogFileNameValue[] = u"LogFileName";
inline constexpr WCHAR kOriginalPrinterNameValue[] = u"QVEXPrinterName";
inline constexpr WCHAR kDriverNameValue[] = u"DriverName";
inline constexpr WCHAR kPermissionValue[] = u"Permission";
// The print log's registry key and values, and the machine's device-setup switch.
inline constexpr WCHAR kPrintLogRegistryKey[] = u"Software\\Vorna\\PrintLog";
inline constexpr WCHAR kLogFileDirectoryValue[] = u"LogFileDirectory";
inline constexpr WCHAR kMaxLogFileSizeValue[] = u"MaxLogFileSize";
inline constexpr WCHAR kCustomSetupRegistryKey[] = u"Software\\Vorna\\QvexDrvCustomSetup";
inline constexpr WCHAR kSaveDeviceSetupValue[] = u"SaveDeviceSetup";
// The driver INI's section and key of the constraint file's name, at most 25 characters.
inline constexpr WCHAR kDriversFileNameSection[] = u"DriversFileName";
constexpr DWORD kConstraintFileNameLength = 25;
// What a missing "LogFileDirectory" becomes below the Windows folder, and a missing
// "MaxLogFileSize".
inline constexpr WCHAR kDefaultLogFolder[] = u"temp\\PrintLog";
constexpr DWORD kDefaultMaxLogFileSize = 64;

// "DriverGRFileName" / "HelpFileName": the file-name part of the driver's driver path
// / help file. 1 when the driver information and a backslash were found (the value
// is then written), else 0 with nothing written.
int WriteGraphicsFileName(SettingsContext* ctx);
int WriteHelpFileName(SettingsContext* ctx);
// "DriverEDFileName" from the driver INI (empty when missing); the write's result.
int WriteConstraintFileName(SettingsContext* ctx);
// The print log's registry defaults, then with `writeLogName` "LogFileName": the
// driver file's name with its extension made "log". False when the name cannot be built.
bool WriteLogSettings(bool writeLogName, SettingsContext* ctx);
// Seeds a missing or empty "LogFileDirectory" and a missing "MaxLogFileSize"; values
// an administrator set are never changed. 1, or 0 without memory.
int EnsurePrintLogDefaults(SettingsContext* ctx);
// "DriverName" from the printer's information; true when written.
bool StoreDriverName(HANDLE printer);
// Reads "QVEXPrinterName" into `buffer` (the printer-name INI section of the working
// record when null); 1 when read.
int ReadOriginalPrinterNameInto(HANDLE printer, WCHAR* buffer, SettingsContext* ctx);
// Reads printer data "HelpFileName" into `buffer` (`size` bytes); 1 when read, 0 for
// a null buffer, a size of 0, a missing value or one that does not fit.
int ReadHelpFileNameData(WCHAR* buffer, DWORD size, HANDLE printer);
// A REG_SZ printer-data value of `size` bytes; false when the text, size or name is
// missing, else whether it was written.
bool WritePrinterDataString(HANDLE printer, const WCHAR* text, DWORD size, const WCHAR* valueName);
// Writes `size` bytes of `type` as value `valueName` of HKLM\`key`, creating the key;
// 1 when written.
int WriteMachineRegistryValue(const WCHAR* key, const WCHAR* valueName, const void* data, DWORD size, DWORD type);
// The file-name part of the driver's driver path into `buffer` (`size` characters);
// 1 when found and it fits.
int GetDriverFileBaseName(WCHAR* buffer, DWORD size, SettingsContext* ctx);

// Writes the printer's current name into printer data "QVEXPrinterName".
int StoreOriginalPrinterName(HANDLE printer);
// 1 when the machine-wide "SaveDeviceSetup" switch is 1.
int IsSaveDeviceSetupEnabled(SettingsContext* ctx);
// Writes printer data "Permission" (REG_DWORD); 1 on success.
int WritePermissionData(HANDLE printer, const void* value, DWORD size);
// Writes the driver's file names into printer data; non-zero on success.
int WriteDriverFileNames(HANDLE printer, SettingsContext* ctx);
// Writes a REG_SZ value under the driver's key; 1 on success.
int WriteDriverRegistryString(const WCHAR* valueName, const WCHAR* text, DWORD sizeBytes);
// The file name of the driver's help file; 0 when the driver has none.
int GetHelpFileBaseName(WCHAR* buffer, DWORD size, SettingsContext* ctx);

// Bytes of the buffer the stored printer name is read into.
constexpr DWORD kOriginalPrinterNameBytes = 522;
// Reads printer data "QVEXPrinterName" into `buffer` (522 bytes); non-zero on success.
int ReadOriginalPrinterName(HANDLE printer, WCHAR* buffer);
