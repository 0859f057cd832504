// The engine's own block transfers on bitmaps: one pass that maps each target pixel
// to its source pixel (one to one, stretched or mirrored), picks the ROP3 by the
// mask, and evaluates it with the source, the brush and the target. EngBitBlt,
// EngCopyBits, EngStretchBlt and EngStretchBltROP are its callers.

#include <algorithm>

#include "platform/eng_draw.h"

namespace {

// One transfer, rectangles as the caller gave them (either may be mirrored).
struct BlitRequest {
    SURFOBJ* target = nullptr;
    SURFOBJ* source = nullptr;
    SURFOBJ* mask = nullptr;
    CLIPOBJ* clip = nullptr;
    XLATEOBJ* xlate = nullptr;
    RECTL dest{};
    RECTL src{};
    POINTL maskAt{0, 0};
    BRUSHOBJ* brush = nullptr;
    const POINTL* brushOrigin = nullptr;
    ROP4 rop4 = 0xCCCC;
    ULONG mode = COLORONCOLOR;
    POINTL halftoneOrigin{0, 0};
};

// The classic 8 x 8 ordered-dither thresholds, 0..63.
constexpr BYTE kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// `r` with left <= right and top <= bottom.
RECTL Ordered(const RECTL& r) {
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

// The source coordinate along one axis for target offset `i` of `destSize`, nearest
// pixel centre, counted from the far end when mirrored.
LONG MapAxis(LONG i, LONG destSize, LONG srcStart, LONG srcSize, bool mirrored) {
    LONGLONG offset = (2 * static_cast<LONGLONG>(i) + 1) * srcSize / (2 * static_cast<LONGLONG>(destSize));
    return mirrored ? srcStart + srcSize - 1 - static_cast<LONG>(offset) : srcStart + static_cast<LONG>(offset);
}

// Whether the 1-bit mask has its bit set at (x, y); outside the mask it is clear.
bool MaskBit(const SURFOBJ* mask, LONG x, LONG y) {
    if (x < 0 || y < 0 || x >= mask->sizlBitmap.cx || y >= mask->sizlBitmap.cy) return false;
    return QvexReadPixel(mask, x, y) != 0;
}

// Runs one transfer; FALSE (nothing drawn) for a combination it cannot draw.
BOOL Blit(const BlitRequest& request) {
    SURFOBJ* target = request.target;
    if (!QvexDrawableTarget(target)) return FALSE;
    ULONG foreground = request.rop4 & 0xFF;
    ULONG background = (request.rop4 >> 8) & 0xFF;
    if (request.mask == nullptr) background = foreground;
    bool masked = foreground != background;
    bool needSource = QvexRop3UsesSource(foreground) || QvexRop3UsesSource(background);
    bool needPattern = QvexRop3UsesPattern(foreground) || QvexRop3UsesPattern(background);
    if (request.mode < BLACKONWHITE || request.mode > HALFTONE) return FALSE;

    QvexSource source;
    if (needSource && !QvexOpenSource(request.source, target, &source)) return FALSE;
    QvexPattern pattern;
    if (needPattern && !QvexPatternOf(request.brush, target->iBitmapFormat, request.brushOrigin, &pattern)) {
        return FALSE;
    }
    if (masked && (request.mask->iType != STYPE_BITMAP || request.mask->pvScan0 == nullptr ||
                   request.mask->iBitmapFormat != BMF_1BPP)) {
        return FALSE;
    }

    RECTL dest = Ordered(request.dest);
    RECTL src = Ordered(request.src);
    bool mirrorX = (request.dest.left > request.dest.right) != (request.src.left > request.src.right);
    bool mirrorY = (request.dest.top > request.dest.bottom) != (request.src.top > request.src.bottom);
    LONG destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    LONG srcW = src.right - src.left, srcH = src.bottom - src.top;
    if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) return TRUE;
    bool halftone = needSource && request.mode == HALFTONE && target->iBitmapFormat == BMF_1BPP;
    ULONG pixelMask = QvexPixelMask(target->iBitmapFormat);
    LONG sourceW = needSource ? source.view.sizlBitmap.cx : 0;
    LONG sourceH = needSource ? source.view.sizlBitmap.cy : 0;

    for (const RECTL& area : QvexClipRects(request.clip, target, dest)) {
        for (LONG y = area.top; y < area.bottom; ++y) {
            LONG sy = MapAxis(y - dest.top, destH, src.top, srcH, mirrorY);
            for (LONG x = area.left; x < area.right; ++x) {
                LONG sx = MapAxis(x - dest.left, destW, src.left, srcW, mirrorX);
                // The source is limited to its bitmap: pixels mapped outside it stay as they are.
                if (needSource && (sx < 0 || sy < 0 || sx >= sourceW || sy >= sourceH)) continue;
                ULONG rop = foreground;
                if (masked) {
                    bool set = MaskBit(request.mask, request.maskAt.x + (sx - src.left),
                                       request.maskAt.y + (sy - src.top));
                    rop = set ? foreground : background;
                }
                ULONG s = 0;
                if (needSource) {
                    if (halftone) {
                        ULONG lum = QvexLuminance(QvexSourceColor(source, sx, sy, request.xlate));
                        LONG hx = (x - request.halftoneOrigin.x) & 7, hy = (y - request.halftoneOrigin.y) & 7;
                        s = lum * 64 / 255 > kBayer[hy][hx] ? 1 : 0;
                    } else {
                        s = QvexSourcePixel(source, sx, sy, request.xlate, target->iBitmapFormat);
                    }
                }
                ULONG p = needPattern ? QvexPatternAt(pattern, x, y) : 0;
                ULONG d = QvexReadPixel(target, x, y);
                QvexWritePixel(target, x, y, QvexRop3(rop, p, s, d) & pixelMask);
            }
        }
    }
    return TRUE;
}

// The source rectangle of a one-to-one transfer of `dest` from `at`.
RECTL SameSize(const RECTL& dest, const POINTL* at) {
    RECTL d = Ordered(dest);
    POINTL from = at ? *at : POINTL{d.left, d.top};
    return RECTL{from.x, from.y, from.x + (d.right - d.left), from.y + (d.bottom - d.top)};
}

// Runs the transfer of `src` onto `dest` the public routines describe.
BOOL Transfer(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, const RECTL& dest,
              const RECTL& src, const POINTL* maskPoint, BRUSHOBJ* brush, const POINTL* brushOrigin,
              const POINTL* halftoneOrigin, ULONG mode, ROP4 rop4) {
    BlitRequest request;
    request.target = target;
    request.source = source;
    request.mask = mask;
    request.clip = clip;
    request.xlate = xlate;
    request.dest = dest;
    request.src = src;
    if (maskPoint != nullptr) request.maskAt = *maskPoint;
    if (halftoneOrigin != nullptr) request.halftoneOrigin = *halftoneOrigin;
    request.brush = brush;
    request.brushOrigin = brushOrigin;
    request.rop4 = rop4;
    request.mode = mode;
    return Blit(request);
}

bool RopUsesSource(ROP4 rop4) {
    return QvexRop3UsesSource(rop4 & 0xFF) || QvexRop3UsesSource((rop4 >> 8) & 0xFF);
}

}  // namespace

