// Display-list records: the byte layouts of everything a page draws, as the output
// module receives it, and the writers that reserve each record in the output
// channel and fill it in place. Every record opens with its opcode byte and is a
// multiple of 4 bytes long; multi-byte values are little-endian.
#pragma once

#include <cstddef>

#include "gr64/stream/output_channel.h"
#include "platform/winddi.h"

struct BrushRecordHead;
struct ColourState;
struct FontDescriptor;

// Opcodes.
enum : BYTE {
    DL_RECT = 0x10,
    DL_PATH_CURVES = 0x11,
    DL_PATH_LINES = 0x12,
    DL_SPANS = 0x13,
    DL_IMAGE = 0x20,
    DL_COLOR = 0x30,
    DL_ROP = 0x31,
    DL_BKMODE = 0x32,
    DL_LINE_STYLE = 0x33,
    DL_DASH_PHASE = 0x34,
    DL_LINE_CAP = 0x35,
    DL_LINE_JOIN = 0x36,
    DL_CLIP_RESET = 0x37,
    DL_PATTERN = 0x40,
    DL_FONT = 0x50,
    DL_CHAR = 0x51,
    DL_TEXT = 0x52,
    DL_GLYPH_CACHED = 0x53,
    DL_GLYPH_DEFINE = 0x54,
    DL_GLYPH_STRING = 0x55,
    DL_DOWNLOAD_FONT = 0x56,
    DL_GLYPH = 0x57,
    DL_PAGE_SETUP = 0x60,
    DL_PAGE_END = 0x61,
};

// Kinds of DL_RECT.
enum : BYTE {
    RECT_KIND_FILL = 1,
    RECT_KIND_CLIP = 5,
    RECT_KIND_SHORT = 6,  // a short kind no caller uses
};

// Bits of the image format word.
enum : DWORD {
    IMAGE_FORMAT_MASK = 0x0F,       // 0 one bit, 1 four bits, 2 eight bits, 4 twenty-four bits
    IMAGE_GREY = 0x10,              // with format 2: eight-bit grey levels, no palette
    IMAGE_NO_PALETTE = 0x20,
    IMAGE_FROM_BLIT = 0x80,
    IMAGE_BANDING = 0x400,          // written for a banding surface
    IMAGE_HOST_ICM = 0x800,
    IMAGE_REDUCED = 0x20000,
};

// Bits of the glyph records' flags byte.
enum : BYTE {
    GLYPH_GLYPH_INDICES = 0x04,
    GLYPH_CHARACTERS = 0x08,
    GLYPH_REFERENCE = 0x40,  // refers to a glyph sent before; no data
};

// Encodings of glyph bitmap data.
enum : BYTE {
    GLYPH_DATA_RAW = 0,
    GLYPH_DATA_COMPRESSED = 2,
};

#pragma pack(push, 1)
// DL_RECT: 24 bytes for kinds 5 and 6, else 40 with the second rectangle.
struct DlRectRecord {
    BYTE opcode;
    BYTE zero;
    BYTE kind;
    BYTE zero2;
    DWORD size;
    RECTL rect;
    RECTL second;
};
static_assert(sizeof(DlRectRecord) == 40);
static_assert(offsetof(DlRectRecord, size) == 4 && offsetof(DlRectRecord, rect) == 8);
static_assert(offsetof(DlRectRecord, second) == 24);

// Head of DL_PATH_CURVES and DL_PATH_LINES; the sub-paths follow.
struct DlPathHead {
    BYTE opcode;
    BYTE zero;
    BYTE flags;  // bits 0-2 mode, bit 3 a figure is closed, bit 4 more than one sub-path
    BYTE zero2;
    DWORD size;
    RECTL bounds;  // whole pixels
    DWORD workEstimate;
};
static_assert(sizeof(DlPathHead) == 28);
static_assert(offsetof(DlPathHead, bounds) == 8 && offsetof(DlPathHead, workEstimate) == 24);

