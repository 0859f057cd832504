// Drawing on a context: rectangles with brushes and pens, lines and polygons, the
// dotted focus frame, pattern and bitmap transfers with their raster operations
// (nearest-pixel stretching), and single pixels. Every write honours the clip.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"
#include "platform/gdi_internal.h"

namespace {

// Draws on a context's bitmap: logical coordinates are moved by the context's origin, cut to the
// clip and stored as raw pixel values. Dots, outlines and polygon fills test the clip pixel by
// pixel through Put or QvexDcPlot, while rectangle fills and transfers first cut their area into
// clip pieces and then combine whole rows with a ROP3 code. The drawing entry points hold the GDI
// lock from looking up the context until the last write; it must be recursive, because StretchBlt
// calls PatBlt, which takes it again. The Qvex helpers take no lock and expect a context already
// found.
ULONG MaskOf(const GdiBitmap& bitmap) {
    // Depth 1 gives 1 and depth 4 gives 0xF. Depth 32 is answered separately, as shifting a 32-bit
    // value by 32 is undefined, and its mask leaves the top byte out.
    return bitmap.bitsPerPixel >= 32 ? 0xFFFFFFu : (1u << bitmap.bitsPerPixel) - 1;
}

// Writes `value` at surface point (sx, sy) when the clip allows it.
void Put(GdiDc* dc, INT sx, INT sy, ULONG value) {
    if (QvexDcInClip(*dc, sx, sy)) QvexBitmapWriteRaw(dc->surface.get(), sx, sy, value);
}

// One dot of the pen at logical (x, y): a square of the pen's width around it.
void PenDot(GdiDc* dc, const GdiPen& pen, INT x, INT y) {
    ULONG value = QvexBitmapValueOf(*dc->surface, pen.color);
    // Width 1 gives offset 0, width 3 gives -1 and so covers -1 to 1. An even width leans right
    // and down: width 4 gives -1 and covers -1 to 2.
    INT from = -(pen.width - 1) / 2;
    for (INT dy = 0; dy < pen.width; ++dy)
        for (INT dx = 0; dx < pen.width; ++dx) Put(dc, x + from + dx + dc->origin.x, y + from + dy + dc->origin.y, value);
}

// Null means no outline, whether the selected handle finds no pen or the pen's style is PS_NULL.
// The shared pointer keeps the pen alive while the caller draws.
std::shared_ptr<GdiPen> DrawingPen(const GdiDc& dc) {
    auto pen = QvexGdiFindAs<GdiPen>(dc.state.pen);
    return pen && pen->style != PS_NULL ? pen : nullptr;
}

// A line from (x0, y0) towards (x1, y1), the end point not drawn.
void PenLine(GdiDc* dc, const GdiPen& pen, INT x0, INT y0, INT x1, INT y1) {
    QvexWalkLine(x0, y0, x1, y1, false, [&](LONG x, LONG y, LONG step) {
        // A dotted pen draws every second step. The other styles that are not solid share one dash
        // of four steps on and two off: steps 0 to 3 draw, 4 and 5 do not.
        if (pen.style == PS_SOLID || (pen.style == PS_DOT ? step % 2 == 0 : step % 6 < 4)) PenDot(dc, pen, x, y);
    });
}

// The brush's pixel value on the context's bitmap; false for the null brush.
bool BrushValue(const GdiDc& dc, HBRUSH brush, ULONG* value) {
    COLORREF color;
    // On false `value` is left untouched, so a caller that goes on regardless must have set it
    // beforehand.
    if (!QvexBrushColor(brush, &color)) return false;
    *value = QvexBitmapValueOf(*dc.surface, color);
    return true;
}

// The context's clip rectangles cut to `rect` (surface coordinates) and to its bitmap.
std::vector<RECT> ClipPieces(const GdiDc& dc, const RECT& rect) {
    RECT limit{0, 0, dc.surface->width, dc.surface->height}, area;
    std::vector<RECT> pieces;
    if (!IntersectRect(&area, &rect, &limit)) return pieces;
    // The pieces overlap where clip rectangles do, and a pixel in two pieces is processed twice.
    // Operations that read the target, such as inversion, therefore rely on the clip rectangles
    // being disjoint.
    for (const RECT& clip : dc.state.clip) {
        RECT cut;
        if (IntersectRect(&cut, &clip, &area)) pieces.push_back(cut);
    }
    return pieces;
}

// Applies ROP3 `rop3` with pattern `pattern` (no source) to the logical rectangle.
void RopRect(GdiDc* dc, RECT rect, ULONG rop3, ULONG pattern) {
    OffsetRect(&rect, dc->origin.x, dc->origin.y);
    GdiBitmap* to = dc->surface.get();
    const ULONG mask = MaskOf(*to), bits = QvexBitmapDepth(*to);
    std::vector<ULONG> row;
    for (const RECT& cut : ClipPieces(*dc, rect)) {
        const LONG count = cut.right - cut.left;
        row.resize(static_cast<size_t>(count));
        for (INT y = cut.top; y < cut.bottom; ++y) {
            BYTE* line = QvexBitmapRow(*to, y);
            // An operation that ignores the target, such as the plain fill 0xF0, skips the read;
            // the row's old contents then do not matter because every value is replaced.
            if (QvexRop3UsesDestination(rop3)) QvexReadRow(line, bits, cut.left, count, row.data());
            QvexRop3Row(rop3, nullptr, pattern, nullptr, row.data(), count, mask);
            QvexWriteRow(line, bits, cut.left, count, row.data());
        }
    }
}

RECT Ordered(INT left, INT top, INT right, INT bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

}  // namespace

void QvexDcFillRect(GdiDc* dc, RECT rect, HBRUSH brush) {
    const QvexPlatformScope platformScope;
    ULONG value;
    // 0xF0 is the ROP3 code that copies the pattern. With the null brush nothing is drawn, and the
    // caller is not told.
    if (BrushValue(*dc, brush, &value)) RopRect(dc, rect, 0xF0, value);
}

void QvexDcFillColour(GdiDc* dc, RECT rect, COLORREF color) {
    const QvexPlatformScope platformScope;
    RopRect(dc, rect, 0xF0, QvexBitmapValueOf(*dc->surface, color));
}

void QvexDcPenSegment(GdiDc* dc, POINT a, POINT b) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiPen> pen = DrawingPen(*dc);
    if (!pen) return;
    PenLine(dc, *pen, a.x, a.y, b.x, b.y);
    // PenLine leaves out its end point, so the end is added here, and it is drawn whatever the
    // pen's dash pattern.
    PenDot(dc, *pen, b.x, b.y);
}

