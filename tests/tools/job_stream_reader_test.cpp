// The job-stream reader: a hand-built two-page job decoded field by field, each
// record's size rule, records that continue in the next display-list block, faults
// reported at their offsets, compressed glyph data, and the masked summary.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/job_stream_reader.h"

namespace {

// Little-endian bytes, appended in order.
struct Bytes {
    // The writers return the object itself, so a record is chained in field order and ends with .s
    // or sized(). The string also holds zero bytes, so it is measured by size() and not as a C
    // string.
    std::string s;
    Bytes& u8(unsigned v) {
        // The mask keeps the low byte alone, which lets u16 and u32 pass shifted values with
        // higher bits still set.
        s.push_back(char(v & 0xFF));
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
    // A negative argument wraps to its two's complement, so u32(-40) writes D8 FF FF FF.
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& text(const std::string& t) {
        s += t;
        return *this;
    }
    Bytes& pad4() {
        while (s.size() % 4) s.push_back(0);
        return *this;
    }
    // Writes the record's size as a 32-bit value at offset 4.
    std::string sized() {
        // Padding comes first so that the size written counts it. The record must already hold a
        // placeholder at offsets 4 to 7, since the copy overwrites those bytes and adds none. Both
        // steps change this object as well as the string returned, so a later read of .s gives the
        // padded, sized record.
        pad4();
        uint32_t n = uint32_t(s.size());
        // The copy uses the host's byte order, which agrees with u32() on a little-endian host.
        std::memcpy(&s[4], &n, 4);
        return s;
    }
};

std::string Header(BYTE opcode, BYTE b1 = 0, BYTE b2 = 0, BYTE b3 = 0) {
    // The result is 4 bytes, a whole record for opcodes such as page end and clip reset. Longer
    // records append their fields to it.
    return Bytes().u8(opcode).u8(b1).u8(b2).u8(b3).s;
}

std::string PageSetup(uint32_t width = 4800, uint32_t length = 6600, unsigned dpi = 600) {
    // The length is 4 + 4 + 4 + 2 + 2 = 16 bytes. Tests that expect a fault in the record after
    // the page setup count on this 16 in their offsets.
    return Bytes().text(Header(kDlPageSetup)).u32(width).u32(length).u16(dpi).u16(dpi).s;
}
std::string PageEnd() {
    return Header(kDlPageEnd);
}
std::string FillRect(int l, int t, int r, int b) {
    // The rectangle is written twice, as records of kind 1 carry two: 4 + 4 + 2 x 16 = 40 bytes,
    // the size given. The second copy is what the field second_bottom reads.
    return Bytes().text(Header(kDlRect, 0, 1)).u32(40).u32(l).u32(t).u32(r).u32(b).u32(l).u32(t).u32(r).u32(b).s;
}
// A path of straight segments: one sub-path from (x0, y0) through `points`.
std::string LinePath(int mode, std::vector<std::pair<int, int>> points) {
    Bytes b;
    // The header, the size and four box values fill offsets 0 to 23, so the work estimate written
    // next sits at offset 24. One test overwrites that byte, so a change to this layout must be
    // carried over there.
    b.text(Header(kDlPathLines, 0, BYTE(mode))).u32(0).u32(0).u32(0).u32(10).u32(10);
    // The estimate is 3 for each segment plus 3 for the sub-path: three points make two segments
    // and 3 x 2 + 3 = 9. The reader checks it against the path, so it has to follow the number of
    // points. At least one point is needed, or points.size() - 1 wraps.
    b.u32(3 * uint32_t(points.size() - 1) + 3).u32(uint32_t(points.size() - 1));
    b.u32(points[0].first).u32(points[0].second);
    // Each segment takes 12 bytes: a zero that marks a straight line, then its end point. The
    // start point was written once above and is not repeated.
    for (size_t i = 1; i < points.size(); ++i) b.u32(0).u32(points[i].first).u32(points[i].second);
    return b.sized();
}
std::string Text(const std::u16string& chars, int16_t advance) {
    Bytes b;
    b.text(Header(kDlText)).u32(0).u32(10).u32(20).u32(110).u32(40).u32(10).u32(20).u16(unsigned(chars.size())).u16(0);
    // The advance is a 16-bit field, so the characters begin at offset 38. "Hi" ends at 42 and
    // sized() pads the record to 44.
    b.u16(uint16_t(advance));
    for (char16_t c : chars) b.u16(c);
    return b.sized();
}

// A font record padded to `size`, which it carries at offset 14.
std::string FontSized(std::string record, uint16_t size) {
    // The resize fills up with zeros but would also cut a longer record, so the size passed must
    // be no less than what was built. The 24 fixed bytes and "Arial" with its NUL make 30, which
    // grows to 36.
    record.resize(size, '\0');
    // Font records keep their size as 16 bits at offset 14 and not as 32 bits at offset 4, which
    // is why sized() can't be used for them.
    std::memcpy(&record[14], &size, 2);
    return record;
}

std::string Block(BYTE type, const std::string& payload, BYTE reserved = 0) {
    // The block header is 8 bytes: the type, three reserved bytes and the payload length, which
    // leaves the header out. An empty payload still gives an 8-byte block.
    return Bytes().u8(type).u8(reserved).u8(reserved).u8(reserved).u32(uint32_t(payload.size())).text(payload).s;
}

std::string SettingsRecord() {
    Bytes b;
    // The public part is 220 zero bytes with two sizes set in it: its own length at offset 68 and
    // that of the private part at offset 70.
    b.s.assign(220, '\0');
    uint16_t publicSize = 220, extra = 12;
    std::memcpy(&b.s[68], &publicSize, 2);
    std::memcpy(&b.s[70], &extra, 2);
    // The private part is the 4-byte signature and two 32-bit values, 12 bytes as announced in
    // extra. The whole record is 220 + 12 = 232 bytes, the figure the tests expect.
    return b.text("QVEX").u32(7).u32(9).s;
}

// A job: job commands, the settings record, and one page per display list given.
std::string Job(const std::vector<std::vector<std::string>>& pages) {
    // The command text is spread over two blocks on purpose: the lines of both must come out in
    // one list, with JOBNAME third.
    std::string s = Block(kBlockJobCommands, "@PJL SET RESOLUTION = 600\r\n@PJL SET JOBPASSWORD = 1234\r\n");
    s += Block(kBlockJobCommands, "@PJL SET JOBNAME = \"Report\"\r\n");
    s += Block(kBlockSettingsRecord, SettingsRecord());
    // The outer vector holds pages and the inner one the payloads of that page's display-list
    // blocks. A page gives three blocks plus one for each payload, after the three blocks that
    // open the job. Tests that index stream.blocks depend on this order.
    for (auto& blocks : pages) {
        s += Block(kBlockPageCommands, "@PJL SET PAGE = 1\r\n") + Block(kBlockPageData, "");
        for (auto& list : blocks) s += Block(kBlockDisplayList, list);
        s += Block(kBlockPageEndCommands, "");
    }
    return s;
}

JobStream Read(const std::string& bytes) {
    JobStream stream;
    // The returned result is dropped because stream.ok carries it, so tests of damaged streams can
    // use this helper too.
    ReadJobStream(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &stream);
    return stream;
}

TEST(JobStreamReader, DecodesATwoPageJobFieldByField) {
    // The second header byte is this record's size: 4 + 3 + 3 = 10 bytes of content, padded to 12.
    // Colour records carry no 32-bit size at offset 4, so sized() would overwrite the colours.
    std::string colour = Bytes().text(Header(kDlColor, 12, 0x09)).u8(0x11).u8(0x22).u8(0x33).u8(0xFF).u8(0xEE).u8(0xDD).pad4().s;
    std::string bytes = Job({{PageSetup() + FillRect(1, 2, 30, 40) + colour + Header(kDlRop, 0xCC) + Text(u"Hi", 25) + PageEnd()},
                             {PageSetup(4960, 7016), LinePath(2, {{0, 0}, {160, 0}, {160, 160}}) + PageEnd()}});
    JobStream stream = Read(bytes);
    ASSERT_TRUE(stream.ok) << stream.error << " at " << stream.errorOffset;
    // Three blocks open the job, the first page has commands, data, one display list and its end,
    // and the second has one display list more. So the first display list is block 5 and the
    // second page's lists are blocks 9 and 10.
    ASSERT_EQ(stream.blocks.size(), 3u + 4u + 5u);
    EXPECT_EQ(stream.blocks[0].type, kBlockJobCommands);
    EXPECT_EQ(stream.blocks[2].type, kBlockSettingsRecord);
    EXPECT_EQ(stream.settingsRecord.size(), 232u);
    ASSERT_EQ(stream.lines.size(), 3u);
    EXPECT_EQ(stream.lines[0].key, "RESOLUTION");
    EXPECT_EQ(stream.lines[0].value, "600");
    EXPECT_EQ(stream.lines[2].text, "@PJL SET JOBNAME = \"Report\"");

    ASSERT_EQ(stream.pages.size(), 2u);
    const StreamPage& first = stream.pages[0];
    EXPECT_EQ(first.commands, "@PJL SET PAGE = 1\r\n");
    ASSERT_EQ(first.records.size(), 6u);
    EXPECT_EQ(first.records[0].Field("width"), 4800);
    EXPECT_EQ(first.records[0].Field("y_dpi"), 600);
    EXPECT_EQ(first.records[1].Field("kind"), 1);
    EXPECT_EQ(first.records[1].Field("right"), 30);
    EXPECT_EQ(first.records[1].Field("second_bottom"), 40);
    EXPECT_EQ(first.records[2].size, 12u);
    // The three bytes are read lowest first, so 11 22 33 becomes 0x332211.
    EXPECT_EQ(first.records[2].Field("foreground"), 0x332211);
    EXPECT_EQ(first.records[2].Field("background"), 0xDDEEFF);
    EXPECT_EQ(first.records[3].Field("value"), 0xCC);
    EXPECT_EQ(first.records[4].Field("count"), 2);
    EXPECT_EQ(first.records[4].Field("advance"), 25);
    EXPECT_EQ(first.records[4].characters, (std::vector<uint16_t>{u'H', u'i'}));
    // The first record sits right after the first display-list block's header.
    EXPECT_EQ(first.records[0].offset, stream.blocks[5].offset + 8);

    const StreamPage& second = stream.pages[1];
    EXPECT_EQ(second.displayListBlocks, 2);
    // The path lies in a block of its own, yet setup, path and page end form one list: a block
    // border does not end a page's records.
    ASSERT_EQ(second.records.size(), 3u);
    EXPECT_EQ(second.records[1].opcode, kDlPathLines);
    EXPECT_EQ(second.records[1].Field("mode"), 2);
    EXPECT_EQ(second.records[1].Field("lines"), 2);
    EXPECT_EQ(second.records[1].Field("estimate"), 9);
    // The path opens the page's second list block, so its offset is that block's start plus the
    // 8-byte header, counted from the start of the stream and not of the page.
    EXPECT_EQ(second.records[1].offset, stream.blocks[10].offset + 8);
}

TEST(JobStreamReader, ReadsEachOpcodesSizeRule) {
    // A one-bit image of 3 rows of 40 pixels with its palette: 64 + 3 x 8 bytes.
    Bytes image;
    image.text(Header(kDlImage, 0, 0x00)).u32(0).u32(0).u32(0).u32(40).u32(3).u32(0).u32(0).u32(40).u32(3);
    // The four values finish a 56-byte header and two palette colours of 3 bytes follow.
    image.u32(0).u32(0).u32(40).u32(3).u8(0).u8(0).u8(0).u8(255).u8(255).u8(255);
    // Rows are padded to 4 bytes: 40 one-bit pixels need 5 bytes and take 8, so 3 rows take 24.
    for (int i = 0; i < 24; ++i) image.u8(0x5A);
    image.u8(0).u8(0);
    // A 24-bit image of 2 x 2 pixels: rows of 8 bytes, no palette.
    Bytes image24;
    image24.text(Header(kDlImage, 0, 0x24)).u32(0).u32(0).u32(0).u32(2).u32(2).u32(0).u32(0).u32(2).u32(2).u32(0).u32(0).u32(2).u32(2);
    // Two pixels of 3 bytes need 6 bytes and a row takes 8, so the total is 56 + 2 x 8 = 72.
    for (int i = 0; i < 16; ++i) image24.u8(i);
    Bytes spans;
    // The spans begin at offset 24 as nine 16-bit values, the last three being 7, 0, 0. They end
    // at 42 and the size is padded to 44.
    spans.text(Header(kDlSpans, 0, 0x0A)).u32(0).u32(0).u32(0).u32(100).u32(100).u16(5).u16(10).u16(20).u16(6).u16(10).u16(20).u16(7).u16(0).u16(0);
    Bytes pattern;
    // The pattern's length is a 16-bit value at offset 4, so its data begins at offset 6 and the
    // padding counts from the record's start: 6 + 32 = 38 gives 40. With a length of 0 the same
    // rule turns 6 into 8.
    pattern.text(Header(kDlPattern, 0x80, 16, 1)).u16(32);
    for (int i = 0; i < 32; ++i) pattern.u8(0xAA);
    Bytes font;
    font.text(Header(kDlFont, 0, 0, 0x22)).u16(0x08).u16(400).u16(0).u16(50).u16(50).u16(0).u32(0).u16(3).u16(32).text("Arial").u8(0);
    Bytes download;
    download.text(Header(kDlDownloadFont, 0)).u16(0).u16(700).u16(90).u16(40).u16(40).u16(0).u32(0).u16(0).u16(32);
    download.u32(0).u32(0).text("Mono").u8(0);
    Bytes charRecord;
    // The size 36 is written directly because a character without an outline has a fixed length:
    // 32 bytes, then the code and one more 16-bit value.
    charRecord.text(Header(kDlChar)).u32(36).u32(0).u32(0).u32(50).u32(50).u32(0).u32(-40).u16('A').u16(0);
    Bytes outline;  // kind 1: two sub-paths, one line and one curve: 3 + 7 + 3 + 3 + 1
    outline.text(Header(kDlChar, 0, 1)).u32(0).u32(0).u32(0).u32(8).u32(8).u32(0).u32(0).u16('B').u16(0).u32(17);
    // The first sub-path takes 24 bytes: its segment count, its start, and one line of 12 bytes.
    outline.u32(1).u32(0).u32(0).u32(0).u32(16).u32(16);
    // The second sub-path takes 40 bytes, as its one curve has three points where a line has one:
    // 12 + 4 + 3 x 8.
    outline.u32(1).u32(16).u32(0).u32(1).u32(1).u32(1).u32(2).u32(2).u32(3).u32(3);
    Bytes glyph;  // raw, 9 x 2 pixels: rows of 2 bytes
    // Nine one-bit pixels need 2 bytes a row, and glyph rows are not padded to 4 as image rows
    // are. Two rows make the 4 bytes given as the data length, and 64 + 4 = 68.
    glyph.text(Header(kDlGlyphCached, 0, 0x08)).u32(0).u32(0).u32(0).u32(9).u32(2).u32(0).u32(0).u32(64).u32(0).u32(0).u32(9).u32(2).u32(4).u32(0).u16('g').u8(0).u8(0);
    glyph.u8(0xFF).u8(0x80).u8(0x01).u8(0x00);
    Bytes reference;
    // This has the same 64 bytes of fields as the cached glyph, but a data length of 0 and no bits
    // after them.
    reference.text(Header(kDlGlyph, 0, 0x48)).u32(0).u32(0).u32(0).u32(9).u32(2).u32(0).u32(0).u32(0).u32(0).u32(0).u32(9).u32(2).u32(0).u32(0).u16('g').u8(0).u8(0);
    Bytes define;  // compressed: ten zero bytes then five 0x41 in a 8 x 16 bitmap
    define.text(Header(kDlGlyphDefine, 0, 0x04)).u32(0).u32(2).u32(8).u32(16).u32(0).u16('h').u8(2).u8(0).u8(0xD3).u8(0x41);
    Bytes string;
    string.text(Header(kDlGlyphString, 0, 0x08)).u32(0).u32(0).u32(0).u32(0).u32(0).u32(5).u32(6).u32(3);
    // Three entries of 6 bytes follow the 36 fixed bytes. They end at 54, which pads to 56.
    string.u16(0).u16(0).u16('a').u16(10).u16(0).u16('b').u16(9).u16(1).u16('c');

    struct {
        const char* what;
        std::string record;
        uint32_t size;
    } cases[] = {
        {"clip rectangle", Bytes().text(Header(kDlRect, 0, 5)).u32(24).u32(0).u32(0).u32(9).u32(9).s, 24},
        {"one-bit image", image.sized(), 88},
        {"24-bit image", image24.sized(), 72},
        {"spans", spans.sized(), 44},
        {"colour, foreground only", Bytes().text(Header(kDlColor, 8, 1)).u8(1).u8(2).u8(3).u8(0).s, 8},
        {"colour with stroke", Bytes().text(Header(kDlColor, 16, 0x19)).u32(0).u32(0).u32(0).s, 16},
        {"line style", Bytes().text(Header(kDlLineStyle, 1, 3, 0)).u32(0xFFFFFFFF).s, 8},
        {"line join", Bytes().text(Header(kDlLineJoin, 2)).u32(2560).s, 8},
        {"clip reset", Header(kDlClipReset), 4},
        {"pattern", pattern.s + std::string(2, '\0'), 40},
        {"empty pattern", Bytes().text(Header(kDlPattern, 0, 0, 1)).u16(0).u16(0).s, 8},
        {"font", FontSized(font.s, 36), 36},
        {"download font", FontSized(download.s, 40), 40},
        {"character", charRecord.s, 36},
        {"glyph outline", outline.sized(), 36 + 4 + 24 + 40},
        {"cached glyph", glyph.sized(), 68},
        {"glyph reference", reference.sized(), 64},
        {"glyph definition", define.sized(), 32},
        {"glyph string", string.sized(), 56},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The record under test stands between a page setup and a page end. If its size were read
        // wrongly, the page end would not be found where it starts, so the three records asserted
        // below check the size rule from both sides.
        JobStream stream = Read(Job({{PageSetup() + c.record + PageEnd()}}));
        ASSERT_TRUE(stream.ok) << stream.error;
        ASSERT_EQ(stream.pages[0].records.size(), 3u);
        EXPECT_EQ(stream.pages[0].records[1].size, c.size);
        // The record's kept bytes include its header and padding, exactly as sent.
        EXPECT_EQ(stream.pages[0].records[1].bytes, std::vector<BYTE>(c.record.begin(), c.record.end()));
    }
    // The sized() call in the table has already padded this record and set its size, so .s is
    // complete here. The same holds for the outline below.
    JobStream stream = Read(Job({{PageSetup() + define.s + PageEnd()}}));
    ASSERT_TRUE(stream.ok) << stream.error;
    // The bitmap is 8 x 16 pixels, so 16 bytes. The data yields ten zeros and five 0x41, which is
    // 15, and the last byte stays zero.
    std::vector<BYTE> expected(16, 0);
    for (int i = 10; i < 15; ++i) expected[i] = 0x41;
    EXPECT_EQ(stream.pages[0].records[1].glyphBits, expected);
    stream = Read(Job({{PageSetup() + outline.s + PageEnd()}}));
    EXPECT_EQ(stream.pages[0].records[1].Field("curves"), 1);
    EXPECT_EQ(stream.pages[0].records[1].Field("subpaths"), 2);
}

TEST(JobStreamReader, ReadsARecordThatContinuesInTheNextBlock) {
    Bytes image;
    image.text(Header(kDlImage, 0, 0x22)).u32(0).u32(0).u32(0).u32(64).u32(64).u32(0).u32(0).u32(64).u32(64);
    image.u32(0).u32(0).u32(64).u32(64);
    // One byte a pixel and a width of 64 need no row padding, so the data is 4096 bytes after a
    // 56-byte header.
    for (int i = 0; i < 64 * 64; ++i) image.u8(i & 0xFF);
    std::string list = PageSetup() + image.sized() + PageEnd();
    // The three blocks cut the image twice, once inside its header.
    JobStream stream = Read(Job({{list.substr(0, 40), list.substr(40, 3000), list.substr(3040)}}));
    ASSERT_TRUE(stream.ok) << stream.error;
    ASSERT_EQ(stream.pages[0].records.size(), 3u);
    EXPECT_EQ(stream.pages[0].records[1].size, 56u + 4096u);
    EXPECT_EQ(stream.pages[0].records[1].Field("bits"), 8);
    EXPECT_EQ(stream.pages[0].displayListBlocks, 3);
    EXPECT_EQ(stream.pages[0].records[2].opcode, kDlPageEnd);
}

TEST(JobStreamReader, ReservedHeaderBytesAreIgnored) {
    // The three reserved bytes are set to a nonzero value; neither the type nor the length next to
    // them may be read any differently.
    std::string framed = Block(kBlockJobCommands, "@PJL\r\n", 0xA5);
    JobStream stream = Read(framed);
    EXPECT_TRUE(stream.ok) << stream.error;
    EXPECT_EQ(stream.lines.size(), 1u);
}

TEST(JobStreamReader, ReportsFaultsAtTheirOffsets) {
    std::string job = Block(kBlockJobCommands, "@PJL\r\n");  // 14 bytes
    // The two empty blocks open a page and take 16 bytes, so a display-list block placed after
    // them starts at 14 + 16 = 30 and its records at 38.
    std::string page = Block(kBlockPageCommands, "") + Block(kBlockPageData, "");
    // The record really is 40 bytes long; only its stated size, 38, is wrong. The fault must
    // therefore come from the size itself and not from a lack of data.
    std::string odd = Bytes().text(Header(kDlRect, 0, 1)).u32(38).text(std::string(32, '\0')).s;
    // Some cases hold two faults and fix which one is reported. A list block that overruns the
    // stream is also outside a page, but the overrun is named. An unknown type is named although
    // its length bytes are text and give a huge size. A damaged record is named before the
    // misplaced block that follows it.
    struct {
        const char* what;
        std::string bytes;
        // Offsets count from the start of the stream. For a bad record it is the record's first
        // byte: 14 + 16 + 8 + 16 = 54. For a page without its end it is the page-end block, which
        // also starts at 54, as 14 + 16 + 24.
        size_t offset;
        // This is a part of the message and not the whole, so wording around it can change.
        const char* says;
    } cases[] = {
        {"block running past the end", job + Bytes().u8(kBlockDisplayList).u8(0).u8(0).u8(0).u32(100).text("abc").s, 14,
         "runs past the end"},
        {"header cut short", job + "\xF3\0\0", 14, "cut short"},
        {"unknown block type", job + "\x1B%-12345X", 14, "unknown block type 0x1B"},
        {"size not a multiple of 4", job + page + Block(kBlockDisplayList, PageSetup() + odd + PageEnd()) +
                                         Block(kBlockPageEndCommands, ""),
         14 + 16 + 8 + 16, "not a multiple of 4"},
        {"unknown opcode", job + page + Block(kBlockDisplayList, PageSetup() + Header(0x7F) + PageEnd()) +
                               Block(kBlockPageEndCommands, ""),
         14 + 16 + 8 + 16, "unknown display-list opcode 0x7F"},
        {"page without its end", job + page + Block(kBlockDisplayList, PageSetup()) + Block(kBlockPageEndCommands, ""),
         14 + 16 + 24, "DL_PAGE_END"},
        {"damaged record before a misplaced block", job + page + Block(kBlockDisplayList, PageSetup() + odd) +
                                                        Block(kBlockJobCommands, "@PJL\r\n"),
         14 + 16 + 8 + 16, "not a multiple of 4"},
        {"display list outside a page", job + Block(kBlockDisplayList, PageEnd()), 14, "outside a page"},
        {"page before the job commands", page, 0, "before the job-start"},
        {"stream ends inside a page", job + page, 14 + 16, "ends inside page 1"},
        {"work estimate", job + page + Block(kBlockDisplayList, PageSetup() + [] {
             std::string p = LinePath(0, {{0, 0}, {5, 5}});
             // Offset 24 is the low byte of the estimate. One segment needs 3 x 1 + 3 = 6, so 9
             // disagrees with the path while the size stays right.
             p[24] = 9;
             return p;
         }() + PageEnd()) + Block(kBlockPageEndCommands, ""),
         14 + 16 + 8 + 16, "work estimate"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobStream stream = Read(c.bytes);
        EXPECT_FALSE(stream.ok);
        EXPECT_EQ(stream.errorOffset, c.offset);
        EXPECT_NE(stream.error.find(c.says), std::string::npos) << stream.error;
    }
}

TEST(JobStreamReader, DecompressesGlyphData) {
    std::vector<BYTE> bits;
    // In bits 0xD3 is 1, 1010, 011: a repeated byte, ten zeros before it, and a count of 3 + 2 = 5
    // for the 0x41 that follows.
    const BYTE run[] = {0xD3, 0x41};
    ASSERT_TRUE(DecompressGlyphBits(run, sizeof run, 8, 15, &bits));
    EXPECT_EQ(bits, std::vector<BYTE>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0x41, 0x41, 0x41, 0x41}));
    // In bits 0x02 is 0, 0000, 010: literal bytes, no zeros before them, and 2 + 1 = 3 to copy.
    // The bitmap is 32 pixels wide and so 4 bytes long, and its last byte is left zero. The vector
    // still holds 15 bytes from the call above, so the exact comparison also shows that old output
    // is replaced.
    const BYTE literal[] = {0x02, 0x01, 0x02, 0x03};
    ASSERT_TRUE(DecompressGlyphBits(literal, sizeof literal, 32, 1, &bits));
    EXPECT_EQ(bits, std::vector<BYTE>({1, 2, 3, 0}));
    // Extensions: 15 + 255 + 3 zeros, then a run of 9 + 1.
    const BYTE extended[] = {0xFF, 255, 3, 1, 0x77};
    ASSERT_TRUE(DecompressGlyphBits(extended, sizeof extended, 8, 283, &bits));
    EXPECT_EQ(bits[272], 0u);
    EXPECT_EQ(bits[273], 0x77);
    EXPECT_EQ(bits[282], 0x77);
    // The same data makes 15 bytes, one more than 14 rows of 8 pixels hold. Output past the bitmap
    // is refused, not cut off.
    EXPECT_FALSE(DecompressGlyphBits(run, sizeof run, 8, 14, &bits)) << "overflows its bitmap";
    // A length of 3 leaves two of the three literal bytes the control byte asks for.
    EXPECT_FALSE(DecompressGlyphBits(literal, 3, 32, 1, &bits)) << "literal cut short";
}

TEST(JobStreamReader, SummaryMasksSecretsAndCountsWhatArrived) {
    std::string bytes = Block(kBlockJobCommands,
                              "@PJL SET JOBPASSWORD = 1234\r\n@PJL SET UserPin = 9876\r\n"
                              "@PJL SET NETWORKKEY = \"s3cret\"\r\n@PJL SET COPIES = 2\r\n") +
                        Block(kBlockPageCommands, "") + Block(kBlockPageData, "") +
                        Block(kBlockDisplayList, PageSetup() + FillRect(0, 0, 1, 1) + PageEnd()) +
                        Block(kBlockPageEndCommands, "");
    std::string summary = SummarizeJobStream(Read(bytes));
    EXPECT_NE(summary.find("@PJL SET JOBPASSWORD = ********"), std::string::npos) << summary;
    // The keyword is found whatever its case, while the line is printed in its own spelling.
    EXPECT_NE(summary.find("@PJL SET UserPin = ********"), std::string::npos);
    EXPECT_NE(summary.find("@PJL SET NETWORKKEY = ********"), std::string::npos);
    EXPECT_NE(summary.find("@PJL SET COPIES = 2"), std::string::npos);
    // The values are searched for in the whole summary, so printing one anywhere else would fail
    // as well.
    for (const char* secret : {"1234", "9876", "s3cret"}) EXPECT_EQ(summary.find(secret), std::string::npos) << secret;
    EXPECT_NE(summary.find("0x10 DL_RECT"), std::string::npos);
    EXPECT_NE(summary.find("1 pages"), std::string::npos);
    EXPECT_NE(summary.find("result: well formed"), std::string::npos);
}

// Each page shows the paper its commands name, its page setup's printable area and
// resolution; a later PAPER line (job commands or the page's own) names the next pages.
TEST(JobStreamReader, SummaryShowsEachPagesPaperPrintableAreaAndResolution) {
    auto page = [](const std::string& commands, const std::string& setup) {
        return Block(kBlockPageCommands, commands) + Block(kBlockPageData, "") +
               Block(kBlockDisplayList, setup + PageEnd()) + Block(kBlockPageEndCommands, "");
    };
    // Page 1 names no paper and takes the job's A3. Page 2 names A4 for itself. Page 3 names none
    // and shows A3 again, so a page's own line does not replace the job's paper. The resolution
    // shown comes from each page setup and not from the RESOLUTION command, which says 1200 while
    // page 3 shows 600.
    std::string bytes = Block(kBlockJobCommands, "@PJL SET PAPER=A3\n@PJL SET RESOLUTION=1200\n") +
                        page("", PageSetup(13628, 19440, 1200)) + page("@PJL SET PAPER = A4\r\n", PageSetup()) +
                        page("", PageSetup(4800, 6600, 600));
    JobStream stream;
    ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &stream,
                              JobStreamDetail::Summary));
    const std::string summary = SummarizeJobStream(stream);
    // Millimetres are dots / dpi x 25.4, to one decimal: 13628 / 1200 x 25.4 = 288.46 shows as
    // 288.5, and 4800 / 600 x 25.4 as 203.2. The 20 bytes are a 16-byte page setup and a 4-byte
    // page end.
    for (const char* shown :
         {"  page 1: 1 display-list blocks, 20 bytes, 2 records\n"
          "    paper A3, printable 13628 x 19440 dots (288.5 x 411.5 mm), 1200 x 1200 dpi\n",
          "  page 2: 1 display-list blocks, 20 bytes, 2 records\n"
          "    paper A4, printable 4800 x 6600 dots (203.2 x 279.4 mm), 600 x 600 dpi\n",
          "  page 3: 1 display-list blocks, 20 bytes, 2 records\n    paper A3, printable 4800 x 6600"})
        EXPECT_NE(summary.find(shown), std::string::npos) << shown << "\n" << summary;

    const std::string unnamed = Block(kBlockJobCommands, "") + page("", PageSetup());
    EXPECT_NE(SummarizeJobStream(Read(unnamed)).find("    paper not named, printable 4800 x 6600 dots"),
              std::string::npos);
}

