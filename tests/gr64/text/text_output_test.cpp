// The text hook: the form each run goes in, the font description of device-font
// text and its kind rules, character and outline records, the opaque and extra
// rectangles, banding, bad calls, and the engine's font queries.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "gr64/pdev/pdev.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/text/font_queries.h"
#include "gr64/text/text_output.h"
#include "platform/codepage.h"
#include "platform/eng_objects.h"
#include "tests/gr64/text/text_fixture.h"

namespace {

// Font flags of the font records.
constexpr int64_t kFlagKind2 = 0x0008;
// Expected in a font record's flags when the run was drawn with SO_GLYPHINDEX_TEXTOUT;
// FontKindRules checks it.
constexpr int64_t kFlagIndices = 0x0010;
// Where flags are turned into a kind, this bit is tested before the kind 2 bit, so a record that
// carried both would count as kind 4.
constexpr int64_t kFlagKind4 = 0x0200;

// The tests here draw runs, collect the display-list records with EndPages as one vector for each
// page, and compare opcodes and fields. KindOf is the shared shortcut for pages that should hold a
// single font record.
class DeviceFontText : public TextOutputTest {
protected:
    // The font kind the one font record of the page gives: 2, 4 or -1.
    static int KindOf(const std::vector<DisplayListRecord>& records) {
        // No font record, or more than one, gives -1. A test that expects 2 or 4 therefore also
        // proves that the page wrote its font exactly once.
        const auto fonts = Only(records, DL_FONT);
        if (fonts.size() != 1) return -1;
        const int64_t flags = fonts[0].Field("flags");
        return (flags & kFlagKind4) != 0 ? 4 : (flags & kFlagKind2) != 0 ? 2 : -1;
    }
};

// Both runs of the first page share one font record. The page start makes that record stale, so
// the same run on the second page has to write it again.
TEST_F(DeviceFontText, ARunDrawnTwiceWritesOneFontRecordAndAgainAfterAPageStart) {
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 200, 10)));
    ASSERT_TRUE(Draw(Font(), Run(u"CD", 100, 300, 10)));
    NextTextPage();
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 200, 10)));
    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 2u);
    // This loop carries the main check: KindOf would give -1 if the second run had repeated the
    // font record, or if the second page had gone without one.
    for (const auto& page : pages) EXPECT_EQ(KindOf(page), 2);
    const DisplayListRecord font = Only(pages[0], DL_FONT)[0];
    EXPECT_EQ(font.faceName, "Arial");
    EXPECT_EQ(font.Field("em_height"), kTextEm);
    EXPECT_EQ(font.Field("weight"), 400);
    EXPECT_EQ(font.Field("pitch_family"), 0x22);
    EXPECT_EQ(font.Field("default_char"), '?');
    EXPECT_EQ(Count(pages[0], DL_TEXT), 2u);
}

