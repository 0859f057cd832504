// The print spooler of the stand-in: printers, their drivers and their printer
// data, persisted under the machine root so that every process of the machine
// sees the same printers. The driver's calls have the Windows conventions (the
// two-call sizing protocol, error codes); AddPrinterDriverW and AddPrinterW are
// the administrative calls that tests and tools install printers with.
#pragma once

#include <string>
#include <vector>

#include "platform/regtypes.h"
#include "platform/system.h"
#include "platform/wintypes.h"

// The driver's settings record. The spooler keeps it as bytes, sized by its
// dmSize (WORD at offset 68) and dmDriverExtra (WORD at offset 70); the driver's
// core spells out its fields.
struct DEVMODEW;
using LPDEVMODEW = DEVMODEW*;

enum : DWORD {
    PRINTER_ACCESS_ADMINISTER = 0x00000004,
    PRINTER_ACCESS_USE = 0x00000008,
    PRINTER_ALL_ACCESS = 0x000F000C,
    PRINTER_READ = 0x00020008,
    SERVER_ALL_ACCESS = 0x000F0003,
    PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800,
    PRINTER_ENUM_ICON8 = 0x00800000,
};

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    ACCESS_MASK DesiredAccess;
};
static_assert(sizeof(PRINTER_DEFAULTSW) == 24);
static_assert(offsetof(PRINTER_DEFAULTSW, DesiredAccess) == 16);

struct PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
};
static_assert(sizeof(PRINTER_INFO_1W) == 32);
static_assert(offsetof(PRINTER_INFO_1W, pDescription) == 8 && offsetof(PRINTER_INFO_1W, pComment) == 24);

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2W) == 136);
static_assert(offsetof(PRINTER_INFO_2W, pDriverName) == 32 && offsetof(PRINTER_INFO_2W, pDevMode) == 56);
static_assert(offsetof(PRINTER_INFO_2W, pSecurityDescriptor) == 96 && offsetof(PRINTER_INFO_2W, Attributes) == 104);
static_assert(offsetof(PRINTER_INFO_2W, Status) == 124 && offsetof(PRINTER_INFO_2W, AveragePPM) == 132);

// The directory-service state of a printer; the stand-in publishes nowhere.
struct PRINTER_INFO_7W {
    LPWSTR pszObjectGUID;
    DWORD dwAction;
};
static_assert(sizeof(PRINTER_INFO_7W) == 16);
static_assert(offsetof(PRINTER_INFO_7W, dwAction) == 8);

// The printer's global default settings record.
struct PRINTER_INFO_8W {
    LPDEVMODEW pDevMode;
};
static_assert(sizeof(PRINTER_INFO_8W) == 8);
static_assert(offsetof(PRINTER_INFO_8W, pDevMode) == 0);

struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};
static_assert(sizeof(DRIVER_INFO_2W) == 48);
static_assert(offsetof(DRIVER_INFO_2W, pName) == 8 && offsetof(DRIVER_INFO_2W, pConfigFile) == 40);

struct DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;  // double-NUL list
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_3W) == 80);
static_assert(offsetof(DRIVER_INFO_3W, pHelpFile) == 48 && offsetof(DRIVER_INFO_3W, pDefaultDataType) == 72);

// OpenPrinterW: a handle of the printer named `name` (case-insensitive) with the
// desired access of `defaults` (PRINTER_ACCESS_USE without one); FALSE with
// ERROR_INVALID_PRINTER_NAME when there is none, ERROR_ACCESS_DENIED when an
// identity without administrator rights asks for more than using the printer.
BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, const PRINTER_DEFAULTSW* defaults);
// ClosePrinter: closes a printer handle. A job still open on it stays spooling with
// what was written; FALSE with ERROR_DISK_FULL (the handle closed all the same) when
// bytes of that job could not be put into its file.
BOOL ClosePrinter(HANDLE printer);

