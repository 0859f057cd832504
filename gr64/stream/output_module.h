// The output module: the library in the driver directory, named by the model
// record, that turns the job stream into the printer's language. The graphics
// library finds each of its seven exports by name when it needs it, so a module
// that lacks one simply does without that call.
#pragma once

#include "gr64/stream/output_channel.h"
#include "platform/wintypes.h"

// The exports the graphics library asks the output module for.
inline constexpr char kSplStartDocEx[] = "DrvSplStartDocEx";
inline constexpr char kSplStartDoc[] = "DrvSplStartDoc";
inline constexpr char kSplWritePrinter[] = "DrvSplWritePrinter";
inline constexpr char kSplStartPage[] = "DrvSplStartPage";
inline constexpr char kSplEndPage[] = "DrvSplEndPage";
inline constexpr char kSplEndDoc[] = "DrvSplEndDoc";
inline constexpr char kSplClose[] = "DrvSplClose";

// DrvSplStartDocEx and DrvSplStartDoc: the job handle for the printer's spooler job.
using SplStartDocFn = HANDLE (*)(HANDLE printer, DWORD jobId);
// DrvSplStartPage, DrvSplEndPage, DrvSplEndDoc and DrvSplClose; the answer is not used.
using SplJobFn = BOOL (*)(HANDLE job);

// Opens the module's job for spooler job `jobId`: DrvSplStartDocEx, or DrvSplStartDoc
// when the module lacks it. Answers the job handle, 0 when the module has neither.
HANDLE StartModuleDocument(HMODULE module, HANDLE printer, DWORD jobId);
// Calls the module's job export `exportName` (one of the four SplJobFn exports) with
// `job` when the module has it.
void CallModuleJobEntry(HMODULE module, const char* exportName, HANDLE job);
// The module's DrvSplWritePrinter, or null when it has none (the stream is then dropped).
ChannelWriteFn FindModuleWrite(HMODULE module);
