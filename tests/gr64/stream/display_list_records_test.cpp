// The display-list record writers: every record is written into a page, sent
// through the output channel and decoded by the job-stream reader as the output
// module receives it, field by field.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "core/settings/byte_order.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/stream/font_descriptor.h"
#include "gr64/stream/glyph_compression.h"
#include "platform/heap.h"
#include "tests/support/stream_page_fixture.h"

namespace {

// Calls the record writers on the channel of a started page, ends the page and checks what the
// job-stream reader decodes. Records come back in the order they were written, so tests address
// them by position. Font and Brush build the input structures, and the tests after the large table
// cover face name lengths, records built in place, refused input and the mapping of mixes. Each
// test needs the page that SetUp starts, except the last, which calls a plain function.
class DisplayListRecords : public StreamPageTest {
protected:
    void SetUp() override {
        StreamPageTest::SetUp();
        StartPage();
    }
};

FontDescriptor Font(BYTE kind, BYTE textKind, const char* face) {
    FontDescriptor font;
    // Zeroing everything first leaves the simulation flags off and the face name terminated. A
    // test sets only what it needs on top.
    std::memset(&font, 0, sizeof font);
    font.fontKind = kind;
    font.textKind = textKind;
    font.charSet = 128;
    font.pitchAndFamily = 0x31;
    font.weight = 700;
    font.escapement = 90;
    font.emWidth = 50;
    font.emHeight = 100;
    font.internalLeading = 12;
    font.defaultChar = 0x30;
    std::strcpy(font.faceName, face);
    return font;
}

// A brush record head with its pattern bits behind it.
std::vector<BYTE> Brush(WORD kind, WORD bitsPerPixel, WORD side, size_t bitBytes) {
    std::vector<BYTE> brush(sizeof(BrushRecordHead) + bitBytes, 0);
    BrushRecordHead head{};
    head.kind = kind;
    head.bitsPerPixel = bitsPerPixel;
    head.patternSide = side;
    head.hostIcm = 1;
    std::memcpy(brush.data(), &head, sizeof head);
    // The bytes run 1, 8, 15 and so on modulo 256. As 7 is odd, no value repeats within 256 bytes,
    // so data copied from a wrong offset does not compare equal.
    for (size_t i = 0; i < bitBytes; ++i) brush[sizeof head + i] = BYTE(i * 7 + 1);
    return brush;
}

// The result points into the vector, so the brush has to stay alive and unchanged while a writer
// uses it.
const BrushRecordHead* Head(const std::vector<BYTE>& brush) {
    return reinterpret_cast<const BrushRecordHead*>(brush.data());
}

TEST_F(DisplayListRecords, EveryWriterReadsBackWithItsFields) {
    const RECTL rect{10, 20, 110, 220}, other{1, 2, 3, 4};
    // The record grows by 4 bytes per colour: a fill carries only the foreground (8 bytes), opaque
    // text adds the background (12), stroke and fill adds the stroke colour too (16).
    ColourState fill{13, 1, 0xFFFFFF, 0x0000FF, 0, 0, COLOUR_KIND_FILL, 0};
    ColourState opaqueText{13, 2, 0xFFFFFF, 0x123456, 0, 0, COLOUR_KIND_TEXT, 1};
    ColourState strokeAndFill{13, 2, 0xABCDEF, 0x010203, 0x0A0B0C, 1, COLOUR_KIND_STROKE_AND_FILL, 0};
    // The bit bytes are side x side x depth / 8: 8 for the small one, 32 x 32 / 8 = 128, and 32 x
    // 32 x 24 / 8 = 3072. The larger two follow an 8-byte head, giving records of 136 and 3080
    // bytes, while the 8 x 8 pattern's record is the head alone with length 0.
    auto pattern8 = Brush(2, 1, 8, 8), pattern32 = Brush(2, 1, 32, 128), colour32 = Brush(3, 24, 32, 3072);
    auto solid = Brush(0, 1, 0, 0);
    FontDescriptor device = Font(FONT_KIND_DEVICE, TEXT_KIND_CHARACTERS, "Arial");
    device.italicSimulation = device.boldSimulation = device.boldSimulationSecond = 1;
    FontDescriptor download = Font(FONT_KIND_DOWNLOAD, TEXT_KIND_GLYPH_INDICES, "Mincho");
    download.vertical = 1;
    // One sub-path: a start point and one line, behind its word count 3 x 1 + 3.
    const DWORD outline[] = {6, 1, 160, 320, 0, 480, 640};
    const WCHAR text[] = {u'Q', u'V', u'X'};
    // The number of advances is either the number of characters or 1 for all of them. The first
    // form sets flag 0x80, the second does not.
    const SHORT perCharacter[] = {60, 60, 0}, common[] = {-40};
    // A glyph 10 pixels wide needs 2 bytes per row, so its 2 rows take these 4 bytes.
    const BYTE raw[] = {0xC0, 0x40, 0x80, 0x00};
    BYTE packed[16];
    // The length is used unrounded as the data length of the record and rounded up to 4 for the
    // space it takes: 5 bytes would occupy 8.
    int packedLength = CompressGlyphBits(raw, sizeof raw, packed, sizeof packed);
    ASSERT_GT(packedLength, 0);
    // A step back of -3 and a repeated 0x41 show that entries are kept as given, neither sorted
    // nor merged.
    const GlyphStringEntry entries[] = {{0, 0, 0x41}, {12, 0, 0x42}, {-3, 5, 0x41}, {7, 0, 0x43}, {9, 1, 0x44}};

    using Fields = std::vector<std::pair<std::string, int64_t>>;
    struct Case {
        const char* name;
        // Nothing is written while the table is built. Each writer runs only when the loop below
        // calls it, which makes the order of the rows the order of the records.
        std::function<BYTE*()> write;
        BYTE opcode;
        DWORD size;
        Fields fields;
    };
    OutputChannel* c = channel_;
    // Sizes include the data behind the head. A second rectangle adds 16 bytes, 40 against 24. A
    // cached glyph is 64 bytes and its 4 data bytes, while a reference without bits stays at 64
    // with data offset 0. The raster operation 0xF0 is written as 0xCC, but 0x88 passes unchanged.
    // The outline's 7 words bring its record to 36 + 28 = 64.
    const Case cases[] = {
        {"fill rectangle", [&] { return WriteFillRectRecord(c, &rect, &other, 1); }, kDlRect, 40,
         {{"kind", 1}, {"left", 10}, {"bottom", 220}, {"second_left", 1}, {"second_bottom", 4}}},
        {"clip rectangle", [&] { return WriteFillRectRecord(c, &rect, nullptr, 5); }, kDlRect, 24,
         {{"kind", 5}, {"top", 20}, {"right", 110}}},
        {"colour", [&] { return WriteColorRecord(c, &fill); }, kDlColor, 8, {{"flags", 0x01}, {"foreground", 0xFF}}},
        {"opaque text colour", [&] { return WriteColorRecord(c, &opaqueText); }, kDlColor, 12,
         {{"flags", 0xC9}, {"foreground", 0x123456}, {"background", 0xFFFFFF}}},
        {"stroke and fill colour", [&] { return WriteColorRecord(c, &strokeAndFill); }, kDlColor, 16,
         {{"flags", 0x19}, {"foreground", 0x010203}, {"background", 0xABCDEF}, {"stroke", 0x0A0B0C}}},
        {"pattern copy", [&] { return WriteRopRecord(c, 0xF0); }, kDlRop, 4, {{"value", 0xCC}}},
        {"rop", [&] { return WriteRopRecord(c, 0x88); }, kDlRop, 4, {{"value", 0x88}}},
        {"background mode", [&] { return WriteBkModeRecord(c, 2); }, kDlBkMode, 4, {{"value", 2}}},
        {"line style", [&] { return WriteLineStyleRecord(c, 3, 0xFFFF0000, 2); }, kDlLineStyle, 8,
         {{"value", 2}, {"width", 3}, {"pattern", 0xFFFF0000}}},
        {"dash phase", [&] { return WriteDashPhaseRecord(c, 5); }, kDlDashPhase, 4, {{"value", 5}}},
        {"line cap", [&] { return WriteLineCapRecord(c, 1); }, kDlLineCap, 4, {{"value", 1}}},
        {"line join", [&] { return WriteLineJoinRecord(c, 2, 2560); }, kDlLineJoin, 8, {{"value", 2}, {"miter", 2560}}},
        {"clip reset", [&] { return WriteClipResetRecord(c); }, kDlClipReset, 4, {}},
        {"8 x 8 pattern", [&] { return WritePatternRecord(c, Head(pattern8)); }, kDlPattern, 8,
         {{"pattern_size", 0}, {"length", 0}, {"flags", 0xC0}}},
        {"solid brush", [&] { return WritePatternRecord(c, Head(solid)); }, kDlPattern, 8,
         {{"pattern_size", 0}, {"length", 0}, {"flags", 0x40}}},
        {"two-colour pattern", [&] { return WritePatternRecord(c, Head(pattern32)); }, kDlPattern, 136,
         {{"pattern_size", 32}, {"length", 128}, {"flags", 0xC0}}},
        {"colour pattern", [&] { return WritePatternRecord(c, Head(colour32)); }, kDlPattern, 3080,
         {{"pattern_size", 32}, {"length", 3072}, {"flags", 0xC1}}},
        {"device font", [&] { return WriteFontRecord(c, &device); }, kDlFont, 36,
         {{"charset", 128}, {"pitch_family", 0x31}, {"flags", 0x2B}, {"weight", 700}, {"escapement", 90},
          {"em_width", 50}, {"em_height", 100}, {"leading", 12}, {"default_char", 0x30}}},
        {"download font", [&] { return WriteDownloadFontRecord(c, &download); }, kDlDownloadFont, 44,
         {{"charset", 128}, {"pitch_family", 0x31}, {"flags", 0x2090}}},
        {"character", [&] { return WriteCharRecord(c, &rect, 10, 20, u'A'); }, kDlChar, 36,
         {{"kind", 0}, {"cell_right", 110}, {"x", 10}, {"y", 20}}},
        {"glyph outline",
         [&] { return WriteGlyphOutlineRecord(c, &rect, 11, 21, u'B', reinterpret_cast<const BYTE*>(outline),
                                              sizeof outline); },
         kDlChar, 64, {{"kind", 1}, {"x", 11}, {"words", 6}, {"lines", 1}, {"subpaths", 1}}},
        {"text, advance per character",
         [&] { return WriteTextRecord(c, &rect, 100, 80, text, 3, perCharacter, 3); }, kDlText, 48,
         {{"flags", 0x80}, {"x", 100}, {"y", 80}, {"count", 3}, {"advances", 3}, {"advance", 60}}},
        {"text, one advance", [&] { return WriteTextRecord(c, &rect, 10, 20, text, 3, common, 1); }, kDlText, 44,
         {{"flags", 0}, {"count", 3}, {"advances", 1}, {"advance", -40}}},
        {"cached glyph",
         [&] { return WriteGlyphRecord(c, TRUE, &rect, 8, u'g', 5, 6, 7, 8, 10, 2, raw, 4, 4, 0); },
         kDlGlyphCached, 68,
         {{"flags", 8}, {"x", 5}, {"y", 6}, {"data_offset", 64}, {"bitmap_x", 7}, {"bitmap_y", 8}, {"width", 10},
          {"height", 2}, {"length", 4}, {"encoding", 0}}},
        {"glyph reference",
         [&] { return WriteGlyphRecord(c, TRUE, &rect, 0x48, u'g', 5, 6, 7, 8, 10, 2, nullptr, 0, 0, 0); },
         kDlGlyphCached, 64, {{"flags", 0x48}, {"data_offset", 0}, {"length", 0}}},
        {"uncached glyph",
         [&] { return WriteGlyphRecord(c, FALSE, &rect, 4, 0x1234, 5, 6, 7, 8, 10, 2, packed,
                                       DWORD(packedLength + 3) & ~3u, DWORD(packedLength), 2); },
         kDlGlyph, 64 + (DWORD(packedLength + 3) & ~3u), {{"flags", 4}, {"length", packedLength}, {"encoding", 2}}},
        {"glyph definition", [&] { return WriteGlyphDefineRecord(c, 8, u'h', 10, 2, raw, 4, 4, 0); }, kDlGlyphDefine,
         32, {{"flags", 8}, {"length", 4}, {"width", 10}, {"height", 2}, {"encoding", 0}}},
        {"glyph string", [&] { return WriteGlyphStringRecord(c, &rect, 8, 30, 40, entries, 5); }, kDlGlyphString, 68,
         {{"flags", 8}, {"background_left", 10}, {"x", 30}, {"y", 40}, {"count", 5}, {"dx", 0}}},
    };
    // A writer that returns null has added no record, and all later positions would shift, so the
    // test stops here.
    for (const Case& each : cases) ASSERT_NE(each.write(), nullptr) << each.name;

    std::vector<DisplayListRecord> records = EndPageRecords();
    // The page set-up is counted in the channel's recordCount but does not appear among the
    // decoded records, so the sizes match exactly.
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < records.size(); ++i) {
        const Case& each = cases[i];
        EXPECT_EQ(records[i].opcode, each.opcode) << each.name;
        EXPECT_EQ(records[i].size, each.size) << each.name;
        // No row expects -999999, so a field that the reader does not supply shows up as a
        // mismatch.
        for (const auto& [name, value] : each.fields)
            EXPECT_EQ(records[i].Field(name, -999999), value) << each.name << ": " << name;
    }
    // These numbers are positions in the table above. A row inserted there moves every later one.
    EXPECT_EQ(records[17].faceName, "Arial");
    EXPECT_EQ(records[18].faceName, "Mincho");
    EXPECT_EQ(records[20].characters, std::vector<uint16_t>{u'B'});
    EXPECT_EQ(records[21].characters, (std::vector<uint16_t>{u'Q', u'V', u'X'}));
    EXPECT_EQ(records[23].glyphBits, std::vector<BYTE>(raw, raw + 4));
    // This glyph was written compressed with encoding 2, and the reader returns the same bits as
    // for the uncompressed record 23.
    EXPECT_EQ(records[25].glyphBits, std::vector<BYTE>(raw, raw + 4));
    EXPECT_EQ(records[27].characters, (std::vector<uint16_t>{0x41, 0x42, 0x41, 0x43, 0x44}));
    // Pattern data goes as the brush holds it.
    EXPECT_EQ(std::vector<BYTE>(records[15].bytes.begin() + 6, records[15].bytes.begin() + 134),
              std::vector<BYTE>(pattern32.begin() + sizeof(BrushRecordHead), pattern32.end()));
}