// The settings record's line: its sizes when sent; else why the job carries none.
TEST(JobStreamReader, SummarySaysWhyNoSettingsRecordWasSent) {
    const std::string page = Block(kBlockPageCommands, "") + Block(kBlockPageData, "") +
                             Block(kBlockDisplayList, PageSetup() + PageEnd()) + Block(kBlockPageEndCommands, "");
    const std::string commands = Block(kBlockJobCommands, "@PJL SET COPIES = 1\r\n");
    // The reason follows from how far the stream got: a page arrived without a record, the job
    // ended with no page, or the stream broke off before one. The last case keeps 5 of the 8 bytes
    // of a block header, so the summary must also work for a stream that failed to read.
    const struct {
        std::string bytes;
        const char* line;
    } cases[] = {
        {Job({{PageSetup() + PageEnd()}}), "settings record: 232 bytes (public 220, private 12, signature \"QVEX\")\n"},
        {commands + page, "settings record: not sent: the job's settings did not ask for it (it goes only with a "
                          "preview print"},
        {commands, "settings record: not sent: the job has no page, and the record leaves with the first one\n"},
        {commands + Block(kBlockPageCommands, "").substr(0, 5),
         "settings record: not sent: the stream ends before its first page"},
    };
    for (const auto& c : cases) {
        const std::string summary = SummarizeJobStream(Read(c.bytes));
        EXPECT_NE(summary.find(c.line), std::string::npos) << c.line << "\n" << summary;
        EXPECT_EQ(summary.find("settings record: none"), std::string::npos);
    }
}