TEST_F(DeviceFontText, GlyphsOnOneBaselineMakeOneTextRecordElseCharacters) {
    QvexStringSpec line = Run(u"ABC", 100, 200, 60);
    ASSERT_TRUE(Draw(Font(), line));
    // One unit off the baseline is enough, and it changes the form of the whole run: all three
    // glyphs become character records, not just the moved one.
    line.positions[2].y = 201;
    ASSERT_TRUE(Draw(Font(), line));
    auto records = EndPages()[0];
    const auto texts = Only(records, DL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    // Glyphs at x 100, 160 and 220 give the distances 60 and 60; the last glyph has no successor,
    // so its advance is 0.
    EXPECT_EQ(Fields(texts[0], "advance"), (std::vector<int64_t>{60, 60, 0}));
    EXPECT_EQ(texts[0].Field("x"), 100);
    // The run is positioned by its baseline at 200, while the record holds the top of the cell,
    // one ascent higher.
    EXPECT_EQ(texts[0].Field("y"), 200 - kTextAscent);
    EXPECT_EQ(texts[0].characters, (std::vector<uint16_t>{'A', 'B', 'C'}));
    const auto chars = Only(records, DL_CHAR);
    ASSERT_EQ(chars.size(), 3u);
    // The third glyph starts two steps of 60 after 100, so x is 220. Its cell is one em wide and
    // high, measured from the record's own x and y.
    EXPECT_EQ(chars[2].Field("x"), 220);
    EXPECT_EQ(chars[2].Field("y"), 201 - kTextAscent);
    EXPECT_EQ(chars[2].Field("cell_right"), 220 + kTextEm);
    EXPECT_EQ(chars[2].Field("cell_bottom"), 201 - kTextAscent + kTextEm);
}

// The limit is the largest signed 16-bit value: a distance of 32767 still fits in a text record,
// 32768 does not. The two runs that exceed it have two glyphs each, which makes the four character
// records counted below.
TEST_F(DeviceFontText, DistancesTheAdvancesCannotHoldGoAsCharacters) {
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 200, 32768)));
    ASSERT_TRUE(Draw(Font(), Run(u"AB", 100, 300, 32767)));
    QvexStringSpec fixedPitch = Run(u"AB", 100, 400, 0, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT);
    // With default placement the distance comes from charInc and not from the glyph positions, so
    // the limit has to hold on this path too.
    fixedPitch.charInc = 40000;
    ASSERT_TRUE(Draw(Font(), fixedPitch));
    auto records = EndPages()[0];
    EXPECT_EQ(Count(records, DL_CHAR), 4u);
    const auto texts = Only(records, DL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Fields(texts[0], "advance"), (std::vector<int64_t>{32767, 0}));
}

