// The built-in font: the committed designs (191 narrow codes, 236 wide ones) and
// their nearest-neighbour scaling to the em height asked for, so that tests can work
// out any glyph's bits.

#include "platform/builtin_font.h"
#include "platform/allocation_scope.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct DesignRow {
    WCHAR code;
    BYTE rows[kBuiltinFontDesignHeight];
};

constexpr DesignRow kDesign[] = {
#include "platform/builtin_font_design.inc"
};
static_assert(sizeof(kDesign) / sizeof(kDesign[0]) == kBuiltinFontDesignedCodes);

// The wide design: rows of twelve bits, bit 11 the leftmost pixel, in code order.
constexpr LONG kWideDesignWidth = 12;
struct WideDesignRow {
    WCHAR code;
    WORD rows[kBuiltinFontDesignHeight];
};
constexpr WideDesignRow kWideDesign[] = {
#include "platform/builtin_font_wide.inc"
};
static_assert(sizeof(kWideDesign) / sizeof(kWideDesign[0]) == kBuiltinFontWideCodes);
static_assert(kWideDesignWidth == 2 * kBuiltinFontDesignAdvance);

// Baseline of the design: rows 0-8 are above it.
constexpr LONG kDesignAscent = 9;

// The wide design's glyphs fill their whole square cell, far taller than the narrow
// design's capitals (rows 2-8). They are drawn into the narrow design's rows 2-10,
// from the capitals' top to a row into the descenders, so that a line mixing both
// reads as one size.
constexpr LONG kNarrowTextTop = 2, kNarrowTextEnd = 11;

// The bits pixel row `y` of a wide glyph `height` rows tall shows: where the band has
// fewer pixel rows than the design, the design rows that fall on it, joined, so that
// no stroke is lost; none outside the band.
WORD WideRowAt(const WORD* rows, LONG y, LONG height) {
    const LONG top = (kNarrowTextTop * height + kBuiltinFontDesignHeight - 1) / kBuiltinFontDesignHeight;
    const LONG end = (kNarrowTextEnd * height + kBuiltinFontDesignHeight - 1) / kBuiltinFontDesignHeight;
    if (y < top || y >= end) return 0;
    const LONG span = end - top, k = y - top;
    if (span >= kBuiltinFontDesignHeight) return rows[k * kBuiltinFontDesignHeight / span];
    // Design row r falls on pixel row r * span / 12: pixel row k joins the rows that do.
    const LONG first = (k * kBuiltinFontDesignHeight + span - 1) / span;
    const LONG past = ((k + 1) * kBuiltinFontDesignHeight + span - 1) / span;
    WORD bits = 0;
    for (LONG r = first; r < past && r < kBuiltinFontDesignHeight; ++r) bits = static_cast<WORD>(bits | rows[r]);
    return bits;
}

// The design rows of `code`, or null when the code draws as a box.
const BYTE* FindDesign(WCHAR code) {
    size_t index;
    if (code >= 0x20 && code <= 0x7E) index = code - 0x20;
    else if (code >= 0xA0 && code <= 0xFF) index = 95 + (code - 0xA0);
    else return nullptr;
    return kDesign[index].code == code ? kDesign[index].rows : nullptr;
}

// The wide design rows of `code`, or null.
const WORD* FindWideDesign(WCHAR code) {
    const auto* end = kWideDesign + kBuiltinFontWideCodes;
    const auto* row = std::lower_bound(kWideDesign, end, code,
                                       [](const WideDesignRow& r, WCHAR c) { return r.code < c; });
    return row != end && row->code == code ? row->rows : nullptr;
}

}  // namespace

BuiltinFontMetrics QvexBuiltinFontMetrics(LONG emHeight) {
    const QvexPlatformScope platformScope;
    LONG height = emHeight < 0 ? -emHeight : emHeight;
    if (height < 1) height = 1;
    if (height > 4096) height = 4096;  // a bound that keeps a glyph's bitmap small
    BuiltinFontMetrics metrics;
    metrics.height = height;
    metrics.ascent = (kDesignAscent * height + kBuiltinFontDesignHeight / 2) / kBuiltinFontDesignHeight;
    metrics.descent = height - metrics.ascent;
    metrics.advance = (kBuiltinFontDesignAdvance * height + kBuiltinFontDesignHeight / 2) / kBuiltinFontDesignHeight;
    if (metrics.advance < 1) metrics.advance = 1;
    return metrics;
}

bool QvexBuiltinFontHasDesign(WCHAR code) {
    const QvexPlatformScope platformScope;
    return FindDesign(code) != nullptr || FindWideDesign(code) != nullptr;
}

int QvexBuiltinFontCells(WCHAR code) {
    const QvexPlatformScope platformScope;
    return FindWideDesign(code) != nullptr ? 2 : 1;
}

BuiltinGlyph QvexBuiltinGlyph(WCHAR code, LONG emHeight) {
    const QvexPlatformScope platformScope;
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(emHeight);
    const BYTE* design = FindDesign(code);
    const WORD* wide = design == nullptr ? FindWideDesign(code) : nullptr;
    const LONG cells = wide != nullptr ? 2 : 1;
    BuiltinGlyph glyph;
    glyph.originX = 0;
    glyph.originY = -metrics.ascent;
    glyph.width = metrics.advance * cells;
    glyph.height = metrics.height;
    glyph.advance = glyph.width;
    LONG stride = (glyph.width + 7) / 8;
    glyph.bits.assign(static_cast<size_t>(stride * glyph.height), 0);
    // Each column's design bit, worked out once for all rows: the narrow design's
    // rows are bytes (bit 7 leftmost), the wide design's twelve bits (bit 11 leftmost).
    const LONG designWidth = kBuiltinFontDesignAdvance * cells;
    const int leftBit = wide != nullptr ? static_cast<int>(kWideDesignWidth) - 1 : 7;
    std::vector<WORD> columnBits(static_cast<size_t>(std::max<LONG>(glyph.width, 0)));
    for (LONG x = 0; x < glyph.width; ++x)
        columnBits[static_cast<size_t>(x)] = static_cast<WORD>(1u << (leftBit - x * designWidth / glyph.width));
    for (LONG y = 0; y < glyph.height; ++y) {
        BYTE* row = glyph.bits.data() + static_cast<size_t>(y * stride);
        const LONG designY = y * kBuiltinFontDesignHeight / glyph.height;
        const WORD designRow = design != nullptr ? design[designY]
                               : wide != nullptr  ? WideRowAt(wide, y, glyph.height)
                                                  : WORD{0};
        for (LONG x = 0; x < glyph.width; ++x) {
            bool set;
            if (design != nullptr || wide != nullptr) {
                set = (designRow & columnBits[static_cast<size_t>(x)]) != 0;
            } else {
                set = y == 0 || y == glyph.height - 1 || x == 0 || x == glyph.width - 1;
            }
            if (set) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return glyph;
}
