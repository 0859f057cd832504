// The drawing area on memory bitmaps: primitives read back pixel by pixel, raster
// operations over a known pattern, clipping, text extents and formatting, and the
// Windows rules for objects that are selected or stock.

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "platform/wingdi.h"
#include "tests/support/gdi_canvas.h"

namespace {

// Draws on small memory canvases and compares what comes back, through GetPixel or straight from
// the bitmap's memory, with exact colours, sizes and return values. The expectations rest on a
// canvas that starts out white, since untouched points are compared with kWhite. Pens, fonts and
// bitmaps that a test selects are swapped out again before it ends, because a context holds on to
// what is selected in it and that changes what DeleteObject does.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

using GdiDrawTest = GdiTest;

// One point to read and the colour it must have; the text names the drawing rule when the
// comparison fails.
struct PixelCase {
    const char* what;
    INT x, y;
    COLORREF expected;
};

void ExpectPixels(HDC dc, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& c : cases) EXPECT_EQ(GetPixel(dc, c.x, c.y), c.expected) << c.what << " at " << c.x << "," << c.y;
}

TEST_F(GdiDrawTest, PrimitivesDrawTheDocumentedPixels) {
    Canvas canvas(40, 40);
    HDC dc = canvas.dc;
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    // The right and bottom edges are exclusive: from (2, 2) to (10, 8) the pen's outline ends at
    // column 9 and row 7, and the brush fills columns 3 to 8 of rows 3 to 6.
    Rectangle(dc, 2, 2, 10, 8);
    MoveToEx(dc, 0, 20, nullptr);
    // The end point is left out, so the line covers x = 0 to 4.
    LineTo(dc, 5, 20);
    POINT triangle[] = {{20, 10}, {30, 10}, {20, 20}};
    // The slanted side runs along x + y = 40. The point (23, 13) adds up to 36 and lies inside;
    // (28, 18) adds up to 46 and lies outside.
    Polygon(dc, triangle, 3);
    ExpectPixels(dc, {
                         {"pen corner top-left", 2, 2, kRed},
                         {"pen corner bottom-right", 9, 7, kRed},
                         {"right edge exclusive", 10, 5, kWhite},
                         {"bottom edge exclusive", 5, 8, kWhite},
                         {"brush interior", 5, 5, kBlue},
                         {"line start", 0, 20, kRed},
                         {"line before end", 4, 20, kRed},
                         {"line end not drawn", 5, 20, kWhite},
                         {"polygon interior", 23, 13, kBlue},
                         {"polygon outline", 25, 10, kRed},
                         {"outside polygon", 28, 18, kWhite},
                     });
    // Stock objects take the places first, so that the pen and the brush are no longer selected
    // when they are deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(GdiDrawTest, FocusRectangleTwiceRestoresThePixels) {
    Canvas canvas(20, 20);
    RECT half{0, 0, 20, 10};
    // Black above row 10 and white below, so the focus rectangle, which spans rows 2 to 14,
    // crosses both colours and has to restore each.
    FillRect(canvas.dc, &half, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Filled row by row: point (x, y) is entry y * 20 + x, so the corner (2, 2) is entry 42.
    std::vector<COLORREF> before;
    for (INT y = 0; y < 20; ++y)
        for (INT x = 0; x < 20; ++x) before.push_back(GetPixel(canvas.dc, x, y));
    RECT focus{2, 2, 17, 15};
    DrawFocusRect(canvas.dc, &focus);
    EXPECT_NE(GetPixel(canvas.dc, 2, 2), before[2 * 20 + 2]) << "dotted: the corner dot is inverted";
    EXPECT_EQ(GetPixel(canvas.dc, 3, 2), before[2 * 20 + 3]) << "dotted: its neighbour is not";
    // Drawing is by inversion, so the same rectangle a second time flips the same dots back. A
    // different rectangle would leave marks.
    DrawFocusRect(canvas.dc, &focus);
    size_t i = 0;
    for (INT y = 0; y < 20; ++y)
        for (INT x = 0; x < 20; ++x) EXPECT_EQ(GetPixel(canvas.dc, x, y), before[i++]) << x << "," << y;
}

TEST_F(GdiDrawTest, BitBltRasterOperationsCombineSourceAndDestination) {
    // Source columns: black, white, red, blue; destination rows: white, then a grey.
    Canvas source(4, 1), target(4, 2);
    COLORREF columns[] = {kBlack, kWhite, kRed, kBlue};
    for (INT x = 0; x < 4; ++x) SetPixel(source.dc, x, 0, columns[x]);
    struct {
        DWORD rop;
        COLORREF onWhite[4];
        // Each channel combines bit by bit with 0x80. AND with 0xFF keeps 0x80 and with 0 gives 0;
        // OR with 0xFF gives 0xFF and with 0 keeps 0x80; XOR with 0xFF gives 0x7F. Red inverted
        // over the grey is therefore (0x7F, 0x80, 0x80).
        COLORREF onGrey[4];
    } cases[] = {
        {SRCAND, {kBlack, kWhite, kRed, kBlue}, {kBlack, RGB(0x80, 0x80, 0x80), RGB(0x80, 0, 0), RGB(0, 0, 0x80)}},
        {SRCPAINT, {kWhite, kWhite, kWhite, kWhite}, {RGB(0x80, 0x80, 0x80), kWhite, RGB(255, 0x80, 0x80), RGB(0x80, 0x80, 255)}},
        {SRCINVERT, {kWhite, kBlack, RGB(0, 255, 255), RGB(255, 255, 0)}, {RGB(0x80, 0x80, 0x80), RGB(0x7F, 0x7F, 0x7F), RGB(0x7F, 0x80, 0x80), RGB(0x80, 0x80, 0x7F)}},
        {SRCCOPY, {kBlack, kWhite, kRed, kBlue}, {kBlack, kWhite, kRed, kBlue}},
    };
    for (const auto& c : cases) {
        // Both rows are painted afresh for each operation, because a blit combines with the
        // destination and would otherwise start from the previous case's result.
        RECT top{0, 0, 4, 1}, bottom{0, 1, 4, 2};
        FillRect(target.dc, &top, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH grey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
        FillRect(target.dc, &bottom, grey);
        // FillRect takes the brush as an argument and never leaves it selected, so it can go at
        // once.
        DeleteObject(grey);
        BitBlt(target.dc, 0, 0, 4, 1, source.dc, 0, 0, c.rop);
        BitBlt(target.dc, 0, 1, 4, 1, source.dc, 0, 0, c.rop);
        for (INT x = 0; x < 4; ++x) {
            EXPECT_EQ(GetPixel(target.dc, x, 0), c.onWhite[x]) << std::hex << c.rop << " column " << x;
            EXPECT_EQ(GetPixel(target.dc, x, 1), c.onGrey[x]) << std::hex << c.rop << " column " << x;
        }
    }
    // PATINVERT and DSTINVERT need no source.
    PatBlt(target.dc, 0, 0, 1, 1, DSTINVERT);
    // The last case was SRCCOPY, which left the black source column here; inverted, it reads
    // white.
    EXPECT_EQ(GetPixel(target.dc, 0, 0), kWhite);
}

TEST_F(GdiDrawTest, StretchBltDoublesEachPixel) {
    Canvas source(2, 2), target(4, 4);
    SetPixel(source.dc, 0, 0, kRed);
    SetPixel(source.dc, 1, 1, kBlue);
    EXPECT_TRUE(StretchBlt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, 2, 2, SRCCOPY));
    for (INT y = 0; y < 4; ++y)
        for (INT x = 0; x < 4; ++x) {
            // Source pixel (0, 0) spreads over columns and rows 0 to 1, and (1, 1) over 2 to 3.
            // The other two quarters show the source's untouched white.
            COLORREF expected = (x < 2 && y < 2) ? kRed : (x >= 2 && y >= 2) ? kBlue : kWhite;
            EXPECT_EQ(GetPixel(target.dc, x, y), expected) << x << "," << y;
        }
}

TEST_F(GdiDrawTest, ExcludedRectangleIsNotPainted) {
    Canvas canvas(20, 20);
    // A hole inside the canvas leaves an area that no single rectangle describes, hence the
    // complex answer.
    EXPECT_EQ(ExcludeClipRect(canvas.dc, 5, 5, 10, 10), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(canvas.dc, &box), COMPLEXREGION);
    // The clip box is the smallest rectangle around the whole region, so the hole does not shrink
    // it.
    EXPECT_EQ(box.right, 20);
    RECT all{0, 0, 20, 20};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(canvas.dc, 7, 7), CLR_INVALID) << "GetPixel of a clipped point";
    EXPECT_EQ(GetPixel(canvas.dc, 4, 4), kBlack);
    // Outside the clip nothing changed: read the bits directly.
    const DWORD* bits = static_cast<const DWORD*>(canvas.bits);
    // A row is 20 DWORDs with the top row first, so (7, 7) is entry 147. The mask drops the top
    // byte, which holds no colour.
    EXPECT_EQ(bits[7 * 20 + 7] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(bits[4 * 20 + 4] & 0xFFFFFF, 0u);
    // SaveDC/RestoreDC put the clip back.
    INT level = SaveDC(canvas.dc);
    // The new 2 x 2 corner does not touch the hole at (5, 5), so the intersection is a plain
    // rectangle again. The complex answer after RestoreDC shows that the earlier clip came back.
    IntersectClipRect(canvas.dc, 0, 0, 2, 2);
    EXPECT_EQ(GetClipBox(canvas.dc, &box), SIMPLEREGION);
    EXPECT_TRUE(RestoreDC(canvas.dc, level));
    EXPECT_EQ(GetClipBox(canvas.dc, &box), COMPLEXREGION);
}

TEST_F(GdiDrawTest, IndexedBitmapsUseTheirColourTables) {
    // A bottom-up 8-bit section with a two-entry table: the first row in memory is the bottom one.
    struct {
        BITMAPINFOHEADER header;
        // RGBQUAD stores blue, green, red, so {0, 0, 255, 0} is red: entry 0 is black and entry 1
        // red. The positive height of 2 in the header is what makes the rows bottom-up.
        RGBQUAD colors[2];
    } info{{sizeof(BITMAPINFOHEADER), 4, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {0, 0, 255, 0}}};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The byte is an index into the table, not a colour. Four 8-bit pixels fill a 4-byte row
    // without padding, so bytes 0 to 3 are y = 1 and bytes 4 to 7 are y = 0.
    static_cast<BYTE*>(bits)[0] = 1;  // bottom-left
    EXPECT_EQ(GetPixel(dc, 0, 1), kRed);
    // Nothing wrote this byte; it is still 0, which picks the black entry.
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlack);
    SetPixel(dc, 3, 0, RGB(250, 10, 10));  // nearest table entry
    // The colour (250, 10, 10) is far closer to red than to black, so index 1 is stored. Point (3,
    // 0) is in the second row in memory, at byte 4 + 3.
    EXPECT_EQ(static_cast<BYTE*>(bits)[4 + 3], 1);
    BITMAP record;
    ASSERT_EQ(GetObjectW(bitmap, sizeof(record), &record), static_cast<INT>(sizeof(record)));
    EXPECT_EQ(record.bmBitsPixel, 8);
    EXPECT_EQ(record.bmWidthBytes, 4);
    EXPECT_EQ(record.bmBits, bits);
    // A selected bitmap is not deleted; a stock object answers TRUE and stays.
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
    // With the old bitmap back in the context, the same DeleteObject that failed above now
    // succeeds.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);
}