TEST_F(DeviceFontText, DefaultPlacementSendsOneCommonAdvance) {
    QvexStringSpec run = Run(u"ABC", 100, 200, 0, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT | SO_REVERSED);
    run.charInc = 9;
    ASSERT_TRUE(Draw(Font(), run));
    const auto texts = Only(EndPages()[0], DL_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    // Three glyphs share a single advance entry instead of one each. SO_REVERSED turns the sign,
    // so a charInc of 9 becomes -9.
    EXPECT_EQ(Fields(texts[0], "advance"), (std::vector<int64_t>{-9}));
    // In this form the record starts at the top left corner of the run's background rectangle, not
    // at a glyph position less the ascent.
    EXPECT_EQ(texts[0].Field("x"), run.background.left);
    EXPECT_EQ(texts[0].Field("y"), run.background.top);
}

TEST_F(DeviceFontText, RotatedTextGoesAsCharactersMovedByTheAscent) {
    QvexFontSpec rotated = Font();
    // The text's x axis maps to (0, -scale). As y grows down the page, the text runs upwards,
    // which is the escapement of 90 expected below, in whole degrees.
    rotated.transform = XFORML{0.0f, -kTextScale, kTextScale, 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(Draw(rotated, Run(u"AB", 100, 200, 0, 0)));
    auto records = EndPages()[0];
    EXPECT_EQ(Only(records, DL_FONT)[0].Field("escapement"), 90);
    const auto chars = Only(records, DL_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    // For text turned by 90 degrees the ascent points to the left, so it comes off x: the glyph at
    // (100, 200) gives x = 100 - ascent, and y stays 200.
    EXPECT_EQ(chars[0].Field("x"), 100 - kTextAscent);
    EXPECT_EQ(chars[0].Field("y"), 200);
    EXPECT_EQ(chars[1].characters[0], u'B');
}

// The family name alone marks the font here. Everything else is the default font, which the other
// tests see written as kind 2.
TEST_F(DeviceFontText, EmbeddedDocumentFontsGoAsOutlines) {
    ASSERT_TRUE(Draw(Font(u"~sub0001.tmp"), Run(u"A", 100, 200, 10)));
    auto records = EndPages()[0];
    EXPECT_EQ(KindOf(records), 4);
    const auto outlines = Only(records, DL_CHAR);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].Field("kind"), 1);
    // The built-in glyph bitmap serves as the yardstick. Its origin is relative to the glyph
    // position (100, 200), so the cell's edges are that position plus the origin, and then plus
    // the width or height.
    const BuiltinGlyph a = QvexBuiltinGlyph(u'A', kTextEm);
    // The outline's bounds are the ink of the glyph: inside its bitmap cell.
    EXPECT_GE(outlines[0].Field("cell_left"), 100 + a.originX);
    EXPECT_GE(outlines[0].Field("cell_top"), 200 + a.originY);
    EXPECT_LE(outlines[0].Field("cell_right"), 100 + a.originX + a.width);
    EXPECT_LE(outlines[0].Field("cell_bottom"), 200 + a.originY + a.height);
    EXPECT_EQ(outlines[0].Field("x"), outlines[0].Field("cell_left"));
    EXPECT_GT(outlines[0].Field("words"), 0);
}

// Outlines are kept for the job per font and size: a font of another size under the
// same unique id gets outlines of its own, and an outline drawn again is the same.
TEST_F(DeviceFontText, OutlinesOfAFontAreTheSameOnEveryPageAndEachSizeHasItsOwn) {
    QvexFontSpec small = Font(u"~sub0001.tmp");
    // The copy keeps the unique id, so only the em height and the scale tell the two fonts apart.
    // Outlines looked up by id alone would come back in the wrong size.
    QvexFontSpec large = small;
    large.emHeight = 2 * kTextEm;
    large.transform = XFORML{2 * kTextScale, 0.0f, 0.0f, 2 * kTextScale, 0.0f, 0.0f};
    // The small font is drawn again after the large one, which shows that outlines of another size
    // do not replace the ones already kept.
    for (const QvexFontSpec* font : {&small, &large, &small}) {
        ASSERT_TRUE(Draw(*font, Run(u"A", 100, 200, 10)));
        NextTextPage();
    }
    auto pages = EndPages();
    // The loop also starts a page after its last draw, so there may be a trailing page; only the
    // first three are examined.
    ASSERT_GE(pages.size(), 3u);
    std::vector<DisplayListRecord> outlines;
    for (size_t p = 0; p < 3; ++p) {
        const auto records = Only(pages[p], DL_CHAR);
        ASSERT_EQ(records.size(), 1u) << "page " << p;
        outlines.push_back(records[0]);
    }
    // The comparison covers the record's whole bytes, not just its bounds, so the outline data
    // must match as well.
    EXPECT_EQ(outlines[2].bytes, outlines[0].bytes);
    EXPECT_GT(outlines[1].Field("cell_right") - outlines[1].Field("cell_left"),
              outlines[0].Field("cell_right") - outlines[0].Field("cell_left"));
    EXPECT_GT(outlines[1].Field("words"), outlines[0].Field("words"));
}

TEST_F(DeviceFontText, EndUserCharactersGoAsOutlinesUnderNamesOfTheirOwn) {
    pdev_->endUserCharacters = 1;
    // U+E000 is a private-use character. One of them marks the whole run, so the 'A' beside it
    // goes as an outline too, and this run accounts for both character records.
    ASSERT_TRUE(Draw(Font(u"Arial", 0x2A), Run(u"A\uE000", 100, 200, 10)));
    ASSERT_TRUE(Draw(Font(u"Arial", 0x2A), Run(u"AB", 100, 300, 10)));
    ASSERT_TRUE(Draw(Font(u"Arial", 0x2A), Run(u"AB", 100, 400, 10)));
    auto records = EndPages()[0];
    const auto fonts = Only(records, DL_FONT);
    // Three runs give two font records: the marked run writes its own, the second run has to
    // change back to the plain font, and the third finds that font still in force.
    ASSERT_EQ(fonts.size(), 2u) << "the run after the marked one writes its font again";
    // The suffix is the font's unique id in lower-case hexadecimal, 0x2A giving "_2a". It keeps
    // the outline font apart from the plain "Arial" on the same page.
    EXPECT_EQ(fonts[0].faceName, "Arial_2a");
    EXPECT_NE(fonts[0].Field("flags") & kFlagKind4, 0);
    EXPECT_EQ(fonts[1].faceName, "Arial");
    EXPECT_NE(fonts[1].Field("flags") & kFlagKind2, 0);
    EXPECT_EQ(Count(records, DL_CHAR), 2u);
    EXPECT_EQ(Count(records, DL_TEXT), 2u);
}

TEST_F(DeviceFontText, LongNamesKeepTheirFontIdWithinTheField) {
    pdev_->endUserCharacters = 1;
    ASSERT_TRUE(Draw(Font(std::u16string(200, u'N'), 0x12345678), Run(u"\uE001", 100, 200, 10)));
    const auto fonts = Only(EndPages()[0], DL_FONT);
    ASSERT_EQ(fonts.size(), 1u);
    // The family name is cut to 128 characters before the id is added, giving 128 + 9 = 137 in
    // all. Cutting the finished name instead would lose the id.
    EXPECT_EQ(fonts[0].faceName, std::string(128, 'N') + "_12345678");
}

TEST_F(DeviceFontText, FontKindRules) {
    // Neighbouring rows mostly change one input, which shows what tips the kind. With fsType 8,
    // for example, major version 10 gives kind 2 and version 5 gives kind 4.
    struct Case {
        const char16_t* family;
        // The face name does not always count: "Face.tmp" leaves the kind at 2 until printMethod
        // is 5, whereas a ".tmp" family gives 4 in either case.
        const char16_t* face;
        USHORT fsType;
        // The system version works in both directions. Families such as "a___b" and "20481" give
        // kind 4 on version 10 but 2 on version 5, the reverse of the fsType 8 rows.
        DWORD windows;
        // This switch turns "EUDC" and the names ending in U+5916 U+5B57 from kind 2 to kind 4.
        // While it is off, "EUDC" stays at 2 even with fsType 4, which gives 4 for "Arial".
        DWORD endUser;
        DWORD printMethod;
        FLONG accel;
        int kind;
    } cases[] = {
        {u"Arial", u"Arial", 0, 10, 0, 0, 0, 2},
        {u"Arial", u"Arial", 4, 10, 0, 0, 0, 4},
        {u"Arial", u"Arial", 8, 10, 0, 0, 0, 2},
        {u"Arial", u"Arial", 8, 5, 0, 0, 0, 4},
        {u"EUDC", u"EUDC", 4, 10, 0, 0, 0, 2},
        {u"EUDC", u"EUDC", 0, 10, 1, 0, 0, 4},
        {u"Scan.TMP", u"Arial", 0, 10, 0, 0, 0, 4},
        {u"Scan.tmp", u"Arial", 0, 5, 0, 0, 0, 4},
        {u"a___b", u"Arial", 0, 10, 0, 0, 0, 4},
        {u"a___b", u"Arial", 0, 5, 0, 0, 0, 2},
        {u"20481", u"Arial", 0, 10, 0, 0, 0, 4},
        {u"20481", u"Arial", 0, 5, 0, 0, 0, 2},
        {u"Arial", u"Face.tmp", 0, 10, 0, 0, 0, 2},
        {u"Arial", u"Face.tmp", 0, 10, 0, 5, 0, 4},
        {u"Gothic \u5916\u5B57", u"Arial", 0, 10, 0, 0, 0, 2},
        {u"Gothic \u5916\u5B57", u"Arial", 0, 10, 1, 0, 0, 4},
        {u"Arial", u"Gothic \u5916\u5B57", 0, 10, 1, 0, 0, 4},
        {u"Arial", u"Arial", 0, 10, 0, 0, SO_GLYPHINDEX_TEXTOUT, 4},
    };
    for (const Case& c : cases) {
        pdev_->systemVersion.dwMajorVersion = c.windows;
        pdev_->endUserCharacters = c.endUser;
        pdev_->printMethod = c.printMethod;
        // Clearing the flag forces a new font record for each case. Without it, cases that repeat
        // the previous font could write none, and records would no longer line up with rows.
        pdev_->drawingState.fontValid = FALSE;
        QvexFontSpec font = Font(c.family);
        font.faceName = c.face;
        font.fsType = c.fsType;
        ASSERT_TRUE(Draw(font, Run(u"AB", 100, 200, 10, SO_HORIZONTAL | c.accel)));
    }
    const auto fonts = Only(EndPages()[0], DL_FONT);
    // Records are matched to rows by position, so the counts must agree before the loop may index
    // the table.
    ASSERT_EQ(fonts.size(), std::size(cases));
    for (size_t i = 0; i < fonts.size(); ++i) {
        const int64_t flags = fonts[i].Field("flags");
        EXPECT_EQ((flags & kFlagKind4) != 0 ? 4 : (flags & kFlagKind2) != 0 ? 2 : -1, cases[i].kind) << "case " << i;
        if (cases[i].accel != 0) {
            EXPECT_NE(flags & kFlagIndices, 0) << "case " << i;
        }
    }
}

TEST_F(DeviceFontText, FullWidthPrefixOfCodePage932MarksADocumentFont) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    ASSERT_TRUE(Draw(Font(u"\uFF24\uFF26\uFF27Font"), Run(u"A", 100, 200, 10)));
    // The setting holds until it is changed, so 1252 is put back for whatever runs next.
    QvexSetAnsiCodePage(1252);
    EXPECT_EQ(KindOf(EndPages()[0]), 4);
}

