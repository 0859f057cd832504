// Paths, names and file tests of the interface library: the per-user data files,
// the driver folder's files, the INI flag tests, the printer's and driver's names,
// the language-neutral resource library and the settings files the user lists name.
#pragma once

#include "platform/spooler.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The printer's section name (the printer name).
LPCWSTR GetSectionNameForPrinter(SettingsContext* ctx);
// "BatchInstallDone".
inline constexpr WCHAR kBatchInstallDoneKey[] = u"BatchInstallDone";
LPCWSTR GetBatchInstallDoneKey();
// The shared Windows folder into `buffer`; always 1.
int ReadWindowsDirectory(WCHAR* buffer, UINT size);
// Two-letter code of qdmLanguageID.
LPCWSTR GetUiLanguageCode(const SettingsContext* ctx);
// The per-user data folder, a backslash and `fileName` into `buffer` (`size`
// characters); emptied when the folder is not found or the whole does not fit.
WCHAR* BuildUserDataFilePath(WCHAR* buffer, int size, const WCHAR* fileName, HANDLE printer);
// 1 when integer `key` exists (32767 when missing) and is neither 32767 nor 0.
int IsIniFlagSet(const WCHAR* iniPath, const WCHAR* section, const WCHAR* key);
// A path that is not a drive path becomes the driver folder plus the path, when
// that is not empty and fits `size` characters; otherwise the path stays.
void ResolveDriverRelativePath(WCHAR* path, int size, SettingsContext* ctx);
// Expands the prefixes of an install-INI path as for the driver folder's files (the
// configured-path rules of mode 1); 1 when the result is not empty.
int ExpandInstallPath(WCHAR* path, int size, SettingsContext* ctx);
// The printer's name into `buffer` when it is shorter than `size`; else unchanged.
void GetPrinterNameByHandle(HANDLE printer, WCHAR* buffer, int size);
void CopyPrinterNameFromInfo(WCHAR* buffer, int size, const PRINTER_INFO_2W* info);
// The printer's driver name, or the model record's default section name ("US").
void GetDriverNameOrDefault(HANDLE printer, WCHAR* buffer, int size);
// The driver INI: the model record's name when it is a drive path, else the
// printer's driver folder followed by it.
void GetDriverIniPath(HANDLE printer, WCHAR* buffer, int size);
// Mode 1: the per-user data folder, other modes the shared data folder; then a
// backslash and the user INI name. 1, or 0 (buffer emptied) when the folder is not
// found or the path does not fit `size` characters.
int BuildUserSettingsIniPath(WCHAR* buffer, int size, int mode, HANDLE printer, const PRINTER_INFO_2W* info);
// The driver folder followed by the install INI name, kept in the context.
LPCWSTR GetModelDbPath(SettingsContext* ctx);
// The printer's driver folder followed by `fileName` into `buffer` (`size`
// characters); emptied when it does not fit.
void BuildDriverFolderPath(HANDLE printer, WCHAR* buffer, int size, const WCHAR* fileName);
// The language-neutral resource library: the driver folder and the resource
// library's name with "C" for its eighth-last and "X" for its sixth- and fifth-last
// characters, into `buffer`. 0 (buffer emptied) when the name is not a stem of at
// least four characters with a three-letter extension.
int BuildCommonResourcePath(SettingsContext* ctx, WCHAR* buffer, int size);
// 1 when the file opens for reading (closed again at once).
int IsFileReadable(const WCHAR* path);
// 1 when `file` is one of the preset or quality-list files the user INI names.
int IsListedSettingsFile(SettingsContext* ctx, const WCHAR* file);
// 1 when the process's program is the Windows folder's "explorer.exe".
int IsExplorerProcess();
