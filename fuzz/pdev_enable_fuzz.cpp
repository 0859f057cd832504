// Fuzz target: an application's settings record (outside input) enables a device
// context on the Lineo 520 the way the graphics engine does it: the library is
// loaded by name, its hooks taken from DrvEnableDriver, the PDEV enabled from the
// record, completed, given its surface and disabled again. The record's bytes are
// arbitrary and its buffer exactly as long as its own size words say (never shorter
// than those words themselves), so every run must end with a PDEV or a clean
// failure and no read outside the record.
//
// Speed: the input is the record a PDEV is enabled from, so each input enables a
// PDEV (its settings context from the printer's stored settings and the caller's
// record) and makes its band bitmap of about 300 KB; nothing of that can be kept
// from an earlier input. Without the sanitizers the enable (its settings read from
// the printer's INI and data, the caller's record applied, the filter plug-ins
// listed) is two thirds of an input's time and the surface a quarter. Under them
// an input allocates about 300 KB, mostly the band bitmap, and zeroing and mapping
// it with the allocator's work are over half of the run.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 3,000 inputs,
// the CPU time of a run of the corpus alone taken off): 576 at a load of 27 to 29 on
// 8 processors.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

#include "fuzz/fuzz_machine.h"
#include "fuzz/graphics_library_run.h"
#include "gr64/entry/driver_entry.h"
#include "platform/devmode.h"
#include "platform/eng_objects.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

constexpr size_t kSizeWordsEnd = 72;  // dmSize and dmDriverExtra end here

WORD SizeWord(const uint8_t* data, size_t size, size_t at) {
    WORD value = 0;
    if (at < size) value = data[at];
    if (at + 1 < size) value = static_cast<WORD>(value | data[at + 1] << 8);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GraphicsLibraryRun* run = GraphicsLibraryRunState();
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
    // Each input starts from the printer's own settings.
    ResetParkedContexts();
    return 0;
}