BOOL EngBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    if (targetRect == nullptr || (RopUsesSource(rop4) && sourcePoint == nullptr)) return FALSE;
    // Without a source the mask still follows the target rectangle.
    return Transfer(target, source, mask, clip, xlate, Ordered(*targetRect), SameSize(*targetRect, sourcePoint),
                    maskPoint, brush, brushOrigin, nullptr, COLORONCOLOR, rop4);
}

BOOL EngCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint) {
    if (source == nullptr) return FALSE;
    return EngBitBlt(target, source, nullptr, clip, xlate, targetRect, sourcePoint, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL EngStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT*, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
    if (targetRect == nullptr || (RopUsesSource(rop4) && sourceRect == nullptr)) return FALSE;
    return Transfer(target, source, mask, clip, xlate, *targetRect, sourceRect ? *sourceRect : *targetRect, maskPoint,
                    brush, nullptr, halftoneOrigin, mode, rop4);
}

BOOL EngStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode) {
    if (source == nullptr || sourceRect == nullptr) return FALSE;
    // A mask keeps the target where its bits are clear.
    DWORD rop4 = mask != nullptr ? 0xAACC : 0xCCCC;
    return EngStretchBltROP(target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceRect,
                            maskPoint, mode, nullptr, rop4);
}
