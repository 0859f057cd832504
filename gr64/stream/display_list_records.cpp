// Writers of the display-list records other than the image: rectangles, colour and
// state records, patterns, fonts, characters, text, glyphs and the page's set-up and
// end. Each reserves its record in the output channel and fills every byte of it,
// reserved and padding bytes with zero.

#include <cstring>

#include "core/settings/byte_order.h"
#include "gr64/pdev/pdev.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/stream/font_descriptor.h"

namespace {

constexpr DWORD RoundUp4(DWORD n) {
    return (n + 3) & ~DWORD(3);
}

// Reserves `size` bytes, copies the `headBytes` of `head` to their start and zeroes
// the rest.
BYTE* ReserveRecord(OutputChannel* channel, DWORD size, const void* head, DWORD headBytes) {
    BYTE* record = AppendRecord(channel, size);
    if (record == nullptr) return nullptr;
    std::memcpy(record, head, headBytes);
    std::memset(record + headBytes, 0, size - headBytes);
    return record;
}

BYTE* WriteState(OutputChannel* channel, BYTE opcode, BYTE value) {
    DlStateRecord record{opcode, value, 0};
    return ReserveRecord(channel, sizeof record, &record, sizeof record);
}

// Font flags of a descriptor.
enum : WORD {
    FONT_ITALIC = 0x0001,
    FONT_BOLD = 0x0002,
    FONT_KIND1 = 0x0004,
    FONT_KIND2 = 0x0008,
    FONT_KIND3_OR_INDICES = 0x0010,
    FONT_BOLD_SECOND = 0x0020,
    FONT_VERTICAL = 0x0080,
    FONT_KIND4 = 0x0200,
    FONT_NOT_KIND2 = 0x2000,
};

WORD FontFlags(const FontDescriptor* font) {
    WORD flags = 0;
    if (font->italicSimulation) flags |= FONT_ITALIC;
    if (font->boldSimulation) flags |= FONT_BOLD;
    if (font->fontKind == 1) flags |= FONT_KIND1;
    if (font->fontKind == FONT_KIND_DEVICE) flags |= FONT_KIND2;
    if (font->fontKind == 3 || font->textKind == TEXT_KIND_GLYPH_INDICES) flags |= FONT_KIND3_OR_INDICES;
    if (font->boldSimulationSecond) flags |= FONT_BOLD_SECOND;
    if (font->vertical) flags |= FONT_VERTICAL;
    if (font->fontKind == FONT_KIND_OUTLINE) flags |= FONT_KIND4;
    if (font->fontKind != FONT_KIND_DEVICE) flags |= FONT_NOT_KIND2;
    return flags;
}

// The font record shared by DL_FONT (name at 24) and DL_DOWNLOAD_FONT (name at 32).
// The face name is counted in 16-bit units up to the first zero unit, within its
// field; the bytes of those units are copied and one zero byte follows. The
// descriptor is zeroed before it is filled, so the copy holds the name and its end.
BYTE* WriteFontBody(OutputChannel* channel, const FontDescriptor* font, BYTE opcode, const BYTE lead[3], WORD flags,
                    DWORD nameAt) {
    DWORD units = 0;
    const BYTE* name = reinterpret_cast<const BYTE*>(font->faceName);
    while (units < FONT_NAME_BYTES / 2 && (name[2 * units] != 0 || name[2 * units + 1] != 0)) ++units;
    DWORD nameBytes = 2 * units;
    DWORD size = RoundUp4(nameAt + 4 + nameBytes);
    DlFontHead head{};
    head.opcode = opcode;
    std::memcpy(head.lead, lead, 3);
    head.flags = flags;
    head.weight = font->weight;
    head.escapement = font->escapement;
    head.emWidth = font->emWidth;
    head.emHeight = font->emHeight;
    head.size = WORD(size);
    head.internalLeading = font->internalLeading < 0 ? SHORT(0) : font->internalLeading;
    head.defaultChar = font->defaultChar;
    BYTE* record = ReserveRecord(channel, size, &head, sizeof head);
    if (record == nullptr) return nullptr;
    std::memcpy(record + nameAt, name, nameBytes);
    return record;
}

// Reserves a record of a head and variable bytes: the larger of the two lengths,
// rounded up to 4, behind the head; the `length` bytes of `data` copied there and
// the rest zero; the record's size stored in its 32-bit field at offset 4.
BYTE* ReserveWithData(OutputChannel* channel, const void* head, DWORD headBytes, const void* data, DWORD paddedLength,
                      DWORD length) {
    DWORD dataBytes = paddedLength > length ? paddedLength : length;
    if (dataBytes > 0xFFFFFFF0u - headBytes) return nullptr;
    DWORD size = RoundUp4(headBytes + dataBytes);
    // Only what the data leaves of the record is zeroed: the data is most of it.
    BYTE* record = AppendRecord(channel, size);
    if (record == nullptr) return nullptr;
    std::memcpy(record, head, headBytes);
    if (length != 0) std::memcpy(record + headBytes, data, length);
    std::memset(record + headBytes + length, 0, size - headBytes - length);
    WriteLe32(record, 4, size);
    return record;
}

}  // namespace