TEST_F(GdiDrawTest, SelectedPenGoesOnlyWhenDeselected) {
    Canvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(canvas.dc, pen);
    // Unlike a selected bitmap, a selected pen answers TRUE; the deletion is put off until the pen
    // leaves the context.
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(canvas.dc, 0, 0, nullptr);
    LineTo(canvas.dc, 2, 0);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 0), kRed) << "still drawing with it";
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    // Selecting the stock pen completed the deletion, so the handle no longer names an object and
    // its type is 0.
    EXPECT_EQ(GetObjectType(pen), 0u);
}

TEST_F(GdiDrawTest, BuiltInFontGivesPredictableExtents) {
    Canvas canvas(200, 60);
    LOGFONTW font{};
    font.lfHeight = -24;  // twice the design height
    HFONT big = CreateFontIndirectW(&font);
    // Widths are five characters times the font's advance. U+4E00 counts as one advance like the
    // Latin letters, so the 24-pixel font gives 5 * 12.
    struct {
        HGDIOBJ font;
        LONG cx, cy;
    } cases[] = {{GetStockObject(DEFAULT_GUI_FONT), 5 * 6, 11}, {big, 5 * 12, 24}, {GetStockObject(SYSTEM_FONT), 5 * 8, 16}};
    for (const auto& c : cases) {
        SelectObject(canvas.dc, c.font);
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, u"Qvex\u4E00", 5, &size));
        EXPECT_EQ(size.cx, c.cx);
        EXPECT_EQ(size.cy, c.cy);
        TEXTMETRICW metrics;
        ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metrics));
        EXPECT_EQ(metrics.tmHeight, c.cy);
        EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, c.cy);
    }
    LOGFONTW back{};
    EXPECT_EQ(GetObjectW(big, sizeof(back), &back), static_cast<INT>(sizeof(LOGFONTW)));
    // The record comes back as it was given, with its negative height, although the measured cell
    // height is 24.
    EXPECT_EQ(back.lfHeight, -24);
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(big);
}

