// The preview's colour work: the masking raster operations against their truth
// tables, logical palettes, and the nearest colour on both kinds of display.

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "platform/wingdi.h"
#include "tests/support/gdi_canvas.h"

namespace {

using GdiColourTest = GdiTest;

// Sets the 2 x 2 pixels of a canvas, rows top first.
void Paint(const Canvas& canvas, const COLORREF (&pixels)[4]) {
    for (INT i = 0; i < 4; ++i) SetPixel(canvas.dc, i % 2, i / 2, pixels[i]);
}

TEST_F(GdiColourTest, MaskingOperationsFollowTheirTruthTables) {
    // Every pairing of source and destination bits appears in one of the channels.
    const COLORREF source[4] = {0x000000, 0xFFFFFF, 0x0F0F0F, 0x00FF00};
    const COLORREF dest[4] = {0xFFFFFF, 0x000000, 0x3366CC, 0xFF00FF};
    struct {
        DWORD rop;
        COLORREF brush;
        COLORREF (*expected)(COLORREF p, COLORREF s, COLORREF d);
    } cases[] = {
        {MERGEPAINT, 0, [](COLORREF, COLORREF s, COLORREF d) { return (~s | d) & 0xFFFFFF; }},
        {0x00A000C9, 0xF0AA55, [](COLORREF p, COLORREF, COLORREF d) { return p & d; }},  // brush AND destination
        {0x00FA0089, 0xF0AA55, [](COLORREF p, COLORREF, COLORREF d) { return p | d; }},  // brush OR destination
        {SRCAND, 0, [](COLORREF, COLORREF s, COLORREF d) { return s & d; }},
        {SRCPAINT, 0, [](COLORREF, COLORREF s, COLORREF d) { return s | d; }},
        {DSTINVERT, 0, [](COLORREF, COLORREF, COLORREF d) { return ~d & 0xFFFFFF; }},
    };
    for (const auto& c : cases) {
        Canvas from(2, 2), to(2, 2);
        Paint(from, source);
        Paint(to, dest);
        HBRUSH brush = CreateSolidBrush(c.brush);
        HGDIOBJ old = SelectObject(to.dc, brush);
        ASSERT_TRUE(BitBlt(to.dc, 0, 0, 2, 2, from.dc, 0, 0, c.rop));
        for (INT i = 0; i < 4; ++i) {
            // GetPixel answers COLORREF (0x00BBGGRR); the operations work bitwise, so
            // the byte order does not matter to the expected value.
            EXPECT_EQ(GetPixel(to.dc, i % 2, i / 2), c.expected(c.brush, source[i], dest[i]))
                << std::hex << "rop " << c.rop << " pixel " << i;
        }
        // StretchBlt at the same size gives the same pixels.
        Paint(to, dest);
        ASSERT_TRUE(StretchBlt(to.dc, 0, 0, 2, 2, from.dc, 0, 0, 2, 2, c.rop));
        EXPECT_EQ(GetPixel(to.dc, 1, 1), c.expected(c.brush, source[3], dest[3])) << std::hex << c.rop;
        SelectObject(to.dc, old);
        DeleteObject(brush);
    }
}

TEST_F(GdiColourTest, PalettesAndNearestColourOnBothDisplays) {
    std::vector<BYTE> record(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(record.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 2;
    logical->palPalEntry[0] = {0x33, 0x33, 0xFF, 0};
    reinterpret_cast<PALETTEENTRY*>(logical->palPalEntry)[1] = {0x12, 0x34, 0x56, 0};

    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(CreateDCW(u"WINSPOOL", nullptr, nullptr, nullptr), nullptr);

    // True colour: every colour is shown exactly, and there is no system palette.
    EXPECT_EQ(GetNearestColor(display, 0xFF3333), 0xFF3333u);
    EXPECT_EQ(GetDeviceCaps(display, RASTERCAPS) & RC_PALETTE, 0);
    HPALETTE palette = CreatePalette(logical);
    ASSERT_NE(palette, nullptr);
    HPALETTE previous = SelectPalette(display, palette, FALSE);
    EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(display), 0u);
    EXPECT_EQ(SelectPalette(display, previous, FALSE), palette);

    // A palette display: the preview's test colour comes back as a static colour
    // until a palette holding it is realised.
    QvexSetPaletteDisplay(TRUE);
    EXPECT_EQ(GetDeviceCaps(display, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(display, SIZEPALETTE), 256);
    EXPECT_EQ(GetNearestColor(display, 0xFF3333), 0xFF0000u);
    SelectPalette(display, palette, FALSE);
    EXPECT_EQ(RealizePalette(display), 2u);
    EXPECT_EQ(GetNearestColor(display, 0xFF3333), 0xFF3333u);
    SelectPalette(display, previous, FALSE);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_TRUE(DeleteDC(display));

    // Records the stand-in cannot take.
    logical->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(logical), nullptr);
    logical->palVersion = 0x300;
    logical->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(logical), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