// A secret is masked however its line is split: the value on the next line or in the
// next block, the keyword cut across blocks or holding a NUL, other spellings, no '=';
// the line after it is shown when it is not the value.
TEST(JobStreamReader, MasksSecretsHoweverTheLineIsSplit) {
    // The NUL is built by count because a string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    // Each secret is a different group of four digits, so a failure tells which way of splitting
    // the line let it through.
    std::string bytes = Block(kBlockJobCommands, "@PJL SET PASSWORD =\r\n1111\r\n@PJL SET COPIES = 2\r\n") +
                        Block(kBlockJobCommands, "@PJL SET PASS") + Block(kBlockJobCommands, "WORD = 2222\r\n") +
                        Block(kBlockJobCommands, "@PJL SET USERPIN = ") + Block(kBlockJobCommands, "3333\r\n") +
                        Block(kBlockJobCommands, "@PJL SET PASS" + nul + "WORD = 4444\r\n@PJL SET P" + nul +
                                                     "IN = 5555\r\n") +
                        Block(kBlockJobCommands,
                              "@PJL SET AUTHPASSWD = 6666\r\n@PJL SET USERPWD=7777\r\n@PJL SET Passcode = 8888\r\n"
                              "@PJL JOB PASSWORD 9999\r\n@PJL SET DOCKEY\r\n= 1212\r\n@PJL SET QTY = 3\r\n"
                              "@PJL SET JOBPW = 1313\r\n@PJL SET PASSWORD = 1414\r") +
                        Block(kBlockJobCommands, "\n@PJL SET DUPLEX = ON\r\n") +
                        Block(kBlockPageCommands, "") + Block(kBlockPageData, "") +
                        Block(kBlockDisplayList, PageSetup() + PageEnd()) + Block(kBlockPageEndCommands, "");
    const JobStream stream = Read(bytes);
    // Odd line breaks in command text are no fault of the stream. Hiding the values is left to the
    // summary.
    ASSERT_TRUE(stream.ok) << stream.error;
    const std::string summary = SummarizeJobStream(stream);
    for (const char* secret :
         {"1111", "2222", "3333", "4444", "5555", "6666", "7777", "8888", "9999", "1212", "1313", "1414"})
        EXPECT_EQ(summary.find(secret), std::string::npos) << secret << "\n" << summary;
    // A block's end also ends the line in it, so PASS and WORD print as two lines and the value is
    // masked on the second. When nothing follows the '=', the mask is printed all the same, and
    // the next line is masked whole.
    for (const char* shown : {"  @PJL SET PASSWORD = ********\n  ********\n  @PJL SET COPIES = 2\n",
                              "  @PJL SET PASS\n  WORD = ********\n", "  @PJL SET USERPIN = ********\n  ********\n",
                              "  @PJL SET AUTHPASSWD = ********\n", "  @PJL SET USERPWD= ********\n",
                              "  @PJL JOB PASSWORD ********\n", "  @PJL SET DOCKEY ********\n  ********\n",
                              "  @PJL SET QTY = 3\n", "  @PJL SET JOBPW = ********\n",
                              // A line whose end opens the next block ends there.
                              "  @PJL SET PASSWORD = ********\n  @PJL SET DUPLEX = ON\n"})
        EXPECT_NE(summary.find(shown), std::string::npos) << shown << "\n" << summary;
}

