// The engine's block transfers on bitmaps, checked pixel by pixel: raster
// operations on 1-bit and 24-bit targets, masks, sources through their
// translation, brushes, clips, stretches, halftoning, and rectangles that reach
// past the bitmaps.

#include <gtest/gtest.h>

#include <vector>

#include "platform/eng_objects.h"
#include "platform/winddi.h"
#include "tests/platform/eng_bitmap_helpers.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using EngBlitTest = MachineRootTest;

// Exercises the engine's transfer calls on tiny bitmaps whose result can be worked out by hand.
// The tests fill bitmaps through NewBitmap and Put, make one engine call, and read the target back
// with Get or CountSet, so a fault in the engine's own pixel access cannot hide itself. New
// bitmaps start zeroed, which makes a pixel the engine left alone recognisable as 0. A ROP4
// carries two raster codes: the low byte applies where the mask is set, the high byte where it is
// clear, and repeating one code in both bytes makes the mask irrelevant.
TEST_F(EngBlitTest, Rop3CodesCombinePatternSourceAndTargetBitwise) {
    // Each expectation recomputes the raster code as a plain bit operation on pattern, source and
    // target. For 0x66 at 24 bits and x 0, that is 0xFFFF00 ^ 0x00FF00 = 0xFF0000.
    struct Case {
        ULONG rop;
        ULONG (*expect)(ULONG p, ULONG s, ULONG d);
    } cases[] = {
        {0xCC, [](ULONG, ULONG s, ULONG) { return s; }},       {0x66, [](ULONG, ULONG s, ULONG d) { return s ^ d; }},
        {0xF0, [](ULONG p, ULONG, ULONG) { return p; }},       {0x88, [](ULONG, ULONG s, ULONG d) { return s & d; }},
        {0xEE, [](ULONG, ULONG s, ULONG d) { return s | d; }},
    };
    // In the 1-bit row, target 0 1 0 1 against source 0 0 1 1 passes through all four source and
    // target pairs, with the pattern bit held at 1.
    struct Format {
        ULONG format;
        ULONG brush;
        std::vector<ULONG> dest, src;
    } formats[] = {
        {BMF_1BPP, 1, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {BMF_24BPP, 0x123456, {0x00FF00, 0xFF00FF, 0x0F0F0F, 0xFFFFFF}, {0xFFFF00, 0x00FF0F, 0xF0F0F0, 0x000000}},
    };
    for (const Format& f : formats) {
        for (const Case& c : cases) {
            SURFOBJ* target = NewBitmap(4, 1, f.format);
            // The source is one pixel wider and is read from x 1, so a transfer that ignored the
            // source point would pick up the zero in column 0 and shift the rest.
            SURFOBJ* source = NewBitmap(5, 1, f.format);
            for (LONG x = 0; x < 4; ++x) {
                Put(target, x, 0, f.dest[x]);
                Put(source, x + 1, 0, f.src[x]);
            }
            BRUSHOBJ* brush = QvexCreateSolidBrush(f.brush, 0);
            RECTL rect = {0, 0, 4, 1};
            POINTL from = {1, 0};
            // The same code goes into both bytes of the ROP4, since no mask is passed.
            ASSERT_TRUE(EngBitBlt(target, source, nullptr, nullptr, nullptr, &rect, &from, nullptr, brush, nullptr,
                                  c.rop | c.rop << 8));
            // Cuts the expected value down to the bits a pixel of the format can hold.
            ULONG mask = f.format == BMF_1BPP ? 1 : 0xFFFFFF;
            for (LONG x = 0; x < 4; ++x) {
                EXPECT_EQ(Get(target, x, 0), c.expect(f.brush, f.src[x], f.dest[x]) & mask)
                    << "rop " << std::hex << c.rop << " format " << f.format << " x " << x;
            }
        }
    }
}

// The two cases swap the codes 0xCC (source) and 0xAA (keep target), so an engine that confused
// foreground with background would fail both.
TEST_F(EngBlitTest, MaskChoosesForegroundWhereSetAndBackgroundWhereClear) {
    struct {
        ROP4 rop4;
        ULONG whereSet, whereClear;
    } cases[] = {{0xAACC, 0x111111, 0x999999}, {0xCCAA, 0x999999, 0x111111}};
    for (auto c : cases) {
        SURFOBJ* target = NewBitmap(4, 1, BMF_24BPP);
        SURFOBJ* source = NewBitmap(4, 1, BMF_24BPP);
        // Wider than the target, so that the mask point can be something other than the origin:
        // target x reads mask x + 2.
        SURFOBJ* mask = NewBitmap(6, 1, BMF_1BPP);
        for (LONG x = 0; x < 4; ++x) {
            Put(target, x, 0, 0x999999);
            Put(source, x, 0, 0x111111);
        }
        // Mask bits 1 0 1 0 from mask point (2, 0).
        Put(mask, 2, 0, 1);
        // Mask columns 2 and 4 fall on target columns 0 and 2, which is why the even columns are
        // expected to be the set ones.
        Put(mask, 4, 0, 1);
        RECTL rect = {0, 0, 4, 1};
        POINTL from = {0, 0}, maskAt = {2, 0};
        ASSERT_TRUE(EngBitBlt(target, source, mask, nullptr, nullptr, &rect, &from, &maskAt, nullptr, nullptr, c.rop4));
        for (LONG x = 0; x < 4; ++x) {
            EXPECT_EQ(Get(target, x, 0), x % 2 == 0 ? c.whereSet : c.whereClear) << std::hex << c.rop4 << " x " << x;
        }
    }
    // Without a mask the foreground code applies everywhere.
    SURFOBJ* target = NewBitmap(2, 1, BMF_8BPP);
    SURFOBJ* source = NewBitmap(2, 1, BMF_8BPP);
    Put(source, 0, 0, 7);
    Put(source, 1, 0, 7);
    RECTL rect = {0, 0, 2, 1};
    POINTL from = {0, 0};
    // Were the high byte 0xAA used here, the zeroed target would stay 0 instead of taking the
    // source's 7.
    ASSERT_TRUE(EngBitBlt(target, source, nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr, nullptr, 0xAACC));
    EXPECT_EQ(Get(target, 0, 0), 7u);
    EXPECT_EQ(Get(target, 1, 0), 7u);
}

TEST_F(EngBlitTest, SourcesAreTranslatedIntoTheTargetFormat) {
    // A 4-bit source through its palette.
    std::vector<ULONG> colors(16);
    // Puts the index in the top hex digit and a fixed tail below it: entry 3 is 0x300A0B. The tail
    // makes even entry 0 differ from an untouched target pixel.
    for (ULONG i = 0; i < 16; ++i) colors[i] = i * 0x100000 + 0x0A0B;
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, 16, colors.data(), 0, 0, 0);
    XLATEOBJ* xlate = QvexCreateXlate(palette, BMF_24BPP, 0);
    SURFOBJ* source = NewBitmap(3, 1, BMF_4BPP);
    Put(source, 0, 0, 3);
    Put(source, 1, 0, 15);
    Put(source, 2, 0, 0);
    SURFOBJ* target = NewBitmap(3, 1, BMF_24BPP);
    RECTL rect = {0, 0, 3, 1};
    POINTL from = {0, 0};
    ASSERT_TRUE(EngCopyBits(target, source, nullptr, xlate, &rect, &from));
    EXPECT_EQ(Get(target, 0, 0), 0x300A0Bu);
    EXPECT_EQ(Get(target, 1, 0), 0xF00A0Bu);
    EXPECT_EQ(Get(target, 2, 0), 0x000A0Bu);

    // A 16-bit source is 5-5-5 and widens to full bytes.
    SURFOBJ* wide = NewBitmap(3, 1, BMF_16BPP);
    Put(wide, 0, 0, 0x7C00);  // red
    Put(wide, 1, 0, 0x03E0);  // green
    // Five bits widen by repeating their top bits at the bottom: 16 becomes 16 << 3 | 16 >> 2 =
    // 132, or 0x84. A plain shift would give 0x80, and full red would stop at 0xF8.
    Put(wide, 2, 0, 0x0010);  // half blue
    SURFOBJ* target32 = NewBitmap(3, 1, BMF_32BPP);
    ASSERT_TRUE(EngCopyBits(target32, wide, nullptr, nullptr, &rect, &from));
    EXPECT_EQ(Get(target32, 0, 0), 0xFF0000u);
    EXPECT_EQ(Get(target32, 1, 0), 0x00FF00u);
    EXPECT_EQ(Get(target32, 2, 0), 0x000084u);

    // Colours into an 8-bit target without a table become their grey level.
    SURFOBJ* grey = NewBitmap(3, 1, BMF_8BPP);
    ASSERT_TRUE(EngCopyBits(grey, wide, nullptr, nullptr, &rect, &from));
    // Only red is set, at full strength, and counts for 30 per cent of the grey: 255 * 30 / 100 is
    // 76 in integer arithmetic.
    EXPECT_EQ(Get(grey, 0, 0), 0xFFu * 30 / 100);
}

