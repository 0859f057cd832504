// How fast drawing becomes records: a page of 10,000 stroked Bézier paths with a
// styled pen, the pen of a styled line alone, and a 24-bit 5,000 x 7,000 stretch
// through the work bitmap and through the row-by-row path.

#include <benchmark/benchmark.h>

#include <cstring>

#include "gr64/render/drawing_records.h"
#include "gr64/render/image_render.h"
#include "gr64/render/path_records.h"
#include "gr64/render/pen_records.h"
#include "gr64/stream/display_list_records.h"
#include "platform/eng_objects.h"
#include "tests/support/pdev_stream_fixture.h"

namespace {

// Times the steps from drawing call to record, with target and input built before each timed loop
// so that their set-up is not counted. The path benchmark takes line attributes through pen, pen
// state and path record, then flushes the channel once a page; the pen benchmark repeats only the
// first of those steps. Both stretch benchmarks share one body and differ only in whether a bitmap
// creation is made to fail.
LINEATTRS StyledLine(FLOAT_LONG* style) {
    LINEATTRS attrs{};
    attrs.fl = LA_STYLED;
    attrs.eMiterLimit = 10.0f;
    // Must match the caller's array: only its pointer is stored below, so the array has to hold
    // four entries and outlive the returned attributes.
    attrs.cstyle = 4;
    attrs.pstyle = style;
    return attrs;
}

void BM_StyledBezierPathPage(benchmark::State& state) {
    constexpr int kPaths = 10000;
    CountingStreamPdev target(true);
    FLOAT_LONG style[4] = {{.l = 5}, {.l = 2}, {.l = 1}, {.l = 2}};
    LINEATTRS attrs = StyledLine(style);
    PATHOBJ* path = QvexCreatePath(0);
    QvexPathMoveTo(path, POINTFIX{160, 160});
    for (int i = 0; i < 4; ++i) {
        // Each curve starts where the last one ended: the first runs from (160, 160) to (480,
        // 480), the fourth ends at (672, 480).
        const POINTFIX curve[] = {{320 + i * 64, 160}, {320 + i * 64, 480}, {480 + i * 64, 480}};
        QvexPathBeziersTo(path, curve, 3);
    }
    for (auto _ : state) {
        for (int i = 0; i < kPaths; ++i) {
            PenAttributes pen;
            BOOL geometric;
            // The order matters: the pen is filled in first, then its state is emitted, then the
            // path. The masked index repeats after 256 paths, so 10,000 paths make 39 full rounds
            // and 16 more.
            if (!PrepareLinePen(target.pdev, &attrs, ULONG(i & 0xFF), nullptr, &pen, &geometric) ||
                !EmitPenState(target.pdev, &pen) || EmitPathRecord(target.pdev, path, PATH_MODE_STROKE) == nullptr)
                state.SkipWithError("no record");
        }
        if (!FlushChannel(&target.pdev->channel)) state.SkipWithError("flush failed");
    }
    // Counts paths, not pages, so the rate printed is paths per second.
    state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_StyledBezierPathPage)->Unit(benchmark::kMillisecond);

void BM_PrepareStyledPen(benchmark::State& state) {
    CountingStreamPdev target(true);
    FLOAT_LONG style[4] = {{.l = 5}, {.l = 2}, {.l = 1}, {.l = 2}};
    LINEATTRS attrs = StyledLine(style);
    for (auto _ : state) {
        PenAttributes pen;
        BOOL geometric;
        benchmark::DoNotOptimize(PrepareLinePen(target.pdev, &attrs, 0, nullptr, &pen, &geometric));
        // Keeps the compiler from dropping the dash pattern as an unused result.
        benchmark::DoNotOptimize(pen.dashPattern);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrepareStyledPen);

// A 24-bit 5,000 x 7,000 source stretched onto a page; with `rows` the work bitmap
// cannot be made and the source goes row by row.
void StretchLarge(benchmark::State& state, bool rows) {
    constexpr LONG kWidth = 5000, kHeight = 7000;
    CountingStreamPdev target(true);
    HSURF bitmap = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{kWidth, kHeight}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
    SURFOBJ* source = EngLockSurface(bitmap);
    std::memset(source->pvBits, 0x5A, source->cjBits);
    const RECTL part{0, 0, kWidth, kHeight - 1}, dest{0, 0, kWidth, kHeight - 1};
    for (auto _ : state) {
        // Set again in every round, and only after the source bitmap exists, so the source's own
        // creation is not the one that fails.
        if (rows) QvexFailNthBitmapCreation(1);
        if (!RenderStretchBlt(target.pdev, nullptr, source, nullptr, nullptr, &dest, &part, nullptr, nullptr, 0xCCCC))
            state.SkipWithError("no image");
        if (!FlushChannel(&target.pdev->channel)) state.SkipWithError("flush failed");
    }
    // Three bytes a pixel over 6,999 rows: 104,985,000 bytes a round.
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * (kHeight - 1) * 3);
    EngUnlockSurface(source);
    EngDeleteSurface(bitmap);
}
void BM_StretchThroughWorkBitmap(benchmark::State& state) {
    StretchLarge(state, false);
}
void BM_StretchRowByRow(benchmark::State& state) {
    StretchLarge(state, true);
}
BENCHMARK(BM_StretchThroughWorkBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchRowByRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
