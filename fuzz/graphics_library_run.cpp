// The fuzz targets' graphics library: set up once per run, as the engine would load it.

#include "fuzz/graphics_library_run.h"

#include <cstdint>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

using EnableDriverFn = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);

// CaptureWrite appends here and nothing in these functions empties it, so output piles up from one
// input to the next until a caller clears it through the reference CapturedStream returns.
std::string gStream;

// The value 1 is only a non-null marker: CaptureWrite ignores its handle, so nothing here
// dereferences it.
HANDLE CaptureStartDoc(HANDLE, DWORD) { return reinterpret_cast<HANDLE>(1); }
// Reports the full length as written, so the caller never sees a short write.
BOOL CaptureWrite(HANDLE, LPVOID bytes, DWORD length, DWORD* written) {
    gStream.append(static_cast<const char*>(bytes), length);
    *written = length;
    return TRUE;
}

}  // namespace

HMODULE LoadInstalledGraphicsLibrary() {
    const uint8_t nothing = 0;
    // The empty write is made for its side effect: the first WriteFuzzInput call creates the
    // machine root and sets it, which has to happen before the install below.
    WriteFuzzInput(u"C:\\_qvex\\seed", &nothing, 0);
    if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return nullptr;
    // The library file is in the driver folder; its exports are the static library's.
    QvexRegisterModule(u"QVEXGR.DLL", {{"DrvQueryDriverInfo", reinterpret_cast<FARPROC>(&DrvQueryDriverInfo)},
                                       {"DrvEnableDriver", reinterpret_cast<FARPROC>(&DrvEnableDriver)},
                                       {"DrvDisableDriver", reinterpret_cast<FARPROC>(&DrvDisableDriver)}});
    const std::u16string path = std::u16string(kDriverFilesFolder) + u"\\QVEXGR.DLL";
    HMODULE library = LoadLibraryW(path.c_str());
    // Process attach is delivered here, before any caller holds the handle and can call an export
    // through it.
    if (library != nullptr) GraphicsLibraryEntry(library, DLL_PROCESS_ATTACH);
    return library;
}

void ParkPrintersContext(HANDLE printer) {
    GDIINFO gdi{};
    DEVINFO dev{};
    DHPDEV pdev = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof(gdi), reinterpret_cast<ULONG*>(&gdi),
                                sizeof(dev), &dev, nullptr, nullptr, printer);
    if (pdev != nullptr) DrvDisablePDEV(pdev);
}

void CaptureOutputInMemory() {
    QvexRegisterModule(u"ZQ6AC124.DLL", {{"DrvSplStartDocEx", reinterpret_cast<FARPROC>(&CaptureStartDoc)},
                                          {"DrvSplWritePrinter", reinterpret_cast<FARPROC>(&CaptureWrite)}});
}

std::string& CapturedStream() { return gStream; }

HANDLE OpenParkedPrinter() {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &printer, nullptr)) return nullptr;
    ParkPrintersContext(printer);
    // Must follow the parking: the first time a context is seen, its current settings are pushed
    // as the ones later resets pop back to.
    ResetParkedContexts();
    return printer;
}

// Never returns null. A step that fails ends the set-up with the state as filled so far, and later
// calls return that same state without retrying; the hooks can be filled while the printer failed
// to open.
const GraphicsLibraryRun* GraphicsLibraryRunState() {
    static GraphicsLibraryRun* run = [] {
        auto* state = new GraphicsLibraryRun;
        HMODULE library = LoadInstalledGraphicsLibrary();
        if (library == nullptr) return state;
        auto enable = reinterpret_cast<EnableDriverFn>(GetProcAddress(library, "DrvEnableDriver"));
        if (enable == nullptr || !enable(DDI_DRIVER_VERSION_NT5, sizeof(state->hooks), &state->hooks)) return state;
        if (!OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &state->printer, nullptr))
            return state;
        // A device context of the printer's own settings parks the context every
        // input then reuses, with the settings each input starts from.
        GDIINFO gdi{};
        DEVINFO dev{};
        // Goes through the hook table, so it depends on the enable call above having filled it;
        // ParkPrintersContext calls the exports directly instead.
        DHPDEV pdev = Hook<EnablePdevFn>(state->hooks, INDEX_DrvEnablePDEV)(
            nullptr, nullptr, 0, nullptr, sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr,
            nullptr, state->printer);
        if (pdev != nullptr) Hook<PdevFn>(state->hooks, INDEX_DrvDisablePDEV)(pdev);
        ResetParkedContexts();
        return state;
    }();
    return run;
}