TEST_F(DeviceFontText, MirroredTextGoesAsOutlines) {
    QvexFontSpec mirrored = Font();
    // Only the x scale is negative, so the text is flipped left to right while its height keeps
    // the usual direction.
    mirrored.transform = XFORML{-kTextScale, 0.0f, 0.0f, kTextScale, 0.0f, 0.0f};
    ASSERT_TRUE(Draw(mirrored, Run(u"A", 100, 200, 10)));
    auto records = EndPages()[0];
    EXPECT_EQ(KindOf(records), 4);
    EXPECT_EQ(Count(records, DL_CHAR), 1u);
}

TEST_F(DeviceFontText, TheSwitchesChooseTheForm) {
    struct {
        // Within these rows the download record appears only with glyphDownload set, apiUse and
        // condition zero, and a printMethod other than 5; printMethod 4 leaves it in place.
        DWORD glyphDownload, printMethod, apiUse, condition;
        BYTE fontRecord;
    } cases[] = {{1, 0, 0, 0, DL_DOWNLOAD_FONT}, {0, 0, 0, 0, DL_FONT}, {1, 5, 0, 0, DL_FONT},
                 {1, 4, 0, 0, DL_DOWNLOAD_FONT}, {1, 0, 1, 0, DL_FONT}, {1, 0, 0, 1, DL_FONT}};
    for (auto c : cases) {
        pdev_->glyphDownload = c.glyphDownload;
        pdev_->printMethod = c.printMethod;
        pdev_->apiUse = c.apiUse;
        pdev_->settingsRecordCondition = c.condition;
        // The font is the same for each case, so it has to be made invalid or a later case could
        // write no font record at all.
        pdev_->drawingState.fontValid = FALSE;
        ASSERT_TRUE(Draw(Font(), Run(u"A", 100, 200, 10)));
    }
    std::vector<BYTE> fonts;
    const auto records = EndPages()[0];
    for (const DisplayListRecord& record : records)
        if (record.opcode == DL_FONT || record.opcode == DL_DOWNLOAD_FONT) fonts.push_back(record.opcode);
    std::vector<BYTE> expected;
    for (auto c : cases) expected.push_back(c.fontRecord);
    // Comparing the whole lists also catches a case that wrote no font record or more than one.
    EXPECT_EQ(fonts, expected);
}

