// Wide characters of the built-in font: the kana and fullwidth forms of the stand-in's
// Japanese face draw as their glyphs, two cells wide, in extents, ABC widths and
// drawn text alike, so that a list showing the face's name can be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/builtin_font.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "tests/support/gdi_canvas.h"

namespace {

using GdiWideTextTest = GdiTest;

// The name of the stand-in's Japanese Gothic face.
const std::u16string kJapaneseFace = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";

// Whether the glyph has ink in columns [from, to).
bool InkBetween(const BuiltinGlyph& glyph, LONG from, LONG to) {
    const LONG stride = (glyph.width + 7) / 8;
    for (LONG y = 0; y < glyph.height; ++y)
        for (LONG x = from; x < to; ++x)
            if (glyph.bits[static_cast<size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) return true;
    return false;
}

TEST(BuiltinWideFont, TheJapaneseFacesCharactersAreTwoCellGlyphsNotBoxes) {
    const BuiltinGlyph box = QvexBuiltinGlyph(0x6F22, 12);  // a code of neither design
    EXPECT_EQ(box.width, 6);
    for (char16_t code : kJapaneseFace) {
        if (code == u' ') continue;
        EXPECT_TRUE(QvexBuiltinFontHasDesign(code)) << int(code);
        EXPECT_EQ(QvexBuiltinFontCells(code), 2) << int(code);
        for (LONG em : {12L, 24L}) {
            const BuiltinGlyph glyph = QvexBuiltinGlyph(code, em);
            EXPECT_EQ(glyph.width, em) << int(code);
            EXPECT_EQ(glyph.advance, em) << int(code);
            // Ink in both halves: one glyph across both cells, not a box in one.
            EXPECT_TRUE(InkBetween(glyph, 0, em / 2)) << int(code) << " at " << em;
            EXPECT_TRUE(InkBetween(glyph, em / 2, em)) << int(code) << " at " << em;
        }
    }
    // The katakana GO as designed, drawn from the capitals' top: its long top stroke
    // and the two voicing dots above it.
    const BuiltinGlyph go = QvexBuiltinGlyph(0x30B4, 12);
    EXPECT_EQ(go.bits[4 * 2], 0x7F) << "row 4, left byte";
    EXPECT_EQ(go.bits[4 * 2 + 1], 0x80) << "row 4, right byte";
    EXPECT_EQ(go.bits[2 * 2 + 1], 0xA0) << "the voicing dots";
    EXPECT_EQ(QvexBuiltinFontCells(u'A'), 1);
    EXPECT_EQ(QvexBuiltinFontCells(0x6F22), 1);
}

// The rows of `glyph` that hold ink: the first and one past the last (0, 0 without).
std::pair<LONG, LONG> InkRows(const BuiltinGlyph& glyph) {
    const LONG stride = (glyph.width + 7) / 8;
    LONG first = glyph.height, past = 0;
    for (LONG y = 0; y < glyph.height; ++y)
        for (LONG b = 0; b < stride; ++b)
            if (glyph.bits[static_cast<size_t>(y * stride + b)] != 0) {
                first = std::min(first, y);
                past = y + 1;
            }
    return first < past ? std::pair<LONG, LONG>{first, past} : std::pair<LONG, LONG>{0, 0};
}

// A wide glyph stands as high as the Latin capitals beside it: no higher than their
// top, and no lower than the font's descent below their baseline, at any size.
TEST(BuiltinWideFont, WideGlyphsStandNoTallerThanTheLettersBesideThem) {
    for (LONG em : {12L, 13L, 16L, 24L}) {
        const BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(em);
        const std::pair<LONG, LONG> capital = InkRows(QvexBuiltinGlyph(u'M', em));
        for (char16_t code : kJapaneseFace) {
            if (code == u' ') continue;
            const std::pair<LONG, LONG> ink = InkRows(QvexBuiltinGlyph(code, em));
            EXPECT_GE(ink.first, capital.first) << int(code) << " at " << em << " rises above the capitals";
            EXPECT_LE(ink.second, capital.second + metrics.descent) << int(code) << " at " << em;
        }
    }
}

TEST_F(GdiWideTextTest, ExtentsWidthsAndDrawnTextGiveWideCharactersTwoCells) {
    Canvas canvas(120, 40);
    // A face of normal weight, so that the drawn pixels are the glyph's own.
    LOGFONTW face{};
    face.lfHeight = -16;
    face.lfWeight = FW_NORMAL;
    HFONT font = CreateFontIndirectW(&face);
    SelectObject(canvas.dc, font);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, kJapaneseFace.c_str(), static_cast<INT>(kJapaneseFace.size()),
                                      &extent));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(canvas.dc, &tm));
    EXPECT_EQ(extent.cx, tm.tmAveCharWidth * 15) << "seven wide characters and a space";
    ABC go{}, a{};
    ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, 0x30B4, 0x30B4, &go));
    ASSERT_TRUE(GetCharABCWidthsW(canvas.dc, u'A', u'A', &a));
    EXPECT_EQ(go.abcB, 2 * a.abcB);

    // Drawn opaque, the second cell's background does not cover the glyph's right
    // half, and the character after it starts two cells on.
    SetBkMode(canvas.dc, OPAQUE);
    SetBkColor(canvas.dc, RGB(255, 255, 255));
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    RECT rect{0, 0, 120, 20};
    const std::u16string text = u"\u30B4A";
    DrawTextW(canvas.dc, text.c_str(), static_cast<INT>(text.size()), &rect, DT_SINGLELINE | DT_NOPREFIX);
    const BuiltinGlyph glyph = QvexBuiltinGlyph(0x30B4, tm.tmHeight);
    const BuiltinGlyph letter = QvexBuiltinGlyph(u'A', tm.tmHeight);
    const LONG stride = (glyph.width + 7) / 8;
    int wrong = 0;
    for (LONG y = 0; y < glyph.height; ++y)
        for (LONG x = 0; x < glyph.width; ++x) {
            const bool ink = (glyph.bits[static_cast<size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) != 0;
            wrong += (GetPixel(canvas.dc, x, y) == RGB(0, 0, 0)) != ink;
        }
    EXPECT_EQ(wrong, 0) << "pixels of the wide glyph drawn wrong";
    int letterInk = 0;
    for (LONG y = 0; y < letter.height; ++y)
        for (LONG x = 0; x < letter.width; ++x) letterInk += GetPixel(canvas.dc, glyph.width + x, y) == RGB(0, 0, 0);
    EXPECT_GT(letterInk, 0) << "the letter after the wide character";
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

}  // namespace
