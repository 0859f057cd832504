// The display-list half of the job-stream reader: one page's display-list bytes,
// read as one stream as its blocks arrive, cut into records by each opcode's size
// rule and each record checked for inner consistency (image size from its header and
// palette, path segments and work estimate, span counts, text counts, glyph data).

#include "tools/display_list_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// Upper limit for one glyph bitmap, 16,777,216 bytes. Width and height come from the record, and
// compressed data may be far shorter than its bitmap, so the record's size alone does not bound
// the memory.
constexpr int64_t kMaxGlyphBitmapBytes = int64_t(1) << 24;

struct OpcodeRow {
    BYTE opcode;
    const char* name;
    DWORD fixedSize;  // 0: the record carries its size
};
const OpcodeRow kOpcodes[] = {
    {kDlRect, "DL_RECT", 0},           {kDlPathCurves, "DL_PATH_CURVES", 0},
    {kDlPathLines, "DL_PATH_LINES", 0}, {kDlSpans, "DL_SPANS", 0},
    {kDlImage, "DL_IMAGE", 0},         {kDlColor, "DL_COLOR", 0},
    {kDlRop, "DL_ROP", 4},             {kDlBkMode, "DL_BKMODE", 4},
    {kDlLineStyle, "DL_LINE_STYLE", 8}, {kDlDashPhase, "DL_DASH_PHASE", 4},
    {kDlLineCap, "DL_LINE_CAP", 4},    {kDlLineJoin, "DL_LINE_JOIN", 8},
    {kDlClipReset, "DL_CLIP_RESET", 4}, {kDlPattern, "DL_PATTERN", 0},
    {kDlFont, "DL_FONT", 0},           {kDlChar, "DL_CHAR", 0},
    {kDlText, "DL_TEXT", 0},           {kDlGlyphCached, "DL_GLYPH_CACHED", 0},
    {kDlGlyphDefine, "DL_GLYPH_DEFINE", 0}, {kDlGlyphString, "DL_GLYPH_STRING", 0},
    {kDlDownloadFont, "DL_DOWNLOAD_FONT", 0}, {kDlGlyph, "DL_GLYPH", 0},
    {kDlPageSetup, "DL_PAGE_SETUP", 16}, {kDlPageEnd, "DL_PAGE_END", 4},
};
// A new opcode needs a row here and one in kDecoders. The count is checked here, and the assert
// below kDecoders compares the two tables by count only, so the opcodes themselves must be matched
// by hand.
static_assert(sizeof(kOpcodes) / sizeof(kOpcodes[0]) == 24);

const OpcodeRow* FindOpcode(BYTE opcode) {
    for (const OpcodeRow& row : kOpcodes)
        if (row.opcode == opcode) return &row;
    return nullptr;
}

// Gives the next multiple of 4: 7 becomes 8, and 8 stays 8. Expects a value that is not negative.
int64_t RoundUp4(int64_t n) {
    return (n + 3) & ~int64_t(3);
}

// Little-endian reads inside one record; the caller has checked the bounds.
uint32_t U32(const BYTE* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
int32_t S32(const BYTE* at) {
    return int32_t(U32(at));
}
uint16_t U16(const BYTE* at) {
    return uint16_t(at[0] | at[1] << 8);
}
int16_t S16(const BYTE* at) {
    return int16_t(U16(at));
}
uint32_t U24(const BYTE* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16;
}

// The record being decoded: its bytes, and the fault found, if any.
struct Decoder {
    DisplayListRecord* record;
    const BYTE* b;
    int64_t size;
    std::string fault;

    void Add(const char* name, int64_t value) { record->fields.push_back({name, value}); }
    // Returns false so that a check can report and leave in one statement. The first fault is kept
    // and later ones do not replace it.
    bool Fail(const std::string& why) {
        if (fault.empty()) fault = why;
        return false;
    }
    // Reads 16 bytes from `at` without a check, so the decoder must have made sure that the record
    // reaches that far.
    void AddRect(const char* prefix, int64_t at) {
        static const char* const kSides[] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i) Add((std::string(prefix) + kSides[i]).c_str(), S32(b + at + 4 * i));
    }
};

// The record's size from its opcode's rule; 0 with `why` set when the bytes left
// cannot hold the size field.
int64_t RecordSize(const OpcodeRow& row, const BYTE* at, size_t left, std::string* why) {
    if (row.fixedSize != 0) return row.fixedSize;
    switch (row.opcode) {
        case kDlColor:
            return at[1];
        case kDlPattern:
            if (left < 6) break;
            // The length field leaves out the 6 bytes before the data: 32 bytes of pattern give
            // 38, rounded up to a record of 40.
            return RoundUp4(int64_t(U16(at + 4)) + 6);
        case kDlFont:
        case kDlDownloadFont:
            if (left < 16) break;
            return U16(at + 14);
        default:
            if (left < 8) break;
            return U32(at + 4);
    }
    *why = "record header cut short";
    return 0;
}

