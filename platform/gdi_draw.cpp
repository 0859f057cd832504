// Drawing on a context: rectangles with brushes and pens, lines and polygons, the
// dotted focus frame, pattern and bitmap transfers with their raster operations
// (nearest-pixel stretching), and single pixels. Every write honours the clip.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/eng_draw.h"
#include "platform/gdi_internal.h"

namespace {

ULONG MaskOf(const GdiBitmap& bitmap) {
    return bitmap.bitsPerPixel >= 32 ? 0xFFFFFFu : (1u << bitmap.bitsPerPixel) - 1;
}

// Writes `value` at surface point (sx, sy) when the clip allows it.
void Put(GdiDc* dc, INT sx, INT sy, ULONG value) {
    if (QvexDcInClip(*dc, sx, sy)) QvexBitmapWriteRaw(dc->surface.get(), sx, sy, value);
}

// One dot of the pen at logical (x, y): a square of the pen's width around it.
void PenDot(GdiDc* dc, const GdiPen& pen, INT x, INT y) {
    ULONG value = QvexBitmapValueOf(*dc->surface, pen.color);
    INT from = -(pen.width - 1) / 2;
    for (INT dy = 0; dy < pen.width; ++dy)
        for (INT dx = 0; dx < pen.width; ++dx) Put(dc, x + from + dx + dc->origin.x, y + from + dy + dc->origin.y, value);
}

std::shared_ptr<GdiPen> DrawingPen(const GdiDc& dc) {
    auto pen = QvexGdiFindAs<GdiPen>(dc.state.pen);
    return pen && pen->style != PS_NULL ? pen : nullptr;
}

// A line from (x0, y0) towards (x1, y1), the end point not drawn.
void PenLine(GdiDc* dc, const GdiPen& pen, INT x0, INT y0, INT x1, INT y1) {
    QvexWalkLine(x0, y0, x1, y1, false, [&](LONG x, LONG y, LONG step) {
        if (pen.style == PS_SOLID || (pen.style == PS_DOT ? step % 2 == 0 : step % 6 < 4)) PenDot(dc, pen, x, y);
    });
}

// The brush's pixel value on the context's bitmap; false for the null brush.
bool BrushValue(const GdiDc& dc, HBRUSH brush, ULONG* value) {
    COLORREF color;
    if (!QvexBrushColor(brush, &color)) return false;
    *value = QvexBitmapValueOf(*dc.surface, color);
    return true;
}

// Applies ROP3 `rop3` with pattern `pattern` (no source) to the logical rectangle.
void RopRect(GdiDc* dc, RECT rect, ULONG rop3, ULONG pattern) {
    OffsetRect(&rect, dc->origin.x, dc->origin.y);
    ULONG mask = MaskOf(*dc->surface);
    for (const RECT& clip : dc->state.clip) {
        RECT cut;
        if (!IntersectRect(&cut, &clip, &rect)) continue;
        for (INT y = cut.top; y < cut.bottom; ++y)
            for (INT x = cut.left; x < cut.right; ++x) {
                ULONG d = QvexBitmapRaw(*dc->surface, x, y);
                QvexBitmapWriteRaw(dc->surface.get(), x, y, QvexRop3(rop3, pattern, 0, d) & mask);
            }
    }
}

RECT Ordered(INT left, INT top, INT right, INT bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

}  // namespace

void QvexDcFillRect(GdiDc* dc, RECT rect, HBRUSH brush) {
    ULONG value;
    if (BrushValue(*dc, brush, &value)) RopRect(dc, rect, 0xF0, value);
}

void QvexDcPenSegment(GdiDc* dc, POINT a, POINT b) {
    std::shared_ptr<GdiPen> pen = DrawingPen(*dc);
    if (!pen) return;
    PenLine(dc, *pen, a.x, a.y, b.x, b.y);
    PenDot(dc, *pen, b.x, b.y);
}

void QvexDcPlot(GdiDc* dc, INT x, INT y, COLORREF color, bool invert) {
    INT sx = x + dc->origin.x, sy = y + dc->origin.y;
    if (!QvexDcInClip(*dc, sx, sy)) return;
    ULONG value = invert ? QvexBitmapRaw(*dc->surface, sx, sy) ^ MaskOf(*dc->surface) : QvexBitmapValueOf(*dc->surface, color);
    QvexBitmapWriteRaw(dc->surface.get(), sx, sy, value);
}

INT FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr || !QvexGdiFind(brush)) return 0;
    QvexDcFillRect(dc.get(), *rect, brush);
    return 1;
}

INT FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr || !QvexGdiFind(brush)) return 0;
    if (IsRectEmpty(rect)) return 1;
    const RECT& r = *rect;
    QvexDcFillRect(dc.get(), {r.left, r.top, r.right, r.top + 1}, brush);
    QvexDcFillRect(dc.get(), {r.left, r.bottom - 1, r.right, r.bottom}, brush);
    QvexDcFillRect(dc.get(), {r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush);
    QvexDcFillRect(dc.get(), {r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush);
    return 1;
}

BOOL InvertRect(HDC handle, const RECT* rect) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr) return FALSE;
    RopRect(dc.get(), *rect, 0x55, 0);
    return TRUE;
}