TEST_F(EngBlitTest, HatchAndPatternBrushesTileFromTheBrushOrigin) {
    SURFOBJ* target = NewBitmap(8, 8, BMF_8BPP);
    ULONG twoColors[2] = {0x40, 0xC0};  // foreground, background
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, twoColors, 0, 0, 0);
    XLATEOBJ* xlate = QvexCreateXlate(palette, BMF_8BPP, 0);
    BRUSHOBJ* hatch = QvexCreateHatchBrush(target->hsurf, HS_VERTICAL, xlate, 0);
    RECTL rect = {0, 0, 8, 8};
    // The hatch line sits in column 4 of its 8-pixel cell, so an origin of x 1 moves it to target
    // column 5.
    POINTL origin = {1, 0};
    // Code 0xF0 reads only the pattern, so neither a source nor a source point is needed.
    ASSERT_TRUE(EngBitBlt(target, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, hatch, &origin, 0xF0F0));
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(Get(target, x, 3), x == 5 ? 0x40u : 0xC0u) << x;

    SURFOBJ* tile = NewBitmap(2, 2, BMF_8BPP);
    Put(tile, 0, 0, 1);
    Put(tile, 1, 0, 2);
    Put(tile, 0, 1, 3);
    Put(tile, 1, 1, 4);
    BRUSHOBJ* pattern = QvexCreatePatternBrush(target->hsurf, tile->hsurf, nullptr, 0);
    // Target (x, y) reads tile ((x - 1) mod 2, (y - 1) mod 2). Target (0, 0) lies before the
    // origin and must wrap to tile (1, 1), not to a negative index.
    origin = {1, 1};
    // Pattern XOR target: the hatch's rows are known, so the tiling shows through.
    ASSERT_TRUE(EngBitBlt(target, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, pattern, &origin, 0x5A5A));
    EXPECT_EQ(Get(target, 1, 1), 0xC0u ^ 1);
    EXPECT_EQ(Get(target, 2, 1), 0xC0u ^ 2);
    EXPECT_EQ(Get(target, 0, 0), 0xC0u ^ 4);
    // Column 5 carries the hatch foreground, and (5, 2) maps to tile (0, 1), which holds 3.
    EXPECT_EQ(Get(target, 5, 2), 0x40u ^ 3);
}

