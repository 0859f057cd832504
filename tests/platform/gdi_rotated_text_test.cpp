// Text turned by its font's escapement, its ABC widths, and outlined text and arcs
// made through a path and stroked with the pen. The drawings are saved as PNG
// under the build folder to be looked at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/wingdi.h"
#include "tests/support/gdi_canvas.h"

namespace {

using GdiTextTurnTest = GdiTest;

HFONT MakeFont(LONG height, LONG escapement, LONG weight = FW_NORMAL, BYTE italic = 0) {
    LOGFONTW font{};
    font.lfHeight = -height;
    font.lfEscapement = escapement;
    font.lfOrientation = escapement;
    font.lfWeight = weight;
    font.lfItalic = italic;
    const char16_t face[] = u"Arial";
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    return CreateFontIndirectW(&font);
}

bool Ink(HDC dc, INT x, INT y, COLORREF ink = 0) {
    return GetPixel(dc, x, y) == ink;
}

std::string Png(const char* name) {
    return std::string(QVEX_BINARY_DIR) + "/" + name;
}

TEST_F(GdiTextTurnTest, EscapementOf900DrawsUpwardsWithWidthsThatAddUpToTheExtent) {
    const std::u16string text = u"AbC";
    Canvas flat(60, 60), turned(60, 60);
    HFONT plain = MakeFont(12, 0), up = MakeFont(12, 900);
    HGDIOBJ oldFlat = SelectObject(flat.dc, plain), oldTurned = SelectObject(turned.dc, up);
    SetBkMode(flat.dc, TRANSPARENT);
    SetBkMode(turned.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutW(flat.dc, 10, 10, text.c_str(), 3));
    ASSERT_TRUE(ExtTextOutW(turned.dc, 10, 50, 0, nullptr, text.c_str(), 3, nullptr));

    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32W(turned.dc, text.c_str(), 3, &extent));
    ABC widths[3];
    INT sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        ASSERT_TRUE(GetCharABCWidthsW(turned.dc, text[i], text[i], &widths[i]));
        sum += widths[i].abcA + static_cast<INT>(widths[i].abcB) + widths[i].abcC;
    }
    EXPECT_EQ(sum, extent.cx);
    EXPECT_FALSE(GetCharABCWidthsW(turned.dc, 'z', 'a', widths));

    // Each pixel of the flat text at (u, v) from its corner is found turned a
    // quarter counter-clockwise: the baseline runs up from (10, 50).
    INT inked = 0;
    for (INT v = 0; v < extent.cy; ++v)
        for (INT u = 0; u < extent.cx; ++u) {
            bool ink = Ink(flat.dc, 10 + u, 10 + v);
            inked += ink;
            EXPECT_EQ(Ink(turned.dc, 10 + v, 50 - 1 - u), ink) << u << "," << v;
        }
    EXPECT_GT(inked, 10);
    // Nothing lands outside the turned cell box.
    for (INT y = 0; y < 60; ++y)
        for (INT x = 0; x < 60; ++x)
            if (x < 10 || x >= 10 + extent.cy || y < 50 - extent.cx || y >= 50) {
                EXPECT_FALSE(Ink(turned.dc, x, y)) << x << "," << y;
            }

    SelectObject(flat.dc, oldFlat);
    SelectObject(turned.dc, oldTurned);
    DeleteObject(plain);
    DeleteObject(up);
}