struct DEVMODEW;
// DocumentPropertiesW: the printer driver's DrvDocumentProperties with the same
// arguments. The driver's configuration file (its printer-interface library) is
// loaded on the first call and kept for the process; -1 when the printer's driver,
// the library or the export cannot be had.
LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                         DWORD mode);
// AdvancedDocumentPropertiesW: the driver's DrvAdvancedDocumentProperties with the
// same arguments, through the library DocumentPropertiesW keeps; -1 when the
// printer's driver, the library or the export cannot be had.
LONG AdvancedDocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input);
// PrinterProperties: the driver's PrinterProperties (its device property sheets)
// through the same library; FALSE when it cannot be had.
BOOL PrinterProperties(HWND window, HANDLE printer);
// DeviceCapabilitiesW: opens printer `device` and answers the driver's
// DrvDeviceCapabilities for it with the same index, output and record, through the
// library DocumentPropertiesW keeps; -1 when the printer, its driver, the library
// or the export cannot be had. `port` is not read.
INT DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* devmode);
// The spooler's printer event: opens printer `printerName` and answers the driver's
// DrvPrinterEvent for it with `event`, `flags` and `lParam`, through the library
// DocumentPropertiesW keeps, so that the library is let go of (and its process-wide
// state freed) with that one. FALSE when the printer, its driver, the library or the
// export cannot be had.
BOOL QvexRaisePrinterEvent(LPCWSTR printerName, INT event, DWORD flags, LONG_PTR lParam);
// The default settings record the driver of printer `printerName` gives a printer
// that has none: its DrvConvertDevMode asked for the driver default (which sets the
// printer up on its first call), through the library DocumentPropertiesW keeps.
// False, with *record empty, when the printer, its driver, the library or the export
// cannot be had or the driver gives no record.
bool QvexDriverDefaultRecord(const std::u16string& printerName, std::vector<BYTE>* record);
// Lets go of the printer-interface library DocumentPropertiesW keeps: its exported
// DllMain with DLL_PROCESS_DETACH, as the last user of the library does, then
// FreeLibrary. QvexResetSpooler calls it.
void QvexReleaseDocumentPropertiesLibrary();

// GetPrinterW, levels 1 and 2: the record at the start of `buffer`, its strings
// (and the default settings record) packed at the end. FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size in *needed when `size` is too small.
BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed);
// SetPrinterW, levels 2, 7 and 8, with `command` 0: level 2 replaces the printer's
// information (share, port, driver, texts, attributes, priorities, times) and,
// when pDevMode is given, its default settings record; pServerName, the status
// fields and the security descriptor are not changed, and the printer cannot be
// renamed (another pPrinterName: ERROR_INVALID_PRINTER_NAME). Level 8 replaces
// the default settings record alone. Level 7 is accepted and changes nothing.
// Printer data stays as it is. ERROR_ACCESS_DENIED without
// PRINTER_ACCESS_ADMINISTER on the handle; ERROR_INVALID_LEVEL for other levels;
// ERROR_INVALID_PARAMETER for a null record, a non-zero command or a settings
// record shorter than its own size words; ERROR_UNKNOWN_PRINTER_DRIVER for a
// driver that is not installed.
BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
// GetPrinterDriverW, levels 2 and 3, for the environment "Windows x64" (or null);
// paths are full paths in the driver directory's "3" folder. Same sizing rules.
BOOL GetPrinterDriverW(HANDLE printer, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                       DWORD* needed);
// GetPrinterDriverDirectoryW, level 1: "C:\Windows\System32\spool\drivers\x64".
BOOL GetPrinterDriverDirectoryW(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                DWORD* needed);

// GetPrinterDataW: value `name` of the printer's data (case-insensitive). Answers
// ERROR_MORE_DATA with the size in *needed when `size` is too small,
// ERROR_FILE_NOT_FOUND when absent.
DWORD GetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD* type, LPBYTE data, DWORD size, DWORD* needed);
// SetPrinterDataW: stores value `name`; ERROR_ACCESS_DENIED when writes are denied.
DWORD SetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size);
// DeletePrinterDataW: removes value `name`; ERROR_FILE_NOT_FOUND when absent.
DWORD DeletePrinterDataW(HANDLE printer, LPCWSTR name);