TEST_F(EngBlitTest, ClipRegionLimitsTheTransfer) {
    SURFOBJ* target = NewBitmap(10, 10, BMF_1BPP);
    // Right and bottom edges are exclusive: the areas are 3 x 3 = 9 and 3 x 4 = 12 pixels, so (2,
    // 2) is drawn and (3, 3) is not.
    RECTL rects[2] = {{0, 0, 3, 3}, {5, 5, 8, 9}};
    CLIPOBJ* clip = QvexCreateClip(rects, 2, 1, {});
    BRUSHOBJ* black = QvexCreateSolidBrush(1, 0);
    // Reaches past the target on all four sides, leaving the clip alone to decide which pixels are
    // set.
    RECTL all = {-4, -4, 20, 20};
    ASSERT_TRUE(EngBitBlt(target, nullptr, nullptr, clip, nullptr, &all, nullptr, nullptr, black, nullptr, 0xF0F0));
    EXPECT_EQ(CountSet(target), 9 + 12);
    EXPECT_EQ(Get(target, 2, 2), 1u);
    EXPECT_EQ(Get(target, 3, 3), 0u);
    EXPECT_EQ(Get(target, 7, 8), 1u);

    // The same array with a count of 1: the second rectangle must be ignored, so only its first 9
    // pixels are drawn.
    CLIPOBJ* one = QvexCreateClip(rects, 1, 2, {});
    SURFOBJ* second = NewBitmap(10, 10, BMF_1BPP);
    ASSERT_TRUE(EngBitBlt(second, nullptr, nullptr, one, nullptr, &all, nullptr, nullptr, black, nullptr, 0xF0F0));
    EXPECT_EQ(CountSet(second), 9);
}

