// Fuzz target: an application's settings record (outside input) enables a device
// context on the Lineo 520 the way the graphics engine does it: the library is
// loaded by name, its hooks taken from DrvEnableDriver, the PDEV enabled from the
// record, completed, given its surface and disabled again. The record's bytes are
// arbitrary and its buffer exactly as long as its own size words say (never shorter
// than those words themselves), so every run must end with a PDEV or a clean
// failure and no read outside the record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

#include "core/settings/context_cache.h"
#include "fuzz/fuzz_machine.h"
#include "gr64/entry/driver_entry.h"
#include "platform/devmode.h"
#include "platform/eng_objects.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

using EnableDriverFn = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using EnablePdevFn = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                HANDLE);
using CompletePdevFn = void (*)(DHPDEV, HDEV);
using PdevFn = void (*)(DHPDEV);
using EnableSurfaceFn = HSURF (*)(DHPDEV);

constexpr size_t kSizeWordsEnd = 72;  // dmSize and dmDriverExtra end here

struct Run {
    HANDLE printer = nullptr;
    DRVENABLEDATA hooks{};
};

template <typename Fn>
Fn Hook(const DRVENABLEDATA& data, ULONG index) {
    for (ULONG i = 0; i < data.c; ++i)
        if (data.pdrvfn[i].iFunc == index) return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(data.pdrvfn[i].pfn));
    return nullptr;
}

// The printer and the library's hooks, set up on the first input. The library is
// registered under its file name and attached as its loader entry would attach it.
const Run* RunState() {
    static Run* run = [] {
        auto* state = new Run;
        const uint8_t nothing = 0;
        WriteFuzzInput(u"C:\\_qvex\\seed", &nothing, 0);
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return state;
        // The library file is in the driver folder; its exports are the static library's.
        QvexRegisterModule(u"QVEXGR.DLL", {{"DrvQueryDriverInfo", reinterpret_cast<FARPROC>(&DrvQueryDriverInfo)},
                                           {"DrvEnableDriver", reinterpret_cast<FARPROC>(&DrvEnableDriver)},
                                           {"DrvDisableDriver", reinterpret_cast<FARPROC>(&DrvDisableDriver)}});
        const std::u16string path = std::u16string(kDriverFilesFolder) + u"\\QVEXGR.DLL";
        HMODULE library = LoadLibraryW(path.c_str());
        if (library == nullptr) return state;
        GraphicsLibraryEntry(library, DLL_PROCESS_ATTACH);
        auto enable = reinterpret_cast<EnableDriverFn>(GetProcAddress(library, "DrvEnableDriver"));
        if (enable == nullptr || !enable(DDI_DRIVER_VERSION_NT5, sizeof(state->hooks), &state->hooks)) return state;
        OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &state->printer, nullptr);
        return state;
    }();
    return run;
}

WORD SizeWord(const uint8_t* data, size_t size, size_t at) {
    WORD value = 0;
    if (at < size) value = data[at];
    if (at + 1 < size) value = static_cast<WORD>(value | data[at + 1] << 8);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Run* run = RunState();
    if (run->printer == nullptr || run->hooks.c == 0) {
        // A run that cannot set up its printer and library would test nothing.
        std::fprintf(stderr, "pdev_enable: the printer or the graphics library could not be set up\n");
        std::abort();
    }
    const size_t claimed = static_cast<size_t>(SizeWord(data, size, 68)) + SizeWord(data, size, 70);
    const size_t length = claimed > kSizeWordsEnd ? claimed : kSizeWordsEnd;
    std::unique_ptr<BYTE[]> record(new BYTE[length]);
    std::memset(record.get(), 0, length);
    std::memcpy(record.get(), data, size < length ? size : length);

    GDIINFO gdi{};
    DEVINFO dev{};
    auto enablePdev = Hook<EnablePdevFn>(run->hooks, INDEX_DrvEnablePDEV);
    DHPDEV pdev = enablePdev(reinterpret_cast<DEVMODEW*>(record.get()), nullptr, 0, nullptr, sizeof(gdi),
                             reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr, nullptr, run->printer);
    if (pdev != nullptr) {
        HDEV device = QvexCreateEngineDevice(&run->hooks, pdev);
        Hook<CompletePdevFn>(run->hooks, INDEX_DrvCompletePDEV)(pdev, device);
        if (Hook<EnableSurfaceFn>(run->hooks, INDEX_DrvEnableSurface)(pdev) != nullptr)
            Hook<PdevFn>(run->hooks, INDEX_DrvDisableSurface)(pdev);
        Hook<PdevFn>(run->hooks, INDEX_DrvDisablePDEV)(pdev);
        QvexDeleteEngineDevice(device);
    }
    // Each input starts from a freshly built context.
    FlushContextCache(1);
    return 0;
}