// While one is alive on a thread, that thread's GetPrinterDataW calls for the
// printer of `printer` answer from its record as the first of them found it,
// instead of looking at the record's file again for each value: a caller that
// reads many values in a row reads them as of one moment, and a change another
// process makes meanwhile is seen by the next read after the hold. A change of
// any stored record by this thread lets the record go, so that the next read looks
// again. An inner hold while one is alive on the thread holds nothing.
class QvexPrinterDataReadHold {
public:
    explicit QvexPrinterDataReadHold(HANDLE printer);
    ~QvexPrinterDataReadHold();
    QvexPrinterDataReadHold(const QvexPrinterDataReadHold&) = delete;
    QvexPrinterDataReadHold& operator=(const QvexPrinterDataReadHold&) = delete;

private:
    bool holding_ = false;
};

// AddPrinterDriverW, levels 2 and 3, local server only: records the driver. Its
// files are not copied; they must already be in the driver directory's "3"
// folder (ERROR_FILE_NOT_FOUND otherwise). An installed driver is replaced.
BOOL AddPrinterDriverW(LPCWSTR server, DWORD level, LPBYTE info);
// AddPrinterW, level 2, local server only: installs a printer and answers a handle
// with full access. A pServerName in the record makes it a printer of that
// server. Null with ERROR_PRINTER_ALREADY_EXISTS or ERROR_UNKNOWN_PRINTER_DRIVER.
HANDLE AddPrinterW(LPCWSTR server, DWORD level, LPBYTE info);
// DeletePrinter: removes the printer; the handle stays to be closed.
BOOL DeletePrinter(HANDLE printer);

// Test hook: sets the Attributes of an installed printer (PRINTER_INFO_2). FALSE
// with ERROR_INVALID_PRINTER_NAME when there is no such printer.
BOOL QvexSetPrinterAttributes(const std::u16string& printerName, DWORD attributes);
// Test hook: writes of printer data to `printerName` fail with ERROR_ACCESS_DENIED.
void QvexSetPrinterDataWriteDenied(const std::u16string& printerName, bool denied);
// One accepted SetPrinterW level-7 call: the printer, the object GUID (empty for
// none) and the directory action.
struct QvexDirectoryUpdate {
    std::u16string printer;
    std::u16string objectGuid;
    DWORD action;
};
// Test hook: the level-7 calls accepted since the machine was reset, oldest first.
std::vector<QvexDirectoryUpdate> QvexDirectoryUpdates();

// ---- forms (platform/spooler_forms.cpp) ---------------------------------------

enum : DWORD { FORM_USER = 0, FORM_BUILTIN = 1, FORM_PRINTER = 2 };

struct FORM_INFO_1W;
// EnumFormsW, level 1: the built-in forms in paper-index order, then the forms
// added, strings packed at the end of `buffer`, their count in *returned. FALSE
// with ERROR_INSUFFICIENT_BUFFER and the size in *needed when `size` is too small;
// ERROR_INVALID_HANDLE for a handle that is not a printer's.
BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed, DWORD* returned);
// AddFormW, level 1: adds a user form, kept for the machine. FALSE with
// ERROR_FILE_EXISTS for a name in use (case-insensitive), ERROR_INVALID_PARAMETER
// for no name or no size, ERROR_ACCESS_DENIED for an identity without
// administrator rights.
BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form);

// ---- the spooler's identity (platform/printer_identity.cpp) --------------------

// RevertToPrinterSelf: the calling thread runs as the spooler's own identity (an
// administrator named "SYSTEM") until ImpersonatePrinterClient; answers a token of
// the caller's identity.
HANDLE RevertToPrinterSelf();
// ImpersonatePrinterClient: the identity of `token` (from RevertToPrinterSelf)
// again, and the token closed. FALSE with ERROR_INVALID_HANDLE for another handle.
BOOL ImpersonatePrinterClient(HANDLE token);
// One switch of identity: to the spooler's own (`toSpooler`) or back to a client's,
// with the user name switched to.
struct QvexIdentitySwitch {
    bool toSpooler = false;
    std::u16string userName;
};
// Test hook: the switches since the machine was reset, oldest first.
std::vector<QvexIdentitySwitch> QvexIdentitySwitches();
// Forgets the recorded switches (the machine reset calls it).
void QvexResetPrinterIdentity();

