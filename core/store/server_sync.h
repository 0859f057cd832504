// The print-server configuration service as the core sees it: whether the service
// is installed, whether the printer is connected through it, the working record a
// synchronisation fills for one use of the service, the fetch of printer data
// through that record, and the row the synchronisation reads for the
// device-configuration file.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// The service's two exports the core calls; both answer 0 for success.
using HxGetPrinterDataSizeFn = DWORD (*)(HANDLE connection, BYTE kind, LPCSTR serverPrinter, LPCSTR key,
                                         LPCSTR valueName, DWORD* size);
using HxGetPrinterDataFn = DWORD (*)(HANDLE connection, BYTE kind, LPCSTR serverPrinter, LPCSTR key,
                                     LPCSTR valueName, DWORD size, BYTE* buffer);

// One use of the service, zero-filled and filled by the synchronisation of the
// printer-interface library. The core reads the two printer-data exports, the
// connection kind and handle, the server's printer name (both forms) and uses the
// two ANSI path buffers for the key and value names of a request.
struct ServerConfigLink {
    FARPROC regFileGetSize;
    FARPROC regFileGetData;
    HxGetPrinterDataFn getPrinterData;
    HxGetPrinterDataSizeFn getPrinterDataSize;
    FARPROC devmode;
    FARPROC devmodeSize;
    FARPROC setDevmode;
    FARPROC saveDevmodeClear;
    FARPROC getDataFile;
    FARPROC disconnect;
    FARPROC connect;
    FARPROC connectEx;
    FARPROC saveInformationClear;
    FARPROC clientOSType;
    FARPROC getServerType;
    HMODULE library;
    BYTE serverType;                 // the connection kind
    WCHAR serverPrinterName[260];
    char serverPrinterNameAnsi[260];
    BYTE serverTypeAnswer[512];
    BYTE connectionBlock[514];
    HANDLE connection;
    BYTE osVersion[276];
    char ansiPaths[2][260];          // server path and local path; key and value of a request
    WCHAR widePaths[2][260];
};
static_assert(sizeof(ServerConfigLink) == 3784);
static_assert(offsetof(ServerConfigLink, getPrinterData) == 16 && offsetof(ServerConfigLink, getPrinterDataSize) == 24);
static_assert(offsetof(ServerConfigLink, library) == 120 && offsetof(ServerConfigLink, serverType) == 128);
static_assert(offsetof(ServerConfigLink, serverPrinterName) == 130 &&
              offsetof(ServerConfigLink, serverPrinterNameAnsi) == 650);
static_assert(offsetof(ServerConfigLink, serverTypeAnswer) == 910 && offsetof(ServerConfigLink, connectionBlock) == 1422);
static_assert(offsetof(ServerConfigLink, connection) == 1936 && offsetof(ServerConfigLink, osVersion) == 1944);
static_assert(offsetof(ServerConfigLink, ansiPaths) == 2220 && offsetof(ServerConfigLink, widePaths) == 2740);

// The hook the synchronisation runs after a file of the row was fetched.
using ServerFileHook = int (*)(LPCWSTR fetchedPath, ServerConfigLink* link, SettingsContext* ctx);

// The synchronisation's row for the device-configuration file: its name, the server
// path formats for Windows 2000 and later, NT 4 and earlier and Windows 9x (filled
// with the name by wsprintfW) and the hook.
struct ServerSyncRow {
    LPCWSTR fileName;
    LPCWSTR pathFormats[3];
    ServerFileHook afterCopy;
};
static_assert(sizeof(ServerSyncRow) == 40);
static_assert(offsetof(ServerSyncRow, pathFormats) == 8 && offsetof(ServerSyncRow, afterCopy) == 32);

extern const ServerSyncRow kServerSyncRow;

// Printer-data key the service's requests name.
inline constexpr char kServerPrinterDataKey[] = "PrinterDriverData";

// 1 when the service of this build (build switch 7: HKLM "HXBIDI_FLG" and
// "VIZEDOVI.dll"; else switch 0: "TRELCOM_FLG" and "VURARIVAD.dll") is installed:
// its registry value reads as 1 and its library is in the system directory.
int IsServerServiceInstalled(SettingsContext* ctx);
// The system directory, "\" and the service's library name (empty name when no
// switch names a service) into `destination`; answers it.
WCHAR* BuildServerServicePath(WCHAR* destination, int capacity, SettingsContext* ctx);
// Printer data "TrelcomConnection" (4 bytes) into `destination`; 1 when read.
int ReadTrelcomConnection(HANDLE printer, DWORD* destination);
// 0 when the printer is not a terminal-services printer or the service is not
// installed; 1 when the printer is connected through the service; else 2.
int GetServerServiceConnectionState(SettingsContext* ctx);

// Fetches printer data `valueName` of the server's printer through `link` and, when
// it has exactly `expectedSize` bytes, writes it into the local printer data (as
// `type`), reports type and size and copies it to `destination`. 1, or 0 with
// nothing changed.
int FetchServerPrinterData(HANDLE printer, LPCWSTR valueName, DWORD* typeOut, BYTE* destination,
                           DWORD expectedSize, DWORD* sizeOut, DWORD type, ServerConfigLink* link);