// The sub-paths from `at` to `end`: counts the line and curve segments, checks
// each segment's kind and adds the counts as fields. False with the fault set.
bool ReadSubPaths(Decoder& d, int64_t at, int64_t end, int64_t* subPaths, int64_t* lines, int64_t* curves) {
    *subPaths = *lines = *curves = 0;
    while (at < end) {
        if (end - at < 12) return d.Fail("sub-path header cut short");
        uint32_t count = U32(d.b + at);
        at += 12;
        ++*subPaths;
        // The count is taken from the record and may be huge, but each pass either uses up at
        // least 12 bytes or returns, so the record's length bounds the loop.
        for (uint32_t i = 0; i < count; ++i) {
            if (end - at < 4) return d.Fail("sub-path segments run past the record");
            uint32_t kind = U32(d.b + at);
            int64_t length = kind == 0 ? 12 : kind == 1 ? 28 : 0;
            if (length == 0) return d.Fail("segment kind " + std::to_string(kind) + " is neither line nor curve");
            if (end - at < length) return d.Fail("sub-path segments run past the record");
            at += length;
            ++*(kind == 0 ? lines : curves);
        }
    }
    if (*subPaths == 0) return d.Fail("path without sub-paths");
    d.Add("subpaths", *subPaths);
    d.Add("lines", *lines);
    d.Add("curves", *curves);
    return true;
}

// Work estimate of a path: 3 per line point, 7 per curve, 3 per further sub-path,
// plus 3, plus 1 more for more than one sub-path.
int64_t WorkEstimate(int64_t subPaths, int64_t lines, int64_t curves) {
    return 3 * lines + 7 * curves + 3 * (subPaths - 1) + 3 + (subPaths > 1 ? 1 : 0);
}

bool DecodeRect(Decoder& d) {
    int kind = d.b[2];
    d.Add("kind", kind);
    if (kind != 1 && kind != 5 && kind != 6) return d.Fail("rectangle kind " + std::to_string(kind));
    // The header takes 8 bytes and a rectangle 16. Kind 1 carries two rectangles, 8 + 32 = 40, and
    // the other kinds one, 24. The check has to come before AddRect reads them.
    if (d.size != (kind == 1 ? 40 : 24)) return d.Fail("rectangle size does not fit its kind");
    d.AddRect("", 8);
    if (kind == 1) d.AddRect("second_", 24);
    return true;
}

bool DecodePath(Decoder& d) {
    if (d.size < 28) return d.Fail("path record shorter than its header");
    // Bits 0 to 2 are the mode, bit 3 is closed and bit 4 is multiple: 0x1A reads as mode 2,
    // closed, several sub-paths.
    int flags = d.b[2];
    d.Add("mode", flags & 7);
    d.Add("closed", (flags >> 3) & 1);
    d.Add("multiple", (flags >> 4) & 1);
    if ((flags & 7) > 5) return d.Fail("path mode " + std::to_string(flags & 7));
    d.AddRect("bounds_", 8);
    int64_t estimate = U32(d.b + 24);
    d.Add("estimate", estimate);
    int64_t subPaths, lines, curves;
    if (!ReadSubPaths(d, 28, d.size, &subPaths, &lines, &curves)) return false;
    // The restriction goes one way: DL_PATH_CURVES may consist of lines alone.
    if (d.record->opcode == kDlPathLines && curves != 0) return d.Fail("DL_PATH_LINES holds a curve");
    if (((flags >> 4) & 1) != (subPaths > 1 ? 1 : 0)) return d.Fail("sub-path flag does not match the sub-paths");
    if (estimate != WorkEstimate(subPaths, lines, curves)) return d.Fail("work estimate does not match the segments");
    return true;
}

bool DecodeSpans(Decoder& d) {
    if (d.size < 24) return d.Fail("span record shorter than its header");
    int flags = d.b[2];
    d.Add("flags", flags);
    d.AddRect("target_", 8);
    bool wide = (flags & 0x10) != 0;
    int64_t spanBytes = wide ? 12 : 6;
    int64_t count = (d.size - 24) / spanBytes;
    // Padding is at most 2 bytes, less than a span, so the division gives the true count. A narrow
    // record of 44 bytes holds 3 spans: 24 + 18 = 42, rounded to 44. One of 40 bytes gives 2
    // spans, which need only 36, and is refused.
    if (RoundUp4(24 + count * spanBytes) != d.size) return d.Fail("span bytes are not whole spans");
    if (count > 2000) return d.Fail("more than 2,000 spans in one record");
    if ((flags & 0x06) == 0x06) return d.Fail("span record both first and continuation");
    d.Add("spans", count);
    for (int64_t i = 0; i < count; ++i) {
        const BYTE* at = d.b + 24 + i * spanBytes;
        // The left and right edges are the second and third values of a span, 32 bits each when
        // wide and 16 when narrow. Equal edges are accepted.
        int64_t left = wide ? S32(at + 4) : S16(at + 2), right = wide ? S32(at + 8) : S16(at + 4);
        if (right < left) return d.Fail("span " + std::to_string(i) + " ends before it starts");
    }
    return true;
}

