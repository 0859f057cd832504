// Engine text: string enumeration in batches, font objects drawing with the
// built-in font, the conversion to the ANSI code page and the engine's local time.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/builtin_font.h"
#include "platform/codepage.h"
#include "platform/eng_objects.h"
#include "platform/system.h"
#include "platform/winddi.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using EngTextTest = MachineRootTest;

// Drives the engine's text services as a driver would: it enumerates a string's glyph positions,
// fetches bitmaps, outlines and metrics from font objects, converts Unicode to ANSI bytes and
// reads the local time. The string built here has five glyphs 60 units apart; its two parameters
// choose whether positions are handed over at once or fetched in batches. Font tests compare what
// the font object returns with the built-in font's own design, whose cell is 12 rows high. Strings
// and fonts are created and deleted explicitly, and the pointers they return are read before the
// deletion.
QvexStringSpec FiveGlyphs(bool givePositions, ULONG batchSize) {
    QvexStringSpec spec;
    spec.text = u"Hello";
    spec.glyphs = {u'H', u'e', u'l', u'l', u'o'};
    spec.positions = {{100, 50}, {160, 50}, {220, 50}, {280, 50}, {340, 50}};
    spec.accel = SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT;
    spec.charInc = 60;
    spec.background = {100, 30, 400, 60};
    spec.givePositions = givePositions;
    spec.batchSize = batchSize;
    return spec;
}

TEST_F(EngTextTest, FiveGlyphsAreEnumeratedInBatchesOfTwo) {
    STROBJ* text = QvexCreateString(FiveGlyphs(false, 2));
    EXPECT_EQ(text->cGlyphs, 5u);
    EXPECT_EQ(text->pgp, nullptr);
    EXPECT_EQ(std::u16string(text->pwszOrg), u"Hello");
    EXPECT_EQ(text->ulCharInc, 60u);
    EXPECT_EQ(text->rclBkGround.right, 400);
    // The second pass shows that STROBJ_vEnumStart rewinds to the first glyph.
    for (int pass = 0; pass < 2; ++pass) {
        STROBJ_vEnumStart(text);
        std::vector<ULONG> sizes;
        std::vector<LONG> xs;
        ULONG count;
        GLYPHPOS* positions;
        BOOL more;
        // STROBJ_bEnum returns whether more glyphs remain, so the last batch arrives together with
        // FALSE. The count has to be used before the result is tested, or the fifth glyph would be
        // lost: 2 and TRUE, 2 and TRUE, 1 and FALSE.
        do {
            more = STROBJ_bEnum(text, &count, &positions);
            sizes.push_back(count);
            for (ULONG i = 0; i < count; ++i) xs.push_back(positions[i].ptl.x);
        } while (more);
        EXPECT_EQ(sizes, (std::vector<ULONG>{2, 2, 1}));
        EXPECT_EQ(xs, (std::vector<LONG>{100, 160, 220, 280, 340}));
    }
    QvexDeleteString(text);

    STROBJ* given = QvexCreateString(FiveGlyphs(true, 2));
    ASSERT_NE(given->pgp, nullptr);
    EXPECT_EQ(given->pgp[4].hg, HGLYPH(u'o'));
    ULONG count;
    GLYPHPOS* positions;
    // With the positions given, one call returns all five glyphs and the batch size of 2 has no
    // effect.
    EXPECT_FALSE(STROBJ_bEnum(given, &count, &positions));
    EXPECT_EQ(count, 5u);
    QvexDeleteString(given);
}

