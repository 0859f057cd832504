// The graphics library as the engine reaches it in the fuzz targets that drive a
// device context: the Lineo 520 installed once per run, the library loaded by its
// file name and attached, and its hook table taken from DrvEnableDriver.
#pragma once

#include <string>

#include "platform/devmode.h"
#include "platform/winddi.h"

using EnablePdevFn = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                HANDLE);
using CompletePdevFn = void (*)(DHPDEV, HDEV);
using PdevFn = void (*)(DHPDEV);
using EnableSurfaceFn = HSURF (*)(DHPDEV);

struct GraphicsLibraryRun {
    HANDLE printer = nullptr;  // null when the printer or the library could not be set up
    DRVENABLEDATA hooks{};
};

// Installs the Lineo 520, loads the graphics library by its file name in the driver
// folder and attaches it; null when either fails.
HMODULE LoadInstalledGraphicsLibrary();

// Enables and disables a device context of the printer's settings, which parks the
// settings context the inputs reuse.
void ParkPrintersContext(HANDLE printer);

// Makes the output module a capture of the job stream in memory, so that no input
// leaves a spooler job behind; CapturedStream holds what it received, until cleared.
void CaptureOutputInMemory();
std::string& CapturedStream();

// Opens the installed Lineo 520 and parks its settings context, put back after each
// input (ResetParkedContexts); null when the printer cannot be opened.
HANDLE OpenParkedPrinter();

// The run's printer and hooks, set up on the first call, with the settings context
// of the printer's own settings parked for the inputs to reuse (ResetParkedContexts
// puts it back after each input).
const GraphicsLibraryRun* GraphicsLibraryRunState();

// The hook of `index` in the library's table, or null.
template <typename Fn>
Fn Hook(const DRVENABLEDATA& data, ULONG index) {
    for (ULONG i = 0; i < data.c; ++i)
        if (data.pdrvfn[i].iFunc == index) return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(data.pdrvfn[i].pfn));
    return nullptr;
}