TEST_F(DeviceFontText, OpaqueAndExtraRectanglesFrameTheText) {
    BRUSHOBJ* red = QvexCreateSolidBrush(0x0000FF, 0);
    RECTL opaque{90, 180, 200, 210};
    // An empty rectangle ends the list. The one after it is valid on purpose: if it were drawn,
    // the rectangle count below would be four.
    RECTL extras[] = {{100, 202, 130, 203}, {100, 195, 130, 196}, {0, 0, 0, 0}, {1, 1, 5, 5}};
    ASSERT_TRUE(Draw(Font(), Run(u"ABC", 100, 200, 10), extras, &opaque, red));
    // Left equals right, so the width is zero: nothing is filled, and this call adds only its
    // text.
    RECTL empty{90, 180, 90, 210};
    ASSERT_TRUE(Draw(Font(), Run(u"ABC", 100, 300, 10), nullptr, &empty, red));
    QvexDeleteBrush(red);
    auto records = EndPages()[0];
    const auto rects = Only(records, DL_RECT);
    ASSERT_EQ(rects.size(), 3u) << "the opaque rectangle and the extras up to the first empty one";
    EXPECT_EQ(rects[0].Field("left"), 90);
    EXPECT_EQ(rects[1].Field("top"), 202);
    EXPECT_EQ(rects[2].Field("top"), 195);
    // The opaque fill is drawn in the opaque brush's colour, the text in black.
    const auto colours = Only(records, DL_COLOR);
    ASSERT_GE(colours.size(), 2u);
    std::vector<BYTE> order;
    for (const DisplayListRecord& record : records)
        if (record.opcode == DL_RECT || record.opcode == DL_TEXT || record.opcode == DL_FONT) order.push_back(record.opcode);
    // The opaque rectangle comes first because it would otherwise cover the glyphs, and the extras
    // follow the text. The last text record is the second run, which needs no new font.
    EXPECT_EQ(order, (std::vector<BYTE>{DL_RECT, DL_FONT, DL_TEXT, DL_RECT, DL_RECT, DL_TEXT}));
}

