// Brush realization: hatch styles and pattern bitmaps of every depth realized by the
// library when the engine asks, each as a 32 x 32 pattern of two colours or of 24-bit
// pixels, whatever the pattern's size and scan direction.

#include <gtest/gtest.h>

#include <cstring>

#include "gr64/render/brush_realization.h"
#include "tests/gr64/render/hook_page_fixture.h"

namespace {

// Sends brushes made by the fixture's Hatch and Pattern through realization and reads the
// resulting records back pixel by pixel. A record of kind 2 holds one bit per pixel and two
// colours, one of kind 3 holds 24-bit pixels. The kind follows the pattern's depth and, for 24-bit
// patterns, the number of colours found in it. Small patterns are magnified, stretched or simply
// repeated to fill the 32 x 32 square, depending on their size and format.
class BrushRealization : public HookPageTest {};

TEST_F(BrushRealization, CrossHatchIsMagnifiedFourTimesInTheTranslationsColours) {
    const BrushRecord* brush = Realized(Hatch(HS_CROSS, Table({0x00FF00, 0x0000FF})));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->kind, 2);
    EXPECT_EQ(brush->bitsPerPixel, 1);
    EXPECT_EQ(brush->patternSide, 32);
    EXPECT_EQ(brush->foreground, 0x0000FFu) << "entry 1";
    EXPECT_EQ(brush->background, 0x00FF00u) << "entry 0";
    const BYTE* bits = PatternBits(brush);
    for (int y = 0; y < 32; ++y) {
        // Each pixel of the 8 x 8 hatch becomes a 4 x 4 cell. Its line in row 4 covers rows 16 to
        // 19, and its line in column 4 covers pixels 16 to 19, the high half of byte 2.
        const bool line = y >= 16 && y < 20;
        for (int b = 0; b < 4; ++b) {
            BYTE expected = line ? 0xFF : b == 2 ? 0xF0 : 0x00;
            EXPECT_EQ(bits[y * 4 + b], expected) << "row " << y << " byte " << b;
        }
    }
}

TEST_F(BrushRealization, HatchStyleBeyondTheTableWithoutAPatternIsRefused) {
    BRUSHOBJ* brush = Hatch(HS_DDI_MAX, Table({0, 0xFFFFFF}));
    // This style is one past the last hatch, so a pattern bitmap is needed, and none is passed.
    EXPECT_FALSE(DrvRealizeBrush(brush, target_, nullptr, nullptr, nullptr, HS_DDI_MAX));
    EXPECT_EQ(Realized(brush), nullptr);
}

TEST_F(BrushRealization, InvalidDeviceContextIsRefused) {
    BRUSHOBJ* brush = Hatch(HS_CROSS, nullptr);
    pdev_->endSignature = 0;
    // Cleared so that the error code checked below can only come from this call.
    SetLastError(0);
    EXPECT_FALSE(DrvRealizeBrush(brush, target_, nullptr, nullptr, nullptr, HS_CROSS));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Put back so that the fixture takes down a valid device context.
    pdev_->endSignature = PDEV_SIGNATURE;
}

// A one-bit 8 x 8 checkerboard whose pixel (x, y) is set where x + y is odd.
void Checkerboard(LONG y, BYTE* row) {
    // The leftmost pixel is the high bit, so 0x55 sets the odd columns of even rows and 0xAA the
    // even columns of odd rows.
    row[0] = y % 2 ? 0xAA : 0x55;
}

TEST_F(BrushRealization, OneBitCheckerboardBecomesTwoPixelCellsSetWherePatternWasClear) {
    const BrushRecord* brush = Realized(Pattern(Bitmap(8, 8, BMF_1BPP, true, Checkerboard), Table({0x112233, 0x445566})));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->kind, 2);
    // The other way round from a hatch, where the foreground is entry 1: realized bits are set
    // where the pattern is clear, so the foreground is the colour of the pattern's 0 bits.
    EXPECT_EQ(brush->foreground, 0x112233u) << "entry 0";
    EXPECT_EQ(brush->background, 0x445566u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Doubled to 16 x 16, the pattern is then repeated twice each way. Pixel (2, 0) lies
            // in cell (1, 0), which is set in the pattern, so its realized bit is clear.
            bool patternSet = ((x / 2) + (y / 2)) % 2 == 1;
            ASSERT_EQ(BitAt(brush, x, y), !patternSet) << x << "," << y;
        }
    }
}