bool DecodeImage(Decoder& d) {
    if (d.size < 56) return d.Fail("image record shorter than its header");
    // The format is put together out of order: byte 2 is the lowest, byte 3 the middle and byte 1
    // the highest.
    uint32_t format = uint32_t(d.b[2]) | uint32_t(d.b[3]) << 8 | uint32_t(d.b[1]) << 16;
    d.Add("format", format);
    d.AddRect("dest_", 8);
    int64_t pixels = U32(d.b + 32), rows = U32(d.b + 36);
    d.Add("source_x", S32(d.b + 24));
    d.Add("source_y", S32(d.b + 28));
    d.Add("pixels", pixels);
    d.Add("rows", rows);
    d.Add("dest_x", S32(d.b + 40));
    d.Add("dest_y", S32(d.b + 44));
    d.Add("dest_width", S32(d.b + 48));
    d.Add("dest_height", S32(d.b + 52));
    int64_t bits = 0, entries = 0;
    switch (format & 15) {
        case 0: bits = 1; entries = 2; break;
        case 1: bits = 4; entries = 16; break;
        case 2: bits = 8; entries = 256; break;
        case 4: bits = 24; break;
        default: return d.Fail("image pixel format " + std::to_string(format & 15));
    }
    // Bit 0x20 states that no palette follows. 24-bit images have no entries and so no palette,
    // whatever that bit says.
    bool palette = (format & 0x20) == 0 && entries != 0;
    if ((format & 0x10) != 0 && (format & 15) == 2 && palette) return d.Fail("grey image with a palette");
    d.Add("bits", bits);
    d.Add("palette", palette ? entries : 0);
    if (pixels == 0) return d.Fail("image rows of 0 pixels");
    // Rows are padded to whole 32-bit words: 100 one-bit pixels take (100 + 31) / 32 = 4 words, 16
    // bytes. Pixel counts of 0 are turned away first, so a row has at least 4 bytes.
    int64_t rowBytes = (pixels * bits + 31) / 32 * 4;
    // Rows and row bytes are bounded by the record before they are multiplied.
    if (rowBytes > d.size || (rows != 0 && rowBytes > d.size / rows)) return d.Fail("image size does not match its rows");
    // A palette entry takes 3 bytes, so the pixels of an 8-bit image with a palette start at 56 +
    // 768 = 824.
    int64_t pixelOffset = 56 + (palette ? entries * 3 : 0);
    int64_t expected = RoundUp4(pixelOffset + rows * rowBytes);
    // The size is the same as the general rule gives, since 62 rounds up to 64 and the rows are
    // whole words. What this branch adds is the check that the two closing bytes are zero.
    if (bits == 1 && palette) {
        // The one-bit palette form: rows start right after the 6-byte palette and
        // the last row is followed by two zero bytes.
        expected = 64 + rows * rowBytes;
        if (d.size == expected && (d.b[d.size - 2] != 0 || d.b[d.size - 1] != 0))
            return d.Fail("one-bit image does not end with its two zero bytes");
    }
    d.Add("pixel_offset", pixelOffset);
    if (d.size != expected) return d.Fail("image size does not match its header, palette and rows");
    return true;
}

bool DecodeColor(Decoder& d) {
    int flags = d.b[2];
    d.Add("flags", flags);
    if ((flags & 1) == 0) return d.Fail("colour record without flag bit 0");
    bool background = (flags & 0x08) != 0, stroke = (flags & 0x10) != 0;
    // The colours start at byte 4 with 3 bytes each: the foreground alone makes 7, rounded to 8,
    // one more colour 10, rounded to 12, and all three 13, rounded to 16.
    if (d.size != RoundUp4(7 + (background ? 3 : 0) + (stroke ? 3 : 0)))
        return d.Fail("colour record size does not match its colours");
    d.Add("foreground", U24(d.b + 4));
    int64_t at = 7;
    // The comma keeps both steps under the condition, so the stroke colour is read at byte 7
    // without a background and at byte 10 with one.
    if (background) d.Add("background", U24(d.b + at)), at += 3;
    if (stroke) d.Add("stroke", U24(d.b + at));
    return true;
}