TEST_F(EngTextTest, GlyphBitsComeFromTheBuiltInFont) {
    QvexFontSpec spec;
    spec.emHeight = 24;
    FONTOBJ* font = QvexCreateFont(spec);
    // A second font from the same spec must give the same bits, so the glyph depends on the spec
    // and not on the object.
    FONTOBJ* again = QvexCreateFont(spec);
    HGLYPH a = u'A';
    GLYPHDATA* first = nullptr;
    GLYPHDATA* second = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &a, reinterpret_cast<PVOID*>(&first)), 1u);
    ASSERT_EQ(FONTOBJ_cGetGlyphs(again, FO_GLYPHBITS, 1, &a, reinterpret_cast<PVOID*>(&second)), 1u);
    const GLYPHBITS* bits = first->gdf.pgb;
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(24);
    EXPECT_EQ(metrics.height, 24);
    EXPECT_EQ(metrics.ascent, 18);
    EXPECT_EQ(metrics.advance, 12);
    EXPECT_EQ(bits->sizlBitmap.cx, 12);
    EXPECT_EQ(bits->sizlBitmap.cy, 24);
    // The origin is measured from the baseline with y growing downwards, so the cell's top lies 18
    // rows above it.
    EXPECT_EQ(bits->ptlOrigin.y, -18);
    // The advance is in 28.4 fixed point, sixteen units to a pixel: 12 * 16 = 192.
    EXPECT_EQ(first->fxD, 12 * 16);
    // A row of 12 pixels takes 2 bytes, so the glyph's 24 rows take 48.
    size_t bytes = size_t((12 + 7) / 8) * 24;
    EXPECT_EQ(0, std::memcmp(bits->aj, second->gdf.pgb->aj, bytes));
    BuiltinGlyph expected = QvexBuiltinGlyph(u'A', 24);
    EXPECT_EQ(0, std::memcmp(bits->aj, expected.bits.data(), bytes));
    // The capital's top row (design row 2 at twice the size: rows 4-5) is ".###.".
    EXPECT_EQ(bits->aj[4 * 2], 0x3F);
    // Doubled across, ".###." becomes two clear, six set and two clear pixels: 0x3F in the first
    // byte and nothing in the second.
    EXPECT_EQ(bits->aj[4 * 2 + 1], 0x00);

    // A code outside Latin-1 is a hollow box of the cell.
    HGLYPH kanji = 0x6F22;
    GLYPHDATA* box = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &kanji, reinterpret_cast<PVOID*>(&box)), 1u);
    const BYTE* rows = box->gdf.pgb->aj;
    // All 12 columns of the top row are set: 8 bits in the first byte and the upper 4 of the
    // second. Row 5 has only its two sides, column 0 (0x80) and column 11 (0x10 in the second
    // byte).
    EXPECT_EQ(rows[0], 0xFF);
    EXPECT_EQ(rows[1], 0xF0);
    EXPECT_EQ(rows[2 * 5], 0x80);
    EXPECT_EQ(rows[2 * 5 + 1], 0x10);
    EXPECT_FALSE(QvexBuiltinFontHasDesign(0x6F22));
    EXPECT_FALSE(QvexBuiltinFontHasDesign(0x7F));
    EXPECT_TRUE(QvexBuiltinFontHasDesign(0xFF));

    // A chosen glyph has no bitmap.
    QvexSetGlyphWithoutBitmap(a);
    // It starts as a non-null pointer, so the null found afterwards proves that the call cleared
    // it.
    GLYPHDATA* none = first;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &a, reinterpret_cast<PVOID*>(&none)), 0u);
    EXPECT_EQ(none, nullptr);
    // The setting is moved to a value that is no glyph of these tests, so 'A' is no longer singled
    // out.
    QvexSetGlyphWithoutBitmap(0xFFFFFFFF);
    QvexDeleteFont(font);
    QvexDeleteFont(again);
}

TEST_F(EngTextTest, EveryDesignedCodeDiffersFromTheBox) {
    int designed = 0;
    for (WCHAR code = 0x20; code <= 0xFF; ++code) {
        if (!QvexBuiltinFontHasDesign(code)) continue;
        ++designed;
        BuiltinGlyph glyph = QvexBuiltinGlyph(code, kBuiltinFontDesignHeight);
        // 0x100 is the first code past Latin-1 and so yields the box to compare with.
        BuiltinGlyph box = QvexBuiltinGlyph(0x100, kBuiltinFontDesignHeight);
        EXPECT_NE(glyph.bits, box.bits) << int(code);
    }
    // The count keeps the loop from passing merely because codes were skipped.
    EXPECT_EQ(designed, kBuiltinFontDesignedCodes);
}

TEST_F(EngTextTest, GlyphOutlineIsOneRectanglePerRunOfPixels) {
    QvexFontSpec spec;
    spec.emHeight = 12;
    FONTOBJ* font = QvexCreateFont(spec);
    HGLYPH minus = u'-';  // one run: design row 5, columns 0-4
    GLYPHDATA* data = nullptr;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &minus, reinterpret_cast<PVOID*>(&data)), 1u);
    PATHOBJ* outline = data->gdf.ppo;
    // A rectangle counts as three curves, since PD_CLOSEFIGURE supplies its fourth side.
    EXPECT_EQ(outline->cCurves, 3u);
    RECTFX bounds;
    PATHOBJ_vGetBounds(outline, &bounds);
    EXPECT_EQ(bounds.xLeft, 0);
    // Bounds are in sixteenths of a pixel and relative to the baseline, which lies 9 rows below
    // the cell's top. Design row 5 therefore spans -64 to -48, and five columns reach 80.
    EXPECT_EQ(bounds.xRight, 5 * 16);
    EXPECT_EQ(bounds.yTop, (5 - 9) * 16);
    EXPECT_EQ(bounds.yBottom, (6 - 9) * 16);
    PATHDATA batch;
    PATHOBJ_vEnumStart(outline);
    // FALSE on the first call means the whole outline fitted in one batch, so that batch both
    // begins and ends the subpath.
    EXPECT_FALSE(PATHOBJ_bEnum(outline, &batch));
    EXPECT_EQ(batch.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE);

    HGLYPH h = u'H';  // rows 2-8: two runs on five rows, one on the crossbar
    ASSERT_EQ(FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &h, reinterpret_cast<PVOID*>(&data)), 1u);
    // Six rows give two runs each and the crossbar one, so 13 rectangles and 39 curves.
    EXPECT_EQ(data->gdf.ppo->cCurves, (6 * 2 + 1) * 3u);
    QvexDeleteFont(font);
}

