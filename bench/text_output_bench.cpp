// How fast text becomes records: a page of 5,000 glyphs (100 lines of 50) through the
// text hook as glyph strings on a first page (every glyph defined) and on a page
// whose glyphs are cached already, glyph by glyph (rotated), and as device-font text.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gr64/render/clip_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/glyph_cache.h"
#include "gr64/stream/output_channel.h"
#include "gr64/text/text_output.h"
#include "platform/eng_objects.h"
#include "tests/support/pdev_stream_fixture.h"

namespace {

// Four benchmarks share one routine, TextPage, and differ only in the Form they pass. It builds
// the strings, font and brush once, then draws the same page through DrvTextOut for each
// iteration. The glyph cache and font state live in the device and carry over between pages, so
// they are reset off the clock before each timed page.
constexpr int kLines = 100;
constexpr int kGlyphsPerLine = 50;
constexpr int kGlyphs = kLines * kGlyphsPerLine;

enum class Form { StringFirstPage, StringCached, GlyphByGlyph, DeviceFont };

// One text line of printable characters, 12 pixels apart.
STROBJ* Line(int line) {
    QvexStringSpec spec;
    spec.accel = SO_HORIZONTAL;
    for (int i = 0; i < kGlyphsPerLine; ++i) {
        const char16_t c = static_cast<char16_t>(0x21 + (line * 7 + i) % 94);
        spec.text.push_back(c);
        spec.glyphs.push_back(c);
        spec.positions.push_back(POINTL{100 + 12 * i, 100 + 60 * line});
    }
    spec.background = RECTL{100, 100 + 60 * line - 40, 100 + 12 * kGlyphsPerLine, 100 + 60 * line + 10};
    return QvexCreateString(spec);
}

void TextPage(benchmark::State& state, Form form) {
    CountingStreamPdev target;
    Pdev* pdev = target.pdev;
    // SkipWithError does not leave the function: the timed loop is then not entered, and the
    // cleanup at the end still runs.
    if (!CreateClipTracker(pdev)) state.SkipWithError("no clip tracker");
    pdev->systemVersion.dwMajorVersion = 10;
    pdev->glyphDownload = form == Form::DeviceFont ? 0 : 1;
    QvexFontSpec spec;
    spec.emHeight = 48;
    const float scale = 48.0f / 2048;
    // Both matrices scale 2048 font units to 48; the first has a zero diagonal, which makes it a
    // quarter turn.
    spec.transform = form == Form::GlyphByGlyph ? XFORML{0.0f, -scale, scale, 0.0f, 0.0f, 0.0f}
                                                : XFORML{scale, 0.0f, 0.0f, scale, 0.0f, 0.0f};
    FONTOBJ* font = QvexCreateFont(spec);
    std::vector<STROBJ*> lines;
    for (int i = 0; i < kLines; ++i) lines.push_back(Line(i));
    BRUSHOBJ* black = QvexCreateSolidBrush(0, 0);
    SURFOBJ surface{};
    surface.dhpdev = pdev;
    POINTL origin{0, 0};
    auto drawPage = [&] {
        for (STROBJ* line : lines)
            if (!DrvTextOut(&surface, line, font, nullptr, nullptr, nullptr, black, nullptr, &origin, 0x0D0D))
                state.SkipWithError("text not drawn");
        // Flushing belongs to the page, so its cost is timed and a warm-up page's output is out
        // before the byte count is read.
        if (!FlushChannel(&pdev->channel)) state.SkipWithError("flush failed");
    };
    size_t pageBytes = 0;
    for (auto _ : state) {
        // Each page states its font and glyphs anew, as after a page end.
        state.PauseTiming();
        ClearGlyphCache(pdev);
        pdev->drawingState.fontValid = FALSE;
        // This untimed draw must follow the reset above, which would otherwise empty the cache it
        // fills.
        if (form == Form::StringCached) drawPage();
        const size_t before = target.recorder.byteCount;
        state.ResumeTiming();
        drawPage();
        // Overwritten each time, so the counter reports the last page alone.
        pageBytes = target.recorder.byteCount - before;
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
    // Takes the glyphs of one iteration, unlike SetItemsProcessed, which needs the total.
    state.counters["glyphs/s"] = benchmark::Counter(double(kGlyphs), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["page bytes"] = double(pageBytes);
    QvexDeleteBrush(black);
    for (STROBJ* line : lines) QvexDeleteString(line);
    QvexDeleteFont(font);
    QvexResetEngine();
}

void BM_GlyphStringFirstPage(benchmark::State& state) {
    TextPage(state, Form::StringFirstPage);
}
void BM_GlyphStringCachedPage(benchmark::State& state) {
    TextPage(state, Form::StringCached);
}
void BM_GlyphByGlyphPage(benchmark::State& state) {
    TextPage(state, Form::GlyphByGlyph);
}
void BM_DeviceFontPage(benchmark::State& state) {
    TextPage(state, Form::DeviceFont);
}
BENCHMARK(BM_GlyphStringFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphStringCachedPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphByGlyphPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceFontPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