// Head of DL_SPANS; the spans follow.
struct DlSpansHead {
    BYTE opcode;
    BYTE zero;
    BYTE flags;  // 0x02 first, 0x04 continuation, 0x08 last, 0x10 32-bit spans
    BYTE zero2;
    DWORD size;
    RECTL target;
};
static_assert(sizeof(DlSpansHead) == 24);
static_assert(offsetof(DlSpansHead, target) == 8);

// Head of DL_IMAGE; the palette and the pixel rows follow.
struct DlImageHead {
    BYTE opcode;
    BYTE formatHigh;  // bits 16-23 of the format word
    BYTE formatLow;   // bits 0-7, with bit 5 set when no palette follows
    BYTE formatMid;   // bits 8-15, with bit 2 set for a banding surface
    DWORD size;       // header, palette and all rows
    RECTL destination;
    LONG sourceX;
    LONG sourceY;
    DWORD pixelsPerRow;
    DWORD rows;
    LONG destX;
    LONG destY;
    LONG destWidth;
    LONG destHeight;
};
static_assert(sizeof(DlImageHead) == 56);
static_assert(offsetof(DlImageHead, size) == 4 && offsetof(DlImageHead, destination) == 8);
static_assert(offsetof(DlImageHead, sourceX) == 24 && offsetof(DlImageHead, pixelsPerRow) == 32);
static_assert(offsetof(DlImageHead, destX) == 40 && offsetof(DlImageHead, destHeight) == 52);

// The one-word state records and the two-word ones (DL_LINE_STYLE, DL_LINE_JOIN).
struct DlStateRecord {
    BYTE opcode;
    BYTE value;
    WORD word;  // DL_LINE_STYLE: line width; else 0
};
static_assert(sizeof(DlStateRecord) == 4);
struct DlStateRecord2 {
    BYTE opcode;
    BYTE value;
    WORD word;
    DWORD second;  // DL_LINE_STYLE: dash pattern; DL_LINE_JOIN: miter limit x 256
};
static_assert(sizeof(DlStateRecord2) == 8);
static_assert(offsetof(DlStateRecord2, second) == 4);

// Head of DL_PATTERN; the pattern data follows. The record is 6 bytes longer than
// its data, rounded up to 4.
struct DlPatternHead {
    BYTE opcode;
    BYTE flags;  // bit 0 24-bit data, bit 6 host-corrected colours, bit 7 a pattern
    BYTE side;   // 16, 32 or 64; 0 for any other size
    BYTE one;
    WORD dataLength;
};
static_assert(sizeof(DlPatternHead) == 6);
static_assert(offsetof(DlPatternHead, dataLength) == 4);

// The body DL_FONT and DL_DOWNLOAD_FONT share; DL_FONT's face name follows at 24,
// DL_DOWNLOAD_FONT's after 8 reserved bytes at 32.
struct DlFontHead {
    BYTE opcode;
    BYTE lead[3];  // DL_FONT: 0, character set, pitch and family; DL_DOWNLOAD_FONT: character set, pitch and family, 0
    WORD flags;
    SHORT weight;
    SHORT escapement;
    SHORT emWidth;
    SHORT emHeight;
    WORD size;
    DWORD zero;
    SHORT internalLeading;
    WORD defaultChar;
};
static_assert(sizeof(DlFontHead) == 24);
static_assert(offsetof(DlFontHead, flags) == 4 && offsetof(DlFontHead, emHeight) == 12);
static_assert(offsetof(DlFontHead, size) == 14 && offsetof(DlFontHead, internalLeading) == 20);

// DL_CHAR; kind 1 carries the glyph outline after it.
struct DlCharHead {
    BYTE opcode;
    BYTE zero;
    BYTE kind;  // 0 one character, 1 one glyph outline
    BYTE zero2;
    DWORD size;
    RECTL cell;  // kind 0: the character cell; kind 1: the glyph bounds
    LONG x;
    LONG y;
    WORD character;
    BYTE zero3[2];
};
static_assert(sizeof(DlCharHead) == 36);
static_assert(offsetof(DlCharHead, x) == 24 && offsetof(DlCharHead, character) == 32);

