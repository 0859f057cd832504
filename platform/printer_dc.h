// Printer device contexts: CreateDCW with an installed printer's name gives a
// context on that printer. Its ExtEscape goes to the graphics library's DrvEscape
// through the print-job host while that host runs a job on the printer, as the
// engine hands an application's escapes to the driver of the job; with no job
// running, the escape is recorded with its code and bytes so that a test can read
// what a library sent.
#pragma once

#include <string>
#include <vector>

#include "platform/winuser.h"

class QvexPrintHost;

// ExtEscape: sends escape `escape` with `inputSize` bytes of `input` to the
// driver of printer context `dc`, which may write up to `outputSize` bytes into
// `output`. Answers the driver's result, 0 when no job runs on the printer (the
// escape is then recorded), and -1 with ERROR_INVALID_HANDLE for a context that
// is not a printer's or ERROR_INVALID_PARAMETER for a negative size or a missing
// buffer for a non-zero size.
INT ExtEscape(HDC dc, INT escape, INT inputSize, LPCSTR input, INT outputSize, LPSTR output);

// One escape recorded on a printer context with no job running.
struct QvexPrinterEscape {
    std::u16string printer;
    INT escape = 0;
    std::vector<BYTE> input;
    INT outputSize = 0;
};
// The escapes recorded so far, in order.
std::vector<QvexPrinterEscape> QvexPrinterEscapes();

// For CreateDCW: a context on printer `device` (driver null or "WINSPOOL"); null
// with ERROR_INVALID_PARAMETER when no printer of that name is installed.
HDC QvexCreatePrinterDc(LPCWSTR driver, LPCWSTR device);
// For the print-job host: it runs a job on `printerName` from now on, or no more.
void QvexAttachJobHost(const std::u16string& printerName, QvexPrintHost* host);
void QvexDetachJobHost(QvexPrintHost* host);
// Forgets the printer contexts, the attached hosts and the recorded escapes.
void QvexResetPrinterDcs();
