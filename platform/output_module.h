// The output module "ZQ6AC124.DLL" of the stand-in: the library in the driver
// directory that the graphics library hands the job stream to. This one passes the
// stream unchanged into the printer's spooler job and keeps a log of its calls, so
// that tests and the host program see exactly what the graphics library sent.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

// The exports, as the graphics library looks them up by name.
using DrvSplStartDocFn = HANDLE (*)(HANDLE printer, DWORD jobId);  // DrvSplStartDocEx, DrvSplStartDoc
// Non-zero and *written = length on success.
using DrvSplWritePrinterFn = BOOL (*)(HANDLE job, LPVOID bytes, DWORD length, DWORD* written);
using DrvSplJobFn = BOOL (*)(HANDLE job);  // DrvSplStartPage, DrvSplEndPage, DrvSplEndDoc, DrvSplClose

// One call the module received: the export's name, the job handle (for the
// start-of-document exports, the one answered), the job id given to a start of
// document, and for a write the bytes asked and written.
struct OutputModuleCall {
    std::string entry;
    ULONGLONG job = 0;
    DWORD jobId = 0;
    DWORD length = 0;
    DWORD written = 0;
};

// The module's export table, as registered under "ZQ6AC124.DLL"; tests build
// doubles from it.
std::vector<std::pair<std::string, FARPROC>> QvexOutputModuleExports();
// Test hook: the calls received since the last reset, in order; the first 65,536
// of them when there were more.
std::vector<OutputModuleCall> QvexOutputModuleCalls();
// Forgets the log and the open job handles (QvexResetModules calls it).
void QvexResetOutputModule();