TEST_F(EngBlitTest, RectanglesPastTheBitmapsDrawOnlyInside) {
    SURFOBJ* target = NewBitmap(3, 3, BMF_24BPP);
    SURFOBJ* source = NewBitmap(2, 2, BMF_24BPP);
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 2; ++x) Put(source, x, y, 0xABCDEF);
    RECTL huge = {-100, -100, 1000, 1000};
    POINTL from = {-101, -101};  // target (0, 0) reads source (-1, -1): outside
    ASSERT_TRUE(EngCopyBits(target, source, nullptr, nullptr, &huge, &from));
    EXPECT_EQ(Get(target, 0, 0), 0u);
    // Target x reads source -101 + (x + 100) = x - 1, so the 2 x 2 source lands on target columns
    // and rows 1 and 2.
    EXPECT_EQ(Get(target, 1, 1), 0xABCDEFu);
    EXPECT_EQ(Get(target, 2, 2), 0xABCDEFu);
    // Reads source (1, -1): the column exists but the row does not, so the pixel stays 0.
    EXPECT_EQ(Get(target, 2, 0), 0u);

    // An overlapping copy inside one bitmap reads the pixels from before it began.
    SURFOBJ* strip = NewBitmap(4, 1, BMF_8BPP);
    for (LONG x = 0; x < 4; ++x) Put(strip, x, 0, x + 1);
    RECTL right = {1, 0, 4, 1};
    POINTL left = {0, 0};
    // Shifts 1 2 3 4 right by one. Copying in place from left to right would smear the first pixel
    // into 1 1 1 1; the right answer is 1 1 2 3.
    ASSERT_TRUE(EngCopyBits(strip, strip, nullptr, nullptr, &right, &left));
    EXPECT_EQ(Get(strip, 0, 0), 1u);
    EXPECT_EQ(Get(strip, 1, 0), 1u);
    EXPECT_EQ(Get(strip, 2, 0), 2u);
    EXPECT_EQ(Get(strip, 3, 0), 3u);
}