TEST_F(DisplayListRecords, FontRecordsCountTheFaceNameInSixteenBitUnits) {
    // The name's bytes are copied by whole 16-bit units, then one zero byte follows.
    struct {
        const char* face;
        // The sizes fit 24 bytes, the name rounded up to 4, and 4 more: "Abcde" gives 24 + 8 + 4 =
        // 36, the empty name 28. The download record is 8 bytes longer in each case.
        DWORD fontSize, downloadSize;
    } cases[] = {{"", 28, 36}, {"A", 32, 40}, {"Ab", 32, 40}, {"Abc", 32, 40}, {"Abcd", 32, 40}, {"Abcde", 36, 44}};
    for (auto each : cases) {
        FontDescriptor font = Font(FONT_KIND_DEVICE, TEXT_KIND_CHARACTERS, each.face);
        BYTE* record = WriteFontRecord(channel_, &font);
        ASSERT_NE(record, nullptr);
        // The record size is read straight from the page, 14 bytes behind the pointer the writer
        // returned.
        EXPECT_EQ(ReadLe16(record, 14), each.fontSize) << each.face;
        // The name starts at offset 24, so its terminator has to lie at 24 plus its length, for
        // odd lengths as well.
        EXPECT_EQ(record[24 + std::strlen(each.face)], 0) << each.face;
        record = WriteDownloadFontRecord(channel_, &font);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(ReadLe16(record, 14), each.downloadSize) << each.face;
    }
    // A name that fills its whole field stops at the field's end: 260 bytes and a zero.
    FontDescriptor full = Font(FONT_KIND_OUTLINE, TEXT_KIND_CHARACTERS, "");
    // This overwrites the last zero in the field, so only the width of the field can end the name.
    std::memset(full.faceName, 'W', sizeof full.faceName);
    BYTE* record = WriteFontRecord(channel_, &full);
    ASSERT_NE(record, nullptr);
    // 24 + 260 + 4 = 288, the same sum as for the short names.
    EXPECT_EQ(ReadLe16(record, 14), 288);
    EXPECT_EQ(record[24 + 260], 0);
    EXPECT_EQ(ReadLe16(record, 4), 0x2200);  // kind 4, not kind 2

    std::vector<DisplayListRecord> records = EndPageRecords();
    // Six names with two records each, and the full name once. Position 10 is therefore the font
    // record of the sixth name and 12 the full one.
    ASSERT_EQ(records.size(), 13u);
    EXPECT_EQ(records[10].faceName, "Abcde");
    EXPECT_EQ(records[12].faceName, std::string(260, 'W'));
}

