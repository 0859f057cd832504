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
// Speed: a blit's image record is as large as its part on the page (up to 360 KB
// here), and the engine stand-in draws work bitmaps pixel by pixel; the records
// are then walked and checked again. The stream recorder is kept for the run and
// its pieces are joined by memcpy (a range insert moves one byte at a time under
// the address sanitizer). Writing the image records' rows and joining them again
// from their blocks were each a fifth of the time on a page of 600 x 800, and a
// copy of each record's bytes for a full read a tenth.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, the CPU time of
// a run of the corpus alone taken off): 749 at a load of 35 on 8 processors (3,000
// inputs), 411 to 783 at a load of 24 (1,500 inputs, three runs); 218 to 263 before
// at a load of 26 to 27 (1,500 inputs, three runs), with the page of 600 x 800 and
// the full read.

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
// page, drawn pixel by pixel by the engine stand-in, and its image record is as
// large, written row by row and joined again from its blocks by the reader. The
// coordinates reach far past any page, so the clipping at its edges is the same.
constexpr LONG kPageWidth = 300, kPageLength = 400;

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
    // Read for the summary: every block and record is walked and checked as in a
    // full read (job_stream holds the two reads to the same answer), without a copy
    // of each image record's bytes that nothing here looks at.
    JobStream stream;
    if (!ReadJobStream(recorder.bytes.data(), recorder.bytes.size(), &stream, JobStreamDetail::Summary)) std::abort();
    EngUnlockSurface(target);
    EngDeleteSurface(device);
    QvexResetEngine();
    DeleteDrawingPalettes();
    QvexDeleteEngineDevice(pdev->engineDevice);
    DestroyStreamPdev(pdev);
    return 0;
}