// These opcodes have fixed sizes in kOpcodes, 8 bytes for the two that are read beyond byte 3, so
// no size check is needed here.
bool DecodeState(Decoder& d) {
    int value = d.b[1];
    d.Add("value", value);
    switch (d.record->opcode) {
        case kDlRop:
            if (value == 0xF0) return d.Fail("DL_ROP carries pattern copy 0xF0");
            break;
        case kDlBkMode:
            if (value != 1 && value != 2) return d.Fail("background mode " + std::to_string(value));
            break;
        case kDlLineStyle:
            d.Add("width", S16(d.b + 2));
            d.Add("pattern", U32(d.b + 4));
            break;
        case kDlLineJoin:
            d.Add("miter", U32(d.b + 4));
            break;
        default:
            break;
    }
    return true;
}

bool DecodePattern(Decoder& d) {
    int flags = d.b[1], side = d.b[2];
    int64_t length = U16(d.b + 4);
    d.Add("flags", flags);
    d.Add("pattern_size", side);
    d.Add("length", length);
    if (side != 0 && side != 16 && side != 32 && side != 64) return d.Fail("pattern size " + std::to_string(side));
    // No data is accepted with or without a pattern size. The reverse, data without a size, is a
    // fault.
    if (length == 0) return true;
    if (side == 0) return d.Fail("pattern data without a pattern size");
    // With flag bit 0 a pixel takes 3 bytes, otherwise one bit: a side of 16 needs 768 bytes or
    // 32. The record's own size follows from `length`, so it needs no second check.
    int64_t expected = (flags & 1) ? int64_t(side) * side * 3 : int64_t(side) * side / 8;
    if (length != expected) return d.Fail("pattern data length does not match its size");
    return true;
}

bool DecodeFont(Decoder& d) {
    bool download = d.record->opcode == kDlDownloadFont;
    // The two font records differ in where the name starts and in the place of the charset and
    // pitch bytes, which sit one byte earlier in a download. The other fields share their offsets.
    int64_t nameAt = download ? 32 : 24;
    if (d.size < nameAt + 1) return d.Fail("font record shorter than its header");
    d.Add("charset", download ? d.b[1] : d.b[2]);
    d.Add("pitch_family", download ? d.b[2] : d.b[3]);
    d.Add("flags", U16(d.b + 4));
    d.Add("weight", S16(d.b + 6));
    d.Add("escapement", S16(d.b + 8));
    d.Add("em_width", S16(d.b + 10));
    d.Add("em_height", S16(d.b + 12));
    d.Add("leading", S16(d.b + 20));
    d.Add("default_char", S16(d.b + 22));
    const BYTE* name = d.b + nameAt;
    // The search stops at the record's end, so a name without a zero is reported instead of being
    // read on into the next record.
    const void* end = std::memchr(name, 0, size_t(d.size - nameAt));
    if (end == nullptr) return d.Fail("face name without its terminating zero");
    int64_t length = static_cast<const BYTE*>(end) - name;
    d.record->faceName.assign(reinterpret_cast<const char*>(name), size_t(length));
    // Four bytes are counted on top of the name, its terminating zero among them: a name of 5
    // characters at byte 24 gives 33, rounded to 36.
    if (d.size != RoundUp4(nameAt + 4 + length)) return d.Fail("font record size does not match its face name");
    return true;
}

bool DecodeChar(Decoder& d) {
    if (d.size < 36) return d.Fail("character record shorter than its header");
    int kind = d.b[2];
    d.Add("kind", kind);
    d.AddRect("cell_", 8);
    d.Add("x", S32(d.b + 24));
    d.Add("y", S32(d.b + 28));
    d.record->characters.push_back(U16(d.b + 32));
    // Kind 0 ends with the header. Kind 1 goes on with an outline that runs to the end of the
    // record, so ReadSubPaths settles its size.
    if (kind == 0) return d.size == 36 ? true : d.Fail("character record of kind 0 is not 36 bytes");
    if (kind != 1) return d.Fail("character record kind " + std::to_string(kind));
    // The outline opens with its own word count.
    if (d.size < 40) return d.Fail("glyph outline without its word count");
    int64_t words = U32(d.b + 36);
    d.Add("words", words);
    int64_t subPaths, lines, curves;
    if (!ReadSubPaths(d, 40, d.size, &subPaths, &lines, &curves)) return false;
    if (words != WorkEstimate(subPaths, lines, curves)) return d.Fail("outline word count does not match its segments");
    return true;
}

