// The spooler's route to the printer-interface library: DocumentPropertiesW loads
// the printer driver's configuration file once per process and passes each call to
// its DrvDocumentProperties, AdvancedDocumentPropertiesW to its
// DrvAdvancedDocumentProperties, PrinterProperties to its PrinterProperties and
// DeviceCapabilitiesW to its DrvDeviceCapabilities, as the print system does for
// applications, QvexRaisePrinterEvent to its DrvPrinterEvent, as the spooler does
// for a printer's life events, and QvexDriverDefaultRecord to its DrvConvertDevMode,
// as the spooler asks for a new printer's default settings record.

#include <mutex>
#include <string>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/spooler.h"

namespace {

using DocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using AdvancedDocumentPropertiesProc = LONG (*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*);
using PrinterPropertiesProc = BOOL (*)(HWND, HANDLE);
using DeviceCapabilitiesProc = DWORD (*)(HANDLE, LPWSTR, WORD, PVOID, DEVMODEW*);
using PrinterEventProc = BOOL (*)(LPWSTR, INT, DWORD, LONG_PTR);
using ConvertDevModeProc = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
// DrvConvertDevMode's mode that asks for the driver's default record.
constexpr DWORD kDriverDefaultMode = 4;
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
    const QvexPlatformScope platformScope;
    HMODULE library = InterfaceLibraryOf(printer);
    if (library == nullptr) return -1;
    auto body = reinterpret_cast<DocumentPropertiesProc>(GetProcAddress(library, "DrvDocumentProperties"));
    if (body == nullptr) return -1;
    return QvexCallOut(body, window, printer, deviceName, output, input, mode);
}

LONG AdvancedDocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input) {
    const QvexPlatformScope platformScope;
    HMODULE library = InterfaceLibraryOf(printer);
    if (library == nullptr) return -1;
    auto body =
        reinterpret_cast<AdvancedDocumentPropertiesProc>(GetProcAddress(library, "DrvAdvancedDocumentProperties"));
    if (body == nullptr) return -1;
    return QvexCallOut(body, window, printer, deviceName, output, input);
}

BOOL PrinterProperties(HWND window, HANDLE printer) {
    const QvexPlatformScope platformScope;
    HMODULE library = InterfaceLibraryOf(printer);
    auto body = library != nullptr
                    ? reinterpret_cast<PrinterPropertiesProc>(GetProcAddress(library, "PrinterProperties"))
                    : nullptr;
    if (body == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return QvexCallOut(body, window, printer);
}

INT DeviceCapabilitiesW(LPCWSTR device, LPCWSTR /*port*/, WORD capability, LPWSTR output, const DEVMODEW* devmode) {
    const QvexPlatformScope platformScope;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(device, &printer, nullptr)) return -1;
    INT answer = -1;
    if (HMODULE library = InterfaceLibraryOf(printer)) {
        if (auto body = reinterpret_cast<DeviceCapabilitiesProc>(GetProcAddress(library, "DrvDeviceCapabilities"))) {
            // The driver reads the caller's record and never writes it, as the
            // system's own call promises the caller.
            std::u16string name(device);
            answer = static_cast<INT>(
                QvexCallOut(body, printer, name.data(), capability, output, const_cast<DEVMODEW*>(devmode)));
        }
    }
    ClosePrinter(printer);
    return answer;
}

BOOL QvexRaisePrinterEvent(LPCWSTR printerName, INT event, DWORD flags, LONG_PTR lParam) {
    const QvexPlatformScope platformScope;
    HANDLE printer = nullptr;
    if (printerName == nullptr || !OpenPrinterW(printerName, &printer, nullptr)) return FALSE;
    HMODULE library = InterfaceLibraryOf(printer);
    ClosePrinter(printer);
    if (library == nullptr) return FALSE;
    auto body = reinterpret_cast<PrinterEventProc>(GetProcAddress(library, "DrvPrinterEvent"));
    if (body == nullptr) return FALSE;
    // The driver takes the name as writable; it gets its own copy.
    std::u16string name(printerName);
    return QvexCallOut(body, name.data(), event, flags, lParam);
}

bool QvexDriverDefaultRecord(const std::u16string& printerName, std::vector<BYTE>* record) {
    const QvexPlatformScope platformScope;
    record->clear();
    HANDLE printer = nullptr;
    std::u16string name(printerName);
    if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return false;
    HMODULE library = InterfaceLibraryOf(printer);
    ClosePrinter(printer);
    auto body = library != nullptr ? reinterpret_cast<ConvertDevModeProc>(GetProcAddress(library, "DrvConvertDevMode"))
                                   : nullptr;
    if (body == nullptr) return false;
    // The size first (the driver answers it with ERROR_INSUFFICIENT_BUFFER), then the
    // record itself.
    LONG size = 0;
    QvexCallOut(body, name.data(), nullptr, nullptr, &size, kDriverDefaultMode);
    if (size <= 0 || size > 0x10000) return false;
    std::vector<BYTE> bytes(static_cast<size_t>(size), 0);
    if (!QvexCallOut(body, name.data(), nullptr, reinterpret_cast<DEVMODEW*>(bytes.data()), &size, kDriverDefaultMode))
        return false;
    bytes.resize(static_cast<size_t>(size));
    *record = std::move(bytes);
    return true;
}

void QvexReleaseDocumentPropertiesLibrary() {
    const QvexPlatformScope platformScope;
    HMODULE library = nullptr;
    {
        std::lock_guard<std::mutex> guard(keptLock);
        library = keptLibrary;
        keptLibrary = nullptr;
    }
    if (library == nullptr) return;
    if (auto state = reinterpret_cast<LibraryStateProc>(GetProcAddress(library, "DllMain")))
        QvexCallOut(state, library, DLL_PROCESS_DETACH, nullptr);
    FreeLibrary(library);
}
