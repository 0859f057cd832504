// The print-server configuration service on the printer-interface side: how the
// service library is bound into the core's ServerConfigLink, the synchronisation
// state values, the printer's copy folder and the synchronisation itself.
#pragma once

#include "core/store/server_sync.h"
#include "platform/system.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The service library and the registry value that enables it.
inline constexpr WCHAR kServerServiceLibrary[] = u"VIZEDOVI.dll";
// State values in printer data (4-byte REG_BINARY) and the copy INI's key.
inline constexpr WCHAR kTrelcomIniValue[] = u"TrelcomIni";
inline constexpr WCHAR kTrelcomSection[] = u"trelcom";
inline constexpr WCHAR kTrelcomFlagKey[] = u"TrelcomFlg";
// The export of the printer-interface library the service hands records through.
inline constexpr WCHAR kConvertDevmodeExport[] = u"DrvConvertDevMode";

// Server types of HXGetServerType: the two that synchronise and the clear-only one.
enum : BYTE { kServerTypeFiles = 17, kServerTypeRecord = 18, kServerTypeClearOnly = 19 };
// Buffer sizes the server-type query is told.
constexpr DWORD kServerNameBytes = 520;
constexpr DWORD kServerAnswerBytes = 512;

// The service's entry points as the driver calls them; each answers 0 for success,
// except HXGetServerType, whose low byte is the server type.
using HxGetServerTypeFn = DWORD (*)(LPCWSTR printer, DWORD nameBytes, DWORD answerBytes, WCHAR* serverPrinter,
                                    BYTE* answer);
using HxSaveInformationClearFn = DWORD (*)(LPCWSTR printer, BYTE type);
using HxPrintConfigConnectExFn = DWORD (*)(BYTE type, HANDLE* connection, BYTE* block, BYTE* answer,
                                           ULONGLONG* ignored);
using HxClientOSTypeFn = DWORD (*)(HANDLE connection, BYTE type, OSVERSIONINFOW* os);
using HxRegFileGetSizeFn = DWORD (*)(HANDLE connection, BYTE type, LPCSTR serverPath, BYTE one, LPCSTR serverName,
                                     DWORD* size);
using HxGetDataFileFn = DWORD (*)(HANDLE connection, BYTE type, LPCSTR serverPath, LPCSTR localPath, DWORD zero,
                                  DWORD zero2, DWORD size);
using HxDevmodeSizeFn = DWORD (*)(HANDLE connection, BYTE type, LPCSTR serverName, DWORD* size);
using HxDevmodeFn = DWORD (*)(HANDLE connection, BYTE type, LPCSTR serverName, DWORD size, BYTE* record);
using HxSetDevmodeFn = DWORD (*)(BYTE type, LPCWSTR printer, LPCWSTR libraryPath, LPCWSTR exportName, DWORD zero,
                                 DWORD zero2);
using HxPrintConfigDisConnectFn = DWORD (*)(HANDLE connection, BYTE* block, BYTE type);

// The 15 export names in the order of the link's entry-point fields.
constexpr int kServerEntryPointCount = 15;
extern const char* const kServerEntryPointNames[kServerEntryPointCount];

// ---- enabling and binding -----------------------------------------------------------

// 1 when the service applies to the context's printer: a terminal-services printer
// and the service installed.
int IsServerServiceApplicable(SettingsContext* ctx);
// Zeroes the link, loads the library and resolves all 15 entry points; 1, or 0
// with the link empty again. The context may be null.
int BindServerService(ServerConfigLink* link, SettingsContext* ctx);
// Binds `link` to the service and asks the server type of the context's printer,
// whose section name goes into `section` (MAX_PATH characters); the link keeps the
// type. False when the service cannot be bound.
bool OpenServerLinkForPrinter(ServerConfigLink* link, SettingsContext* ctx, WCHAR* section, BYTE* type);
// Frees the library and clears the handle; 1.
int UnbindServerService(ServerConfigLink* link);
// A zeroed link for one operation, and its release (unbound first); null without memory.
ServerConfigLink* AllocServerLink();
void FreeServerLink(ServerConfigLink* link);
// Asks the server type of `printer` (wide), filling the link's server printer name
// and second answer; the answer's low byte.
BYTE AskServerType(ServerConfigLink* link, const WCHAR* printer);
// The server printer's name as ANSI text into the link.
void TakeAnsiServerName(ServerConfigLink* link);

