// Glyph bitmap text: glyphs sent once per page and font and referred to afterwards,
// horizontal runs as strings over defined glyphs, the rest glyph by glyph.

#include <gtest/gtest.h>

#include "gr64/pdev/pdev.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "tests/gr64/text/text_fixture.h"

namespace {

// Draws short runs through the text hook with glyphDownload set, ends the page and checks the
// records read back: font downloads, glyph definitions, strings over them and single glyphs. The
// tests of one page share the glyph cache in pdev_, so what a second Draw sends depends on what
// the first one left there. Emptying that cache raises its generation, which is part of each
// glyph's key. Tests about the cache itself look at pdev_ directly, because the records show just
// what was sent.
class GlyphText : public TextOutputTest {
protected:
    void SetUp() override {
        TextOutputTest::SetUp();
        // The base SetUp has to run first, since the flag is written into the pdev_ it prepares.
        pdev_->glyphDownload = 1;
    }
    // The font turned 90 degrees: the baseline runs up the page.
    static QvexFontSpec RotatedFont() {
        QvexFontSpec spec = Font();
        // The font's x axis maps to (0, -1/128): 2,048 units along the baseline become 16 pixels
        // towards smaller y.
        spec.transform = XFORML{0.0f, -kTextScale, kTextScale, 0.0f, 0.0f, 0.0f};
        return spec;
    }
};

TEST_F(GlyphText, OneFontRecordPerPageAndFont) {
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 200, 10)));
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 300, 10)));
    // Without emptying the cache here, A and B would still count as defined, and the second page
    // would refer to glyphs it never received.
    NextTextPage();
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 200, 10)));
    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& page : pages) {
        ASSERT_EQ(Count(page, DL_DOWNLOAD_FONT), 1u);
        EXPECT_EQ(Count(page, DL_FONT), 0u);
    }
    const DisplayListRecord font = Only(pages[0], DL_DOWNLOAD_FONT)[0];
    EXPECT_EQ(font.faceName, "Arial");
    EXPECT_EQ(font.Field("em_height"), kTextEm);
    EXPECT_EQ(font.Field("em_width"), kTextEm);
    EXPECT_EQ(font.Field("leading"), 1) << "ascent 14 + descent 3 - em 16";
    EXPECT_EQ(font.Field("escapement"), 0);
    // Each page defines its glyphs anew: the page end emptied the cache.
    EXPECT_EQ(Count(pages[1], DL_GLYPH_DEFINE), 2u);
}

