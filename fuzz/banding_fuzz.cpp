// Fuzz target: the band loop of a banded page. The page's printable size and colour
// come from the settings an application hands in; the engine renders the
// application's drawing into the band bitmap band by band, and each finished band
// leaves as image records at its place on the page, the page sent after the last.
// No band may be read or written outside the band bitmap, the loop must end after
// the page's last band, and a page sent whole must read back.
//
// Input: byte 0 holds switches (bit 0: monochrome colour mode, bit 1: colour
// process 1, bit 2: EMF spooling without a page start, bit 3: the page read back
// whole with its records rather than for its summary, bit 4: the driver's own band
// on a small page rather than the harness's band of few rows); then the band area's
// width and length (16 bits each, bounded below; a colour page is narrower); then,
// without bit 4, a byte for the band's rows (1 to 64); then per band a count byte
// (modulo 4) of drawing calls made on that band (see drawing_calls.cpp). Missing
// bytes read as zero.
//
// Speed: an input costs what its large blocks cost the sanitizer's allocator more
// than what it draws or copies. A block over 128 KB is mapped fresh for each page and
// unmapped when the quarantine lets it go, and on this machine each such block's
// first touches, shadow poisoning and unmapping cost more than the copying: the
// driver's band of about 300 KB, its image records and the reader's join of each made
// a page of several bands 30 to 50 ms, and a path claiming tens of thousands of
// curves made the driver reserve up to 2.6 MB for it. So the band is the harness's
// (below), a path claims fewer than 3,000 curves, and a page of every size runs in
// about a millisecond. Fuzzing from the committed corpus for a minute, by caller:
// writing the bands' image records about 47% (filling their rows 39%), reading the
// page back 40% (decoding the image records 24%); by kind, the coverage's comparison
// tracing 38% (most of it in those two, whose rows and fields the input shapes), the
// sanitizer's runtime 17% (its quarantine under 2%), the memory calls a tenth and
// the kernel's faults and unmapping 4%.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 1,500 inputs,
// the CPU time of a run of the corpus alone taken off): 236 at a load of 17 on 8
// processors, 184 to 257 at a load of 35 (three runs), short of 300. In a profile of
// 800 inputs the bands' copies into image records are 12% of the time, the page's
// read back 5%, libFuzzer's feature bookkeeping 11%; the rest is the sanitizer's
// handling of the large blocks above, which the band of the harness already keeps
// small.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/drawing_calls.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/render/banding.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/surfaces.h"
#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "platform/eng_objects.h"
#include "tests/support/pdev_stream_fixture.h"
#include "tools/job_stream_reader.h"