bool DecodeText(Decoder& d) {
    if (d.size < 36) return d.Fail("text record shorter than its header");
    int flags = d.b[2];
    int64_t count = U16(d.b + 32);
    // With bit 0x80 there is one advance per character, otherwise a single one for the record. The
    // advances come before the characters, so 5 characters need 36 + 12 = 48 bytes without the bit
    // and 36 + 20 = 56 with it.
    int64_t advances = (flags & 0x80) ? count : 1;
    d.Add("flags", flags);
    d.AddRect("background_", 8);
    d.Add("x", S32(d.b + 24));
    d.Add("y", S32(d.b + 28));
    d.Add("count", count);
    d.Add("advances", advances);
    if (d.size != RoundUp4(36 + 2 * (advances + count))) return d.Fail("text record size does not match its counts");
    // The same field name is added once per advance. Field() returns the first one, so the rest
    // can be reached only by going through `fields`.
    for (int64_t i = 0; i < advances; ++i) d.Add("advance", S16(d.b + 36 + 2 * i));
    for (int64_t i = 0; i < count; ++i) d.record->characters.push_back(U16(d.b + 36 + 2 * (advances + i)));
    return true;
}

// Checks and decodes a glyph bitmap of `length` bytes at `at` in `encoding`.
bool DecodeGlyphData(Decoder& d, int64_t at, int64_t length, int64_t width, int64_t height, int encoding) {
    if (width < 0 || height < 0) return d.Fail("glyph bitmap of negative size");
    int64_t rowBytes = (width + 7) / 8;
    if (height != 0 && rowBytes > kMaxGlyphBitmapBytes / height) return d.Fail("glyph bitmap too large");
    if (encoding == 0) {
        // Raw data has to fill the bitmap exactly: a glyph 10 wide and 3 high takes 2 bytes a row,
        // 6 in all.
        if (length != rowBytes * height) return d.Fail("raw glyph data does not match its width and height");
        d.record->glyphBits.assign(d.b + at, d.b + at + length);
        return true;
    }
    if (encoding != 2) return d.Fail("glyph data encoding " + std::to_string(encoding));
    if (!DecompressGlyphBits(d.b + at, size_t(length), width, height, &d.record->glyphBits))
        return d.Fail("compressed glyph data does not decode within its bitmap");
    return true;
}

bool DecodeGlyph(Decoder& d) {
    if (d.size < 64) return d.Fail("glyph record shorter than its header");
    int flags = d.b[2];
    int64_t dataOffset = U32(d.b + 32), width = S32(d.b + 44), height = S32(d.b + 48), length = U32(d.b + 52);
    int encoding = d.b[62];
    d.Add("flags", flags);
    d.AddRect("bounds_", 8);
    d.Add("x", S32(d.b + 24));
    d.Add("y", S32(d.b + 28));
    d.Add("data_offset", dataOffset);
    d.Add("bitmap_x", S32(d.b + 36));
    d.Add("bitmap_y", S32(d.b + 40));
    d.Add("width", width);
    d.Add("height", height);
    d.Add("length", length);
    d.Add("encoding", encoding);
    d.record->characters.push_back(U16(d.b + 60));
    // Bit 0x40 marks a record that refers to a glyph without carrying its bits. It must be the
    // bare 64-byte header with offset and length 0, and `glyphBits` stays empty.
    if (flags & 0x40) {
        if (dataOffset != 0 || length != 0 || d.size != 64) return d.Fail("glyph reference carries data");
        return true;
    }
    if (dataOffset != 64) return d.Fail("glyph data offset is not 64");
    if (d.size != RoundUp4(64 + length)) return d.Fail("glyph record size does not match its data length");
    return DecodeGlyphData(d, 64, length, width, height, encoding);
}

// Like the glyph record but with a 28-byte header that has no position and no data offset: the
// bitmap follows the header directly.
bool DecodeGlyphDefine(Decoder& d) {
    if (d.size < 28) return d.Fail("glyph definition shorter than its header");
    int64_t length = U32(d.b + 8), width = S32(d.b + 12), height = S32(d.b + 16);
    int encoding = d.b[26];
    d.Add("flags", d.b[2]);
    d.Add("length", length);
    d.Add("width", width);
    d.Add("height", height);
    d.Add("encoding", encoding);
    d.record->characters.push_back(U16(d.b + 24));
    if (d.size != RoundUp4(28 + length)) return d.Fail("glyph definition size does not match its data length");
    return DecodeGlyphData(d, 28, length, width, height, encoding);
}