void QvexDcPlot(GdiDc* dc, INT x, INT y, COLORREF color, bool invert) {
    const QvexPlatformScope platformScope;
    INT sx = x + dc->origin.x, sy = y + dc->origin.y;
    if (!QvexDcInClip(*dc, sx, sy)) return;
    // Flipping all the bits under the mask ignores `color`, and doing it twice restores the pixel.
    ULONG value = invert ? QvexBitmapRaw(*dc->surface, sx, sy) ^ MaskOf(*dc->surface) : QvexBitmapValueOf(*dc->surface, color);
    QvexBitmapWriteRaw(dc->surface.get(), sx, sy, value);
}

INT FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    // The brush handle must name a live object. The null brush passes this test, so the call
    // returns 1 although it paints nothing.
    if (!dc || rect == nullptr || !QvexGdiFind(brush)) return 0;
    QvexDcFillRect(dc.get(), *rect, brush);
    return 1;
}

INT FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr || !QvexGdiFind(brush)) return 0;
    if (IsRectEmpty(rect)) return 1;
    const RECT& r = *rect;
    QvexDcFillRect(dc.get(), {r.left, r.top, r.right, r.top + 1}, brush);
    QvexDcFillRect(dc.get(), {r.left, r.bottom - 1, r.right, r.bottom}, brush);
    // The sides leave out the top and bottom rows already filled. For {0, 0, 4, 3} they cover only
    // row 1; for a rectangle one pixel high their height is negative and they draw nothing.
    QvexDcFillRect(dc.get(), {r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush);
    QvexDcFillRect(dc.get(), {r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush);
    return 1;
}

BOOL InvertRect(HDC handle, const RECT* rect) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr) return FALSE;
    // 0x55 inverts the target and uses no pattern, hence the 0.
    RopRect(dc.get(), *rect, 0x55, 0);
    return TRUE;
}

