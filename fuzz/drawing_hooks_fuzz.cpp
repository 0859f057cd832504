// Fuzz target: an application's bitmaps and drawing reaching the graphics library's
// hooks on a running page of a device surface: blits, stretches and copies of
// source bitmaps of any format, size, scan direction, palette and bits, with masks,
// brushes and raster operations; strokes and fills of paths with any pen (width,
// joins, caps, style arrays, transform) and any clip. Nothing may be read outside a
// bitmap, palette, path or style array, and the page's records must read back.
//
// Input: up to eight calls, each an opcode byte and what it reads (see
// drawing_calls.cpp); missing bytes read as zero.
//
// Speed: a blit's image record is as large as its part on the page (up to 1.4 MB
// here), and the engine stand-in draws work bitmaps pixel by pixel; the records
// are then read back whole. The stream recorder is kept for the run and its pieces
// are joined by memcpy (a range insert moves one byte at a time under the address
// sanitizer): some sixty to a hundred inputs a second of a core under the
// sanitizers.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/drawing_calls.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/drawing_hooks.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/surfaces.h"
#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "platform/eng_objects.h"
#include "tests/support/pdev_stream_fixture.h"
#include "tools/job_stream_reader.h"

namespace {

constexpr int kMostCalls = 8;
// A small page: a blit converts through work bitmaps as large as its part on the
// page, drawn pixel by pixel by the engine stand-in.
constexpr LONG kPageWidth = 600, kPageLength = 800;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    // One recorder for the run: its buffer keeps the room the largest page needed,
    // so a page's bytes are not copied into ever larger buffers as they arrive.
    static StreamRecorder recorder;
    recorder.bytes.clear();
    recorder.pieces.clear();
    recorder.byteCount = 0;
    recorder.writes = 0;
    Pdev* pdev = CreateStreamPdev(&recorder);
    if (pdev == nullptr) std::abort();
    pdev->pageCounter = 1;
    pdev->printableWidth = pdev->bandAreaWidth = kPageWidth;
    pdev->printableLength = pdev->bandAreaLength = kPageLength;
    DRVENABLEDATA table{};
    if (!DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof(table), &table)) std::abort();
    pdev->engineDevice = QvexCreateEngineDevice(&table, pdev);
    HSURF device = EngCreateDeviceSurface(static_cast<DHSURF>(pdev), SIZEL{kPageWidth, kPageLength}, BMF_24BPP);
    if (device == nullptr || !EngAssociateSurface(device, pdev->engineDevice, kDeviceHooks)) std::abort();
    SURFOBJ* target = EngLockSurface(device);
    OutputChannel* channel = &pdev->channel;
    if (!CreateClipTracker(pdev) || !WriteJobStartBlock(channel, nullptr) || !WritePageStartBlock(channel, nullptr) ||
        WritePageSetupRecord(channel, kPageWidth, kPageLength, 600, 600) == nullptr)
        std::abort();
    {
        DrawingObjects objects;
        DrawingReader in(data, size);
        for (int i = 0; i < kMostCalls && !in.AtEnd(); ++i) MakeDrawingCall(in, target, device, objects);
    }
    if (WritePageEndRecord(channel) == nullptr || !FlushChannel(channel) || !WritePageEndBlock(channel, nullptr))
        std::abort();
    JobStream stream;
    if (!ReadJobStream(recorder.bytes.data(), recorder.bytes.size(), &stream)) std::abort();
    EngUnlockSurface(target);
    EngDeleteSurface(device);
    QvexResetEngine();
    DeleteDrawingPalettes();
    QvexDeleteEngineDevice(pdev->engineDevice);
    DestroyStreamPdev(pdev);
    return 0;
}