// ---- print jobs (platform/spooler_jobs.cpp) ------------------------------------

enum : DWORD {
    ERROR_INVALID_PRINTER_STATE = 1906,
    ERROR_SPL_NO_STARTDOC = 3003,
    JOB_STATUS_SPOOLING = 0x00000008,
};

struct DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};
static_assert(sizeof(DOC_INFO_1W) == 24);
static_assert(offsetof(DOC_INFO_1W, pOutputFile) == 8 && offsetof(DOC_INFO_1W, pDatatype) == 16);

struct JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};
static_assert(sizeof(JOB_INFO_1W) == 96);
static_assert(offsetof(JOB_INFO_1W, pPrinterName) == 8 && offsetof(JOB_INFO_1W, pUserName) == 24);
static_assert(offsetof(JOB_INFO_1W, pDocument) == 32 && offsetof(JOB_INFO_1W, Status) == 56);
static_assert(offsetof(JOB_INFO_1W, PagesPrinted) == 72 && offsetof(JOB_INFO_1W, Submitted) == 76);

struct JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    LPDEVMODEW pDevMode;
    LPWSTR pStatus;
    void* pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_2W) == 160);
static_assert(offsetof(JOB_INFO_2W, pUserName) == 24 && offsetof(JOB_INFO_2W, pDocument) == 32);
static_assert(offsetof(JOB_INFO_2W, pDevMode) == 80 && offsetof(JOB_INFO_2W, Status) == 104);
static_assert(offsetof(JOB_INFO_2W, Size) == 128 && offsetof(JOB_INFO_2W, Submitted) == 132);
static_assert(offsetof(JOB_INFO_2W, PagesPrinted) == 152);

// StartDocPrinterW, level 1: starts a job on the printer handle and answers its id
// (0 on failure). The job records the document name (empty when null), the output
// file and data type as given, the identity's user name and the time. One job per
// handle at a time: ERROR_INVALID_PRINTER_STATE while one is open; ERROR_INVALID_LEVEL
// for other levels.
DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo);
// WritePrinter: appends `size` bytes to the handle's open job (its spool file,
// gathered into large appends) and answers the count in *written;
// ERROR_SPL_NO_STARTDOC without an open job. ERROR_DISK_FULL with *written 0 when
// the file takes no more: the append that failed may carry bytes of earlier calls,
// so the job is failed from then on and every later write answers the same.
BOOL WritePrinter(HANDLE printer, LPVOID bytes, DWORD size, DWORD* written);
// EndDocPrinter: ends the handle's open job; its data stays spooled. FALSE with
// ERROR_DISK_FULL when a byte written to the job could not be put into its file:
// the job then stays spooling and is never taken as whole.
BOOL EndDocPrinter(HANDLE printer);
// GetJobW, levels 1 and 2: job `jobId` of the handle's printer, strings packed at the
// end of `buffer`. FALSE with ERROR_INSUFFICIENT_BUFFER and the size in *needed when
// `size` is too small; ERROR_INVALID_PARAMETER for a job the printer does not have.
BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed);

// Test hook: replaces a job's user name and document name. FALSE with
// ERROR_INVALID_PARAMETER when there is no such job.
BOOL QvexSetJobNames(DWORD jobId, const std::u16string& userName, const std::u16string& documentName);
// Test hook: the bytes spooled for job `jobId`; false when there is no such job.
bool QvexReadJobData(DWORD jobId, std::string* bytes);
// Forgets the jobs open on handles (QvexResetSpooler calls it); spooled jobs stay
// under the machine root with the printers.
void QvexResetSpoolerJobs();
// Forgets the job open on printer handle `printer` without ending it (ClosePrinter
// calls it): the job stays spooling with the bytes written so far. False when a
// byte written to the job could not be put into its file.
bool QvexCloseJobOf(HANDLE printer);
