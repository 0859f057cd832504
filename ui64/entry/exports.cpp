// The printer-interface library's twelve exports, with the print system's parameter
// lists: each is a one-call forwarder to its body, so that what the print system
// sees and what the bodies do stay apart. Memory running out in a body answers the
// export's failure value, never an exception into the print system.

#include "core/settings/out_of_memory.h"
#include "platform/compstui.h"
#include "platform/winddiui.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui64/entry/device_capabilities.h"
#include "ui64/entry/device_sheets.h"
#include "ui64/entry/devmode_conversion.h"
#include "ui64/entry/document_events.h"
#include "ui64/entry/document_sheets.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/entry/library_state.h"
#include "ui64/entry/printer_events.h"

// Takes each call the print system makes and runs the matching body in a lambda inside
// AnswerOutOfMemory, whose first argument is what the caller gets when memory runs out. The
// lambdas capture by reference and finish before the export returns, so no argument outlives its
// call. The functions keep no state between them. The fallback follows each function's own
// convention: FALSE, -1, 0 or GDI_ERROR, so a new export needs the value its callers already read
// as failure.
QVEX_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    // InterfaceLibraryState returns TRUE for every reason, so FALSE here can only mean that memory
    // ran out.
    return AnswerOutOfMemory<BOOL>(FALSE, [&] { return InterfaceLibraryState(instance, reason); });
}

QVEX_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    return AnswerOutOfMemory<LONG>(ERR_CPSUI_GETLASTERROR, [&] { return DevicePropertySheetsBody(info, lParam); });
}

QVEX_EXPORT INT DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    // DOCUMENTEVENT_FAILURE is -1 and differs from DOCUMENTEVENT_UNSUPPORTED, 0, which would say
    // that the event is not handled.
    return AnswerOutOfMemory<INT>(DOCUMENTEVENT_FAILURE,
                                  [&] { return DocumentEventBody(printer, dc, event, inSize, in, outSize, out); });
}

QVEX_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
    return AnswerOutOfMemory<LONG>(ERR_CPSUI_GETLASTERROR, [&] { return DocumentPropertySheetsBody(info, lParam); });
}

QVEX_EXPORT BOOL DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* outSize, DWORD mode) {
    return AnswerOutOfMemory<BOOL>(FALSE, [&] { return ConvertDevModeBody(printerName, in, out, outSize, mode); });
}

QVEX_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info) {
    return AnswerOutOfMemory<BOOL>(FALSE, [&] { return QueryPrintBody(info); });
}

QVEX_EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info) {
    return AnswerOutOfMemory<BOOL>(FALSE, [&] { return UpgradePrinterBody(level, info); });
}

QVEX_EXPORT BOOL DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam) {
    // PrinterEventBody answers TRUE for both delete events and for unknown events, even if the
    // printer cannot be opened.
    return AnswerOutOfMemory<BOOL>(FALSE, [&] { return PrinterEventBody(printerName, event, flags, lParam); });
}

QVEX_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output,
                                        DEVMODEW* record) {
    // GDI_ERROR is 0xFFFFFFFF, which a caller reading the answer as a signed number sees as -1.
    return AnswerOutOfMemory<DWORD>(
        GDI_ERROR, [&] { return DeviceCapabilitiesBody(printer, deviceName, capability, output, record); });
}

QVEX_EXPORT LONG DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                       DEVMODEW* input, DWORD mode) {
    // Zero or more can be a real answer here, such as 1236 for a size request with mode 0, so
    // failure has to be negative.
    return AnswerOutOfMemory<LONG>(
        -1, [&] { return DocumentPropertiesBody(window, printer, deviceName, output, input, mode); });
}

QVEX_EXPORT LONG DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                               DEVMODEW* input) {
    // Failure is 0 here, unlike the -1 of DrvDocumentProperties; a null output asks for the size
    // and gets 1236.
    return AnswerOutOfMemory<LONG>(
        0, [&] { return AdvancedDocumentPropertiesBody(window, printer, deviceName, output, input); });
}

QVEX_EXPORT BOOL PrinterProperties(HWND window, HANDLE printer) {
    return AnswerOutOfMemory<BOOL>(FALSE, [&] { return PrinterPropertiesBody(window, printer); });
}