BYTE* WriteFillRectRecord(OutputChannel* channel, const RECTL* rect, const RECTL* second, BYTE kind) {
    bool shortKind = kind == RECT_KIND_CLIP || kind == RECT_KIND_SHORT;
    DlRectRecord record{};
    record.opcode = DL_RECT;
    record.kind = kind;
    record.size = shortKind ? 24 : 40;
    record.rect = *rect;
    if (!shortKind) record.second = second != nullptr ? *second : *rect;
    return ReserveRecord(channel, record.size, &record, record.size);
}

BYTE* WriteColorRecord(OutputChannel* channel, const ColourState* colours) {
    enum : BYTE { ALWAYS = 0x01, BACKGROUND = 0x08, STROKE = 0x10, TEXT = 0x40, HOST_ICM = 0x80 };
    BYTE flags = ALWAYS;
    // The background colour goes with an opaque background; the stroke colour with
    // a stroke-and-fill operation.
    bool background = colours->backgroundMode == 2, stroke = colours->kind == COLOUR_KIND_STROKE_AND_FILL;
    if (background) flags |= BACKGROUND;
    if (stroke) flags |= STROKE;
    if (colours->kind == COLOUR_KIND_TEXT) flags |= TEXT;
    if (colours->hostIcm) flags |= HOST_ICM;
    DWORD size = RoundUp4(7 + (background ? 3 : 0) + (stroke ? 3 : 0));
    BYTE record[16] = {DL_COLOR, BYTE(size), flags, 0};
    DWORD at = 4;
    auto put = [&](DWORD colour) {
        record[at] = BYTE(colour);
        record[at + 1] = BYTE(colour >> 8);
        record[at + 2] = BYTE(colour >> 16);
        at += 3;
    };
    put(colours->foreground);
    if (background) put(colours->background);
    if (stroke) put(colours->stroke);
    return ReserveRecord(channel, size, record, size);
}

BYTE* WriteRopRecord(OutputChannel* channel, BYTE rop3) {
    // Pattern copy goes as source copy: the output side draws the pattern itself.
    return WriteState(channel, DL_ROP, rop3 == 0xF0 ? BYTE(0xCC) : rop3);
}

BYTE* WriteBkModeRecord(OutputChannel* channel, BYTE mode) {
    return WriteState(channel, DL_BKMODE, mode);
}

BYTE* WriteLineStyleRecord(OutputChannel* channel, SHORT width, DWORD dashPattern, BYTE dashUnit) {
    DlStateRecord2 record{DL_LINE_STYLE, dashUnit, WORD(width), dashPattern};
    return ReserveRecord(channel, sizeof record, &record, sizeof record);
}

BYTE* WriteDashPhaseRecord(OutputChannel* channel, BYTE phase) {
    return WriteState(channel, DL_DASH_PHASE, phase);
}

BYTE* WriteLineCapRecord(OutputChannel* channel, BYTE cap) {
    return WriteState(channel, DL_LINE_CAP, cap);
}