bool DecodeGlyphString(Decoder& d) {
    if (d.size < 36) return d.Fail("glyph string shorter than its header");
    int64_t count = U32(d.b + 32);
    d.Add("flags", d.b[2]);
    d.AddRect("background_", 8);
    d.Add("x", S32(d.b + 24));
    d.Add("y", S32(d.b + 28));
    d.Add("count", count);
    // Only the entries are rounded, after the 36-byte header: 3 glyphs take 18 bytes, rounded to
    // 20, so the record has 56. A count above the record's size is turned away before it is
    // multiplied.
    if (count > d.size || d.size != 36 + RoundUp4(6 * count)) return d.Fail("glyph string size does not match its count");
    for (int64_t i = 0; i < count; ++i) {
        const BYTE* at = d.b + 36 + 6 * i;
        d.Add("dx", S16(at));
        d.Add("dy", S16(at + 2));
        d.record->characters.push_back(U16(at + 4));
    }
    return true;
}

bool DecodePageSetup(Decoder& d) {
    d.Add("width", U32(d.b + 4));
    d.Add("length", U32(d.b + 8));
    d.Add("x_dpi", U16(d.b + 12));
    d.Add("y_dpi", U16(d.b + 14));
    return true;
}

// Accepts records that have no fields to check. They still need a row in kDecoders, or the two
// tables would differ in length.
bool DecodeNothing(Decoder&) {
    return true;
}

struct DecoderRow {
    BYTE opcode;
    bool (*decode)(Decoder&);
};
const DecoderRow kDecoders[] = {
    {kDlRect, DecodeRect},         {kDlPathCurves, DecodePath},      {kDlPathLines, DecodePath},
    {kDlSpans, DecodeSpans},       {kDlImage, DecodeImage},          {kDlColor, DecodeColor},
    {kDlRop, DecodeState},         {kDlBkMode, DecodeState},         {kDlLineStyle, DecodeState},
    {kDlDashPhase, DecodeState},   {kDlLineCap, DecodeState},        {kDlLineJoin, DecodeState},
    {kDlClipReset, DecodeNothing}, {kDlPattern, DecodePattern},      {kDlFont, DecodeFont},
    {kDlChar, DecodeChar},         {kDlText, DecodeText},            {kDlGlyphCached, DecodeGlyph},
    {kDlGlyphDefine, DecodeGlyphDefine}, {kDlGlyphString, DecodeGlyphString}, {kDlDownloadFont, DecodeFont},
    {kDlGlyph, DecodeGlyph},       {kDlPageSetup, DecodePageSetup},  {kDlPageEnd, DecodeNothing},
};
static_assert(sizeof(kDecoders) / sizeof(kDecoders[0]) == sizeof(kOpcodes) / sizeof(kOpcodes[0]));

}  // namespace

// Returns the first field of that name. `missing` comes back for an absent field, so a caller that
// must tell the two apart needs a value the field cannot hold.
int64_t DisplayListRecord::Field(const std::string& name, int64_t missing) const {
    for (const RecordField& field : fields)
        if (field.name == name) return field.value;
    return missing;
}

const char* DisplayListOpcodeName(BYTE opcode) {
    const OpcodeRow* row = FindOpcode(opcode);
    return row != nullptr ? row->name : nullptr;
}

// The data is a row of tokens, each giving a run of zero bytes and then bytes to copy or one byte
// to repeat. Token 0x0A writes 1 zero and copies the next 3 bytes; 0x92 writes 2 zeros and repeats
// the next byte 4 times. On failure `bits` may hold part of the bitmap.
bool DecompressGlyphBits(const BYTE* data, size_t length, int64_t width, int64_t height, std::vector<BYTE>* bits) {
    bits->clear();
    if (width < 0 || height < 0) return false;
    int64_t rowBytes = (width + 7) / 8;
    if (height != 0 && rowBytes > kMaxGlyphBitmapBytes / height) return false;
    const size_t total = size_t(rowBytes * height);
    size_t at = 0;
    // An extension: bytes of 255 each adding 255, ended by one below 255.
    auto extension = [&](size_t* value) {
        for (;;) {
            if (at >= length) return false;
            BYTE b = data[at++];
            *value += b;
            // Stops a long row of 255s soon after the value has outgrown the bitmap, so the sum
            // cannot wrap. The exact limit is checked once both counts are known.
            if (*value > total + 255) return false;
            if (b < 255) return true;
        }
    };
    while (at < length) {
        BYTE token = data[at++];
        bool repeated = (token & 0x80) != 0;
        size_t zeros = (token >> 3) & 15, count = token & 7;
        // The extensions stand in a fixed order, zeros before count and both before the data
        // bytes. 15 zeros followed by 255 and 10 make 280.
        if (zeros == 15 && !extension(&zeros)) return false;
        if (count == 7) {
            // The short form ends at 6, which means 8 repeats or 7 copied bytes, and the extended
            // form starts one above that. An extension byte is then required, even if it is 0.
            count = repeated ? 9 : 8;
            if (!extension(&count)) return false;
        } else {
            count += repeated ? 2 : 1;
        }
        // Checked before anything is inserted, so `bits` cannot grow past the bitmap that the
        // width and height allow.
        if (bits->size() + zeros + count > total) return false;
        bits->insert(bits->end(), zeros, BYTE(0));
        if (repeated) {
            if (at >= length) return false;
            bits->insert(bits->end(), count, data[at++]);
        } else {
            if (length - at < count) return false;
            bits->insert(bits->end(), data + at, data + at + count);
            at += count;
        }
    }
    // Data may end before the bitmap is full and the rest is zero. Empty data therefore gives a
    // blank bitmap and no failure.
    bits->resize(total, 0);
    return true;
}

