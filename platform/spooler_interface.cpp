// The spooler's route to the printer-interface library: DocumentPropertiesW loads
// the printer driver's configuration file once per process and passes each call to
// its DrvDocumentProperties, as the print system does for applications.

#include <mutex>

#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/spooler.h"

namespace {

using DocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using LibraryStateProc = BOOL (*)(HINSTANCE, DWORD, LPVOID);

std::mutex keptLock;
HMODULE keptLibrary = nullptr;

// The printer's configuration file loaded (or the one loaded before); null when the
// driver information cannot be read or the library does not load.
HMODULE InterfaceLibraryOf(HANDLE printer) {
    std::lock_guard<std::mutex> guard(keptLock);
    if (keptLibrary != nullptr) return keptLibrary;
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed == 0) return nullptr;
    auto* info = static_cast<DRIVER_INFO_2W*>(GlobalAlloc(GPTR, needed));
    if (info == nullptr) return nullptr;
    if (GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
        info->pConfigFile != nullptr)
        keptLibrary = LoadLibraryW(info->pConfigFile);
    GlobalFree(info);
    return keptLibrary;
}

}  // namespace

LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                         DWORD mode) {
    HMODULE library = InterfaceLibraryOf(printer);
    if (library == nullptr) return -1;
    auto body = reinterpret_cast<DocumentPropertiesProc>(GetProcAddress(library, "DrvDocumentProperties"));
    if (body == nullptr) return -1;
    return body(window, printer, deviceName, output, input, mode);
}

void QvexReleaseDocumentPropertiesLibrary() {
    HMODULE library = nullptr;
    {
        std::lock_guard<std::mutex> guard(keptLock);
        library = keptLibrary;
        keptLibrary = nullptr;
    }
    if (library == nullptr) return;
    if (auto state = reinterpret_cast<LibraryStateProc>(GetProcAddress(library, "DllMain")))
        state(library, DLL_PROCESS_DETACH, nullptr);
    FreeLibrary(library);
}