// ---- state values -------------------------------------------------------------------

int ReadTrelcomIni(HANDLE printer, DWORD* value);
int WriteTrelcomIni(HANDLE printer, DWORD value);
int WriteTrelcomConnection(HANDLE printer, DWORD value);

// ---- the copy folder ---------------------------------------------------------------

// Removes '"', '*', '/', '<', '>', '?', '\' and '|' from `name` in place when the
// result is shorter than `limit` characters. 0 (name unchanged) when it is not, or
// when the result would be empty or only dots: the copy folder must never be the
// shared data folder or its parent.
int MakeSafeFileName(WCHAR* name, int limit);
// 1 when `name` may be joined to a folder: not empty, not "." or "..", and without
// '\', '/' or ':'. The server names files; its answers must not reach other folders.
int IsPlainFileName(const WCHAR* name);
// The file name `path` ends in, into `name` (MAX_PATH characters) without the blanks
// (space, tab, CR, VT, FF) around it: a stored path is read back with the blanks at
// its ends trimmed, so the name checked must be the name stored. 1 when that name is
// plain (IsPlainFileName); `name` is empty otherwise.
int TakePlainFileName(const WCHAR* path, WCHAR* name);
// The copy folder's name (MAX_PATH characters); 0 when none can be made.
int GetServerCopyFolderName(SettingsContext* ctx, WCHAR* name);
// The copy folder: shared data folder + "\" + its name (MAX_PATH characters).
int GetServerCopyFolder(SettingsContext* ctx, WCHAR* folder);
// The per-printer copy of the user INI: copy folder + "\" + the user INI's name.
int GetServerUserIniCopyPath(SettingsContext* ctx, WCHAR* path);
// Creates the shared data folder and the copy folder; 1 when it exists.
int EnsureServerCopyFolder(SettingsContext* ctx);

// ---- synchronisation ---------------------------------------------------------------

// Synchronises when due: 0 not applicable or failed, 1 synchronised (now or before).
int RunServerSyncEx(SettingsContext* ctx);
// One synchronisation run with the service; 1 on success.
int SyncServerConfiguration(SettingsContext* ctx);
// Fetches the configuration file, the user INI and its preset and quality files into
// the copy folder; 1, or 0 at the first failed fetch.
int CopyServerFiles(ServerConfigLink* link, SettingsContext* ctx);
// One fetch; 1 when the service answered 0 to its last call. A missing file (size
// 0) is no failure; a missing device-configuration file leaves an empty local one.
int GetServerFile(ServerConfigLink* link, const WCHAR* serverPath, const WCHAR* localPath, const WCHAR* fileName);
// Recreates the file of a "%SystemDrive%\..." path empty; other paths nothing.
void CreateEmptyLocalFile(const WCHAR* localPath);
// Area 2's printer-data settings from the server, then "PresetRefresh"; 1.
int ReloadAfterServerSync(ServerConfigLink* link, SettingsContext* ctx);
// Clears the server's saved information of the printer; 1 for types 17 and 18.
int ClearServerRegistration(SettingsContext* ctx);
// The server type of a printer without a context; 1 when it was asked.
int GetServerTypeOfPrinter(HANDLE printer, const WCHAR* printerName, DWORD* type);

// Takes the server printer's settings record; non-zero when a record was delivered.
int FetchServerDevmode(SettingsContext* ctx, BYTE* record, DWORD* serverType);
// 0 unless build switch `which` (0 or 7) is on; switch 7 (on) runs the print-server
// configuration synchronisation and answers its result, switch 0 is off.
int SyncWithPrintServer(int which, SettingsContext* ctx);