TEST_F(GdiTextTurnTest, BoldItalicTextAtAnyAngleIsSavedForLooking) {
    Canvas canvas(200, 200);
    SetBkMode(canvas.dc, TRANSPARENT);
    const LONG angles[] = {0, 450, 900, 1800, 2700, 3150};
    for (LONG angle : angles) {
        HFONT font = MakeFont(16, angle, FW_BOLD, TRUE);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        SetTextColor(canvas.dc, RGB(0, 0, angle / 15));
        EXPECT_TRUE(TextOutW(canvas.dc, 100, 100, u"Draft", 5));
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
    // The text at 90 degrees (its own colour) stands above the start point.
    INT upright = 0;
    for (INT y = 60; y < 100; ++y)
        for (INT x = 100; x < 120; ++x) upright += Ink(canvas.dc, x, y, RGB(0, 0, 60));
    EXPECT_GT(upright, 20);
    EXPECT_TRUE(QvexSaveBitmapPng(canvas.bitmap, Png("gdi-rotated-text.png")));
}

TEST_F(GdiTextTurnTest, TextInAPathIsStrokedAsItsOutline) {
    Canvas filled(120, 60), outlined(120, 60);
    HFONT big = MakeFont(36, 0, FW_BOLD), big2 = MakeFont(36, 0, FW_BOLD);
    HGDIOBJ oldFilled = SelectObject(filled.dc, big), oldOutlined = SelectObject(outlined.dc, big2);
    SetBkMode(filled.dc, TRANSPARENT);
    SetBkMode(outlined.dc, TRANSPARENT);
    TextOutW(filled.dc, 4, 4, u"QV", 2);

    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(outlined.dc, red);
    EXPECT_FALSE(EndPath(outlined.dc));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CAN_NOT_COMPLETE));
    ASSERT_TRUE(BeginPath(outlined.dc));
    TextOutW(outlined.dc, 4, 4, u"QV", 2);
    MoveToEx(outlined.dc, 0, 58, nullptr);
    LineTo(outlined.dc, 119, 58);
    EXPECT_FALSE(StrokePath(outlined.dc));  // the bracket is still open
    ASSERT_TRUE(EndPath(outlined.dc));
    // Nothing is drawn until the path is stroked.
    for (INT x = 0; x < 120; ++x) ASSERT_EQ(GetPixel(outlined.dc, x, 58), RGB(255, 255, 255));
    ASSERT_TRUE(StrokePath(outlined.dc));
    EXPECT_FALSE(StrokePath(outlined.dc));  // a stroked path is gone

    INT stroked = 0, boundary = 0;
    for (INT y = 1; y < 57; ++y)
        for (INT x = 1; x < 119; ++x) {
            bool interior = true;
            for (INT dy = -1; dy <= 1; ++dy)
                for (INT dx = -1; dx <= 1; ++dx) interior = interior && Ink(filled.dc, x + dx, y + dy);
            bool red = GetPixel(outlined.dc, x, y) == RGB(255, 0, 0);
            stroked += red;
            EXPECT_FALSE(red && interior) << "the inside of a stroke is filled at " << x << "," << y;
            boundary += Ink(filled.dc, x, y) && !interior;
        }
    EXPECT_GE(stroked, boundary);
    EXPECT_GT(boundary, 50);
    EXPECT_EQ(GetPixel(outlined.dc, 60, 58), RGB(255, 0, 0));  // the line went into the path too

    // A full arc (start and end the same point) through its four extremes.
    Arc(outlined.dc, 80, 20, 110, 50, 110, 35, 110, 35);
    EXPECT_EQ(GetPixel(outlined.dc, 110, 35), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(outlined.dc, 95, 20), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(outlined.dc, 80, 35), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(outlined.dc, 95, 50), RGB(255, 0, 0));
    EXPECT_TRUE(QvexSaveBitmapPng(outlined.bitmap, Png("gdi-outlined-text.png")));

    SelectObject(outlined.dc, oldPen);
    DeleteObject(red);
    SelectObject(filled.dc, oldFilled);
    SelectObject(outlined.dc, oldOutlined);
    DeleteObject(big);
    DeleteObject(big2);
}

TEST_F(GdiTextTurnTest, AQuarterArcRunsCounterClockwise) {
    Canvas canvas(40, 40);
    // From the right (3 o'clock) to the top (12 o'clock): the upper-right quarter only.
    ASSERT_TRUE(Arc(canvas.dc, 0, 0, 40, 40, 40, 20, 20, 0));
    EXPECT_TRUE(Ink(canvas.dc, 34, 6));   // on the upper-right quarter
    EXPECT_FALSE(Ink(canvas.dc, 6, 6));   // upper-left: not part of it
    EXPECT_FALSE(Ink(canvas.dc, 34, 34));
}

}  // namespace