// A page sent in many one-record blocks: every record keeps the offset of its block,
// and the summary-only read prints what the full read prints without keeping a record.
TEST(JobStreamReader, APageInManyBlocksKeepsEachRecordsOffset) {
    std::string bytes = Block(kBlockJobCommands, "@PJL SET COPIES = 1\r\n") + Block(kBlockPageCommands, "") +
                        Block(kBlockPageData, "");
    std::vector<size_t> expected;
    std::vector<std::string> records = {PageSetup()};
    for (int i = 0; i < 300; ++i) records.push_back(FillRect(i, i, i + 1, i + 1));
    records.push_back(PageEnd());
    for (size_t i = 0; i < records.size(); ++i) {
        // An empty block adds no record but moves all later offsets by 8, so it has to be appended
        // before the next offset is noted.
        if (i % 7 == 3) bytes += Block(kBlockDisplayList, "");  // an empty block on the way
        // This is taken before the block is appended: the record will start just after the header
        // about to be written.
        expected.push_back(bytes.size() + kBlockHeaderSize);
        bytes += Block(kBlockDisplayList, records[i]);
    }
    bytes += Block(kBlockPageEndCommands, "");
    const JobStream full = Read(bytes);
    ASSERT_TRUE(full.ok) << full.error;
    ASSERT_EQ(full.pages.size(), 1u);
    ASSERT_EQ(full.pages[0].records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(full.pages[0].records[i].offset, expected[i]) << i;

    JobStream summary;
    ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &summary,
                              JobStreamDetail::Summary));
    // A summary read keeps neither blocks nor records, so recordCount is the figure to rely on
    // there: 1 + 300 + 1 = 302.
    EXPECT_TRUE(summary.blocks.empty());
    EXPECT_TRUE(summary.pages[0].records.empty());
    EXPECT_EQ(summary.pages[0].recordCount, records.size());
    EXPECT_EQ(SummarizeJobStream(summary), SummarizeJobStream(full));

    // A fault far into the page is reported at its offset in its block.
    std::string damaged = bytes;
    // The byte replaced is the opcode of record 250, which is one of the rectangles. Its block
    // header stays intact, so the fault is found while reading records.
    damaged[expected[250]] = char(0xEE);
    const JobStream faulty = Read(damaged);
    EXPECT_FALSE(faulty.ok);
    EXPECT_EQ(faulty.errorOffset, expected[250]) << faulty.error;
}