BYTE* WriteLineJoinRecord(OutputChannel* channel, BYTE join, DWORD miterLimit) {
    DlStateRecord2 record{DL_LINE_JOIN, join, 0, miterLimit};
    return ReserveRecord(channel, sizeof record, &record, sizeof record);
}

BYTE* WriteClipResetRecord(OutputChannel* channel) {
    return WriteState(channel, DL_CLIP_RESET, 0);
}

BYTE* WritePatternRecord(OutputChannel* channel, const BrushRecordHead* brush) {
    enum : BYTE { DATA_24BIT = 0x01, HOST_ICM = 0x40, HAS_PATTERN = 0x80 };
    DlPatternHead head{DL_PATTERN, 0, 0, 1, 0};
    if (brush->hostIcm) head.flags |= HOST_ICM;
    DWORD side = brush->patternSide;
    bool wide = false;
    if (brush->kind == 3) {
        // A colour pattern travels at one bit or 24 bits per pixel, no other depth.
        if (brush->bitsPerPixel != 1 && brush->bitsPerPixel != 24) return nullptr;
        wide = brush->bitsPerPixel == 24;
    } else if (brush->kind != 0 && brush->kind != 2) {
        return nullptr;
    }
    if (brush->kind != 0) {
        head.flags |= HAS_PATTERN;
        if (wide) head.flags |= DATA_24BIT;
        if (side == 16 || side == 32 || side == 64) {
            head.side = BYTE(side);
            head.dataLength = WORD(wide ? side * side * 3 : side * side / 8);
        }
    }
    DWORD size = RoundUp4(sizeof head + head.dataLength);
    BYTE* record = ReserveRecord(channel, size, &head, sizeof head);
    if (record == nullptr) return nullptr;
    // The realized pattern's bits follow the brush record's head.
    std::memcpy(record + sizeof head, brush + 1, head.dataLength);
    return record;
}

BOOL WriteBrushOrigin(OutputChannel*, LONG, LONG) {
    return TRUE;
}

BYTE* WriteFontRecord(OutputChannel* channel, const FontDescriptor* font) {
    const BYTE lead[3] = {0, font->charSet, font->pitchAndFamily};
    return WriteFontBody(channel, font, DL_FONT, lead, FontFlags(font), 24);
}

BYTE* WriteDownloadFontRecord(OutputChannel* channel, const FontDescriptor* font) {
    const BYTE lead[3] = {font->charSet, font->pitchAndFamily, 0};
    // A downloaded font is none of the kinds 1, 2 and 4.
    WORD flags = FontFlags(font) & WORD(~(FONT_KIND1 | FONT_KIND2 | FONT_KIND4));
    return WriteFontBody(channel, font, DL_DOWNLOAD_FONT, lead, flags, 32);
}

BYTE* WriteCharRecord(OutputChannel* channel, const RECTL* cell, LONG x, LONG y, WCHAR character) {
    DlCharHead record{};
    record.opcode = DL_CHAR;
    record.size = sizeof record;
    record.cell = *cell;
    record.x = x;
    record.y = y;
    record.character = character;
    return ReserveRecord(channel, sizeof record, &record, sizeof record);
}

BYTE* WriteGlyphOutlineRecord(OutputChannel* channel, const RECTL* bounds, LONG x, LONG y, WCHAR character,
                              const BYTE* outline, DWORD length) {
    DlCharHead head{};
    head.opcode = DL_CHAR;
    head.kind = 1;
    head.cell = *bounds;
    head.x = x;
    head.y = y;
    head.character = character;
    return ReserveWithData(channel, &head, sizeof head, outline, length, length);
}

