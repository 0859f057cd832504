// The pixel layer the engine's own drawing routines share: pixels of every bitmap
// format, sources read through a colour translation, the clip as rectangles,
// brushes as a colour per pixel, and the raster operations.
#pragma once

#include <bit>
#include <cstring>
#include <vector>

#include "platform/winddi.h"

// Bits per pixel of bitmap format `format`, or 0 when it is not one.
ULONG QvexFormatBits(ULONG format);
// Whether the engine can draw on `target`: a bitmap with bits of 1, 4, 8, 24 or 32 bits per pixel.
bool QvexDrawableTarget(const SURFOBJ* target);
// The raw value of pixel (x, y) of a bitmap; the caller keeps (x, y) inside it.
ULONG QvexReadPixel(const SURFOBJ* surface, LONG x, LONG y);
// Writes the low bits of `value` to pixel (x, y); a pixel outside the bitmap is left alone.
void QvexWritePixel(SURFOBJ* surface, LONG x, LONG y, ULONG value);
// Mask of the bits a pixel of `format` holds.
ULONG QvexPixelMask(ULONG format);

// A colour 0x00RRGGBB (blue in the low byte, as 24-bit pixels read) reduced to a
// pixel of an indexed format by its luminance.
ULONG QvexReduceColor(ULONG color, ULONG format);
// The luminance 0..255 of a colour 0x00RRGGBB.
ULONG QvexLuminance(ULONG color);

// A source bitmap as the routines read it; a snapshot of the bits when the source
// is also the target, so that overlapping copies read what was there before.
struct QvexSource {
    SURFOBJ view{};
    std::vector<BYTE> copy;
};
// Prepares `source` for reading while `target` is drawn; false when it has no bits
// or an unknown format.
bool QvexOpenSource(SURFOBJ* source, const SURFOBJ* target, QvexSource* out);
// The colour of source pixel (x, y) as 0x00RRGGBB or a palette index, before translation
// (16-bit pixels are 5-5-5 and come out as 0x00RRGGBB).
ULONG QvexSourceRaw(const QvexSource& source, LONG x, LONG y);
// Source pixel (x, y) translated through `xlate` into a pixel of `targetFormat`.
ULONG QvexSourcePixel(const QvexSource& source, LONG x, LONG y, XLATEOBJ* xlate, ULONG targetFormat);
// Source pixel (x, y) as a colour 0x00RRGGBB, through `xlate` when it gives a table.
ULONG QvexSourceColor(const QvexSource& source, LONG x, LONG y, XLATEOBJ* xlate);
// The same three from a pixel's stored value `value` of a source of `format`: the
// value before translation, that translated for `targetFormat`, and its colour.
ULONG QvexSourceValueOf(ULONG format, ULONG value);
ULONG QvexTranslateSource(ULONG raw, XLATEOBJ* xlate, ULONG targetFormat);
ULONG QvexSourceColorOf(ULONG raw, ULONG sourceFormat, XLATEOBJ* xlate);

// The rectangles drawing may touch: `bounds` cut to the target bitmap and to the
// clip (trivial, one rectangle or a region); empty ones are left out.
std::vector<RECTL> QvexClipRects(CLIPOBJ* clip, const SURFOBJ* target, const RECTL& bounds);

// A brush as a pixel value per target pixel: solid, one of the six hatches
// (foreground over background) or a pattern bitmap tiled from the brush origin.
struct QvexPattern {
    enum Kind { kNone, kSolid, kHatch, kBitmap } kind = kNone;
    ULONG solid = 0;
    ULONG hatch = 0;
    ULONG foreground = 0;
    ULONG background = 0;
    SURFOBJ* bitmap = nullptr;
    XLATEOBJ* xlate = nullptr;
    ULONG targetFormat = 0;
    POINTL origin{0, 0};
};
// Reads `brush` for drawing on `targetFormat`; false for an unknown brush.
bool QvexPatternOf(BRUSHOBJ* brush, ULONG targetFormat, const POINTL* origin, QvexPattern* out);
// The brush's pixel value at target pixel (x, y).
ULONG QvexPatternAt(const QvexPattern& pattern, LONG x, LONG y);

