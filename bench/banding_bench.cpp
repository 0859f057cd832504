// How fast the band loop ships a banded 600-dpi A4 page (4,960 x 7,016 printable
// pixels) as image records, in monochrome (one bit per pixel) and in colour (24
// bits): the library's part of a banded page, without the engine's rendering.

#include <benchmark/benchmark.h>

#include "gr64/render/banding.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/surfaces.h"
#include "gr64/stream/output_channel.h"
#include "platform/eng_objects.h"
#include "tests/support/pdev_stream_fixture.h"

namespace {

void BM_BandedA4Page(benchmark::State& state) {
    const bool colour = state.range(0) != 0;
    CountingStreamPdev target(true);
    Pdev* pdev = target.pdev;
    pdev->banding = 1;
    pdev->colourProcess = colour ? 2 : 1;
    pdev->colourMode = colour ? 2 : 1;
    pdev->bandAreaWidth = pdev->printableWidth = 4960;
    pdev->bandAreaLength = pdev->printableLength = 7016;
    if (!CreateClipTracker(pdev) || DrvEnableSurface(pdev) == nullptr) {
        state.SkipWithError("no band bitmap");
        return;
    }
    SURFOBJ* band = EngLockSurface(pdev->surface);
    int64_t bands = 0;
    for (auto _ : state) {
        POINTL origin{0, 0};
        if (!DrvStartBanding(band, &origin)) state.SkipWithError("DrvStartBanding failed");
        // The last band's answer is the page send's, which is not measured here.
        while (!(origin.x == -1 && origin.y == -1)) {
            DrvNextBand(band, &origin);
            ++bands;
        }
        if (!FlushChannel(&pdev->channel)) state.SkipWithError("flush failed");
    }
    state.counters["bands_per_s"] = benchmark::Counter(double(bands), benchmark::Counter::kIsRate);
    state.counters["bands_per_page"] = double(bands) / double(state.iterations());
    state.counters["image_bytes_per_page"] = double(target.recorder.byteCount) / double(state.iterations());
    EngUnlockSurface(band);
    DrvDisableSurface(pdev);
}
BENCHMARK(BM_BandedA4Page)->Arg(0)->Arg(1)->ArgNames({"colour"})->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
