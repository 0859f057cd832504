// Brush realization: the engine's hatch styles and pattern bitmaps become brush
// records of 32 x 32 pixels, one bit per pixel with two colours where the pattern
// has no more, else 24 bits per pixel, so that the output side tiles one pattern
// size whatever the application's pattern was.

#include "gr64/render/brush_realization.h"

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/image_render.h"

namespace {

constexpr LONG SIDE = REALIZED_PATTERN_SIDE;
constexpr DWORD TWO_COLOUR_ROW = SIDE / 8;
constexpr DWORD COLOUR_ROW = SIDE * 3;
constexpr WORD KIND_TWO_COLOUR = 2;
constexpr WORD KIND_COLOUR = 3;

struct HatchPattern {
    ULONG style;
    BYTE rows[8];
};
constexpr HatchPattern HATCH_PATTERNS[] = {
#include "gr64/render/hatch_patterns.inc"
};
static_assert(sizeof(HATCH_PATTERNS) / sizeof(HATCH_PATTERNS[0]) == HS_DDI_MAX);
static_assert(HATCH_PATTERNS[HS_CROSS].style == HS_CROSS && HATCH_PATTERNS[HS_CROSS].rows[4] == 0xFF);

// A realized brush being built: the head and room for the larger of the two
// patterns.
struct RealizedBrush {
    BrushRecordHead head;
    BYTE bits[PATTERN24_BYTES];
};
static_assert(sizeof(RealizedBrush) == COLOUR_BRUSH_BYTES);

// A pattern surface's bits in memory order: row y lies `step` bytes after row y - 1
// whatever the scan direction.
struct PatternBits {
    const BYTE* base;
    ptrdiff_t step;
    LONG width;
    LONG height;
    ULONG format;