TEST_F(BrushRealization, BottomUpOneBitPatternEqualsTheSamePatternTopDown) {
    auto arrow = [](LONG y, BYTE* row) { row[0] = BYTE(0x80 >> y) | 0x01; };  // no row repeats another
    const BrushRecord* down = Realized(Pattern(Bitmap(8, 8, BMF_1BPP, true, arrow), nullptr));
    const BrushRecord* up = Realized(Pattern(Bitmap(8, 8, BMF_1BPP, false, arrow), nullptr));
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(down->foreground, 0u) << "black without a translation";
    EXPECT_EQ(down->background, 0xFFFFFFu);
    // 128 bytes are the whole pattern, 32 rows of 4 bytes, so a single row out of order would
    // show.
    EXPECT_EQ(std::memcmp(PatternBits(down), PatternBits(up), 128), 0);
    EXPECT_FALSE(BitAt(down, 0, 0)) << "top row's leftmost pixel is set in the pattern";
    // Realized pixel 2 is pattern column 1 after doubling. Row 0 is 0x81, where that column is
    // clear.
    EXPECT_TRUE(BitAt(down, 2, 0));
}

TEST_F(BrushRealization, OneBitPatternOfOtherSizeIsRepeatedWithoutMagnifying) {
    auto stripes = [](LONG y, BYTE* row) { row[0] = y == 0 ? 0xA0 : 0x00; };  // 3 x 3: 1 0 1 / 0 0 0 / 0 0 0
    const BrushRecord* brush = Realized(Pattern(Bitmap(3, 3, BMF_1BPP, true, stripes), nullptr));
    ASSERT_NE(brush, nullptr);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // 32 is no multiple of 3, so the last repeat is cut: column 31 is pattern column 1,
            // clear in the pattern and set in the brush.
            bool patternSet = y % 3 == 0 && x % 3 != 1;
            ASSERT_EQ(BitAt(brush, x, y), !patternSet) << x << "," << y;
        }
    }
}

// Writes each colour low byte first, so 0x123456 is stored as 56 34 12. The row must have room for
// three bytes per pixel.
void Fill24(BYTE* row, LONG width, ULONG (*colour)(LONG x)) {
    for (LONG x = 0; x < width; ++x) {
        ULONG c = colour(x);
        row[3 * x] = BYTE(c);
        row[3 * x + 1] = BYTE(c >> 8);
        row[3 * x + 2] = BYTE(c >> 16);
    }
}

TEST_F(BrushRealization, TwentyFourBitPatternOfOneColourIsATwoColourBrushAllSet) {
    auto plain = [](LONG, BYTE* row) { Fill24(row, 8, [](LONG) { return ULONG(0x123456); }); };
    const BrushRecord* brush = Realized(Pattern(Bitmap(8, 8, BMF_24BPP, true, plain), nullptr));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->kind, 2);
    EXPECT_EQ(brush->foreground, 0x123456u);
    EXPECT_EQ(brush->background, 0u);
    // With one colour there is nothing for clear bits to show, so every bit is set and the
    // background stays 0.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(PatternBits(brush)[i], 0xFF) << i;
}

TEST_F(BrushRealization, TwentyFourBitPatternOfTwoColoursSetsTheFirstPixelsColour) {
    auto halves = [](LONG, BYTE* row) { Fill24(row, 8, [](LONG x) { return x < 4 ? ULONG(0xAA0000) : ULONG(0x0000BB); }); };
    const BrushRecord* brush = Realized(Pattern(Bitmap(8, 8, BMF_24BPP, true, halves), nullptr));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->kind, 2);
    EXPECT_EQ(brush->foreground, 0xAA0000u);
    EXPECT_EQ(brush->background, 0x0000BBu);
    // Pattern pixels are doubled here too. Pixel 7 is column 3, still the first colour, pixel 8 is
    // column 4, the second, and pixel 16 starts the repeat.
    EXPECT_TRUE(BitAt(brush, 7, 5));
    EXPECT_FALSE(BitAt(brush, 8, 5));
    EXPECT_TRUE(BitAt(brush, 16, 5));
}

