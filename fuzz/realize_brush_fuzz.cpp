// Fuzz target: brush realization of an application's pattern brushes on a running
// page: the hatch style, the pattern surface's format, size, scan direction and bits
// and the colour translation's entries come from the input. Nothing may be read
// outside the pattern's bits or the translation's table, and every brush realized
// must be a 32 x 32 pattern that the page's records carry and the reader checks.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off): 1,095 at a load of 26 to 27
// on 8 processors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gr64/entry/driver_entry.h"
#include "gr64/render/brush_realization.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/colour_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/surfaces.h"
#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "platform/eng_objects.h"
#include "tests/support/pdev_stream_fixture.h"
#include "tools/job_stream_reader.h"

namespace {

// Input layout: hatch style, pattern format, width, height, flags (bit 0 top-down,
// bit 1 a pattern surface, bit 2 a translation), translation entry count, then the
// entries (4 bytes each) and the pattern's bits.
constexpr size_t kHeadBytes = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeadBytes || size > 65536) return 0;
    const ULONG hatch = data[0];
    const ULONG format = data[1];
    const LONG width = data[2] % 48 + 1, height = data[3] % 48 + 1;
    const bool topDown = data[4] & 1, withPattern = data[4] & 2, withXlate = data[4] & 4;
    ULONG entries = data[5];
    size_t at = kHeadBytes;
    if (at + entries * 4 > size) entries = ULONG((size - at) / 4);
    std::vector<ULONG> colours(entries);
    if (entries != 0) std::memcpy(colours.data(), data + at, entries * 4);
    at += entries * 4;

    StreamRecorder recorder;
    Pdev* pdev = CreateStreamPdev(&recorder);
    if (pdev == nullptr) std::abort();
    pdev->pageCounter = 1;
    DRVENABLEDATA table{};
    if (!DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof(table), &table)) std::abort();
    pdev->engineDevice = QvexCreateEngineDevice(&table, pdev);
    HSURF device = EngCreateDeviceSurface(static_cast<DHSURF>(pdev), SIZEL{4800, 6600}, BMF_24BPP);
    if (device == nullptr || !EngAssociateSurface(device, pdev->engineDevice, kDeviceHooks)) std::abort();
    SURFOBJ* target = EngLockSurface(device);
    OutputChannel* channel = &pdev->channel;
    if (!CreateClipTracker(pdev) || !WriteJobStartBlock(channel, nullptr) || !WritePageStartBlock(channel, nullptr) ||
        WritePageSetupRecord(channel, 4800, 6600, 600, 600) == nullptr)
        std::abort();

    // The pattern: a bitmap of a format the engine knows, then given the input's
    // format, so that unknown formats reach the library too.
    SURFOBJ* pattern = nullptr;
    if (withPattern) {
        ULONG made = format >= BMF_1BPP && format <= BMF_32BPP ? format : BMF_8BPP;
        HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, made, topDown ? ULONG(BMF_TOPDOWN) : 0u, nullptr);
        if (bitmap == nullptr) std::abort();
        pattern = EngLockSurface(bitmap);
        size_t bytes = size - at < pattern->cjBits ? size - at : pattern->cjBits;
        if (bytes != 0) std::memcpy(pattern->pvBits, data + at, bytes);
        pattern->iBitmapFormat = format;
    }
    HPALETTE palette = nullptr;
    XLATEOBJ* xlate = nullptr;
    if (withXlate) {
        palette = EngCreatePalette(PAL_INDEXED, entries, colours.data(), 0, 0, 0);
        if (palette != nullptr) xlate = QvexCreateXlate(palette, BMF_24BPP, 0);
    }

    BRUSHOBJ* brush = pattern != nullptr ? QvexCreatePatternBrush(device, pattern->hsurf, xlate, 0)
                                         : QvexCreateHatchBrush(device, hatch, xlate, 0);
    if (DrvRealizeBrush(brush, target, pattern, nullptr, xlate, hatch)) {
        const auto* realized = static_cast<const BrushRecord*>(brush->pvRbrush);
        if (realized == nullptr || realized->patternSide != 32) std::abort();
        if (!(realized->kind == 2 && realized->bitsPerPixel == 1) && !(realized->kind == 3 && realized->bitsPerPixel == 24))
            std::abort();
        if (!SetBrush(pdev, realized)) std::abort();
    }

    if (WritePageEndRecord(channel) == nullptr || !FlushChannel(channel) || !WritePageEndBlock(channel, nullptr))
        std::abort();
    JobStream stream;
    if (!ReadJobStream(recorder.bytes.data(), recorder.bytes.size(), &stream)) std::abort();
    // The engine keeps surfaces, palettes and devices until they are deleted.
    if (pattern != nullptr) {
        HSURF bitmap = pattern->hsurf;
        EngUnlockSurface(pattern);
        EngDeleteSurface(bitmap);
    }
    EngUnlockSurface(target);
    EngDeleteSurface(device);
    QvexResetEngine();
    if (palette != nullptr) EngDeletePalette(palette);
    QvexDeleteEngineDevice(pdev->engineDevice);
    DestroyStreamPdev(pdev);
    return 0;
}