namespace {

// The page's largest sizes. A colour page of more than about 870 rows at the widest
// holds more than the channel's 1 MB, so the channel flushes inside the page.
constexpr LONG kMostWidth = 6000, kMostColourWidth = 400, kMostLength = 960;
// The band is one the harness makes the way the driver makes its own, but of 1 to 64
// rows from the input: the band loop takes its band's height from the bitmap, so a
// page goes through as many bands (an exact end among them) as with the driver's
// band, at tens of kilobytes a band. The driver's band holds about 300 KB, which the
// sanitizer's allocator maps fresh for every page (with the image records as large
// and the reader's join of each), and made a page of several bands cost 30 to 50 ms.
// Switch bit 4 asks for the driver's own band from DrvEnableSurface instead, on a
// small page, so that its band stays under 100 KB.
constexpr LONG kMostSmallBandRows = 64;
// A path claims at most this many curves, so that the 40 bytes a claimed curve the
// driver reserves stay in a block under 128 KB; higher claims take no other road in
// the band loop (the drawing target makes them).
constexpr ULONG kMostClaimedCurves = 3000;
constexpr LONG kDriverBandWidth = 1024, kDriverBandColourWidth = 128, kDriverBandLength = 256;

// The band the driver would make for the page, `rows` high, associated with the
// device as DrvEnableSurface associates its own.
HSURF MakeSmallBand(Pdev* pdev, LONG rows) {
    const bool monochrome = pdev->colourProcess == 1 && pdev->colourMode == 1;
    const ULONG format = monochrome ? BMF_1BPP : BMF_24BPP;
    const LONG width = pdev->bandAreaWidth;
    HBITMAP bitmap = EngCreateBitmap(SIZEL{width, rows}, static_cast<LONG>(RowBytesForFormat(format, width)), format,
                                     BMF_TOPDOWN, nullptr);
    if (bitmap == nullptr || !EngMarkBandingSurface(bitmap)) std::abort();
    pdev->surface = bitmap;
    if (!EngAssociateSurface(bitmap, pdev->engineDevice, kBandHooks)) std::abort();
    return bitmap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    DrawingReader in(data, size);
    const uint8_t switches = in.Byte();
    const bool monochrome = (switches & 3) == 3;
    const bool driverBand = (switches & 16) != 0;
    const LONG mostWidth = monochrome ? (driverBand ? kDriverBandWidth : kMostWidth)
                                      : (driverBand ? kDriverBandColourWidth : kMostColourWidth);
    const LONG width = static_cast<LONG>(in.Word(2) % mostWidth) + 1;
    const LONG length = static_cast<LONG>(in.Word(2) % (driverBand ? kDriverBandLength : kMostLength)) + 1;
    const LONG bandRows = driverBand ? 0 : static_cast<LONG>(in.Byte() % kMostSmallBandRows) + 1;
    // A driver's band is at least 32 rows; a page has at most length / rows + 1 bands,
    // and a loop that goes on past that has lost the page's end.
    const int mostBands = static_cast<int>(length / (driverBand ? 32 : bandRows)) + 2;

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
    pdev->banding = 1;
    pdev->colourMode = (switches & 1) ? 1 : 2;
    pdev->colourProcess = (switches & 2) ? 1 : 2;
    pdev->emfSpooling = (switches & 4) ? 1 : 0;
    pdev->printableWidth = pdev->bandAreaWidth = width;
    pdev->printableLength = pdev->bandAreaLength = length;
    DRVENABLEDATA table{};
    if (!DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof(table), &table)) std::abort();
    pdev->engineDevice = QvexCreateEngineDevice(&table, pdev);
    HSURF surface = driverBand ? DrvEnableSurface(pdev) : MakeSmallBand(pdev, std::min(bandRows, length));
    if (surface == nullptr) std::abort();
    SURFOBJ* band = EngLockSurface(surface);
    OutputChannel* channel = &pdev->channel;
    if (band == nullptr || !CreateClipTracker(pdev) || !WriteJobStartBlock(channel, nullptr) ||
        !WritePageStartBlock(channel, nullptr) || WritePageSetupRecord(channel, width, length, 600, 600) == nullptr)
        std::abort();
    pdev->flags |= PDEV_PAGE_OPEN;
    bool sent = false;
    {
        DrawingObjects objects;
        objects.mostClaimedCurves = kMostClaimedCurves;
        POINTL origin{-5, -5};
        bool going = DrvStartBanding(band, &origin) != FALSE;
        if (going && (origin.x != 0 || origin.y != 0)) std::abort();
        for (int bands = 0; going; ++bands) {
            if (bands == mostBands) std::abort();
            for (uint8_t calls = in.Byte() % 4; calls > 0; --calls) MakeDrawingCall(in, band, surface, objects);
            const LONG y = origin.y;
            going = DrvNextBand(band, &origin) != FALSE;
            if (origin.x == -1 && origin.y == -1) {
                sent = going;
                break;
            }
            // The next band starts below this one, within the page.
            if (going && (origin.x != 0 || origin.y <= y || origin.y > length)) std::abort();
        }
    }
    if (sent) {
        // The summary read makes every check the full one does without copying the
        // page's records; bit 3 asks for the full read, which keeps them.
        const JobStreamDetail detail = (switches & 8) ? JobStreamDetail::Full : JobStreamDetail::Summary;
        JobStream stream;
        if (!ReadJobStream(recorder.bytes.data(), recorder.bytes.size(), &stream, detail) || stream.pages.size() != 1)
            std::abort();
    }
    EngUnlockSurface(band);
    DrvDisableSurface(pdev);
    QvexResetEngine();
    DeleteDrawingPalettes();
    QvexDeleteEngineDevice(pdev->engineDevice);
    DestroyStreamPdev(pdev);
    return 0;
}
