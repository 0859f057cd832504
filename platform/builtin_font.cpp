// The built-in font: the committed design of 191 codes and its nearest-neighbour
// scaling to the em height asked for, so that tests can work out any glyph's bits.

#include "platform/builtin_font.h"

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

// Baseline of the design: rows 0-8 are above it.
constexpr LONG kDesignAscent = 9;

// The design rows of `code`, or null when the code draws as a box.
const BYTE* FindDesign(WCHAR code) {
    size_t index;
    if (code >= 0x20 && code <= 0x7E) index = code - 0x20;
    else if (code >= 0xA0 && code <= 0xFF) index = 95 + (code - 0xA0);
    else return nullptr;
    return kDesign[index].code == code ? kDesign[index].rows : nullptr;
}

}  // namespace

BuiltinFontMetrics QvexBuiltinFontMetrics(LONG emHeight) {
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
    return FindDesign(code) != nullptr;
}

BuiltinGlyph QvexBuiltinGlyph(WCHAR code, LONG emHeight) {
    BuiltinFontMetrics metrics = QvexBuiltinFontMetrics(emHeight);
    BuiltinGlyph glyph;
    glyph.originX = 0;
    glyph.originY = -metrics.ascent;
    glyph.width = metrics.advance;
    glyph.height = metrics.height;
    glyph.advance = metrics.advance;
    LONG stride = (glyph.width + 7) / 8;
    glyph.bits.assign(static_cast<size_t>(stride * glyph.height), 0);
    const BYTE* design = FindDesign(code);
    // Each column's design bit, worked out once for all rows.
    std::vector<BYTE> columnBits(static_cast<size_t>(std::max<LONG>(glyph.width, 0)));
    for (LONG x = 0; x < glyph.width; ++x)
        columnBits[static_cast<size_t>(x)] = static_cast<BYTE>(0x80 >> (x * kBuiltinFontDesignAdvance / glyph.width));
    for (LONG y = 0; y < glyph.height; ++y) {
        BYTE* row = glyph.bits.data() + static_cast<size_t>(y * stride);
        const BYTE designRow = design != nullptr ? design[y * kBuiltinFontDesignHeight / glyph.height] : 0;
        for (LONG x = 0; x < glyph.width; ++x) {
            bool set;
            if (design != nullptr) {
                set = (designRow & columnBits[static_cast<size_t>(x)]) != 0;
            } else {
                set = y == 0 || y == glyph.height - 1 || x == 0 || x == glyph.width - 1;
            }
            if (set) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return glyph;
}