// Job-control text is read line by line and kept bounded whatever a stream claims:
// the first lines, each cut at its kept length, then a count; a PAPER line past them
// still names the page's paper, and a line not kept whole is masked from its '='.
TEST(JobStreamReader, KeepsABoundedPartOfTheJobControlText) {
    const std::string page = Block(kBlockPageCommands, "") + Block(kBlockPageData, "") +
                             Block(kBlockDisplayList, PageSetup() + PageEnd()) + Block(kBlockPageEndCommands, "");
    std::string many;
    // These are three times the kept number of lines, and the PAPER line of the first case comes
    // after them. With 1000 lines kept, numbers 0 to 999 are shown and 2000 + 1 are counted. The
    // figures in the expected text are literal, so they change with kKeptLines.
    for (size_t i = 0; i < 3 * kKeptLines; ++i) many += "@PJL SET COPIES = " + std::to_string(i) + "\r\n";
    // The line is 19 + 3 x 1024 + 13 = 3104 bytes. After the 1024 kept, 2080 more are counted, a
    // figure tied to kKeptLineBytes. The word PASSWORD lies in the part not kept, so the reader
    // can't tell whether the line holds a secret, and the text from '=' on is masked.
    const std::string longLine = "@PJL SET JOBNAME = " + std::string(3 * kKeptLineBytes, 'x') + "PASSWORD 4242\r\n";
    std::string upToLast;
    // This stops one line short of the limit. The line with PASS then takes the last kept place,
    // and the WORD that completes the keyword is one line too late to be kept.
    for (size_t i = 0; i + 1 < kKeptLines; ++i) upToLast += "@PJL COMMENT\n";
    const struct {
        const char* name;
        std::string bytes;
        size_t kept;
        const char* shown;
    } cases[] = {
        {"many lines", Block(kBlockJobCommands, many + "@PJL SET PAPER = A5\r\n") + page, kKeptLines,
         "  @PJL SET COPIES = 999\n  ... and 2001 more lines, not shown\n"},
        {"one long line", Block(kBlockJobCommands, longLine) + page, 1,
         "  @PJL SET JOBNAME = ******** ... (2080 more bytes)\n"},
        {"the last kept line goes on in a block not kept",
         Block(kBlockJobCommands, upToLast + "@PJL SET X = 1 PASS") + Block(kBlockJobCommands, "WORD\r\n") + page,
         kKeptLines, "  @PJL SET X = ********\n  ... and 1 more lines, not shown\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JobStream full = Read(c.bytes);
        ASSERT_TRUE(full.ok) << full.error;
        EXPECT_EQ(full.lines.size(), c.kept);
        for (const StreamLine& line : full.lines) EXPECT_LE(line.text.size(), kKeptLineBytes);
        JobStream summary;
        ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size(), &summary,
                                  JobStreamDetail::Summary));
        const std::string text = SummarizeJobStream(summary);
        // Both levels of detail must apply the same limits, or the two summaries would differ.
        EXPECT_EQ(text, SummarizeJobStream(full));
        // A failure prints just the last 600 characters, as the summary can run to a thousand
        // lines.
        EXPECT_NE(text.find(c.shown), std::string::npos) << text.substr(text.size() > 600 ? text.size() - 600 : 0);
        EXPECT_EQ(text.find("4242"), std::string::npos);
    }
    // The PAPER line is number 3001 and is not kept, so the paper has to be noted as the lines go
    // by.
    EXPECT_EQ(Read(cases[0].bytes).pages[0].paper, "A5");
}