    const BYTE* Row(LONG y) const { return base + static_cast<ptrdiff_t>(y) * step; }
    // The pixel (x mod width, y mod height), repeated from the top-left corner.
    const BYTE* Pixel(LONG x, LONG y, DWORD bytesPerPixel) const {
        return Row(y % height) + static_cast<ptrdiff_t>(x % width) * bytesPerPixel;
    }
    DWORD Index(LONG x, LONG y) const {
        const BYTE* row = Row(y % height);
        const LONG px = x % width;
        switch (format) {
            case BMF_1BPP: return (row[px / 8] >> (7 - px % 8)) & 1;
            case BMF_4BPP: return (row[px / 2] >> (px % 2 == 0 ? 4 : 0)) & 0xF;
            default: return row[px];
        }
    }
};

// Bits per pixel of the pattern formats a brush is realized from; 0 for any other.
ULONGLONG BitsPerPixel(ULONG format) {
    switch (format) {
        case BMF_1BPP: return 1;
        case BMF_4BPP: return 4;
        case BMF_8BPP: return 8;
        case BMF_16BPP: return 16;
        case BMF_24BPP: return 24;
        case BMF_32BPP: return 32;
        default: return 0;
    }
}

// The bits of `pattern` when they lie within its block; FALSE for a pattern whose
// size, row step or block cannot be read safely. Sizes are taken in 64 bits so that
// no width can wrap the row size.
bool ReadPatternBits(const SURFOBJ* pattern, PatternBits* out) {
    const LONG width = pattern->sizlBitmap.cx, height = pattern->sizlBitmap.cy;
    if (width <= 0 || height <= 0 || pattern->pvBits == nullptr) return false;
    const ULONGLONG rowBytes = (ULONGLONG(width) * BitsPerPixel(pattern->iBitmapFormat) + 7) / 8;
    const ULONGLONG step = pattern->lDelta < 0 ? 0 - ULONGLONG(LONGLONG(pattern->lDelta)) : ULONGLONG(pattern->lDelta);
    if (rowBytes == 0 || step < rowBytes) return false;
    if (step * ULONGLONG(height - 1) + rowBytes > pattern->cjBits) return false;
    *out = PatternBits{static_cast<const BYTE*>(pattern->pvBits), ptrdiff_t(step), width, height, pattern->iBitmapFormat};
    return true;
}

// Entry `index` of the translation's table; 0 past its end or without a table.
DWORD XlateEntry(const XLATEOBJ* xlate, DWORD index) {
    if (xlate == nullptr || xlate->pulXlate == nullptr || index >= xlate->cEntries) return 0;
    return xlate->pulXlate[index];
}

bool HasXlateTable(const XLATEOBJ* xlate) {
    return xlate != nullptr && xlate->pulXlate != nullptr;
}

void SetTwoColourHead(RealizedBrush* brush, DWORD foreground, DWORD background) {
    brush->head = BrushRecordHead{KIND_TWO_COLOUR, 0, 0, foreground, background, 1, WORD(SIDE), 0};
}

void SetColourHead(RealizedBrush* brush) {
    brush->head = BrushRecordHead{KIND_COLOUR, 0, 0, 0, 0xFFFFFF, 24, WORD(SIDE), 0};
}

void SetBit(BYTE* bits, LONG x, LONG y) {
    bits[static_cast<size_t>(y) * TWO_COLOUR_ROW + x / 8] |= BYTE(0x80 >> (x % 8));
}

void PutColour(BYTE* bits, LONG x, LONG y, const BYTE* colour) {
    std::memcpy(bits + static_cast<size_t>(y) * COLOUR_ROW + static_cast<size_t>(x) * 3, colour, 3);
}

void PutEntry(BYTE* bits, LONG x, LONG y, DWORD entry) {
    const BYTE colour[3] = {BYTE(entry), BYTE(entry >> 8), BYTE(entry >> 16)};
    PutColour(bits, x, y, colour);
}

DWORD ColourOf(const BYTE* pixel) {
    return DWORD(pixel[0]) | DWORD(pixel[1]) << 8 | DWORD(pixel[2]) << 16;
}

// The eight bits of `bits` each doubled, high bit first: 16 bits.
WORD Doubled(BYTE bits) {
    WORD out = 0;
    for (int k = 7; k >= 0; --k) out = WORD(out << 2 | ((bits >> k) & 1) * 3);
    return out;
}

// A row of the two-colour pattern from the 16 bits of its first half, repeated.
void PutTwoColourRow(BYTE* bits, LONG y, WORD half) {
    BYTE* row = bits + static_cast<size_t>(y) * TWO_COLOUR_ROW;
    row[0] = row[2] = BYTE(half >> 8);
    row[1] = row[3] = BYTE(half);
}

// A hatch magnified four times: each hatch bit becomes 4 x 4 pixels.
void RealizeHatch(RealizedBrush* brush, ULONG style, const XLATEOBJ* xlate) {
    SetTwoColourHead(brush, XlateEntry(xlate, 1), XlateEntry(xlate, 0));
    for (LONG y = 0; y < SIDE; ++y) {
        const BYTE row = HATCH_PATTERNS[style].rows[y / 4];
        // Each of the row's bits covers four pixels: half a byte.
        BYTE* out = brush->bits + static_cast<size_t>(y) * TWO_COLOUR_ROW;
        for (LONG k = 0; k < 4; ++k) {
            out[k] = BYTE(((row >> (7 - 2 * k)) & 1 ? 0xF0 : 0) | ((row >> (6 - 2 * k)) & 1 ? 0x0F : 0));
        }
    }
}

// A one-bit pattern: set bits where the pattern has 0, which takes entry 0 as the
// foreground. An 8 x 8 pattern is magnified twice, any other repeated as it is.
void RealizeOneBit(RealizedBrush* brush, const PatternBits& pattern, const XLATEOBJ* xlate) {
    const bool table = HasXlateTable(xlate);
    SetTwoColourHead(brush, table ? XlateEntry(xlate, 0) : 0x000000, table ? XlateEntry(xlate, 1) : 0xFFFFFF);
    const bool magnify = pattern.width == 8 && pattern.height == 8;
    if (magnify) {
        // Each pattern row's bits doubled make half a row, and each row is drawn twice.
        for (LONG y = 0; y < SIDE; ++y) PutTwoColourRow(brush->bits, y, Doubled(BYTE(~pattern.Row((y / 2) % 8)[0])));
        return;
    }
    for (LONG y = 0; y < SIDE; ++y) {
        for (LONG x = 0; x < SIDE; ++x) {
            DWORD bit = magnify ? pattern.Index(x / 2, y / 2) : pattern.Index(x, y);
            if (bit == 0) SetBit(brush->bits, x, y);
        }
    }
}

// A 24-bit 8 x 8 pattern of at most two colours, magnified twice: set bits where the
// pixel has the first pixel's colour.
void RealizeTwoColour24(RealizedBrush* brush, const BYTE* pixels, DWORD first, DWORD second) {
    SetTwoColourHead(brush, first, second);
    for (LONG y = 0; y < SIDE; ++y) {
        const BYTE* row = pixels + ((y / 2) % 8) * 24;
        BYTE bits = 0;
        for (LONG px = 0; px < 8; ++px) bits = BYTE(bits << 1 | (ColourOf(row + px * 3) == first ? 1 : 0));
        PutTwoColourRow(brush->bits, y, Doubled(bits));
    }
}

// The 8 x 8 block of a pattern read from its top-left corner (repeated when the
// pattern is smaller), tiled 4 x 4; `colour` gives the 24-bit colour of a pixel.
template <typename Colour>
void TileBlock8(RealizedBrush* brush, Colour colour) {
    // The block's eight rows once, each repeated along its row, then copied down.
    for (LONG y = 0; y < 8; ++y) {
        for (LONG x = 0; x < 8; ++x) PutEntry(brush->bits, x, y, colour(x, y));
        BYTE* row = brush->bits + static_cast<size_t>(y) * COLOUR_ROW;
        for (LONG x = 8; x < SIDE; x += 8) std::memcpy(row + x * 3, row, 8 * 3);
    }
    for (LONG y = 8; y < SIDE; ++y) {
        std::memcpy(brush->bits + static_cast<size_t>(y) * COLOUR_ROW,
                    brush->bits + static_cast<size_t>(y % 8) * COLOUR_ROW, COLOUR_ROW);
    }
}

// The whole 32 x 32 pattern repeated from the top-left corner.
template <typename Colour>
void TileWhole(RealizedBrush* brush, Colour colour) {
    for (LONG y = 0; y < SIDE; ++y) {
        for (LONG x = 0; x < SIDE; ++x) PutEntry(brush->bits, x, y, colour(x, y));
    }
}

DWORD Colour16(const BYTE* pixel) {
    const DWORD value = DWORD(pixel[0]) | DWORD(pixel[1]) << 8;
    auto field = [value](int shift) { return ((value >> shift) & 0x1F) * 255 / 32; };
    return field(0) | field(5) << 8 | field(10) << 16;
}

// A colour brush by the pattern's format; a format it cannot read gives black.
void RealizeColour(Pdev* pdev, RealizedBrush* brush, SURFOBJ* surface, const PatternBits& pattern,
                   XLATEOBJ* xlate) {
    SetColourHead(brush);
    const bool eightByEight = pattern.width == 8 && pattern.height == 8;
    auto indexed = [&](LONG x, LONG y) { return XlateEntry(xlate, pattern.Index(x, y)); };
    auto direct = [&](DWORD bytes) {
        return [&pattern, bytes](LONG x, LONG y) { return ColourOf(pattern.Pixel(x, y, bytes)); };
    };
    switch (pattern.format) {
        case BMF_4BPP: TileBlock8(brush, indexed); break;
        case BMF_8BPP:
            if (StretchPatternTo24(pdev, surface, xlate, brush->bits)) break;
            if (eightByEight) TileBlock8(brush, indexed);
            else TileWhole(brush, indexed);
            break;
        case BMF_16BPP:
            TileBlock8(brush, [&](LONG x, LONG y) { return Colour16(pattern.Pixel(x, y, 2)); });
            break;
        case BMF_24BPP:
            if (StretchPatternTo24(pdev, surface, nullptr, brush->bits)) break;
            if (eightByEight) TileBlock8(brush, direct(3));
            else TileWhole(brush, direct(3));
            break;
        case BMF_32BPP: TileBlock8(brush, direct(4)); break;
        default: break;
    }
}

void ReverseRows(BYTE* bits, DWORD rowBytes) {
    BYTE swap[COLOUR_ROW];
    for (LONG y = 0; y < SIDE / 2; ++y) {
        BYTE* top = bits + static_cast<size_t>(y) * rowBytes;
        BYTE* bottom = bits + static_cast<size_t>(SIDE - 1 - y) * rowBytes;
        std::memcpy(swap, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, swap, rowBytes);
    }
}

// The 64 pixels of a 24-bit 8 x 8 pattern, top row first in memory order.
void CopyPixels8x8(const PatternBits& pattern, BYTE* out) {
    for (LONG y = 0; y < 8; ++y) std::memcpy(out + y * 24, pattern.Row(y), 24);
}

}  // namespace

