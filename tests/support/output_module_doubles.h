// Doubles of the output module for the graphics library's error paths: each is
// registered over the built-in "ZQ6AC124.DLL" (QvexResetModules puts the built-in
// back) and forwards what it keeps to the built-in's exports.
#pragma once

#include <string>

#include "platform/wintypes.h"

enum class OutputModuleDouble {
    NoStartDocEx,      // DrvSplStartDoc only
    NoStartOfDocument, // neither DrvSplStartDocEx nor DrvSplStartDoc
    NoWritePrinter,    // no DrvSplWritePrinter
    WriteFails,        // the n-th DrvSplWritePrinter answers 0 and writes nothing
    WriteShort,        // the n-th DrvSplWritePrinter writes and reports one byte less
};

inline constexpr char16_t kOutputModuleName[] = u"ZQ6AC124.DLL";

// Registers double `kind`; `nthWrite` (from 1) is the write that fails or comes short.
void RegisterOutputModuleDouble(OutputModuleDouble kind, int nthWrite = 1);
// The output module's full path in the driver directory.
std::u16string OutputModulePath();
// Starts a RAW spooler job named `document` on `printer`; its id, 0 on failure.
DWORD StartRawJob(HANDLE printer, const std::u16string& document);