TEST_F(BrushRealization, TwentyFourBitPatternOfThreeColoursIsItsPixelsRepeatedFourByFour) {
    auto three = [](LONG y, BYTE* row) {
        for (LONG x = 0; x < 8; ++x) {
            // Gives 0x000001, 0x102031 and 0x204061, one colour more than a two-colour brush can
            // hold.
            ULONG c = ULONG((x + y) % 3) * 0x102030 + 1;
            row[3 * x] = BYTE(c), row[3 * x + 1] = BYTE(c >> 8), row[3 * x + 2] = BYTE(c >> 16);
        }
    };
    const BrushRecord* brush = Realized(Pattern(Bitmap(8, 8, BMF_24BPP, true, three), nullptr));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->kind, 3);
    EXPECT_EQ(brush->bitsPerPixel, 24);
    EXPECT_EQ(brush->foreground, 0u);
    EXPECT_EQ(brush->background, 0xFFFFFFu);
    for (int y = 0; y < 32; ++y) {
        // Unlike the two-colour brushes, the pixels are not magnified: the 8 x 8 block is repeated
        // as it stands, hence the remainders by 8.
        for (int x = 0; x < 32; ++x) ASSERT_EQ(ColourAt(brush, x, y), ULONG(((x % 8) + (y % 8)) % 3) * 0x102030 + 1);
    }
}

TEST_F(BrushRealization, TwentyFourBitSixBySixPatternIsStretchedToSixteenAndRepeated) {
    auto ramp = [](LONG y, BYTE* row) {
        for (LONG x = 0; x < 6; ++x) row[3 * x] = BYTE(10 * x), row[3 * x + 1] = BYTE(10 * y), row[3 * x + 2] = 7;
    };
    const BrushRecord* brush = Realized(Pattern(Bitmap(6, 6, BMF_24BPP, true, ramp), nullptr));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->kind, 3);
    EXPECT_EQ(ColourAt(brush, 0, 0), 0x070000u);
    // Pixel 15 takes source column 31 * 6 / 32 = 5, whose value is 50 or 0x32, and the same holds
    // for the row.
    EXPECT_EQ(ColourAt(brush, 15, 15), 0x073232u) << "the last pixel of the 16 x 16 stretch";
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ULONG c = ColourAt(brush, x, y);
            ASSERT_EQ(ColourAt(brush, x + 16, y), c);
            ASSERT_EQ(ColourAt(brush, x, y + 16), c);
            ASSERT_EQ(ColourAt(brush, x + 16, y + 16), c);
            // The source column is the one under the centre of the target pixel: for x = 3 it is 7
            // * 6 / 32 = 1, so the low byte is 10.
            ASSERT_EQ(c & 0xFF, ULONG((2 * x + 1) * 6 / 32) * 10) << "nearest source column";
        }
    }
}

// Patterns of the formats read as an 8 x 8 block, each pixel's colour known: a table.
TEST_F(BrushRealization, BlockFormatsGiveTheirColoursRepeated) {
    // Each case pairs a function writing one pattern row with one giving the colour wanted at any
    // realized pixel. In the 16-bit case both outer fields are 31, scaled to 31 * 255 / 32 = 247.
    // In the 32-bit case the fourth byte, 0xEE, must not show up in the colour.
    struct Case {
        const char* name;
        LONG side;
        ULONG format;
        void (*row)(LONG y, BYTE* bytes);
        ULONG (*expected)(int x, int y);  // the colour of realized pixel (x, y)
    } cases[] = {
        {"4 bpp through the translation", 8, BMF_4BPP,
         [](LONG y, BYTE* r) { for (int i = 0; i < 4; ++i) r[i] = BYTE((y % 2) << 4 | 1); },
         [](int x, int y) { return x % 2 ? 0x0000FFu : (y % 2 ? 0x0000FFu : 0x00FF00u); }},
        {"16 bpp fields", 8, BMF_16BPP,
         [](LONG, BYTE* r) { for (int x = 0; x < 8; ++x) r[2 * x] = 0x1F, r[2 * x + 1] = 0x7C; },  // 31, 0, 31
         [](int, int) { return ULONG(31 * 255 / 32) | ULONG(31 * 255 / 32) << 16; }},
        {"32 bpp of 4 x 4 repeated within its bits", 4, BMF_32BPP,
         [](LONG y, BYTE* r) { for (int x = 0; x < 4; ++x) r[4 * x] = BYTE(x), r[4 * x + 1] = BYTE(y), r[4 * x + 2] = 9, r[4 * x + 3] = 0xEE; },
         [](int x, int y) { return ULONG(x % 4) | ULONG(y % 4) << 8 | 0x090000u; }},
        {"8 bpp 8 x 8 through the translation", 8, BMF_8BPP,
         [](LONG y, BYTE* r) { for (int x = 0; x < 8; ++x) r[x] = BYTE(y == 3 ? 1 : 0); },
         [](int, int y) { return y % 8 == 3 ? 0x0000FFu : 0x00FF00u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases get the same translation, but only the 4 and 8 bpp ones expect its
        // colours. The others expect colours worked out from their own pixels.
        const BrushRecord* brush = Realized(Pattern(Bitmap(c.side, c.side, c.format, true, c.row), Table({0x00FF00, 0x0000FF})));
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->kind, 3);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) ASSERT_EQ(ColourAt(brush, x, y), c.expected(x, y)) << x << "," << y;
        }
    }
}