// A stream read a piece at a time, as the host program reads a file, reads as it
// does whole, wherever the pieces cut its blocks and records: the same records at the
// same offsets, the same summary, the same fault at the same offset.
TEST(JobStreamReader, ReadsTheSameInAnyPieces) {
    Bytes image;
    image.text(Header(kDlImage, 0, 0x22)).u32(0).u32(0).u32(0).u32(16).u32(16).u32(0).u32(0).u32(16).u32(16);
    image.u32(0).u32(0).u32(16).u32(16);
    for (int i = 0; i < 16 * 16; ++i) image.u8(i & 0xFF);
    const std::string list = PageSetup() + FillRect(1, 2, 3, 4) + image.sized() + PageEnd();
    // The list is 16 + 40 + 312 + 4 = 372 bytes. The cut at 30 falls in the rectangle and the one
    // at 130 in the image's pixels, with an empty block after it, so records go on over block
    // borders as well as over pieces.
    const std::string good = Job({{list.substr(0, 30), list.substr(30, 100), "", list.substr(130)},
                                  {PageSetup(), FillRect(0, 0, 9, 9) + PageEnd()}});
    std::string damaged = good;
    // Offset 4 is the low byte of the rectangle's size, which goes from 40 to 38. The search finds
    // the second page's rectangle, as the first page's has other corners.
    damaged[good.find(FillRect(0, 0, 9, 9)) + 4] = 38;  // its size no multiple of 4
    const std::string cut = good.substr(0, good.find(list.substr(30, 100)) + 100);  // the image goes on
    // An image whose header claims far more than the stream holds, cut over blocks:
    // the reader keeps room for no more of it than the stream could still bring.
    std::string claimed = image.s;
    // The value is a multiple of 4, so it gets past that check and the size itself has to be dealt
    // with.
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(&claimed[4], &huge, 4);
    const std::string overclaim = Job({{PageSetup() + claimed.substr(0, 60), claimed.substr(60), PageEnd()}});
    for (const std::string& bytes : {good, damaged, cut, good.substr(0, good.size() - 3), overclaim}) {
        const JobStream whole = Read(bytes);
        // Pieces of one byte split every header and field. Pieces of 3 and 7 drift against the
        // 4-byte records and 8-byte block headers, and 64 takes in several small blocks at once.
        for (size_t piece : {size_t(1), size_t(3), size_t(7), size_t(64)}) {
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes in pieces of " << piece);
            JobStream stream;
            // The total size is given before the first piece, so lengths can be checked against
            // the end of the stream before its bytes arrive. The reader fills the stream it was
            // given, which must outlive it.
            JobStreamReader reader(bytes.size(), &stream);
            // The damaged streams are fed to their end too, so pieces that arrive after a fault
            // must not change the error or the offset already reported.
            for (size_t at = 0; at < bytes.size(); at += piece)
                reader.Feed(reinterpret_cast<const BYTE*>(bytes.data()) + at, std::min(piece, bytes.size() - at));
            EXPECT_EQ(reader.Finish(), whole.ok);
            EXPECT_EQ(stream.error, whole.error);
            EXPECT_EQ(stream.errorOffset, whole.errorOffset);
            EXPECT_EQ(SummarizeJobStream(stream), SummarizeJobStream(whole));
            // This and the record check below must stop the test on a mismatch, because the loops
            // index both results by the same number.
            ASSERT_EQ(stream.pages.size(), whole.pages.size());
            for (size_t p = 0; p < stream.pages.size(); ++p) {
                ASSERT_EQ(stream.pages[p].records.size(), whole.pages[p].records.size());
                for (size_t r = 0; r < stream.pages[p].records.size(); ++r) {
                    EXPECT_EQ(stream.pages[p].records[r].offset, whole.pages[p].records[r].offset);
                    EXPECT_EQ(stream.pages[p].records[r].bytes, whole.pages[p].records[r].bytes);
                }
            }
        }
    }
    EXPECT_TRUE(Read(good).ok);
    EXPECT_NE(Read(damaged).error.find("not a multiple of 4"), std::string::npos);
    EXPECT_NE(Read(cut).error.find("stream ends inside page 1: DL_IMAGE"), std::string::npos) << Read(cut).error;
    EXPECT_NE(Read(overclaim).error.find("page 1: DL_IMAGE"), std::string::npos) << Read(overclaim).error;

    // A reader given fewer bytes than the stream's size says so.
    JobStream stream;
    JobStreamReader reader(good.size(), &stream);
    // One byte is held back. Finish() compares what arrived with the size given to the
    // constructor, so a source that stops early is reported as a fault.
    reader.Feed(reinterpret_cast<const BYTE*>(good.data()), good.size() - 1);
    EXPECT_FALSE(reader.Finish());
    EXPECT_NE(stream.error.find("ends after"), std::string::npos) << stream.error;
}

}  // namespace