DisplayListWalker::Step DisplayListWalker::Next(const BYTE* b, size_t left, bool final, DisplayListRecord* record,
                                                std::string* fault) {
    // Before the end of the list a record that is not whole yet waits for its next
    // block; at the end it is a fault.
    const Step cut = final ? Step::Fault : Step::NeedMore;
    const OpcodeRow* row = FindOpcode(b[0]);
    if (row == nullptr) {
        *fault = "unknown display-list opcode " + HexByte(b[0]);
        return Step::Fault;
    }
    if (left < 4) {
        *fault = std::string(row->name) + " cut short";
        return cut;
    }
    std::string why;
    int64_t size = RecordSize(*row, b, left, &why);
    if (!why.empty()) {
        *fault = why;
        return cut;
    }
    // Walk moves on by the record's size, so a size of 0 would keep it on the same bytes forever.
    if (size == 0) {
        *fault = std::string(row->name) + " of size 0";
        return Step::Fault;
    }
    if (size % 4 != 0) {
        *fault = std::string(row->name) + " size " + std::to_string(size) + " is not a multiple of 4";
        return Step::Fault;
    }
    // The whole record has to be present before it is decoded, because the decoders check against
    // its size and not against the bytes left.
    if (size_t(size) > left) {
        *fault = std::string(row->name) + " of " + std::to_string(size) + " bytes runs past the page's display list";
        return cut;
    }
    if (count_ == 0 && b[0] != kDlPageSetup) {
        *fault = "page does not open with DL_PAGE_SETUP";
        return Step::Fault;
    }
    // Order within a page: DL_PAGE_SETUP comes first and only once, and nothing follows
    // DL_PAGE_END.
    if (count_ != 0 && (b[0] == kDlPageSetup || lastOpcode_ == kDlPageEnd)) {
        *fault = b[0] == kDlPageSetup ? "DL_PAGE_SETUP inside a page" : "record after DL_PAGE_END";
        return Step::Fault;
    }
    // The fields' room is kept: a reader that keeps no record decodes each one into
    // the same record, and an image record alone has sixteen fields.
    std::vector<RecordField> fields = std::move(record->fields);
    fields.clear();
    *record = DisplayListRecord{};
    record->fields = std::move(fields);
    record->opcode = b[0];
    record->size = DWORD(size);
    if (keepBytes_) record->bytes.assign(b, b + size);
    Decoder decoder{record, b, size, {}};
    for (const DecoderRow& decode : kDecoders) {
        if (decode.opcode != b[0]) continue;
        if (!decode.decode(decoder)) {
            *fault = std::string(row->name) + ": " + decoder.fault;
            return Step::Fault;
        }
    }
    // Only a record that passed its decoder counts, so the order checks and End() work on accepted
    // records alone.
    ++count_;
    lastOpcode_ = b[0];
    return Step::Record;
}

// Makes `pending_` hold the n bytes at `from`, with space for at least `room`. `from` may point
// into `pending_` itself: a larger buffer is filled before the old one is released, and a move in
// place uses memmove because the ranges can overlap.
void DisplayListWalker::Hold(const BYTE* from, size_t n, size_t room) {
    if (room < n) room = n;
    if (room > pendingRoom_ || pending_ == nullptr) {
        std::unique_ptr<BYTE[]> fresh(new BYTE[room == 0 ? 1 : room]);
        if (n != 0) std::memcpy(fresh.get(), from, n);
        pending_ = std::move(fresh);
        pendingRoom_ = room == 0 ? 1 : room;
    } else if (n != 0 && from != pending_.get()) {
        std::memmove(pending_.get(), from, n);
    }
    pendingSize_ = n;
}