TEST_F(EngTextTest, FontMetricsNamesAndAbsentParts) {
    // Far longer than a LOGFONT face name can be, so a fixed 32-character field would cut it.
    const std::u16string longName(130, u'N');
    struct {
        std::u16string family, face;
    } names[] = {{u"EUDC", u"EUDC"}, {u"~WRG0001.tmp", u"~WRG0001.tmp"}, {u"\u660E\u671D", u"\uFF2D\uFF33 \u660E\u671D"},
                 {longName, longName}};
    for (auto& n : names) {
        QvexFontSpec spec;
        spec.familyName = n.family;
        spec.faceName = n.face;
        spec.fsType = 4;
        spec.charSet = 128;
        FONTOBJ* font = QvexCreateFont(spec);
        IFIMETRICS* ifi = FONTOBJ_pifi(font);
        ASSERT_NE(ifi, nullptr);
        const BYTE* base = reinterpret_cast<const BYTE*>(ifi);
        // The names are found by byte offsets from the start of the structure, so they stay valid
        // only as long as the font object.
        EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(base + ifi->dpwszFamilyName)), n.family);
        EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(base + ifi->dpwszFaceName)), n.face);
        EXPECT_EQ(ifi->cjThis % 8, 0u);
        // The block must hold the face name with its terminator at two bytes a character: the
        // 130-character name needs 262 bytes after its offset. Its total size is kept a multiple
        // of 8.
        EXPECT_GE(ifi->cjThis, ifi->dpwszFaceName + (n.face.size() + 1) * 2);
        EXPECT_EQ(ifi->fsType, 4);
        EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
        EXPECT_EQ(ifi->jWinCharSet, 128);
        EXPECT_EQ(ifi->wcDefaultChar, u'?');
        QvexDeleteFont(font);
    }

    QvexFontSpec bare;
    bare.withMetrics = false;
    bare.withTransform = false;
    FONTOBJ* font = QvexCreateFont(bare);
    EXPECT_EQ(FONTOBJ_pifi(font), nullptr);
    EXPECT_EQ(FONTOBJ_pxoGetXform(font), nullptr);
    QvexDeleteFont(font);

    QvexFontSpec turned;
    turned.fontType = FO_TYPE_TRUETYPE | FO_SIM_BOLD;
    // The order is eM11, eM12, eM21, eM22, then the offsets. Zeros on the diagonal make this a
    // quarter turn, which is reported as GX_GENERAL.
    turned.transform = {0, -1, 1, 0, 0, 0};
    font = QvexCreateFont(turned);
    EXPECT_EQ(font->flFontType & FO_SIM_BOLD, FO_SIM_BOLD);
    XFORML matrix;
    EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font), &matrix), GX_GENERAL);
    EXPECT_EQ(matrix.eM12, -1.0f);
    // A copy with the same contents is not a font the engine created, so it has no metrics.
    FONTOBJ forged = *font;
    EXPECT_EQ(FONTOBJ_pifi(&forged), nullptr);
    QvexDeleteFont(font);
}

TEST_F(EngTextTest, UnicodeBecomesAnsiBytesWithinTheRoomGiven) {
    char out[8] = {};
    ULONG written = 99;
    const WCHAR euro[] = u"\u20ACx";
    // Both sizes are in bytes: 4 covers the two characters without the terminator. The euro sign
    // has a single-byte code here, so two bytes come out.
    EngUnicodeToMultiByteN(out, sizeof(out), &written, euro, 4);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(static_cast<BYTE>(out[0]), 0x80);
    EXPECT_EQ(out[1], 'x');

    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    const WCHAR kanji[] = u"\u6F22A";
    // Two input bytes are just the kanji, which becomes the double-byte pair 8A BF in code page
    // 932.
    EngUnicodeToMultiByteN(out, 2, &written, kanji, 2);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(static_cast<BYTE>(out[0]), 0x8A);
    EXPECT_EQ(static_cast<BYTE>(out[1]), 0xBF);
    // A double-byte character that does not fit whole is left out.
    EngUnicodeToMultiByteN(out, 1, &written, kanji, 4);
    // The 'A' after it would fit in the one byte of room, but the conversion stops at the
    // character that does not.
    EXPECT_EQ(written, 0u);
}

TEST_F(EngTextTest, EngineTimeReadsTheFixedLocalClock) {
    // The third field is the day of the week, ahead of the day of the month: 0 stands for Sunday
    // and 13 for the date.
    SYSTEMTIME fixed = {2026, 12, 0, 13, 21, 30, 15, 250};
    QvexSetLocalTime(fixed);
    SYSTEMTIME local;
    GetLocalTime(&local);
    ENG_TIME_FIELDS engine;
    EngQueryLocalTime(&engine);
    EXPECT_EQ(engine.usYear, 2026);
    EXPECT_EQ(engine.usMonth, 12);
    EXPECT_EQ(engine.usDay, 13);
    EXPECT_EQ(engine.usHour, 21);
    EXPECT_EQ(engine.usMinute, 30);
    EXPECT_EQ(engine.usSecond, 15);
    EXPECT_EQ(engine.usMilliseconds, local.wMilliseconds);
    EXPECT_EQ(engine.usWeekday, 0);  // a Sunday
    EXPECT_EQ(engine.usWeekday, local.wDayOfWeek);
}

}  // namespace