TEST_F(DeviceFontText, BadCallsAndStoppedJobs) {
    FONTOBJ* font = QvexCreateFont(Font());
    QvexFontSpec bare = Font();
    bare.withMetrics = false;
    FONTOBJ* noMetrics = QvexCreateFont(bare);
    bare = Font();
    bare.withTransform = false;
    FONTOBJ* noTransform = QvexCreateFont(bare);
    STROBJ* text = QvexCreateString(Run(u"A", 100, 200, 10));
    // A zeroed surface carries no device handle, so the call cannot get from it to a device.
    SURFOBJ stranger{};
    struct {
        SURFOBJ* surface;
        STROBJ* text;
        FONTOBJ* font;
    } invalid[] = {{nullptr, text, font}, {&surface_, nullptr, font}, {&surface_, text, nullptr},
                   {&stranger, text, font}, {&surface_, text, noMetrics}};
    for (auto c : invalid) {
        // The error is cleared for each case so that a code left by the one before cannot make the
        // check pass.
        SetLastError(0);
        EXPECT_FALSE(DrvTextOut(c.surface, c.text, c.font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // A font without a transform fails as well, but it stands outside the table because only the
    // result is checked, not the error code.
    EXPECT_FALSE(DrvTextOut(&surface_, text, noTransform, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D));
    // With drawNothing set the call reports success yet writes nothing; the zero count at the end
    // covers this call too.
    pdev_->drawNothing = 1;
    EXPECT_TRUE(DrvTextOut(&surface_, text, font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D));
    pdev_->drawNothing = 0;
    // Once the job has failed, even a valid call returns FALSE. The flag is taken off again before
    // the pages are collected.
    pdev_->flags |= PDEV_JOB_FAILED;
    EXPECT_FALSE(DrvTextOut(&surface_, text, font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D));
    pdev_->flags &= ~DWORD(PDEV_JOB_FAILED);
    QvexDeleteString(text);
    QvexDeleteFont(noTransform);
    QvexDeleteFont(noMetrics);
    QvexDeleteFont(font);
    auto records = EndPages()[0];
    EXPECT_EQ(Count(records, DL_FONT) + Count(records, DL_TEXT) + Count(records, DL_CHAR), 0u);
}

TEST_F(DeviceFontText, BandingLetsTheEngineDrawTheText) {
    SIZEL size{64, 32};
    HSURF band = reinterpret_cast<HSURF>(EngCreateBitmap(size, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
    ASSERT_NE(band, nullptr);
    SURFOBJ* surface = EngLockSurface(band);
    ASSERT_NE(surface, nullptr);
    // Every bit is set beforehand, so a single byte other than 0xFF proves that something was
    // drawn.
    std::memset(surface->pvBits, 0xFF, surface->cjBits);
    // This surface is not the fixture's own, so it has to be given the device for the call to
    // accept it.
    surface->dhpdev = pdev_;
    pdev_->banding = 1;
    FONTOBJ* font = QvexCreateFont(Font());
    STROBJ* text = QvexCreateString(Run(u"A", 4, 20, 10));
    BRUSHOBJ* black = QvexCreateSolidBrush(0, 0);
    const size_t before = recorder_.bytes.size();
    EXPECT_TRUE(DrvTextOut(surface, text, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D));
    bool drawn = false;
    for (ULONG i = 0; i < surface->cjBits; ++i) drawn = drawn || static_cast<BYTE*>(surface->pvBits)[i] != 0xFF;
    EXPECT_TRUE(drawn) << "the engine drew the glyph into the band";
    // The text must go to the band alone: an unchanged byte count shows that no record was written
    // for it.
    EXPECT_EQ(recorder_.bytes.size(), before);
    QvexDeleteBrush(black);
    QvexDeleteString(text);
    QvexDeleteFont(font);
    EngUnlockSurface(surface);
    EngDeleteSurface(band);
    pdev_->banding = 0;
}

// Exact lengths stay as they are (3, 4 gives 5) and fractions go up: 1, 1 is about 1.41 and gives
// 2, and -5, 13 is about 13.93 and gives 14. Two sides of 0x7FFFFFFF would exceed a LONG, so the
// result stops at that maximum.
TEST(TextHelpers, VectorLengthRoundsUp) {
    struct {
        LONG a, b, length;
    } cases[] = {{3, 4, 5}, {1, 1, 2}, {0, -7, 7}, {-7, 0, 7}, {0, 0, 0}, {5, 12, 13}, {-5, 13, 14},
                 {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
    for (auto c : cases) EXPECT_EQ(VectorLength(c.a, c.b), c.length) << c.a << ", " << c.b;
    // Counting stops at the first terminator, so the 'x' behind it is left out; a null string
    // counts as zero.
    EXPECT_EQ(CountWideChars(u"Arial\0x"), 5u);
    EXPECT_EQ(CountWideChars(nullptr), 0u);
}

TEST_F(DeviceFontText, FontQueriesAnswerThatThereAreNoDeviceFonts) {
    EXPECT_EQ(DrvGetGlyphMode(pdev_, nullptr), ULONG(FO_GLYPHBITS));
    // The id starts at a nonzero value so that the zero checked afterwards must have been written
    // by the call.
    ULONG_PTR id = 7;
    SetLastError(0);
    EXPECT_EQ(DrvQueryFont(pdev_, 0, 1, &id), nullptr);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    id = 7;
    // Kerning pairs get a real but empty list rather than null: the three zero words form the
    // entry that ends it.
    const auto* pairs = static_cast<const WORD*>(DrvQueryFontTree(pdev_, 0, 1, QFT_KERNPAIRS, &id));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0] | pairs[1] | pairs[2], 0) << "the list ends at once";
    EXPECT_EQ(id, 0u);
    SetLastError(0);
    // Null is not an error for this query: the last error stays 0, whereas the ligature query
    // below returns null and sets one.
    EXPECT_EQ(DrvQueryFontTree(pdev_, 0, 1, QFT_GLYPHSET, &id), nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(DrvQueryFontTree(pdev_, 0, 1, QFT_LIGATURES, &id), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // The kerning query succeeded above, so the null device alone is the reason for this refusal.
    EXPECT_EQ(DrvQueryFontTree(nullptr, 0, 1, QFT_KERNPAIRS, &id), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    SetLastError(0);
    EXPECT_EQ(DrvQueryFontData(pdev_, nullptr, 0, 0, nullptr, nullptr, 0), LONG(FD_ERROR));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    HGLYPH glyph = 'A';
    WORD width = 0;
    // A count of zero asks for no widths, so the call can succeed without a font.
    EXPECT_TRUE(DrvQueryAdvanceWidths(pdev_, nullptr, QAW_GETWIDTHS, &glyph, &width, 0));
    SetLastError(0);
    EXPECT_FALSE(DrvQueryAdvanceWidths(pdev_, nullptr, QAW_GETEASYWIDTHS, &glyph, &width, 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // An unknown mode is refused even with a count of zero, which succeeds for QAW_GETWIDTHS.
    EXPECT_FALSE(DrvQueryAdvanceWidths(pdev_, nullptr, 2, &glyph, &width, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DrvQueryAdvanceWidths(nullptr, nullptr, QAW_GETWIDTHS, &glyph, &width, 0));
}

}  // namespace
