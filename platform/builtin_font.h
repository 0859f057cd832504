// The platform's one built-in font: a fixed-pitch bitmap design of printable ASCII
// and Latin-1, and a wide design, two cells wide, of the kana and fullwidth forms the
// stand-in's own Japanese face names need, scaled to any em height, that every face
// of the stand-in draws with. Codes outside both designs draw as a hollow box of the
// cell.
#pragma once

#include <vector>

#include "platform/wintypes.h"

// Cell metrics of the font at one em height, in pixels. The cell is `height` rows
// (ascent above the baseline, descent below) and `advance` columns wide.
struct BuiltinFontMetrics {
    LONG height;
    LONG ascent;
    LONG descent;
    LONG advance;
};

// One glyph at one em height: the bitmap's top-left corner relative to the
// character origin on the baseline (y grows downwards, so originY is -ascent),
// its size, and rows of (width + 7) / 8 bytes, most significant bit leftmost.
struct BuiltinGlyph {
    LONG originX;
    LONG originY;
    LONG width;
    LONG height;
    LONG advance;
    std::vector<BYTE> bits;
};

// Design size of the cell: the em height at which no scaling happens.
constexpr LONG kBuiltinFontDesignHeight = 12;
constexpr LONG kBuiltinFontDesignAdvance = 6;
// Number of codes the narrow design draws, and the wide design (the rest are boxes).
constexpr int kBuiltinFontDesignedCodes = 191;
constexpr int kBuiltinFontWideCodes = 236;

// The cell metrics for em height `emHeight` (its magnitude; at least one pixel).
BuiltinFontMetrics QvexBuiltinFontMetrics(LONG emHeight);
// The glyph of UTF-16 code `code` at em height `emHeight`; always answers a glyph.
// A code of the wide design answers a glyph two advances wide.
BuiltinGlyph QvexBuiltinGlyph(WCHAR code, LONG emHeight);
// Whether `code` has a design of its own rather than the box.
bool QvexBuiltinFontHasDesign(WCHAR code);
// The cells `code` takes: 2 for a code of the wide design, else 1.
int QvexBuiltinFontCells(WCHAR code);
