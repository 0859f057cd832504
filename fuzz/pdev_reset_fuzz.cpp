// Fuzz target: the hooks a device context takes besides its drawing, on the Lineo
// 520: DrvResetPDEV from a device context enabled from the printer's own settings
// to one enabled from an application's settings record (outside input, as
// ResetDC hands it over), DrvDitherColor with any mode and colour, and
// DrvIcmCreateColorTransform with a colour space and a destination profile from the
// input (deleted again, replaced by a second one, or left for the disable). No call
// may crash, read outside the record, the colour space or the profile, or leak.
//
// Input: byte 0 chooses what runs (bit 0 the reset, bit 1 the dithers, bit 2 the
// transforms); a 16-bit length and that many bytes of the record, its buffer as long
// as its size words say; then the dithers' modes and colours, the colour space and
// the profile's bytes.
//
// Speed: each input enables two device contexts (a settings context each and a
// band bitmap); the hooks themselves are quick.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/graphics_library_run.h"
#include "platform/devmode.h"
#include "platform/eng_objects.h"
#include "platform/icm.h"

namespace {

constexpr size_t kSizeWordsEnd = 72;
using ResetPdevFn = BOOL (*)(DHPDEV, DHPDEV);
using DitherColorFn = ULONG (*)(DHPDEV, ULONG, ULONG, ULONG*);
using CreateTransformFn = HANDLE (*)(DHPDEV, LOGCOLORSPACEW*, PVOID, ULONG, PVOID, ULONG, PVOID, ULONG, DWORD);
using DeleteTransformFn = BOOL (*)(DHPDEV, HANDLE);

// A device context enabled from `record` (null: the printer's own settings) and
// completed; null when the enable refuses.
struct Device {
    DHPDEV pdev = nullptr;
    HDEV device = nullptr;
};
Device Enable(const GraphicsLibraryRun* run, DEVMODEW* record) {
    GDIINFO gdi{};
    DEVINFO dev{};
    Device made;
    made.pdev = Hook<EnablePdevFn>(run->hooks, INDEX_DrvEnablePDEV)(
        record, nullptr, 0, nullptr, sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr, nullptr,
        run->printer);
    if (made.pdev == nullptr) return made;
    made.device = QvexCreateEngineDevice(&run->hooks, made.pdev);
    Hook<CompletePdevFn>(run->hooks, INDEX_DrvCompletePDEV)(made.pdev, made.device);
    return made;
}
void Disable(const GraphicsLibraryRun* run, Device* d) {
    if (d->pdev == nullptr) return;
    Hook<PdevFn>(run->hooks, INDEX_DrvDisablePDEV)(d->pdev);
    QvexDeleteEngineDevice(d->device);
    d->pdev = nullptr;
}

// The record: the input's bytes in a buffer exactly as long as its size words say.
std::vector<BYTE> Record(FuzzReader& in) {
    std::vector<BYTE> bytes = in.Bytes(in.Word(2) % 2048);
    if (bytes.size() < kSizeWordsEnd) bytes.resize(kSizeWordsEnd, 0);
    DEVMODEW header;
    std::memcpy(&header, bytes.data(), kSizeWordsEnd);
    bytes.resize(std::max<size_t>(kSizeWordsEnd, size_t{header.dmSize} + header.dmDriverExtra), 0);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GraphicsLibraryRun* run = GraphicsLibraryRunState();
    if (run->printer == nullptr || run->hooks.c == 0) {
        std::fprintf(stderr, "pdev_reset: the printer or the graphics library could not be set up\n");
        std::abort();
    }
    FuzzReader in(data, size);
    const uint8_t what = in.Byte();
    std::vector<BYTE> record = Record(in);

    Device first = Enable(run, nullptr);
    if (first.pdev == nullptr) std::abort();  // the printer's own settings always enable
    Device second = (what & 1) ? Enable(run, reinterpret_cast<DEVMODEW*>(record.data())) : Device{};
    Device& live = second.pdev != nullptr ? second : first;
    if (second.pdev != nullptr) Hook<ResetPdevFn>(run->hooks, INDEX_DrvResetPDEV)(first.pdev, second.pdev);

    if (what & 2) {
        auto dither = Hook<DitherColorFn>(run->hooks, INDEX_DrvDitherColor);
        for (int i = 0; i < 4; ++i) {
            ULONG cells[8 * 8] = {};
            const ULONG mode = in.Word(4);
            dither(live.pdev, mode, in.Word(4), cells);
        }
    }
    if (what & 4) {
        auto create = Hook<CreateTransformFn>(run->hooks, INDEX_DrvIcmCreateColorTransform);
        auto remove = Hook<DeleteTransformFn>(run->hooks, INDEX_DrvIcmDeleteColorTransform);
        for (int i = 0; i < 2; ++i) {
            LOGCOLORSPACEW space;
            in.Fill(&space, sizeof(space));
            std::vector<BYTE> profile = in.Bytes(in.Word(2) % 4096);
            HANDLE transform = create(live.pdev, &space, nullptr, 0, profile.empty() ? nullptr : profile.data(),
                                      static_cast<ULONG>(profile.size()), nullptr, 0, 0);
            if (transform != nullptr && (in.Byte() & 1)) remove(live.pdev, transform);
        }
    }
    Disable(run, &second);
    Disable(run, &first);
    ResetParkedContexts();
    return 0;
}