// Head of DL_TEXT; the advances and then the characters follow.
struct DlTextHead {
    BYTE opcode;
    BYTE zero;
    BYTE flags;  // bit 7: one advance per character
    BYTE zero2;
    DWORD size;
    RECTL background;
    LONG x;
    LONG y;
    WORD count;
    WORD zero3;
};
static_assert(sizeof(DlTextHead) == 36);
static_assert(offsetof(DlTextHead, x) == 24 && offsetof(DlTextHead, count) == 32);

// Head of DL_GLYPH_CACHED and DL_GLYPH; the bitmap data follows.
struct DlGlyphHead {
    BYTE opcode;
    BYTE zero;
    BYTE flags;  // GLYPH_* bits
    BYTE zero2;
    DWORD size;
    RECTL bounds;
    LONG originX;
    LONG originY;
    DWORD dataOffset;  // 64, or 0 without data
    LONG bitmapX;
    LONG bitmapY;
    LONG width;
    LONG height;
    DWORD dataLength;
    DWORD zero3;
    WORD character;
    BYTE encoding;  // GLYPH_DATA_*
    BYTE reserved;
};
static_assert(sizeof(DlGlyphHead) == 64);
static_assert(offsetof(DlGlyphHead, originX) == 24 && offsetof(DlGlyphHead, dataOffset) == 32);
static_assert(offsetof(DlGlyphHead, width) == 44 && offsetof(DlGlyphHead, dataLength) == 52);
static_assert(offsetof(DlGlyphHead, character) == 60 && offsetof(DlGlyphHead, encoding) == 62);

// Head of DL_GLYPH_DEFINE; the bitmap data follows.
struct DlGlyphDefineHead {
    BYTE opcode;
    BYTE zero;
    BYTE flags;
    BYTE zero2;
    DWORD size;
    DWORD dataLength;
    LONG width;
    LONG height;
    DWORD zero3;
    WORD character;
    BYTE encoding;
    BYTE reserved;
};
static_assert(sizeof(DlGlyphDefineHead) == 28);
static_assert(offsetof(DlGlyphDefineHead, dataLength) == 8 && offsetof(DlGlyphDefineHead, character) == 24);

// Head of DL_GLYPH_STRING; one entry per glyph follows.
struct DlGlyphStringHead {
    BYTE opcode;
    BYTE reserved;
    BYTE flags;
    BYTE zero;
    DWORD size;
    RECTL background;
    LONG x;  // the first glyph's bitmap
    LONG y;
    DWORD count;
};
static_assert(sizeof(DlGlyphStringHead) == 36);
static_assert(offsetof(DlGlyphStringHead, count) == 32);

// One glyph of DL_GLYPH_STRING: its bitmap's distance from the previous glyph's.
struct GlyphStringEntry {
    SHORT dx;
    SHORT dy;
    WORD character;
};
static_assert(sizeof(GlyphStringEntry) == 6);

struct DlPageSetupRecord {
    BYTE opcode;
    BYTE zero[3];
    DWORD printableWidth;   // pixels
    DWORD printableLength;
    WORD resolutionX;       // dots per inch
    WORD resolutionY;
};
static_assert(sizeof(DlPageSetupRecord) == 16);
static_assert(offsetof(DlPageSetupRecord, printableLength) == 8 && offsetof(DlPageSetupRecord, resolutionY) == 14);
#pragma pack(pop)

// Every writer reserves its record with AppendRecord, fills it and answers it, or
// null when memory is short, a needed flush failed or the values cannot make a
// record; the caller then fails its drawing operation.