// The stock fonts answer GetObject with their records, text drawn with them follows
// those records, and deleting one leaves it as it was.
TEST_F(GdiDrawTest, StockFontsAnswerTheirRecordsAndSurviveDeletion) {
    // The height is the record's lfHeight and can be negative, as -11 is; cellHeight and advance
    // are what the context measures once the font is selected.
    struct {
        INT index;
        const char16_t* face;
        LONG height, weight, cellHeight, advance;
    } cases[] = {
        {SYSTEM_FONT, u"System", 16, FW_BOLD, 16, 8},
        {DEFAULT_GUI_FONT, u"MS Shell Dlg", -11, FW_NORMAL, 11, 6},
        {ANSI_VAR_FONT, u"MS Sans Serif", 12, FW_NORMAL, 12, 6},
    };
    Canvas canvas(100, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        HGDIOBJ stock = GetStockObject(c.index);
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(GetStockObject(c.index), stock) << "one object for each index";
        EXPECT_EQ(GetObjectType(stock), OBJ_FONT);
        // With no buffer, GetObjectW only tells how many bytes the record needs.
        EXPECT_EQ(GetObjectW(stock, 0, nullptr), static_cast<INT>(sizeof(LOGFONTW)));
        LOGFONTW record{};
        ASSERT_EQ(GetObjectW(stock, sizeof(record), &record), static_cast<INT>(sizeof(LOGFONTW)));
        EXPECT_EQ(std::u16string(record.lfFaceName), c.face);
        EXPECT_EQ(record.lfHeight, c.height);
        EXPECT_EQ(record.lfWeight, c.weight);
        EXPECT_EQ(record.lfItalic, 0);

        SelectObject(canvas.dc, stock);
        TEXTMETRICW metrics{};
        ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metrics));
        EXPECT_EQ(metrics.tmHeight, c.cellHeight);
        EXPECT_EQ(metrics.tmWeight, c.weight);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, u"Tray", 4, &size));
        EXPECT_EQ(size.cx, 4 * c.advance);
        // The font is still selected here; for a stock object that makes no difference.
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_EQ(GetObjectType(stock), OBJ_FONT) << "a stock font outlives DeleteObject";
    }
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
}