TEST_F(DisplayListRecords, PathAndSpanRecordsBuiltInPlaceReadBack) {
    // A path is built in an upper-bound reservation and the rest given back.
    BYTE* path = AppendRecord(channel_, 200);
    ASSERT_NE(path, nullptr);
    // The head states the final size in advance: 28 bytes of head and 16 longs of 4 bytes make 92.
    // The two flag bits read back as mode 2 and closed 1.
    DlPathHead head{DL_PATH_CURVES, 0, 0x02 | 0x08, 0, 92, {1, 2, 30, 40}, 3 * 2 + 7 + 3};
    std::memcpy(path, &head, sizeof head);
    // The sub-path has 3 segments and starts at 16, 32. Two lines follow, each a 0 and one point,
    // then a curve, a 1 and three points.
    const LONG subPath[] = {3, 16, 32, 0, 160, 32, 0, 160, 320, 1, 200, 330, 220, 340, 240, 350};
    std::memcpy(path + sizeof head, subPath, sizeof subPath);
    // The pointer marks the end of the used part: 92 of the 200 bytes stay. The call has to come
    // before the next record is appended, because it shortens the last one only.
    TrimLastRecord(channel_, path + sizeof head + sizeof subPath);
    // Three narrow spans of the clip region of a blit.
    BYTE* spans = AppendRecord(channel_, 44);
    ASSERT_NE(spans, nullptr);
    DlSpansHead spanHead{DL_SPANS, 0, 0x0A, 0, 44, {0, 10, 100, 13}};
    std::memcpy(spans, &spanHead, sizeof spanHead);
    // Three groups of row, left and right, then a zero that fills the 9 values up to 10. That
    // makes 20 bytes behind the 24 of the head, the 44 reserved, so nothing needs trimming. The
    // target rectangle ends one past the last row 12 and the last column 99.
    const SHORT rows[] = {10, 0, 99, 11, 0, 99, 12, 5, 50, 0};
    std::memcpy(spans + sizeof spanHead, rows, sizeof rows);

    std::vector<DisplayListRecord> records = EndPageRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].size, 92u);
    EXPECT_EQ(records[0].Field("mode"), 2);
    EXPECT_EQ(records[0].Field("closed"), 1);
    EXPECT_EQ(records[0].Field("lines"), 2);
    EXPECT_EQ(records[0].Field("curves"), 1);
    EXPECT_EQ(records[0].Field("estimate"), 16);
    EXPECT_EQ(records[1].Field("spans"), 3);
    EXPECT_EQ(records[1].Field("target_bottom"), 13);
}