// DL_RECT of `kind` over `rect`; kinds other than 5 and 6 carry `second` as well.
BYTE* WriteFillRectRecord(OutputChannel* channel, const RECTL* rect, const RECTL* second, BYTE kind);
// DL_COLOR of the colour state: 8, 12 or 16 bytes.
BYTE* WriteColorRecord(OutputChannel* channel, const ColourState* colours);
// The state records.
BYTE* WriteRopRecord(OutputChannel* channel, BYTE rop3);
BYTE* WriteBkModeRecord(OutputChannel* channel, BYTE mode);
BYTE* WriteLineStyleRecord(OutputChannel* channel, SHORT width, DWORD dashPattern, BYTE dashUnit);
BYTE* WriteDashPhaseRecord(OutputChannel* channel, BYTE phase);
BYTE* WriteLineCapRecord(OutputChannel* channel, BYTE cap);
BYTE* WriteLineJoinRecord(OutputChannel* channel, BYTE join, DWORD miterLimit);
BYTE* WriteClipResetRecord(OutputChannel* channel);
// DL_PATTERN of a brush record, whose pattern bits follow its head.
BYTE* WritePatternRecord(OutputChannel* channel, const BrushRecordHead* brush);
// A change of the brush origin writes nothing; answers TRUE.
BOOL WriteBrushOrigin(OutputChannel* channel, LONG x, LONG y);
// DL_FONT and DL_DOWNLOAD_FONT of a font descriptor.
BYTE* WriteFontRecord(OutputChannel* channel, const FontDescriptor* font);
BYTE* WriteDownloadFontRecord(OutputChannel* channel, const FontDescriptor* font);
// DL_CHAR kind 0: one character in its cell, at the cell's top-left corner (x, y).
BYTE* WriteCharRecord(OutputChannel* channel, const RECTL* cell, LONG x, LONG y, WCHAR character);
// DL_CHAR kind 1: one glyph as an outline of `length` bytes in the path encoding.
BYTE* WriteGlyphOutlineRecord(OutputChannel* channel, const RECTL* bounds, LONG x, LONG y, WCHAR character,
                              const BYTE* outline, DWORD length);
// DL_TEXT: `count` characters with one common advance or one advance per character.
BYTE* WriteTextRecord(OutputChannel* channel, const RECTL* background, LONG x, LONG y, const WCHAR* characters,
                      DWORD count, const SHORT* advances, DWORD advanceCount);
// DL_GLYPH_CACHED (`cached`) or DL_GLYPH. A record with GLYPH_REFERENCE in `flags`
// carries no data. `paddedLength` is the data length rounded up to 4.
BYTE* WriteGlyphRecord(OutputChannel* channel, BOOL cached, const RECTL* bounds, BYTE flags, WCHAR character,
                       LONG originX, LONG originY, LONG bitmapX, LONG bitmapY, LONG width, LONG height,
                       const BYTE* data, DWORD paddedLength, DWORD length, BYTE encoding);
// DL_GLYPH_DEFINE: a glyph bitmap for the output side's cache.
BYTE* WriteGlyphDefineRecord(OutputChannel* channel, BYTE flags, WCHAR character, LONG width, LONG height,
                             const BYTE* data, DWORD paddedLength, DWORD length, BYTE encoding);
// DL_GLYPH_STRING of `count` cached glyphs.
BYTE* WriteGlyphStringRecord(OutputChannel* channel, const RECTL* background, BYTE flags, LONG x, LONG y,
                             const GlyphStringEntry* entries, DWORD count);
// DL_PAGE_SETUP and DL_PAGE_END.
BYTE* WritePageSetupRecord(OutputChannel* channel, DWORD printableWidth, DWORD printableLength, WORD resolutionX,
                           WORD resolutionY);
BYTE* WritePageEndRecord(OutputChannel* channel);

// The ROP3 code DL_ROP carries for foreground mix `mix` (1-16); 0xCC for any other.
BYTE MixToRop3(DWORD mix);