// The columns of row band [top, bottom) that hold a non-white pixel, as [first, last].
std::pair<INT, INT> InkColumns(HDC dc, INT width, INT top, INT bottom) {
    // Both stay -1 when the band holds no ink, which callers can test for.
    INT first = -1, last = -1;
    for (INT x = 0; x < width; ++x)
        for (INT y = top; y < bottom; ++y)
            if (GetPixel(dc, x, y) != kWhite) {
                // Columns are visited from left to right, so the first hit fixes the start and
                // later hits move the end. A clipped point would count as ink too, since
                // CLR_INVALID is not white.
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

TEST_F(GdiDrawTest, DrawTextCentresBreaksWordsAndEndsWithEllipsis) {
    Canvas canvas(120, 80);
    HDC dc = canvas.dc;
    LOGFONTW design{};
    design.lfHeight = -12;  // cells of 6 x 12
    HFONT font = CreateFontIndirectW(&design);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);

    RECT line{0, 0, 120, 12};
    // The answer is the height of the text, here one 12-pixel line.
    EXPECT_EQ(DrawTextW(dc, u"HH", -1, &line, DT_CENTER | DT_SINGLELINE), 12);
    auto [first, last] = InkColumns(dc, 120, 0, 12);
    EXPECT_GE(first, 54);  // the 12-pixel text starts at (120 - 12) / 2
    EXPECT_LT(last, 66);

    RECT narrow{0, 20, 30, 80};  // five cells a line
    RECT measure = narrow;
    // Five cells fit on a line. "ab cd" fills one, "efgh ij" would need seven and breaks after
    // "efgh", and "ij" goes last: three lines of 12 pixels.
    EXPECT_EQ(DrawTextW(dc, u"ab cd efgh ij", -1, &measure, DT_WORDBREAK | DT_CALCRECT), 36);
    EXPECT_EQ(measure.right, 30);  // "ab cd" is the widest line
    EXPECT_EQ(DrawTextW(dc, u"ab cd efgh ij", -1, &narrow, DT_WORDBREAK), 36);
    // The text starts at y = 20, so the third line takes rows 44 to 55.
    EXPECT_NE(InkColumns(dc, 120, 44, 56).first, -1) << "a third line was drawn";

    RECT shortRect{0, 0, 36, 12};  // six cells
    RECT calc = shortRect;
    DrawTextW(dc, u"Printer settings", -1, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    // Six cells of 6 pixels: "Pri" and "..." take 36.
    EXPECT_EQ(calc.right, 36) << "three letters and the three dots";
    // The rectangle from the call above is reused; measuring a single line replaces its right
    // edge.
    EXPECT_EQ(DrawTextW(dc, u"A&&B &x", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 12);
    EXPECT_EQ(calc.right, 5 * 6) << "\"&&\" is one \"&\", \"&x\" one underlined x";
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(GdiDrawTest, ExtTextOutOpaqueFillsOnlyInsideTheClip) {
    Canvas canvas(60, 20);
    HDC dc = canvas.dc;
    SetBkColor(dc, kBlue);
    IntersectClipRect(dc, 0, 0, 30, 20);
    RECT box{10, 2, 50, 18};
    // With ETO_OPAQUE the background colour fills the box even for an empty string. The box spans
    // columns 10 to 49, but the clip stops it before column 30.
    EXPECT_TRUE(ExtTextOutW(dc, 10, 2, ETO_OPAQUE | ETO_CLIPPED, &box, u"", 0, nullptr));
    EXPECT_EQ(GetPixel(dc, 20, 10), kBlue);
    EXPECT_EQ(GetPixel(dc, 9, 10), kWhite);
    const DWORD* bits = static_cast<const DWORD*>(canvas.bits);
    // Read from memory, because GetPixel would answer CLR_INVALID for a point outside the clip.
    EXPECT_EQ(bits[10 * 60 + 40] & 0xFFFFFF, 0xFFFFFFu) << "outside the clip stays white";
}

}  // namespace