BOOL IsTwoColourPattern(const BYTE* bits, ULONG format, DWORD* first, DWORD* second) {
    if (bits == nullptr || format != BMF_24BPP) return FALSE;
    DWORD colours[2] = {ColourOf(bits), 0};
    DWORD count = 1;
    for (DWORD i = 1; i < 64; ++i) {
        DWORD colour = ColourOf(bits + i * 3);
        if (colour == colours[0] || (count == 2 && colour == colours[1])) continue;
        if (count == 2) return FALSE;
        colours[count++] = colour;
    }
    *first = colours[0];
    *second = colours[1];
    return TRUE;
}

BOOL StretchPatternTo24(Pdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out) {
    const LONG width = pattern->sizlBitmap.cx, height = pattern->sizlBitmap.cy;
    if ((width == 8 && height == 8) || width <= 0 || height <= 0) return FALSE;
    const LONG side = width <= 2 ? 4 : width <= 4 ? 8 : width <= 10 ? 16 : 32;
    HSURF handle = nullptr;
    SURFOBJ* work = CreateTempBitmap(pdev, &handle, side, side, BMF_24BPP);
    if (work == nullptr) return FALSE;
    RECTL target = {0, 0, side, side};
    RECTL source = {0, 0, width, height};
    BOOL stretched = EngStretchBlt(work, pattern, nullptr, nullptr, xlate, nullptr, nullptr, &target, &source,
                                   nullptr, COLORONCOLOR);
    if (stretched) {
        const BYTE* base = static_cast<const BYTE*>(work->pvScan0);
        for (LONG y = 0; y < SIDE; ++y) {
            const BYTE* row = base + static_cast<ptrdiff_t>(y % side) * work->lDelta;
            for (LONG x = 0; x < SIDE; ++x) PutColour(out, x, y, row + (x % side) * 3);
        }
        // The work bitmap is top-down already; the realization turns the rows of a
        // bottom-up pattern once more, which this turn undoes.
        if (pattern->lDelta < 0) ReverseRows(out, COLOUR_ROW);
    }
    DeleteTempBitmap(work, handle);
    return stretched;
}

BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* /*mask*/, XLATEOBJ* xlate,
                     ULONG hatch) {
    Pdev* pdev = PdevOfSurface(target);
    if (pdev == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RealizedBrush realized{};
    if (hatch < HS_DDI_MAX || pattern == nullptr) {
        if (hatch >= HS_DDI_MAX) return FALSE;
        RealizeHatch(&realized, hatch, xlate);
    } else {
        PatternBits bits{nullptr, 0, 0, 0, pattern->iBitmapFormat};
        // A format of no known depth is realized black without reading its bits.
        if (BitsPerPixel(bits.format) != 0 && !ReadPatternBits(pattern, &bits)) return FALSE;
        BYTE pixels[64 * 3];
        DWORD first = 0, second = 0;
        const bool small24 = bits.format == BMF_24BPP && bits.width == 8 && bits.height == 8;
        if (small24) CopyPixels8x8(bits, pixels);
        if (bits.format == BMF_1BPP) {
            RealizeOneBit(&realized, bits, xlate);
        } else if (small24 && IsTwoColourPattern(pixels, bits.format, &first, &second)) {
            RealizeTwoColour24(&realized, pixels, first, second);
        } else {
            RealizeColour(pdev, &realized, pattern, bits, xlate);
        }
        // Rows were read in memory order: a bottom-up pattern comes out upside down.
        if (!(pattern->fjBitmap & BMF_TOPDOWN)) {
            ReverseRows(realized.bits, realized.head.kind == KIND_COLOUR ? COLOUR_ROW : TWO_COLOUR_ROW);
        }
    }
    const DWORD size = realized.head.kind == KIND_COLOUR ? COLOUR_BRUSH_BYTES : TWO_COLOUR_BRUSH_BYTES;
    void* stored = BRUSHOBJ_pvAllocRbrush(brush, size);
    if (stored == nullptr) return FALSE;
    std::memcpy(stored, &realized, size);
    return TRUE;
}