void DisplayListWalker::Append(const BYTE* from, size_t n) {
    // End() passes a null pointer with size 0, which must not reach memcpy.
    if (n == 0) return;
    if (pendingRoom_ - pendingSize_ < n) {
        // A record whose size the header did not tell grows as a vector would.
        const size_t room = std::max(pendingSize_ + n, 2 * pendingRoom_);
        std::unique_ptr<BYTE[]> fresh(new BYTE[room]);
        std::memcpy(fresh.get(), pending_.get(), pendingSize_);
        pending_ = std::move(fresh);
        pendingRoom_ = room;
    }
    std::memcpy(pending_.get() + pendingSize_, from, n);
    pendingSize_ += n;
}

bool DisplayListWalker::Walk(const BYTE* bytes, size_t size, size_t offset, bool final, const Take& take,
                             size_t* faultAt, std::string* fault, size_t after) {
    // `pending_` holds at most the start of one record. When it holds one, the new
    // bytes are added to it and every record after that one lies in `bytes`; else the
    // records are read where they stand and only a cut one at the end is kept.
    const size_t held = pendingSize_;
    const BYTE* list = bytes;
    size_t listSize = size;
    if (held != 0) {
        Append(bytes, size);
        list = pending_.get();
        listSize = pendingSize_;
    }
    // Turns a place in `list` into a place in the stream. With 8 bytes held from offset 100 and
    // new bytes from 108, place 3 is 103 and place 12 is 112.
    auto streamOffset = [&](size_t at) { return at < held ? pendingOffset_ + at : offset + (at - held); };
    size_t at = 0;
    // The record is a member so that the room of its fields can be reused across blocks as well as
    // within one.
    DisplayListRecord& record = record_;
    while (at < listSize) {
        switch (Next(list + at, listSize - at, final, &record, fault)) {
            case Step::Record:
                record.offset = streamOffset(at);
                // Moves on before `take` runs, since `take` may move the record's contents out.
                at += record.size;
                take(std::move(record));
                continue;
            case Step::Fault:
                *faultAt = streamOffset(at);
                return false;
            case Step::NeedMore:
                break;
        }
        break;
    }
    // The buffer itself stays allocated for the next cut record; only its size goes back to 0.
    if (at == listSize) {
        pendingSize_ = 0;
        return true;
    }
    // A record goes on past these bytes: keep its start, with room for the whole
    // record where its header tells its size and the stream can still hold it.
    const BYTE* cut = list + at;
    const size_t have = listSize - at;
    size_t room = have;
    // RecordSize reads byte 1 unchecked, hence the 4 bytes.
    if (const OpcodeRow* row = FindOpcode(cut[0]); row != nullptr && have >= 4) {
        std::string why;
        const int64_t claimed = RecordSize(*row, cut, have, &why);
        // The claimed size is not trusted beyond what can still arrive: with 100 bytes here, 1000
        // to come and a claim of 5000, room is made for 1100.
        if (why.empty() && uint64_t(claimed) > have) room = size_t(std::min<uint64_t>(uint64_t(claimed), have + after));
    }
    if (held == 0 || at != 0) pendingOffset_ = streamOffset(at);
    Hold(cut, have, room);
    return true;
}

bool DisplayListWalker::Add(const BYTE* bytes, size_t size, size_t offset, const Take& take, size_t* faultAt,
                            std::string* fault, size_t after) {
    return Walk(bytes, size, offset, false, take, faultAt, fault, after);
}

bool DisplayListWalker::End(size_t endOffset, const Take& take, size_t* faultAt, std::string* fault) {
    // Walks the held bytes once more as final, so a record that is still cut becomes a fault.
    // Success therefore means that nothing is left over. After that `faultAt` is set to the end
    // offset, even when the page turns out to be complete.
    if (!Walk(nullptr, 0, endOffset, true, take, faultAt, fault, 0)) return false;
    *faultAt = endOffset;
    if (count_ == 0) {
        *fault = "page has no display list";
        return false;
    }
    if (lastOpcode_ != kDlPageEnd) {
        *fault = "page does not end with DL_PAGE_END";
        return false;
    }
    return true;
}

bool WalkDisplayList(const BYTE* list, size_t listSize, const std::function<void(DisplayListRecord&&)>& take,
                     size_t* faultAt, std::string* fault) {
    DisplayListWalker walker;
    // The list goes in as one block at offset 0. End() is skipped after a fault, so the first
    // fault and its place are kept.
    return walker.Add(list, listSize, 0, take, faultAt, fault) && walker.End(listSize, take, faultAt, fault);
}

// Records taken before a fault stay in `records`, so a result of false can come with the readable
// start of the list.
bool ReadDisplayList(const std::vector<BYTE>& list, std::vector<DisplayListRecord>* records, size_t* faultAt,
                     std::string* fault) {
    return WalkDisplayList(
        list.data(), list.size(), [records](DisplayListRecord&& record) { records->push_back(std::move(record)); },
        faultAt, fault);
}

std::string HexByte(BYTE value) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 15];
}