TEST_F(EngBlitTest, CombinationsNotHandledAnswerFalseAndDrawNothing) {
    SURFOBJ* target = NewBitmap(2, 2, BMF_8BPP);
    // A device surface has no bitmap bits of the engine's for a copy to write to.
    HSURF device = EngCreateDeviceSurface(nullptr, {2, 2}, BMF_8BPP);
    SURFOBJ* deviceObject = EngLockSurface(device);
    SURFOBJ* eightBitMask = NewBitmap(2, 2, BMF_8BPP);
    SURFOBJ* source = NewBitmap(2, 2, BMF_8BPP);
    RECTL rect = {0, 0, 2, 2};
    POINTL at = {0, 0};
    // A source code without a source, followed by a pattern code without a brush.
    EXPECT_FALSE(EngBitBlt(target, nullptr, nullptr, nullptr, nullptr, &rect, &at, nullptr, nullptr, nullptr, 0xCCCC));
    EXPECT_FALSE(EngBitBlt(target, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
    EXPECT_FALSE(EngCopyBits(deviceObject, source, nullptr, nullptr, &rect, &at));
    // A mask has to be a 1-bit bitmap; this one has the right size but 8 bits per pixel.
    EXPECT_FALSE(EngBitBlt(target, source, eightBitMask, nullptr, nullptr, &rect, &at, &at, nullptr, nullptr, 0xAACC));
    // 9 is not one of the stretch modes, which run from 1 to 4.
    EXPECT_FALSE(EngStretchBlt(target, source, nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &rect, nullptr, 9));
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 2; ++x) EXPECT_EQ(Get(target, x, y), 0u);
    // Raster operations that read neither source nor brush need neither.
    EXPECT_TRUE(EngBitBlt(target, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xFFFF));
    // Code 0xFF sets every bit whatever the inputs are, so an 8-bit pixel ends as 0xFF.
    EXPECT_EQ(Get(target, 1, 1), 0xFFu);
}

TEST_F(EngBlitTest, StretchesByNearestPixelAndMirrors) {
    SURFOBJ* source = NewBitmap(4, 2, BMF_8BPP);
    // The value names its place, row in the tens and column in the units, so 12 can only have come
    // from column 2 of row 1.
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 4; ++x) Put(source, x, y, static_cast<ULONG>(10 * y + x));
    // When halving, the sample is taken at the centre of each target pixel: column 0 maps to (0 +
    // 0.5) * 2 = 1 and the single row to row 1, hence 11 and 13. A rectangle with its left and
    // right, or top and bottom, exchanged asks for mirroring.
    struct {
        RECTL dest, src;
        LONG width, height;
        std::vector<ULONG> expect;  // row by row
    } cases[] = {
        // Twice the size: each source pixel becomes 2 x 2.
        {{0, 0, 8, 4}, {0, 0, 4, 2}, 8, 4,
         {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3, 10, 10, 11, 11, 12, 12, 13, 13, 10, 10, 11, 11, 12, 12, 13, 13}},
        // Half the size: every other pixel.
        {{0, 0, 2, 1}, {0, 0, 4, 2}, 2, 1, {11, 13}},
        // Mirrored left to right by the target rectangle, top to bottom by the source.
        {{4, 0, 0, 2}, {0, 2, 4, 0}, 4, 2, {13, 12, 11, 10, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        SURFOBJ* target = NewBitmap(c.width, c.height, BMF_8BPP);
        RECTL dest = c.dest, src = c.src;
        ASSERT_TRUE(EngStretchBlt(target, source, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr,
                                  COLORONCOLOR));
        for (LONG y = 0; y < c.height; ++y)
            for (LONG x = 0; x < c.width; ++x)
                EXPECT_EQ(Get(target, x, y), c.expect[y * c.width + x]) << c.width << " at " << x << "," << y;
    }
}

TEST_F(EngBlitTest, HalftoneDithersMidGreyToAboutHalfTheBits) {
    SURFOBJ* source = NewBitmap(4, 4, BMF_24BPP);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 4; ++x) Put(source, x, y, 0x808080);
    SURFOBJ* target = NewBitmap(32, 32, BMF_1BPP);
    RECTL dest = {0, 0, 32, 32}, src = {0, 0, 4, 4};
    POINTL origin = {0, 0};
    ASSERT_TRUE(EngStretchBlt(target, source, nullptr, nullptr, nullptr, nullptr, &origin, &dest, &src, nullptr, HALFTONE));
    int set = CountSet(target);
    // The bounds work out to more than 460 and fewer than 563 of the 1024 pixels, leaving room for
    // different dither patterns.
    EXPECT_GT(set, 32 * 32 * 45 / 100);
    EXPECT_LT(set, 32 * 32 * 55 / 100);
    // COLORONCOLOR into one bit thresholds instead: mid-grey is all set or all clear.
    SURFOBJ* plain = NewBitmap(32, 32, BMF_1BPP);
    ASSERT_TRUE(EngStretchBlt(plain, source, nullptr, nullptr, nullptr, nullptr, &origin, &dest, &src, nullptr, COLORONCOLOR));
    int plainSet = CountSet(plain);
    // Every source pixel has the same colour, so a threshold must decide all of them alike; which
    // way it goes is left open.
    EXPECT_TRUE(plainSet == 0 || plainSet == 32 * 32) << plainSet;
}

TEST_F(EngBlitTest, StretchWithMaskAndRopUsesTheBrush) {
    SURFOBJ* source = NewBitmap(2, 1, BMF_8BPP);
    Put(source, 0, 0, 0x11);
    Put(source, 1, 0, 0x22);
    SURFOBJ* mask = NewBitmap(2, 1, BMF_1BPP);
    Put(mask, 1, 0, 1);
    SURFOBJ* target = NewBitmap(4, 1, BMF_8BPP);
    BRUSHOBJ* brush = QvexCreateSolidBrush(0x77, 0);
    RECTL dest = {0, 0, 4, 1}, src = {0, 0, 2, 1};
    POINTL maskAt = {0, 0};
    // Mask set: source; mask clear: the brush.
    ASSERT_TRUE(EngStretchBltROP(target, source, mask, nullptr, nullptr, nullptr, nullptr, &dest, &src, &maskAt,
                                 COLORONCOLOR, brush, 0xF0CC));
    EXPECT_EQ(Get(target, 0, 0), 0x77u);
    EXPECT_EQ(Get(target, 1, 0), 0x77u);
    EXPECT_EQ(Get(target, 2, 0), 0x22u);
    EXPECT_EQ(Get(target, 3, 0), 0x22u);
    // EngStretchBlt with a mask keeps the target where the mask is clear.
    SURFOBJ* kept = NewBitmap(2, 1, BMF_8BPP);
    // A value found in neither source nor brush, so finding it afterwards proves the pixel was
    // kept.
    Put(kept, 0, 0, 0x55);
    RECTL same = {0, 0, 2, 1};
    ASSERT_TRUE(EngStretchBlt(kept, source, mask, nullptr, nullptr, nullptr, nullptr, &same, &same, &maskAt, COLORONCOLOR));
    EXPECT_EQ(Get(kept, 0, 0), 0x55u);
    EXPECT_EQ(Get(kept, 1, 0), 0x22u);
}

}  // namespace