BOOL Rectangle(HDC handle, INT left, INT top, INT right, INT bottom) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return FALSE;
    RECT r = Ordered(left, top, right, bottom);
    std::shared_ptr<GdiPen> pen = DrawingPen(*dc);
    if (!pen) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        QvexDcFillRect(dc.get(), {r.left, r.top, r.right - 1, r.bottom - 1}, dc->state.brush);
        return TRUE;
    }
    INT w = pen->width;
    QvexDcFillRect(dc.get(), {r.left + w, r.top + w, r.right - w, r.bottom - w}, dc->state.brush);
    // The outline lies inside the rectangle, `w` rings from the edge inwards.
    for (INT ring = 0; ring < w; ++ring) {
        INT l = r.left + ring, t = r.top + ring, rr = r.right - 1 - ring, b = r.bottom - 1 - ring;
        if (l > rr || t > b) break;
        for (INT x = l; x <= rr; ++x) {
            QvexDcPlot(dc.get(), x, t, pen->color, false);
            QvexDcPlot(dc.get(), x, b, pen->color, false);
        }
        for (INT y = t; y <= b; ++y) {
            QvexDcPlot(dc.get(), l, y, pen->color, false);
            QvexDcPlot(dc.get(), rr, y, pen->color, false);
        }
    }
    return TRUE;
}

BOOL MoveToEx(HDC handle, INT x, INT y, POINT* previous) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return FALSE;
    if (previous != nullptr) *previous = dc->state.position;
    dc->state.position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, INT x, INT y) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return FALSE;
    if (dc->pathState == GdiDc::kPathOpen) QvexPathAddLine(dc.get(), dc->state.position, {x, y});
    else if (std::shared_ptr<GdiPen> pen = DrawingPen(*dc))
        PenLine(dc.get(), *pen, dc->state.position.x, dc->state.position.y, x, y);
    dc->state.position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, INT count) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || points == nullptr || count < 2) return FALSE;
    if (dc->pathState == GdiDc::kPathOpen)
        for (INT i = 1; i < count; ++i) QvexPathAddLine(dc.get(), points[i - 1], points[i]);
    else if (std::shared_ptr<GdiPen> pen = DrawingPen(*dc))
        for (INT i = 1; i < count; ++i) PenLine(dc.get(), *pen, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    return TRUE;
}