BOOL Rectangle(HDC handle, INT left, INT top, INT right, INT bottom) {
    const QvexPlatformScope platformScope;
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
    // The fill starts where the outline ends: {0, 0, 10, 8} with a pen of width 2 fills {2, 2, 8,
    // 6}. If the pen is thicker than half the rectangle, this area is inverted and nothing is
    // filled.
    QvexDcFillRect(dc.get(), {r.left + w, r.top + w, r.right - w, r.bottom - w}, dc->state.brush);
    // The outline lies inside the rectangle, `w` rings from the edge inwards.
    for (INT ring = 0; ring < w; ++ring) {
        INT l = r.left + ring, t = r.top + ring, rr = r.right - 1 - ring, b = r.bottom - 1 - ring;
        // Rings shrink by one pixel on each side, so a thick pen on a small rectangle runs out of
        // room here before all its rings are drawn.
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
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return FALSE;
    if (previous != nullptr) *previous = dc->state.position;
    dc->state.position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, INT x, INT y) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return FALSE;
    // While a path is open the line is only recorded and no pixel changes. The current position
    // moves in either case, and also when there is no pen.
    if (dc->pathState == GdiDc::kPathOpen) QvexPathAddLine(dc.get(), dc->state.position, {x, y});
    else if (std::shared_ptr<GdiPen> pen = DrawingPen(*dc))
        PenLine(dc.get(), *pen, dc->state.position.x, dc->state.position.y, x, y);
    dc->state.position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, INT count) {
    const QvexPlatformScope platformScope;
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
    const QvexPlatformScope platformScope;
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
            // Vertices have whole coordinates, so none can lie on a row's centre. Every edge is
            // clearly above, below or crossing, and a closed outline always gives an even number
            // of crossings.
            double centre = y + 0.5;
            crossings.clear();
            for (INT i = 0; i < count; ++i) {
                const POINT& a = points[i];
                const POINT& b = points[(i + 1) % count];
                // Skips edges with both ends on the same side of the centre. That includes
                // horizontal edges, which would otherwise divide by zero below.
                if ((a.y <= centre) == (b.y <= centre)) continue;
                crossings.push_back(a.x + (centre - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Picks the first pixel whose centre is at or right of the crossing. Crossings 1.0
                // and 4.0 give 1 and 4, so pixels 1 to 3 are filled; a centre exactly on the left
                // edge counts, one on the right edge does not, so adjoining shapes do not share
                // pixels.
                LONG from = static_cast<LONG>(std::ceil(crossings[i] - 0.5));
                LONG to = static_cast<LONG>(std::ceil(crossings[i + 1] - 0.5));
                for (LONG x = from; x < to; ++x) Put(dc.get(), x + dc->origin.x, y + dc->origin.y, value);
            }
        }
    }
    if (std::shared_ptr<GdiPen> pen = DrawingPen(*dc))
        for (INT i = 0; i < count; ++i) {
            const POINT& a = points[i];
            // The remainder joins the last point back to the first, which closes the outline and
            // draws each edge's omitted end as the start of the next.
            const POINT& b = points[(i + 1) % count];
            PenLine(dc.get(), *pen, a.x, a.y, b.x, b.y);
        }
    return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || rect == nullptr) return FALSE;
    if (IsRectEmpty(rect)) return TRUE;
    // Every other pixel of the one-pixel frame is inverted, each pixel once, so a
    // second call puts the pixels back.
    const RECT& r = *rect;
    auto dot = [&](INT x, INT y) {
        // The pattern depends on the logical coordinates alone, so the same rectangle always hits
        // the same pixels. A negative odd sum gives -1, which also counts as odd.
        if ((x + y) % 2 == 0) QvexDcPlot(dc.get(), x, y, 0, true);
    };
    for (INT x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high the bottom row is the top row, and a second inversion
        // would cancel the first. The same holds for the columns below.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    // The corners belong to the rows drawn above, so the sides start one pixel in from both ends.
    for (INT y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

BOOL PatBlt(HDC handle, INT x, INT y, INT width, INT height, DWORD rop) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    // The ROP3 code is the third byte of the operation: PATCOPY, 0x00F00021, gives 0xF0.
    ULONG rop3 = (rop >> 16) & 0xFF;
    if (!dc || QvexRop3UsesSource(rop3)) return FALSE;
    ULONG pattern = 0;
    // The result is ignored on purpose: without a brush colour the pattern stays 0 and the
    // operation still runs, as those that need no brush, such as DSTINVERT, must.
    BrushValue(*dc, dc->state.brush, &pattern);
    // A negative size extends left or up: x 10 with width -4 covers columns 6 to 9.
    RopRect(dc.get(), Ordered(x, y, x + width, y + height), rop3, pattern);
    return TRUE;
}

namespace {

// How a transfer turns a source pixel's raw value into a target pixel value: a
// monochrome bitmap's bits become the target's text and background colours, a
// colour source becomes 1 where it has the source's background colour on a
// monochrome target, the same format is taken as it stands, and any other pair
// goes through the colour. Indexed sources have a table of every value.
class SourceValues {
public:
    SourceValues(const GdiBitmap& from, const GdiBitmap& to, const GdiDc& target, const GdiDc& source)
        : from_(from), to_(to) {
        monoToColour_ = from.monoDevice && !to.monoDevice;
        colourToMono_ = to.monoDevice && !from.monoDevice;
        // Equal depth is not enough for indexed bitmaps, as the same index may mean different
        // colours, so the colour tables must match too. The reserved byte is not compared.
        sameFormat_ = from.bitsPerPixel == to.bitsPerPixel && from.colors.size() == to.colors.size() &&
                      std::equal(from.colors.begin(), from.colors.end(), to.colors.begin(),
                                 [](const RGBQUAD& a, const RGBQUAD& b) {
                                     return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
                                 });
        text_ = QvexBitmapValueOf(to, target.state.textColor);
        back_ = QvexBitmapValueOf(to, target.state.bkColor);
        // The top byte is cut off here and in Convert, so that only the red, green and blue parts
        // are compared.
        sourceBack_ = source.state.bkColor & 0xFFFFFF;
        if (from.bitsPerPixel <= 8) {
            table_.resize(size_t(1) << from.bitsPerPixel);
            // Convert reads the flags and colours set above, so the table must be filled last. It
            // has at most 256 entries.
            for (ULONG raw = 0; raw < table_.size(); ++raw) table_[raw] = Convert(raw);
        }
    }
    // The target value of source pixel value `raw`.
    ULONG operator()(ULONG raw) {
        // `raw` must fit the source's depth, as the index is not checked.
        if (!table_.empty()) return table_[raw];
        if (sameFormat_) return raw;
        // Sources deeper than 8 bits have no table, so the last conversion is remembered, which
        // saves work on runs of equal pixels.
        if (!known_ || raw != lastRaw_) {
            lastRaw_ = raw;
            lastValue_ = Convert(raw);
            known_ = true;
        }
        return lastValue_;
    }
    // Whether a value is taken as it stands.
    bool Unchanged() const { return sameFormat_ && !monoToColour_ && !colourToMono_; }
    // The value of every raw value of an indexed source, or null.
    const ULONG* Table() const { return table_.empty() ? nullptr : table_.data(); }

private:
    ULONG Convert(ULONG raw) const {
        // Set bits take the target context's background colour and clear bits its text colour.
        if (monoToColour_) return raw ? back_ : text_;
        if (colourToMono_) return (QvexBitmapColorOf(from_, raw) & 0xFFFFFF) == sourceBack_ ? 1 : 0;
        if (sameFormat_) return raw;
        return QvexBitmapValueOf(to_, QvexBitmapColorOf(from_, raw));
    }

    // Both bitmaps are held by reference and must outlive this object.
    const GdiBitmap& from_;
    const GdiBitmap& to_;
    bool monoToColour_ = false, colourToMono_ = false, sameFormat_ = false;
    ULONG text_ = 0, back_ = 0, sourceBack_ = 0;
    std::vector<ULONG> table_;
    // Without this flag a first pixel of value 0 would match the initial `lastRaw_` and be
    // answered without conversion.
    bool known_ = false;
    ULONG lastRaw_ = 0, lastValue_ = 0;
};

// The first and one past the last offset of `map` whose value plus `base` lies in
// [0, limit): the mapped offsets run one way, so the valid ones are one stretch.
std::pair<LONG, LONG> ValidStretch(const std::vector<LONG>& map, LONG base, LONG limit) {
    LONG first = 0, last = static_cast<LONG>(map.size());
    while (first < last && (map[size_t(first)] + base < 0 || map[size_t(first)] + base >= limit)) ++first;
    while (last > first && (map[size_t(last - 1)] + base < 0 || map[size_t(last - 1)] + base >= limit)) --last;
    return {first, last};
}

}  // namespace

BOOL StretchBlt(HDC handle, INT x, INT y, INT width, INT height, HDC sourceHandle, INT sx, INT sy, INT sw, INT sh,
                DWORD rop) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    ULONG rop3 = (rop >> 16) & 0xFF;
    if (!dc) return FALSE;
    // The source handle is not looked at here, so it may be null for operations that need no
    // source.
    if (!QvexRop3UsesSource(rop3)) return PatBlt(handle, x, y, width, height, rop);
    std::shared_ptr<GdiDc> source = QvexFindDc(sourceHandle);
    // A zero size counts as success with nothing to draw, provided the source context exists.
    if (!source || width == 0 || height == 0 || sw == 0 || sh == 0) return source != nullptr;
    // A copy within one bitmap reads the pixels from before it began.
    GdiBitmap snapshot;
    const GdiBitmap* from = source->surface.get();
    if (source->surface == dc->surface) {
        snapshot = *source->surface;
        // The copy must read from its own storage; a pointer carried over from the original would
        // lead back to the pixels being overwritten.
        snapshot.bits = snapshot.storage.data();
        from = &snapshot;
    }
    GdiBitmap* to = dc->surface.get();
    ULONG pattern = 0;
    if (QvexRop3UsesPattern(rop3)) BrushValue(*dc, dc->state.brush, &pattern);
    const ULONG mask = MaskOf(*to);
    // Refers to `*from`, so it is built only after the snapshot has been chosen, and the snapshot,
    // declared earlier, outlives it.
    SourceValues values(*from, *to, *dc, *source);
    INT dw = std::abs(width), dh = std::abs(height), aw = std::abs(sw), ah = std::abs(sh);
    INT left = std::min(x, x + width) + dc->origin.x, top = std::min(y, y + height) + dc->origin.y;
    // Only one negative size of the pair mirrors the picture; two cancel out.
    bool mirrorX = (width < 0) != (sw < 0), mirrorY = (height < 0) != (sh < 0);
    INT sLeft = std::min(sx, sx + sw) + source->origin.x, sTop = std::min(sy, sy + sh) + source->origin.y;
    // Each target column and row has its source column and row, worked out once.
    const std::vector<LONG> columns = QvexStretchMap(dw, aw, mirrorX);
    const std::vector<LONG> rows = QvexStretchMap(dh, ah, mirrorY);
    // Columns that would read outside the source are dropped once here, so the row loops need no
    // check per pixel. With sLeft -2 and equal sizes, the first two target columns stay as they
    // are.
    const auto [firstColumn, endColumn] = ValidStretch(columns, sLeft, from->width);
    if (firstColumn >= endColumn) return TRUE;
    const RECT reach{left + firstColumn, top, left + endColumn, top + dh};
    const ULONG fromBits = QvexBitmapDepth(*from), toBits = QvexBitmapDepth(*to);
    const bool readsTarget = QvexRop3UsesDestination(rop3);
    // A transfer of the same size and direction reads each source row as one run.
    const bool consecutive = !mirrorX && aw == dw;
    std::vector<ULONG> sourceRow, targetRow;
    for (const RECT& cut : ClipPieces(*dc, reach)) {
        const LONG count = cut.right - cut.left;
        sourceRow.resize(size_t(count));
        targetRow.resize(size_t(count));
        // Each piece lies within `reach`, so its offsets from `left` stay inside the valid stretch
        // of the map.
        const LONG* columnOf = columns.data() + (cut.left - left);
        for (INT ty = cut.top; ty < cut.bottom; ++ty) {
            const INT fy = sTop + rows[size_t(ty - top)];
            // Target rows whose source row lies outside the bitmap are left unchanged.
            if (fy < 0 || fy >= from->height) continue;
            const BYTE* fromRow = QvexBitmapRow(*from, fy);
            BYTE* toRow = QvexBitmapRow(*to, ty);
            // Takes the cheapest route that fits: a straight run, then the table for indexed
            // sources, then plain gathering, then conversion pixel by pixel. A stretched indexed
            // source of the same format also uses the table, which then maps each value to itself.
            if (consecutive && values.Unchanged())
                QvexReadRow(fromRow, fromBits, sLeft + columnOf[0], count, sourceRow.data());
            else if (const ULONG* table = values.Table())
                QvexGatherRow(fromRow, fromBits, sLeft, columnOf, count, sourceRow.data(),
                              [table](ULONG raw) { return table[raw]; });
            else if (values.Unchanged())
                QvexGatherRow(fromRow, fromBits, sLeft, columnOf, count, sourceRow.data(), [](ULONG raw) { return raw; });
            else
                QvexGatherRow(fromRow, fromBits, sLeft, columnOf, count, sourceRow.data(),
                              [&values](ULONG raw) { return values(raw); });
            if (readsTarget) QvexReadRow(toRow, toBits, cut.left, count, targetRow.data());
            // `targetRow` is both the old target and the result, so it must be read before this
            // call and written after it.
            QvexRop3Row(rop3, nullptr, pattern, sourceRow.data(), targetRow.data(), count, mask);
            QvexWriteRow(toRow, toBits, cut.left, count, targetRow.data());
        }
    }
    return TRUE;
}

