// The platform's one built-in font: a fixed-pitch bitmap design of printable ASCII
// and Latin-1, scaled to any em height, that every face of the stand-in draws with.
// Codes outside the design draw as a hollow box of the cell.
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
// Number of codes the design draws (the rest are boxes).
constexpr int kBuiltinFontDesignedCodes = 191;

// The cell metrics for em height `emHeight` (its magnitude; at least one pixel).
BuiltinFontMetrics QvexBuiltinFontMetrics(LONG emHeight);
// The glyph of UTF-16 code `code` at em height `emHeight`; always answers a glyph.
BuiltinGlyph QvexBuiltinGlyph(WCHAR code, LONG emHeight);
// Whether `code` has a design of its own rather than the box.
bool QvexBuiltinFontHasDesign(WCHAR code);