TEST_F(GlyphText, HorizontalRunDefinesEachGlyphOnceAndSendsOneString) {
    ASSERT_TRUE(Draw(Font(), Run(u"ABCAB", 100, 200, 10)));
    ASSERT_TRUE(Draw(Font(), Run(u"CAB", 100, 300, 10)));
    auto records = EndPages()[0];
    const auto defines = Only(records, DL_GLYPH_DEFINE);
    ASSERT_EQ(defines.size(), 3u) << "A, B and C once each; the second run defines nothing";
    for (const DisplayListRecord& define : defines) {
        EXPECT_EQ(define.Field("flags"), GLYPH_CHARACTERS);
        EXPECT_EQ(define.glyphBits, GlyphRows(define.characters[0]));
    }
    const auto strings = Only(records, DL_GLYPH_STRING);
    ASSERT_EQ(strings.size(), 2u);
    const DisplayListRecord& string = strings[0];
    const BuiltinGlyph a = QvexBuiltinGlyph(u'A', kTextEm);
    EXPECT_EQ(string.Field("count"), 5);
    // The string is placed by the bitmap of its first glyph, so the run's start at (100, 200) is
    // shifted by the origin of A's bitmap.
    EXPECT_EQ(string.Field("x"), 100 + a.originX);
    EXPECT_EQ(string.Field("y"), 200 + a.originY);
    // Each dx is the step from the glyph before it, and the first glyph has none: positions 100,
    // 110, 120, 130, 140 give 0, 10, 10, 10, 10.
    EXPECT_EQ(Fields(string, "dx"), (std::vector<int64_t>{0, 10, 10, 10, 10}));
    EXPECT_EQ(Fields(string, "dy"), (std::vector<int64_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(string.characters, (std::vector<uint16_t>{'A', 'B', 'C', 'A', 'B'}));
    EXPECT_EQ(Count(records, DL_GLYPH) + Count(records, DL_GLYPH_CACHED), 0u);
}

TEST_F(GlyphText, DefaultPlacementStepsFromTheFirstGlyphOfEachBatch) {
    QvexStringSpec run = Run(u"ABCD", 100, 200, 0, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT);
    run.charInc = 12;
    // With no positions given per glyph, the steps must come from charInc; just the first position
    // of each batch of two still counts.
    run.givePositions = false;
    run.batchSize = 2;
    run.positions[2] = POINTL{150, 200};  // the second batch starts here
    ASSERT_TRUE(Draw(Font(), run));
    const auto string = Only(EndPages()[0], DL_GLYPH_STRING);
    ASSERT_EQ(string.size(), 1u);
    // The batches lie at 100, 112 and at 150, 162, so the step between them is 150 - 112 = 38.
    EXPECT_EQ(Fields(string[0], "dx"), (std::vector<int64_t>{0, 12, 38, 12}));
}

TEST_F(GlyphText, EudcFontGoesGlyphByGlyphAndIsNeverCached) {
    ASSERT_TRUE(Draw(Font(u"EUDC"), Run(u"AA", 100, 200, 10)));
    auto records = EndPages()[0];
    const auto glyphs = Only(records, DL_GLYPH);
    ASSERT_EQ(glyphs.size(), 2u);
    for (const DisplayListRecord& glyph : glyphs) {
        EXPECT_EQ(glyph.Field("flags"), GLYPH_CHARACTERS);
        EXPECT_EQ(glyph.glyphBits, GlyphRows(u'A'));
    }
    EXPECT_EQ(Count(records, DL_GLYPH_DEFINE) + Count(records, DL_GLYPH_STRING) + Count(records, DL_GLYPH_CACHED), 0u);
    // Font() has uniq 1, so an A cached under the current generation would hang on this chain.
    EXPECT_EQ(pdev_->glyphCache[GlyphCacheIndex(1, WORD(pdev_->glyphCacheGeneration), u'A')], nullptr);
}

TEST_F(GlyphText, RotatedTextSendsAGlyphOnceAndThenRefersToIt) {
    // An advance of 0 puts both glyphs at (100, 200), so one expected position serves both
    // records. Passing 0 for accel leaves out SO_HORIZONTAL, which keeps the run from becoming a
    // string.
    ASSERT_TRUE(Draw(RotatedFont(), Run(u"AA", 100, 200, 0, 0)));
    auto records = EndPages()[0];
    EXPECT_EQ(Only(records, DL_DOWNLOAD_FONT)[0].Field("escapement"), 90);
    const auto glyphs = Only(records, DL_GLYPH_CACHED);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].Field("flags"), GLYPH_CHARACTERS);
    EXPECT_EQ(glyphs[0].glyphBits, GlyphRows(u'A'));
    EXPECT_EQ(glyphs[1].Field("flags"), GLYPH_CHARACTERS | GLYPH_REFERENCE);
    // A reference carries no bitmap, which is why its length is 0; the glyph is found again by its
    // code.
    EXPECT_EQ(glyphs[1].Field("length"), 0);
    EXPECT_EQ(glyphs[1].size, 64u);
    // The origin moves back by the ascent along the rotated vertical: sine 1, cosine 0.
    for (const DisplayListRecord& glyph : glyphs) {
        EXPECT_EQ(glyph.Field("x"), 100 - kTextAscent);
        EXPECT_EQ(glyph.Field("y"), 200);
    }
}

TEST_F(GlyphText, MirroredTransformTurnsCachingOff) {
    QvexFontSpec mirrored = Font();
    // Just the vertical axis is flipped. The run is still flagged horizontal, yet both copies of A
    // go out in full as DL_GLYPH records.
    mirrored.transform = XFORML{kTextScale, 0.0f, 0.0f, -kTextScale, 0.0f, 0.0f};
    ASSERT_TRUE(Draw(mirrored, Run(u"AA", 100, 200, 10)));
    auto records = EndPages()[0];
    EXPECT_EQ(Count(records, DL_GLYPH), 2u);
    EXPECT_EQ(Count(records, DL_GLYPH_CACHED) + Count(records, DL_GLYPH_DEFINE), 0u);
}

TEST_F(GlyphText, ClearingTheCacheRaisesTheGenerationAndGlyphsAreSentAgain) {
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 200, 10)));
    const SHORT generation = pdev_->glyphCacheGeneration;
    ASSERT_TRUE(ClearGlyphCache(pdev_));
    EXPECT_EQ(pdev_->glyphCacheGeneration, generation + 1);
    for (GlyphCacheEntry* chain : pdev_->glyphCache) EXPECT_EQ(chain, nullptr);
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 300, 10)));
    // A and B are defined twice on the same page, once before the clearing and once after it: 2 +
    // 2 = 4.
    EXPECT_EQ(Count(EndPages()[0], DL_GLYPH_DEFINE), 4u);
}

TEST_F(GlyphText, CacheKeysSeparateFontsGenerationsCodesAndKinds) {
    EXPECT_EQ(GlyphCacheIndex(1000, 20, 7), 3u);
    ASSERT_NE(AddGlyph(pdev_, 5, 1, u'A', TEXT_KIND_CHARACTERS), nullptr);
    // Font, generation and code add up to 71 for both entries: 5 + 1 + 65 and 4 + 1 + 66. Both
    // must stay findable side by side.
    ASSERT_NE(AddGlyph(pdev_, 4, 1, u'B', TEXT_KIND_CHARACTERS), nullptr) << "the same chain as the first";
    EXPECT_TRUE(FindGlyph(pdev_, 5, 1, u'A', TEXT_KIND_CHARACTERS));
    EXPECT_TRUE(FindGlyph(pdev_, 4, 1, u'B', TEXT_KIND_CHARACTERS));
    // Font, generation and code all match the first entry here; the kind alone makes it a miss, so
    // a character code is never taken for a glyph index of the same value.
    EXPECT_FALSE(FindGlyph(pdev_, 5, 1, u'A', TEXT_KIND_GLYPH_INDICES));
    // These two keys also add up to 71 (5 + 2 + 64 and 6 + 1 + 64), so a lookup that trusted the
    // sum would wrongly find a glyph.
    EXPECT_FALSE(FindGlyph(pdev_, 5, 2, u'@', TEXT_KIND_CHARACTERS));
    EXPECT_FALSE(FindGlyph(pdev_, 6, 1, u'@', TEXT_KIND_CHARACTERS));
}