BOOL BitBlt(HDC handle, INT x, INT y, INT width, INT height, HDC source, INT sx, INT sy, DWORD rop) {
    const QvexPlatformScope platformScope;
    // Passing the same size for both sides, sign included, means no stretching and no mirroring.
    return StretchBlt(handle, x, y, width, height, source, sx, sy, width, height, rop);
}

INT SetStretchBltMode(HDC handle, INT mode) {
    const QvexPlatformScope platformScope;
    if (mode < static_cast<INT>(BLACKONWHITE) || mode > static_cast<INT>(HALFTONE)) return 0;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return 0;
    // After the swap `mode` holds the previous setting, which is the return value; 0 means
    // failure.
    std::swap(dc->state.stretchMode, mode);
    return mode;
}

INT GetStretchBltMode(HDC handle) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    return dc ? dc->state.stretchMode : 0;
}

COLORREF GetPixel(HDC handle, INT x, INT y) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return CLR_INVALID;
    INT sx = x + dc->origin.x, sy = y + dc->origin.y;
    // A point outside the clip reads as CLR_INVALID even if the bitmap has a pixel there.
    if (!QvexDcInClip(*dc, sx, sy)) return CLR_INVALID;
    return QvexBitmapColor(*dc->surface, sx, sy);
}

COLORREF SetPixel(HDC handle, INT x, INT y, COLORREF color) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) return CLR_INVALID;
    INT sx = x + dc->origin.x, sy = y + dc->origin.y;
    if (!QvexDcInClip(*dc, sx, sy)) return CLR_INVALID;
    QvexBitmapWriteRaw(dc->surface.get(), sx, sy, QvexBitmapValueOf(*dc->surface, color));
    // Returns the colour read back from the bitmap, which can differ from the one asked for when
    // the bitmap cannot hold it exactly.
    return QvexBitmapColor(*dc->surface, sx, sy);
}