BOOL Polygon(HDC handle, const POINT* points, INT count) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || points == nullptr || count < 2) return FALSE;
    ULONG value;
    if (BrushValue(*dc, dc->state.brush, &value)) {
        // Alternate fill: pixel centres between odd and even edge crossings of their row.
        LONG top = points[0].y, bottom = points[0].y;
        for (INT i = 1; i < count; ++i) {
            top = std::min(top, points[i].y);
            bottom = std::max(bottom, points[i].y);
        }
        std::vector<double> crossings;
        for (LONG y = top; y < bottom; ++y) {
            double centre = y + 0.5;
            crossings.clear();
            for (INT i = 0; i < count; ++i) {
                const POINT& a = points[i];
                const POINT& b = points[(i + 1) % count];
                if ((a.y <= centre) == (b.y <= centre)) continue;
                crossings.push_back(a.x + (centre - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                LONG from = static_cast<LONG>(std::ceil(crossings[i] - 0.5));
                LONG to = static_cast<LONG>(std::ceil(crossings[i + 1] - 0.5));
                for (LONG x = from; x < to; ++x) Put(dc.get(), x + dc->origin.x, y + dc->origin.y, value);
            }
        }
    }
    if (std::shared_ptr<GdiPen> pen = DrawingPen(*dc))
        for (INT i = 0; i < count; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % count];
            PenLine(dc.get(), *pen, a.x, a.y, b.x, b.y);
        }
    return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr) return FALSE;
    if (IsRectEmpty(rect)) return TRUE;
    // Every other pixel of the one-pixel frame is inverted, each pixel once, so a
    // second call puts the pixels back.
    const RECT& r = *rect;
    auto dot = [&](INT x, INT y) {
        if ((x + y) % 2 == 0) QvexDcPlot(dc.get(), x, y, 0, true);
    };
    for (INT x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    for (INT y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL PatBlt(HDC handle, INT x, INT y, INT width, INT height, DWORD rop) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    ULONG rop3 = (rop >> 16) & 0xFF;
    if (!dc || QvexRop3UsesSource(rop3)) return FALSE;
    ULONG pattern = 0;
    BrushValue(*dc, dc->state.brush, &pattern);
    RopRect(dc.get(), Ordered(x, y, x + width, y + height), rop3, pattern);
    return TRUE;
}

BOOL StretchBlt(HDC handle, INT x, INT y, INT width, INT height, HDC sourceHandle, INT sx, INT sy, INT sw, INT sh,
                DWORD rop) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    ULONG rop3 = (rop >> 16) & 0xFF;
    if (!dc) return FALSE;
    if (!QvexRop3UsesSource(rop3)) return PatBlt(handle, x, y, width, height, rop);
    std::shared_ptr<GdiDc> source = QvexFindDc(sourceHandle);
    if (!source || width == 0 || height == 0 || sw == 0 || sh == 0) return source != nullptr;
    // A copy within one bitmap reads the pixels from before it began.
    GdiBitmap snapshot;
    const GdiBitmap* from = source->surface.get();
    if (source->surface == dc->surface) {
        snapshot = *source->surface;
        snapshot.bits = snapshot.storage.data();
        from = &snapshot;
    }
    GdiBitmap* to = dc->surface.get();
    ULONG pattern = 0;
    if (QvexRop3UsesPattern(rop3)) BrushValue(*dc, dc->state.brush, &pattern);
    ULONG mask = MaskOf(*to);
    bool monoToColour = from->monoDevice && !to->monoDevice;
    bool colourToMono = to->monoDevice && !from->monoDevice;
    bool sameFormat = from->bitsPerPixel == to->bitsPerPixel && from->colors.size() == to->colors.size() &&
                      std::equal(from->colors.begin(), from->colors.end(), to->colors.begin(), [](const RGBQUAD& a, const RGBQUAD& b) {
                          return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
                      });
    ULONG text = QvexBitmapValueOf(*to, dc->state.textColor), back = QvexBitmapValueOf(*to, dc->state.bkColor);
    INT dw = std::abs(width), dh = std::abs(height), aw = std::abs(sw), ah = std::abs(sh);
    INT left = std::min(x, x + width), top = std::min(y, y + height);
    bool mirrorX = (width < 0) != (sw < 0), mirrorY = (height < 0) != (sh < 0);
    INT sLeft = std::min(sx, sx + sw), sTop = std::min(sy, sy + sh);
    for (INT j = 0; j < dh; ++j) {
        INT ty = top + j + dc->origin.y;
        INT row = static_cast<INT>((2LL * j + 1) * ah / (2LL * dh));
        if (mirrorY) row = ah - 1 - row;
        INT fy = sTop + row + source->origin.y;
        if (fy < 0 || fy >= from->height) continue;
        for (INT i = 0; i < dw; ++i) {
            INT tx = left + i + dc->origin.x;
            if (!QvexDcInClip(*dc, tx, ty)) continue;
            INT column = static_cast<INT>((2LL * i + 1) * aw / (2LL * dw));
            if (mirrorX) column = aw - 1 - column;
            INT fx = sLeft + column + source->origin.x;
            if (fx < 0 || fx >= from->width) continue;
            ULONG s;
            if (monoToColour) s = QvexBitmapRaw(*from, fx, fy) ? back : text;
            else if (colourToMono) s = (QvexBitmapColor(*from, fx, fy) & 0xFFFFFF) == (source->state.bkColor & 0xFFFFFF) ? 1 : 0;
            else if (sameFormat) s = QvexBitmapRaw(*from, fx, fy);
            else s = QvexBitmapValueOf(*to, QvexBitmapColor(*from, fx, fy));
            ULONG d = QvexBitmapRaw(*to, tx, ty);
            QvexBitmapWriteRaw(to, tx, ty, QvexRop3(rop3, pattern, s, d) & mask);
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC handle, INT x, INT y, INT width, INT height, HDC source, INT sx, INT sy, DWORD rop) {
    return StretchBlt(handle, x, y, width, height, source, sx, sy, width, height, rop);
}

INT SetStretchBltMode(HDC handle, INT mode) {
    if (mode < static_cast<INT>(BLACKONWHITE) || mode > static_cast<INT>(HALFTONE)) return 0;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return 0;
    std::swap(dc->state.stretchMode, mode);
    return mode;
}

INT GetStretchBltMode(HDC handle) {
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    return dc ? dc->state.stretchMode : 0;
}

COLORREF GetPixel(HDC handle, INT x, INT y) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return CLR_INVALID;
    INT sx = x + dc->origin.x, sy = y + dc->origin.y;
    if (!QvexDcInClip(*dc, sx, sy)) return CLR_INVALID;
    return QvexBitmapColor(*dc->surface, sx, sy);
}

COLORREF SetPixel(HDC handle, INT x, INT y, COLORREF color) {
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return CLR_INVALID;
    INT sx = x + dc->origin.x, sy = y + dc->origin.y;
    if (!QvexDcInClip(*dc, sx, sy)) return CLR_INVALID;
    QvexBitmapWriteRaw(dc->surface.get(), sx, sy, QvexBitmapValueOf(*dc->surface, color));
    return QvexBitmapColor(*dc->surface, sx, sy);
}