TEST_F(BrushRealization, EightBitPatternOfOtherSizeIsStretchedThroughTheTranslation) {
    // Index 1 lies on the diagonal, so the corner pixel (0, 0) takes entry 1, while (7, 0), in
    // source column 2 of row 0, takes entry 0.
    auto spots = [](LONG y, BYTE* r) { for (int x = 0; x < 3; ++x) r[x] = BYTE(x == y ? 1 : 0); };
    const BrushRecord* brush = Realized(Pattern(Bitmap(3, 3, BMF_8BPP, true, spots), Table({0x00FF00, 0x0000FF})));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->kind, 3);
    // 3 x 3 goes into an 8 x 8 square, repeated four times each way.
    EXPECT_EQ(ColourAt(brush, 0, 0), 0x0000FFu);
    EXPECT_EQ(ColourAt(brush, 7, 0), 0x00FF00u);
    EXPECT_EQ(ColourAt(brush, 8, 8), 0x0000FFu);
    EXPECT_EQ(ColourAt(brush, 31, 31), ColourAt(brush, 7, 7));
}

TEST_F(BrushRealization, PatternTooShortForItsSizeIsRefusedWithoutReading) {
    SURFOBJ* pattern = Bitmap(8, 8, BMF_24BPP, true, [](LONG, BYTE*) {});
    // Eight rows of 24 bytes need 192, so a stated size of 100 has to be noticed before any pixel
    // is read.
    pattern->cjBits = 100;  // the engine's block does not hold 8 rows
    EXPECT_FALSE(DrvRealizeBrush(Pattern(pattern, nullptr), target_, pattern, nullptr, nullptr, HS_DDI_MAX));
}

TEST_F(BrushRealization, EngineWithoutMemoryForTheBrushGetsFalse) {
    BRUSHOBJ* brush = Hatch(HS_HORIZONTAL, Table({0, 0xFFFFFF}));
    QvexFailNthRbrushAllocation(1);
    EXPECT_FALSE(DrvRealizeBrush(brush, target_, nullptr, nullptr, nullptr, HS_HORIZONTAL));
    // Switches the failure off again, so that it cannot reach a later test.
    QvexFailNthRbrushAllocation(0);
}

TEST(TwoColourPattern, CountsAtMostTwoColoursFromTheFirstPixel) {
    BYTE pixels[192] = {};
    // Both start at 1, so the zeros checked below must have been written by the call, also for the
    // second colour when there is only one.
    DWORD first = 1, second = 1;
    EXPECT_TRUE(IsTwoColourPattern(pixels, BMF_24BPP, &first, &second));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
    pixels[100] = 5;
    EXPECT_TRUE(IsTwoColourPattern(pixels, BMF_24BPP, &first, &second));
    EXPECT_EQ(second, 5u << 8) << "pixel 33's second byte";
    // Byte 4 belongs to pixel 1, which makes it a third colour beside 0 and the 5 << 8 of pixel
    // 33.
    pixels[4] = 9;
    EXPECT_FALSE(IsTwoColourPattern(pixels, BMF_24BPP, &first, &second));
    EXPECT_FALSE(IsTwoColourPattern(pixels, BMF_8BPP, &first, &second));
}

}  // namespace