BYTE* WriteTextRecord(OutputChannel* channel, const RECTL* background, LONG x, LONG y, const WCHAR* characters,
                      DWORD count, const SHORT* advances, DWORD advanceCount) {
    enum : BYTE { ADVANCE_PER_CHARACTER = 0x80 };
    // The count is 16 bits; the advances are one common value or one per character.
    if (count > 0xFFFF || (advanceCount != 1 && advanceCount != count)) return nullptr;
    DlTextHead head{};
    head.opcode = DL_TEXT;
    head.flags = advanceCount == count ? ADVANCE_PER_CHARACTER : 0;
    head.size = RoundUp4(sizeof head + 2 * (advanceCount + count));
    head.background = *background;
    head.x = x;
    head.y = y;
    head.count = WORD(count);
    BYTE* record = ReserveRecord(channel, head.size, &head, sizeof head);
    if (record == nullptr) return nullptr;
    for (DWORD i = 0; i < advanceCount; ++i) WriteLe16(record, sizeof head + 2 * i, WORD(advances[i]));
    for (DWORD i = 0; i < count; ++i) WriteLe16(record, sizeof head + 2 * (advanceCount + i), characters[i]);
    return record;
}

BYTE* WriteGlyphRecord(OutputChannel* channel, BOOL cached, const RECTL* bounds, BYTE flags, WCHAR character,
                       LONG originX, LONG originY, LONG bitmapX, LONG bitmapY, LONG width, LONG height,
                       const BYTE* data, DWORD paddedLength, DWORD length, BYTE encoding) {
    bool reference = (flags & GLYPH_REFERENCE) != 0;
    DlGlyphHead head{};
    head.opcode = cached ? DL_GLYPH_CACHED : DL_GLYPH;
    head.flags = flags;
    head.bounds = *bounds;
    head.originX = originX;
    head.originY = originY;
    head.dataOffset = reference ? 0 : sizeof head;
    head.bitmapX = bitmapX;
    head.bitmapY = bitmapY;
    head.width = width;
    head.height = height;
    head.dataLength = reference ? 0 : length;
    head.character = character;
    head.encoding = encoding;
    // A reference to a glyph sent before carries no data.
    if (reference) return ReserveWithData(channel, &head, sizeof head, nullptr, 0, 0);
    return ReserveWithData(channel, &head, sizeof head, data, paddedLength, length);
}

BYTE* WriteGlyphDefineRecord(OutputChannel* channel, BYTE flags, WCHAR character, LONG width, LONG height,
                             const BYTE* data, DWORD paddedLength, DWORD length, BYTE encoding) {
    DlGlyphDefineHead head{};
    head.opcode = DL_GLYPH_DEFINE;
    head.flags = flags;
    head.dataLength = length;
    head.width = width;
    head.height = height;
    head.character = character;
    head.encoding = encoding;
    return ReserveWithData(channel, &head, sizeof head, data, paddedLength, length);
}

BYTE* WriteGlyphStringRecord(OutputChannel* channel, const RECTL* background, BYTE flags, LONG x, LONG y,
                             const GlyphStringEntry* entries, DWORD count) {
    if (count > 0xFFFFFFF0u / sizeof(GlyphStringEntry)) return nullptr;
    DlGlyphStringHead head{};
    head.opcode = DL_GLYPH_STRING;
    head.flags = flags;
    head.background = *background;
    head.x = x;
    head.y = y;
    head.count = count;
    DWORD entryBytes = DWORD(sizeof(GlyphStringEntry)) * count;
    return ReserveWithData(channel, &head, sizeof head, entries, entryBytes, entryBytes);
}

BYTE* WritePageSetupRecord(OutputChannel* channel, DWORD printableWidth, DWORD printableLength, WORD resolutionX,
                           WORD resolutionY) {
    DlPageSetupRecord record{DL_PAGE_SETUP, {0, 0, 0}, printableWidth, printableLength, resolutionX, resolutionY};
    return ReserveRecord(channel, sizeof record, &record, sizeof record);
}

BYTE* WritePageEndRecord(OutputChannel* channel) {
    return WriteState(channel, DL_PAGE_END, 0);
}

BYTE MixToRop3(DWORD mix) {
    // Mix 1 (black) and mix 16 (white) break the (mix - 1) x 0x11 rule the others follow.
    if (mix == 1) return 0xFF;
    if (mix == 16) return 0x00;
    if (mix >= 2 && mix <= 15) return BYTE((mix - 1) * 0x11);
    return 0xCC;
}
