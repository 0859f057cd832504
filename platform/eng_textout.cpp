// The engine's own text drawing on bitmaps: the opaque rectangle, then each glyph
// bitmap of the font object at its position in the foreground brush's colour
// under the mix, then the extra rectangles (underlines and strike-outs).

#include <algorithm>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"

namespace {

// Applies binary raster code `r2` with `pattern` to `rect` inside the clip.
void FillRect(SURFOBJ* target, CLIPOBJ* clip, const RECTL& rect, ULONG r2, const QvexPattern& pattern) {
    for (const RECTL& area : QvexClipRects(clip, target, rect)) {
        for (LONG y = area.top; y < area.bottom; ++y)
            QvexMixRow(target, y, area.left, area.right - area.left, r2, pattern, nullptr);
    }
}

// Applies `r2` with `pattern` to the set bits of `glyph` with its character origin at `at`.
void DrawGlyph(SURFOBJ* target, CLIPOBJ* clip, const GLYPHBITS* glyph, POINTL at, ULONG r2,
               const QvexPattern& pattern) {
    LONG width = glyph->sizlBitmap.cx, height = glyph->sizlBitmap.cy;
    if (width <= 0 || height <= 0) return;
    LONG left = at.x + glyph->ptlOrigin.x, top = at.y + glyph->ptlOrigin.y;
    LONG stride = (width + 7) / 8;
    const BYTE* rows = glyph->aj;
    RECTL box = {left, top, left + width, top + height};
    for (const RECTL& area : QvexClipRects(clip, target, box)) {
        std::vector<BYTE> covered(static_cast<size_t>(area.right - area.left));
        for (LONG y = area.top; y < area.bottom; ++y) {
            const BYTE* row = rows + static_cast<size_t>(y - top) * stride;
            for (LONG x = area.left; x < area.right; ++x) {
                LONG bit = x - left;
                covered[static_cast<size_t>(x - area.left)] = (row[bit / 8] >> (7 - bit % 8)) & 1;
            }
            QvexMixRow(target, y, area.left, area.right - area.left, r2, pattern, covered.data());
        }
    }
}

// The glyph bitmap of position `position`: its own, or the font object's.
const GLYPHBITS* GlyphOf(FONTOBJ* font, GLYPHPOS& position) {
    if (position.pgdf != nullptr && position.pgdf->pgb != nullptr) return position.pgdf->pgb;
    PVOID data = nullptr;
    HGLYPH glyph = position.hg;
    if (font == nullptr || FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph, &data) != 1 || data == nullptr) {
        return nullptr;
    }
    return static_cast<GLYPHDATA*>(data)->gdf.pgb;
}

}  // namespace

BOOL EngTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects, RECTL* opaqueRect,
                BRUSHOBJ* foreBrush, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) {
    const QvexPlatformScope platformScope;
    if (!QvexDrawableTarget(target) || text == nullptr || font == nullptr) return FALSE;
    ULONG r2 = mix & 0xFF;
    if (!QvexValidMix2(r2)) return FALSE;
    // Every brush is read before anything is drawn, so a refusal draws nothing.
    QvexPattern fore;
    if (QvexMix2UsesPen(r2) && !QvexPatternOf(foreBrush, target->iBitmapFormat, brushOrigin, &fore)) return FALSE;
    QvexPattern opaque;
    if (opaqueRect != nullptr && !QvexPatternOf(opaqueBrush, target->iBitmapFormat, brushOrigin, &opaque)) {
        return FALSE;
    }

    if (opaqueRect != nullptr) FillRect(target, clip, *opaqueRect, R2_COPYPEN, opaque);

    if (text->pgp != nullptr) {
        for (ULONG i = 0; i < text->cGlyphs; ++i) {
            const GLYPHBITS* glyph = GlyphOf(font, text->pgp[i]);
            if (glyph != nullptr) DrawGlyph(target, clip, glyph, text->pgp[i].ptl, r2, fore);
        }
    } else {
        STROBJ_vEnumStart(text);
        BOOL more = TRUE;
        while (more) {
            ULONG count = 0;
            GLYPHPOS* positions = nullptr;
            more = STROBJ_bEnum(text, &count, &positions);
            for (ULONG i = 0; i < count && positions != nullptr; ++i) {
                const GLYPHBITS* glyph = GlyphOf(font, positions[i]);
                if (glyph != nullptr) DrawGlyph(target, clip, glyph, positions[i].ptl, r2, fore);
            }
        }
    }

    // The extra rectangles end at the first empty one.
    for (RECTL* extra = extraRects; extra != nullptr && extra->left < extra->right && extra->top < extra->bottom;
         ++extra) {
        FillRect(target, clip, *extra, r2, fore);
    }
    return TRUE;
}
