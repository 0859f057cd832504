// The records the print system passes to a printer-interface library's entry
// points: the document and device property headers, the print-time query, the
// level-1 upgrade information and the form record. The spooler and property-sheet
// stand-ins fill them as the print system does; the driver reads them.
#pragma once

#include <cstddef>

#include "platform/devmode.h"
#include "platform/winddi.h"
#include "platform/wintypes.h"

// fMode bits of a document property request.
enum : DWORD {
    DM_UPDATE = 1,
    DM_COPY = 2,
    DM_PROMPT = 4,
    DM_MODIFY = 8,
    DM_ADVANCED = 0x10,
    DM_NOPERMISSION = 0x20,
    DM_USER_DEFAULT = 0x40,
    DM_IN_BUFFER = DM_MODIFY,
    DM_IN_PROMPT = DM_PROMPT,
    DM_OUT_BUFFER = DM_COPY,
    DM_OUT_DEFAULT = DM_UPDATE,
};

// Event codes of DrvDocumentEvent.
enum : INT {
    DOCUMENTEVENT_CREATEDCPRE = 1,
    DOCUMENTEVENT_CREATEDCPOST = 2,
    DOCUMENTEVENT_RESETDCPRE = 3,
    DOCUMENTEVENT_RESETDCPOST = 4,
    DOCUMENTEVENT_STARTDOC = 5,
    DOCUMENTEVENT_STARTPAGE = 6,
    DOCUMENTEVENT_ENDPAGE = 7,
    DOCUMENTEVENT_ENDDOC = 8,
    DOCUMENTEVENT_ABORTDOC = 9,
    DOCUMENTEVENT_DELETEDC = 10,
    DOCUMENTEVENT_ESCAPE = 11,
    DOCUMENTEVENT_ENDDOCPOST = 12,
    DOCUMENTEVENT_STARTDOCPOST = 13,
};
// DrvDocumentEvent's answer for an event that failed.
inline constexpr INT DOCUMENTEVENT_FAILURE = -1;
// Event codes of DrvPrinterEvent.
enum : INT {
    PRINTER_EVENT_ADD_CONNECTION = 1,
    PRINTER_EVENT_DELETE_CONNECTION = 2,
    PRINTER_EVENT_INITIALIZE = 3,
    PRINTER_EVENT_DELETE = 4,
};

struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8 && offsetof(DOCUMENTPROPERTYHEADER, pszPrinterName) == 16);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24 && offsetof(DOCUMENTPROPERTYHEADER, pdmOut) == 32);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 && offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);

// Flags of a device property request.
enum : WORD { DPS_NOPERMISSION = 1 };

struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);
static_assert(offsetof(DEVICEPROPERTYHEADER, hPrinter) == 8 && offsetof(DEVICEPROPERTYHEADER, pszPrinterName) == 16);

struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
};
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40);
static_assert(offsetof(DEVQUERYPRINT_INFO, hPrinter) == 8 && offsetof(DEVQUERYPRINT_INFO, pDevMode) == 16);
static_assert(offsetof(DEVQUERYPRINT_INFO, pszErrorStr) == 24 && offsetof(DEVQUERYPRINT_INFO, cchErrorStr) == 32);
static_assert(offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 36);

struct DRIVER_UPGRADE_INFO_1W {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};
static_assert(sizeof(DRIVER_UPGRADE_INFO_1W) == 16 && offsetof(DRIVER_UPGRADE_INFO_1W, pOldDriverDirectory) == 8);

struct FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
};
static_assert(sizeof(FORM_INFO_1W) == 40);
static_assert(offsetof(FORM_INFO_1W, pName) == 8 && offsetof(FORM_INFO_1W, Size) == 16);
static_assert(offsetof(FORM_INFO_1W, ImageableArea) == 24);