TEST_F(DisplayListRecords, RecordsThatCannotBeMadeAreRefused) {
    // The first brush has a known kind but 4 bits per pixel, the second an ordinary depth but kind
    // 7, so each is refused for one reason only.
    auto fourBit = Brush(3, 4, 32, 512), unknownKind = Brush(7, 1, 32, 128);
    EXPECT_EQ(WritePatternRecord(channel_, Head(fourBit)), nullptr);
    EXPECT_EQ(WritePatternRecord(channel_, Head(unknownKind)), nullptr);
    const RECTL rect{0, 0, 1, 1};
    const WCHAR text[] = {u'a', u'b', u'c'};
    // Two advances for three characters are neither one common advance nor one per character.
    const SHORT advances[] = {1, 2};
    EXPECT_EQ(WriteTextRecord(channel_, &rect, 0, 0, text, 3, advances, 2), nullptr);
    // A refused record must leave no trace: the count is the same as before the three calls.
    EXPECT_EQ(channel_->recordCount, 1u);  // the page set-up only
    // No memory for a record that needs a new chunk.
    BYTE big[12000] = {};
    // The failure is armed just before the call that needs memory. The 12000 data bytes do not fit
    // in the current chunk, so this call makes the allocation that fails.
    QvexFailNthAllocation(1);
    EXPECT_EQ(WriteGlyphDefineRecord(channel_, 8, u'x', 8, 12000, big, 12000, 12000, 0), nullptr);
    // The channel stays usable after the failed allocation: a small write is still accepted, and
    // recordCount remains 1 through both calls.
    EXPECT_TRUE(WriteBrushOrigin(channel_, 3, 4));
    EXPECT_EQ(channel_->recordCount, 1u);
}

TEST(MixToRop3, MapsMixesToRasterOperations) {
    struct {
        DWORD mix;
        BYTE rop;
    } cases[] = {{1, 0xFF}, {2, 0x11}, {7, 0x66}, {13, 0xCC}, {15, 0xEE}, {16, 0x00}, {0, 0xCC}, {17, 0xCC}};
    for (auto each : cases) EXPECT_EQ(MixToRop3(each.mix), each.rop) << each.mix;
}

}  // namespace
