// How fast the job stream is built: a page of 200,000 rectangle records appended and
// flushed through a counting write function, a 5,000 x 7,000 24-bit image in the
// batched form, and the compression of typical glyph bitmaps.

#include <benchmark/benchmark.h>

#include <vector>

#include "gr64/stream/display_list_records.h"
#include "gr64/stream/glyph_compression.h"
#include "gr64/stream/image_records.h"
#include "tests/support/pdev_stream_fixture.h"

namespace {

// One target serves all iterations, so the channel carries on from the previous flush instead of
// being set up again inside the timing.
void BM_RectanglePage(benchmark::State& state) {
    constexpr int kRecords = 200000;
    CountingStreamPdev target;
    OutputChannel* channel = &target.pdev->channel;
    for (auto _ : state) {
        for (int i = 0; i < kRecords; ++i) {
            // The two remainders spread the 20 x 10 rectangles over the page: i = 5000 gives left
            // 1000, top 5000, right 1020, bottom 5010. Positions repeat after 12,000 records.
            RECTL rect{i % 4000, i % 6000, i % 4000 + 20, i % 6000 + 10};
            if (WriteFillRectRecord(channel, &rect, &rect, RECT_KIND_FILL) == nullptr) state.SkipWithError("no record");
        }
        if (!FlushChannel(channel)) state.SkipWithError("flush failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // The byte rate assumes 40 bytes a record, 8,000,000 an iteration; it is not read back from
    // the channel, so it must follow any change in record size.
    state.SetBytesProcessed(state.iterations() * kRecords * 40);
}
BENCHMARK(BM_RectanglePage)->Unit(benchmark::kMillisecond);

void BM_BatchedImage24(benchmark::State& state) {
    // Rows are padded to whole 32-bit units: 5000 * 24 = 120,000 bits is exactly 3,750 units,
    // hence 15,000 bytes.
    constexpr DWORD kWidth = 5000, kHeight = 7000, kRowBytes = (kWidth * 24 + 31) / 32 * 4;
    std::vector<BYTE> bits(size_t(kRowBytes) * kHeight);
    // The cast wraps modulo 256, and as 31 is odd the bytes run through all 256 values before
    // repeating.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = BYTE(i * 31);
    CountingStreamPdev target;
    OutputChannel* channel = &target.pdev->channel;
    for (auto _ : state) {
        if (WriteImageRecord(channel, 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, 4, bits.data(), nullptr, FALSE) ==
            nullptr)
            state.SkipWithError("no image");
        if (!FlushChannel(channel)) state.SkipWithError("flush failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bits.size()));
}
BENCHMARK(BM_BatchedImage24)->Unit(benchmark::kMillisecond);

// Glyph-like bitmaps: rings and bars of several sizes, one bit per pixel.
std::vector<std::vector<BYTE>> TypicalGlyphs(std::vector<DWORD>* rowBytes) {
    // Glyphs and rowBytes are parallel lists, so each size pushes its row width twice, once for
    // the ring and once for the bars.
    std::vector<std::vector<BYTE>> glyphs;
    for (int size : {16, 24, 32, 48, 64, 100}) {
        int bytes = (size + 7) / 8;
        std::vector<BYTE> ring(size_t(bytes) * size, 0), bars(size_t(bytes) * size, 0);
        // Squared radii avoid a square root: size 24 keeps distances squared from 64 to 115.
        int c = size / 2, inner = size * size / 9, outer = size * size / 5;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int r = (x - c) * (x - c) + (y - c) * (y - c);
                // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
                if (r >= inner && r <= outer) ring[y * bytes + x / 8] |= BYTE(0x80 >> (x % 8));
                if (x < size / 6 || (y > size / 2 - size / 12 && y < size / 2 + size / 12))
                    bars[y * bytes + x / 8] |= BYTE(0x80 >> (x % 8));
            }
        }
        glyphs.push_back(ring);
        glyphs.push_back(bars);
        rowBytes->push_back(DWORD(bytes));
        rowBytes->push_back(DWORD(bytes));
    }
    return glyphs;
}

void BM_GlyphCompression(benchmark::State& state) {
    std::vector<DWORD> rowBytes;
    std::vector<std::vector<BYTE>> glyphs = TypicalGlyphs(&rowBytes);
    std::vector<BYTE> out(65536);
    size_t input = 0, encoded = 0;
    for (const auto& glyph : glyphs) input += glyph.size();
    for (auto _ : state) {
        // Reset on each pass, so the ratio compares one pass's output with one pass's input.
        encoded = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            // The height comes back from the buffer size: 1,300 bytes at 13 a row is 100 rows.
            DWORD rows = DWORD(glyphs[i].size() / rowBytes[i]);
            encoded += TryCompressGlyphBits(glyphs[i].data(), rows, rowBytes[i], out.data(), DWORD(out.size()));
        }
        benchmark::DoNotOptimize(encoded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input));
    state.counters["ratio"] = double(encoded) / double(input);
}
BENCHMARK(BM_GlyphCompression);

}  // namespace

BENCHMARK_MAIN();
