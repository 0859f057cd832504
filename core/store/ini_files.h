// The driver's INI files and the four functions every INI access of the core goes
// through. Section names pass through the sanitiser ('[' and ']' become ','),
// numbers are decimal text, every write is followed by a flush, and a file is used
// only when its path is a drive path (second character ':').
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The INI files that live in the settings data folder.
inline constexpr WCHAR kInstallOptionsIniName[] = u"ZQ00C170.ini";
inline constexpr WCHAR kDeviceConfigIniName[] = u"ZQ00C171.ini";
// A sanitised section name holds at least this many characters.
constexpr int kSectionNameLength = 261;

// Keys this file's functions read.
inline constexpr WCHAR kKeyModels[] = u"Models";
inline constexpr WCHAR kKeyDriverId[] = u"DriverID";
inline constexpr WCHAR kKeyBatchInstQst[] = u"BatchInstQst";

// Turns every '[', ']' and line break of `text` into ',' in place and answers it. On the
// Windows 9x platform the character after a lead byte of the ANSI page passes.
WCHAR* SanitiseSectionName(WCHAR* text);

// GetPrivateProfileIntW of the sanitised section; `defaultValue` when the copy
// cannot be made or the file is not a drive path.
int ReadIniInt(LPCWSTR section, LPCWSTR key, int defaultValue, LPCWSTR file);
// True when the profile functions find no entry in `section` of `file` (no file, no
// such section, or one with comments only): every key read there answers its default.
BOOL IsIniSectionWithoutEntries(LPCWSTR section, LPCWSTR file);
// GetPrivateProfileStringW of the sanitised section: the number of characters
// copied. Without a copy or a usable file, the default (cut to capacity - 1).
DWORD ReadIniString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR destination, DWORD capacity,
                    LPCWSTR file);
// WritePrivateProfileStringW of the sanitised section, then a flush of the file. A
// null key deletes the section, a null value the key. The write's result; FALSE
// without writing for a key or value holding a line break and a key opening with
// '[', which the file cannot hold as one entry.
BOOL WriteIniString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);
// 1 when ReadIniString with an empty default into 260 characters copied at least
// one; 0 also when an argument is missing.
int ReadIniStringChecked(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPWSTR destination);
// Writes the decimal text of `value`; the write's result.
BOOL WriteIniInt(LPCWSTR file, LPCWSTR section, int value, LPCWSTR key);

// The context's user INI path: the ModelRecord's user INI name in the per-user data
// folder under terminal services (unless a settings record is being converted),
// else in the settings data folder. Empty when no folder can be had.
LPWSTR GetUserIniPath(SettingsContext* ctx);
// The context's driver INI path: the ModelRecord's driver INI name in the driver
// directory (a drive path name stays as it is).
LPWSTR GetDriverIniPath(SettingsContext* ctx);
// The user INI path a program outside the driver is told about: in the per-user
// data folder for kind 1, in the settings data folder for any other kind, into
// `destination` (260 characters). 1 or 0.
int GetIniFileNameForPrinter(LPWSTR destination, void* ignored, int kind, HANDLE printer);
// The driver section's "Models" value of the driver INI (at most 32 characters),
// or null when it is empty.
LPWSTR ReadModelDatabaseName(SettingsContext* ctx);
// The length of "BatchInstQst" in the printer section of the user INI of the
// settings data folder (never the per-user one); 0 when there is none.
DWORD HasBatchInstallSettingsFile(SettingsContext* ctx);