TEST_F(GlyphText, NoPoolMemoryForAGlyphEmptiesTheCacheAndTriesOnceMore) {
    ASSERT_TRUE(Draw(Font(), Run(u"A", 100, 200, 10)));
    const SHORT generation = pdev_->glyphCacheGeneration;
    QvexFailNthAllocation(1);  // the bitmap buffer of B
    ASSERT_TRUE(Draw(Font(), Run(u"B", 100, 300, 10)));
    // Zero pending shows that the armed failure was really used up; otherwise the draw could
    // succeed without ever taking the retry path.
    EXPECT_EQ(QvexPendingAllocationFailure(), 0u);
    EXPECT_EQ(pdev_->glyphCacheGeneration, generation + 1);
    // B was cached after the emptying, so this run finds it and defines just A again.
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 400, 10)));
    const auto defines = Only(EndPages()[0], DL_GLYPH_DEFINE);
    ASSERT_EQ(defines.size(), 3u) << "A, B, and A again after the emptying";
    EXPECT_EQ(defines[2].characters[0], u'A');
}

TEST_F(GlyphText, OwnFontNamesOfCodePage932SendCharacters) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    const std::u16string names[] = {u"\u660E\u671D", u"\uFF7A\uFF9E\uFF7C\uFF6F\uFF78", u"@\u660E\u671D",
                                    u"@\uFF7A\uFF9E\uFF7C\uFF6F\uFF78"};
    // Every font gets its own uniq, 10 to 13 here and 14 for the plain Arial below, so none is
    // taken for one drawn earlier.
    ULONG uniq = 10;
    for (const std::u16string& name : names) {
        QvexFontSpec font = Font(u"Arial", uniq++);
        // The family stays Arial and just the face name changes, so the choice between characters
        // and glyphs must rest on the face name.
        font.faceName = name;
        ASSERT_TRUE(Draw(font, Run(u"AB", 100, 200, 10)));
    }
    ASSERT_TRUE(Draw(Font(u"Arial", uniq), Run(u"AB", 100, 300, 10)));
    QvexSetAnsiCodePage(1252);
    auto records = EndPages()[0];
    EXPECT_EQ(Count(records, DL_FONT), 4u);
    EXPECT_EQ(Count(records, DL_TEXT), 4u) << "characters, not glyphs";
    // The face name travels in code page 932: 0x96BE and 0x92A9 are the two characters of the
    // first name.
    EXPECT_EQ(Only(records, DL_FONT)[0].faceName, "\x96\xBE\x92\xA9");
    EXPECT_EQ(Count(records, DL_DOWNLOAD_FONT), 1u) << "any other name downloads its glyphs";
}

TEST_F(GlyphText, GlyphsWithoutBitmapsAreSkipped) {
    QvexSetGlyphWithoutBitmap(u'B');
    ASSERT_TRUE(Draw(Font(), Run(u"ABC", 100, 200, 10)));
    ASSERT_TRUE(Draw(RotatedFont(), Run(u"BA", 100, 300, 0, 0)));
    auto records = EndPages()[0];
    EXPECT_EQ(Count(records, DL_GLYPH_DEFINE), 2u);
    const auto string = Only(records, DL_GLYPH_STRING);
    ASSERT_EQ(string.size(), 1u);
    // B keeps its place in the string with a step of 0, and C's step is then 120 - 100 = 20. A
    // step of 10 would place C too far left.
    EXPECT_EQ(Fields(string[0], "dx"), (std::vector<int64_t>{0, 0, 20})) << "C is measured from A";
    EXPECT_EQ(string[0].characters, (std::vector<uint16_t>{'A', 'B', 'C'}));
    const auto glyphs = Only(records, DL_GLYPH_CACHED);
    ASSERT_EQ(glyphs.size(), 1u) << "only A of the rotated run";
    EXPECT_EQ(glyphs[0].characters[0], u'A');
}

TEST_F(GlyphText, GlyphsTooFarApartForTheStringGoOneByOne) {
    // The advance of 40000 is more than a step of the string can take, so the run falls back to
    // glyph records, each with bounds of its own.
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 200, 40000)));
    auto records = EndPages()[0];
    EXPECT_EQ(Count(records, DL_GLYPH_STRING), 0u);
    const auto glyphs = Only(records, DL_GLYPH);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].Field("bounds_left") - glyphs[0].Field("bounds_left"), 40000);
}

}  // namespace