// Visits the pixels of a one-pixel line from (x0, y0) to (x1, y1) in order, the
// end pixel included only when `withEnd`; `visit(x, y, step)` numbers them from 0.
template <typename Visit>
void QvexWalkLine(LONG x0, LONG y0, LONG x1, LONG y1, bool withEnd, Visit visit) {
    LONG dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y0 - y1 : y1 - y0;
    LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    LONG error = dx + dy;
    for (LONG step = 0;; ++step) {
        bool last = x0 == x1 && y0 == y1;
        if (last && !withEnd) break;
        visit(x0, y0, step);
        if (last) break;
        LONG twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// The result of ROP3 `rop3` on pixel values: bit ((P << 2) | (S << 1) | D) of the code.
ULONG QvexRop3(ULONG rop3, ULONG pattern, ULONG source, ULONG destination);

// Rows of pixels, for the routines that draw a rectangle row by row (eng_rows.cpp).
// The value of pixel `x` of a row of `bits`-per-pixel pixels (as QvexReadPixel reads it).
inline ULONG QvexRowPixel(const BYTE* row, ULONG bits, LONG x) {
    switch (bits) {
    case 32:
        if constexpr (std::endian::native == std::endian::little) {
            ULONG value;
            std::memcpy(&value, row + 4 * static_cast<size_t>(x), 4);
            return value;
        } else {
            return ULONG(row[4 * x]) | ULONG(row[4 * x + 1]) << 8 | ULONG(row[4 * x + 2]) << 16 | ULONG(row[4 * x + 3]) << 24;
        }
    case 24: return ULONG(row[3 * x]) | ULONG(row[3 * x + 1]) << 8 | ULONG(row[3 * x + 2]) << 16;
    case 16: return ULONG(row[2 * x]) | ULONG(row[2 * x + 1]) << 8;
    case 8: return row[x];
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}
// Gathers pixels base + columns[i] (i < count) of a row of `bits`-per-pixel pixels
// into `out`, each value passed through `convert`; the depth is chosen once per row.
template <typename Convert>
void QvexGatherRow(const BYTE* row, ULONG bits, LONG base, const LONG* columns, LONG count, ULONG* out,
                   Convert convert) {
    auto each = [&](auto read) {
        for (LONG i = 0; i < count; ++i) out[i] = convert(read(base + columns[i]));
    };
    switch (bits) {
    case 32: return each([row](LONG x) { return QvexRowPixel(row, 32, x); });
    case 24: return each([row](LONG x) { return QvexRowPixel(row, 24, x); });
    case 16: return each([row](LONG x) { return QvexRowPixel(row, 16, x); });
    case 8: return each([row](LONG x) { return ULONG(row[x]); });
    case 4: return each([row](LONG x) { return QvexRowPixel(row, 4, x); });
    default: return each([row](LONG x) { return QvexRowPixel(row, 1, x); });
    }
}
// Reads pixels x .. x + count - 1 of a row into `out`.
void QvexReadRow(const BYTE* row, ULONG bits, LONG x, LONG count, ULONG* out);
// Writes the low bits of `values` to pixels x .. x + count - 1 of a row (as QvexWritePixel writes them).
void QvexWriteRow(BYTE* row, ULONG bits, LONG x, LONG count, const ULONG* values);
// Applies ROP3 `rop3` along a row: target[i] = rop3(P, source[i], target[i]) & mask, where
// P is pattern[i], or `patternValue` when `pattern` is null; `source` may be null when
// the code does not read it. Gives what QvexRop3 gives pixel by pixel.
void QvexRop3Row(ULONG rop3, const ULONG* pattern, ULONG patternValue, const ULONG* source, ULONG* target,
                 LONG count, ULONG mask);
// The same on one-bit pixels eight to a byte: count bytes of `target`, each bit taking
// rop3(P, S, D) of its bits, P every bit of `pattern` (0 or 0xFF).
void QvexRop3Bytes(ULONG rop3, BYTE pattern, const BYTE* source, BYTE* target, LONG count);
// Applies binary raster code `r2` with the brush `pattern` (kNone: a pen of 0) to pixels
// left .. left + count - 1 of row y of `target`, to those whose `covered` byte is not 0
// when `covered` is given.
void QvexMixRow(SURFOBJ* target, LONG y, LONG left, LONG count, ULONG r2, const QvexPattern& pattern,
                const BYTE* covered);
// The source offsets of a nearest-pixel stretch along one axis: for each of `destSize`
// target offsets, the source offset 0 .. srcSize - 1 (counted from the far end when
// mirrored), as the per-pixel mapping computes it.
std::vector<LONG> QvexStretchMap(LONG destSize, LONG srcSize, bool mirrored);
// Whether ROP3 `rop3` reads the source / the pattern.
bool QvexRop3UsesSource(ULONG rop3);
bool QvexRop3UsesPattern(ULONG rop3);
// Whether ROP3 `rop3` reads the target.
bool QvexRop3UsesDestination(ULONG rop3);
// The result of binary raster code `r2` (R2_BLACK .. R2_WHITE) on pen and destination.
ULONG QvexMix2(ULONG r2, ULONG pen, ULONG destination);
// Whether `r2` is a binary raster code, and whether it reads the pen.
bool QvexValidMix2(ULONG r2);
bool QvexMix2UsesPen(ULONG r2);
