// The engine's own path drawing on bitmaps: paths read into figures with Béziers
// flattened, covered pixels gathered in a mask over the drawn area (scan-line
// fills, one-pixel cosmetic lines, one quadrilateral per segment of a wide line),
// then the mix applied once per covered pixel inside the clip.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"

namespace {

struct Point {
    double x;
    double y;
};

struct Figure {
    std::vector<Point> points;
    bool closed = false;
};

// Largest distance a flattened Bézier may stray from the curve, in pixels.
constexpr double kFlatness = 0.25;
constexpr int kMostBezierSteps = 1024;

Point FromFix(const POINTFIX& p) {
    return Point{p.x / 16.0, p.y / 16.0};
}

// Appends the cubic Bézier from the figure's last point through `c1`, `c2` to `end` as lines.
void FlattenBezier(Figure* figure, Point c1, Point c2, Point end) {
    Point start = figure->points.back();
    double ddx = std::max(std::fabs(start.x - 2 * c1.x + c2.x), std::fabs(c1.x - 2 * c2.x + end.x));
    double ddy = std::max(std::fabs(start.y - 2 * c1.y + c2.y), std::fabs(c1.y - 2 * c2.y + end.y));
    double dd = std::sqrt(ddx * ddx + ddy * ddy);
    int steps = static_cast<int>(std::ceil(std::sqrt(0.75 * dd / kFlatness)));
    steps = std::clamp(steps, 1, kMostBezierSteps);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        figure->points.push_back(Point{a * start.x + b * c1.x + c * c2.x + d * end.x,
                                       a * start.y + b * c1.y + c * c2.y + d * end.y});
    }
}

// Reads `path` into figures of points in pixels; false for a path that cannot be read.
bool ReadFigures(PATHOBJ* path, std::vector<Figure>* figures) {
    if (path == nullptr) return false;
    PATHOBJ_vEnumStart(path);
    PATHDATA data;
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnum(path, &data);
        if (data.count == 0 || data.pptfx == nullptr) continue;
        ULONG at = 0;
        if ((data.flags & PD_BEGINSUBPATH) || figures->empty()) {
            figures->push_back(Figure{});
            figures->back().points.push_back(FromFix(data.pptfx[0]));
            at = 1;
        }
        Figure& figure = figures->back();
        if (data.flags & PD_BEZIERS) {
            if ((data.count - at) % 3 != 0) return false;
            for (; at + 2 < data.count; at += 3) {
                FlattenBezier(&figure, FromFix(data.pptfx[at]), FromFix(data.pptfx[at + 1]),
                              FromFix(data.pptfx[at + 2]));
            }
        } else {
            for (; at < data.count; ++at) figure.points.push_back(FromFix(data.pptfx[at]));
        }
        if (data.flags & PD_CLOSEFIGURE) figure.closed = true;
    }
    return true;
}

// Which pixels of a rectangle of the target a drawing covers.
struct Coverage {
    RECTL box{};
    std::vector<BYTE> bits;

    explicit Coverage(const RECTL& area) : box(area) {
        LONG w = std::max<LONG>(area.right - area.left, 0), h = std::max<LONG>(area.bottom - area.top, 0);
        bits.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    }
    bool Empty() const { return bits.empty(); }
    void Set(LONG x, LONG y) {
        if (x < box.left || y < box.top || x >= box.right || y >= box.bottom) return;
        bits[static_cast<size_t>(y - box.top) * (box.right - box.left) + (x - box.left)] = 1;
    }
    bool At(LONG x, LONG y) const {
        return bits[static_cast<size_t>(y - box.top) * (box.right - box.left) + (x - box.left)] != 0;
    }
    // Covers the pixels whose centres lie in [from, to) on row y.
    void Span(LONG y, double from, double to) {
        double left = std::max(std::ceil(from), static_cast<double>(box.left));
        double right = std::min(std::ceil(to), static_cast<double>(box.right));
        for (LONG x = static_cast<LONG>(left); x < static_cast<LONG>(right); ++x) Set(x, y);
    }
};

struct Edge {
    Point a;
    Point b;
};

// Covers the inside of closed polygons by scan lines through pixel centres, with
// the alternate or the winding rule.
void FillPolygons(const std::vector<std::vector<Point>>& polygons, bool winding, Coverage* coverage) {
    std::vector<Edge> edges;
    for (const auto& polygon : polygons) {
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Point& a = polygon[i];
            const Point& b = polygon[(i + 1) % polygon.size()];
            if (a.y != b.y) edges.push_back(Edge{a, b});
        }
    }
    std::vector<std::pair<double, int>> crossings;
    for (LONG y = coverage->box.top; y < coverage->box.bottom; ++y) {
        crossings.clear();
        double centre = y;
        for (const Edge& e : edges) {
            double low = std::min(e.a.y, e.b.y), high = std::max(e.a.y, e.b.y);
            if (centre < low || centre >= high) continue;
            double x = e.a.x + (centre - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
            crossings.push_back({x, e.b.y > e.a.y ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end());
        int count = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            count = winding ? count + crossings[i].second : count + 1;
            bool inside = winding ? count != 0 : (count % 2) == 1;
            if (inside) coverage->Span(y, crossings[i].first, crossings[i + 1].first);
        }
    }
}

// Cuts the segment a-b to `box` (grown by a pixel); false when nothing is left.
bool ClipSegment(Point* a, Point* b, const RECTL& box) {
    double t0 = 0, t1 = 1;
    double dx = b->x - a->x, dy = b->y - a->y;
    double p[4] = {-dx, dx, -dy, dy};
    double q[4] = {a->x - (box.left - 1), (box.right + 1) - a->x, a->y - (box.top - 1), (box.bottom + 1) - a->y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    Point start{a->x + t0 * dx, a->y + t0 * dy}, end{a->x + t1 * dx, a->y + t1 * dy};
    *a = start;
    *b = end;
    return true;
}

// Covers a one-pixel line from a to b, both end pixels included.
void CosmeticLine(Point a, Point b, Coverage* coverage) {
    if (!ClipSegment(&a, &b, coverage->box)) return;
    LONG x0 = static_cast<LONG>(std::floor(a.x + 0.5)), y0 = static_cast<LONG>(std::floor(a.y + 0.5));
    LONG x1 = static_cast<LONG>(std::floor(b.x + 0.5)), y1 = static_cast<LONG>(std::floor(b.y + 0.5));
    QvexWalkLine(x0, y0, x1, y1, true, [&](LONG x, LONG y, LONG) { coverage->Set(x, y); });
}

// The segments a stroke draws: each figure's lines, and the closing line of a closed figure.
template <typename Draw>
void ForEachSegment(const std::vector<Figure>& figures, Draw draw) {
    for (const Figure& figure : figures) {
        const auto& p = figure.points;
        if (p.size() == 1) draw(p[0], p[0]);
        for (size_t i = 0; i + 1 < p.size(); ++i) draw(p[i], p[i + 1]);
        if (figure.closed && p.size() > 2) draw(p.back(), p.front());
    }
}

// Covers the stroke of `figures`: cosmetic lines one pixel wide, geometric lines
// of `width` pixels as one quadrilateral per segment.
void StrokeFigures(const std::vector<Figure>& figures, bool geometric, double width, Coverage* coverage) {
    if (!geometric || width <= 1.0) {
        ForEachSegment(figures, [&](Point a, Point b) { CosmeticLine(a, b, coverage); });
        return;
    }
    ForEachSegment(figures, [&](Point a, Point b) {
        double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        if (length == 0) return;
        double nx = -dy / length * width / 2, ny = dx / length * width / 2;
        std::vector<std::vector<Point>> quad = {
            {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}};
        FillPolygons(quad, true, coverage);
    });
}

// The pixels a drawing of `figures` may touch, `margin` pixels around the points,
// cut to the target and the clip's bounds.
RECTL DrawnArea(const std::vector<Figure>& figures, double margin, const std::vector<RECTL>& clipRects) {
    double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
    for (const Figure& f : figures) {
        for (const Point& p : f.points) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    }
    RECTL clipBox = {0, 0, 0, 0};
    for (size_t i = 0; i < clipRects.size(); ++i) {
        const RECTL& r = clipRects[i];
        clipBox = i == 0 ? r
                         : RECTL{std::min(clipBox.left, r.left), std::min(clipBox.top, r.top),
                                 std::max(clipBox.right, r.right), std::max(clipBox.bottom, r.bottom)};
    }
    if (clipRects.empty() || left > right) return RECTL{0, 0, 0, 0};
    auto cut = [](double value, LONG low, LONG high) {
        return static_cast<LONG>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    };
    RECTL area = {cut(std::floor(left - margin), clipBox.left, clipBox.right),
                  cut(std::floor(top - margin), clipBox.top, clipBox.bottom),
                  cut(std::ceil(right + margin) + 1, clipBox.left, clipBox.right),
                  cut(std::ceil(bottom + margin) + 1, clipBox.top, clipBox.bottom)};
    return area;
}

// Applies binary raster code `r2` with `pattern` to every covered pixel inside the clip.
void ApplyMix(SURFOBJ* target, const Coverage& coverage, const std::vector<RECTL>& clipRects, ULONG r2,
              const QvexPattern& pattern) {
    if (coverage.Empty()) return;
    for (const RECTL& r : clipRects) {
        LONG left = std::max(r.left, coverage.box.left), right = std::min(r.right, coverage.box.right);
        LONG top = std::max(r.top, coverage.box.top), bottom = std::min(r.bottom, coverage.box.bottom);
        if (left >= right) continue;
        for (LONG y = top; y < bottom; ++y) {
            const BYTE* covered = &coverage.bits[static_cast<size_t>(y - coverage.box.top) *
                                                     (coverage.box.right - coverage.box.left) +
                                                 (left - coverage.box.left)];
            QvexMixRow(target, y, left, right - left, r2, pattern, covered);
        }
    }
}

// The brush for drawing with `mix` on `target`; false when the mix is no binary
// raster code or needs a brush that is missing.
bool BrushForMix(SURFOBJ* target, BRUSHOBJ* brush, const POINTL* origin, MIX mix, QvexPattern* pattern) {
    ULONG r2 = mix & 0xFF;
    if (!QvexValidMix2(r2)) return false;
    *pattern = QvexPattern{};
    if (!QvexMix2UsesPen(r2)) return true;
    return QvexPatternOf(brush, target->iBitmapFormat, origin, pattern);
}

// The stroke width in pixels of `attrs`, through the world transform for a geometric line.
double StrokeWidth(const LINEATTRS* attrs, XFORMOBJ* xform) {
    if (attrs == nullptr || !(attrs->fl & LA_GEOMETRIC)) return 1.0;
    double width = attrs->elWidth.e;
    XFORML m;
    if (xform != nullptr && XFORMOBJ_iGetXform(xform, &m) != DDI_ERROR) {
        width *= std::sqrt(std::fabs(static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21));
    }
    return width;
}

// Fills the figures of `path` with `brush` under `mix` by rule `options`.
BOOL Fill(SURFOBJ* target, const std::vector<Figure>& figures, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
          MIX mix, FLONG options) {
    if (options != FP_ALTERNATEMODE && options != FP_WINDINGMODE) return FALSE;
    QvexPattern pattern;
    if (!BrushForMix(target, brush, origin, mix, &pattern)) return FALSE;
    std::vector<RECTL> clipRects = QvexClipRects(clip, target, RECTL{0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy});
    Coverage coverage(DrawnArea(figures, 1.0, clipRects));
    std::vector<std::vector<Point>> polygons;
    for (const Figure& f : figures) polygons.push_back(f.points);
    FillPolygons(polygons, options == FP_WINDINGMODE, &coverage);
    ApplyMix(target, coverage, clipRects, mix & 0xFF, pattern);
    return TRUE;
}

// Strokes the figures of `path` with `brush` under `mix`.
BOOL Stroke(SURFOBJ* target, const std::vector<Figure>& figures, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
            POINTL* origin, LINEATTRS* attrs, MIX mix) {
    QvexPattern pattern;
    if (!BrushForMix(target, brush, origin, mix, &pattern)) return FALSE;
    bool geometric = attrs != nullptr && (attrs->fl & LA_GEOMETRIC);
    double width = StrokeWidth(attrs, xform);
    if (!std::isfinite(width) || width < 0) return FALSE;
    std::vector<RECTL> clipRects = QvexClipRects(clip, target, RECTL{0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy});
    Coverage coverage(DrawnArea(figures, width / 2 + 1, clipRects));
    StrokeFigures(figures, geometric, width, &coverage);
    ApplyMix(target, coverage, clipRects, mix & 0xFF, pattern);
    return TRUE;
}

}  // namespace

BOOL EngFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options) {
    const QvexPlatformScope platformScope;
    std::vector<Figure> figures;
    if (!QvexDrawableTarget(target) || !ReadFigures(path, &figures)) return FALSE;
    return Fill(target, figures, clip, brush, brushOrigin, mix, options);
}

BOOL EngStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* attrs, MIX mix) {
    const QvexPlatformScope platformScope;
    std::vector<Figure> figures;
    if (!QvexDrawableTarget(target) || !ReadFigures(path, &figures)) return FALSE;
    return Stroke(target, figures, clip, xform, brush, brushOrigin, attrs, mix);
}

BOOL EngStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options) {
    const QvexPlatformScope platformScope;
    std::vector<Figure> figures;
    if (!QvexDrawableTarget(target) || !ReadFigures(path, &figures)) return FALSE;
    // Check both brushes first, so that a refused stroke leaves no fill behind.
    QvexPattern probe;
    if (!BrushForMix(target, fillBrush, brushOrigin, mix, &probe) ||
        !BrushForMix(target, strokeBrush, brushOrigin, mix, &probe) ||
        (options != FP_ALTERNATEMODE && options != FP_WINDINGMODE)) {
        return FALSE;
    }
    double width = StrokeWidth(attrs, xform);
    if (!std::isfinite(width) || width < 0) return FALSE;
    if (!Fill(target, figures, clip, fillBrush, brushOrigin, mix, options)) return FALSE;
    return Stroke(target, figures, clip, xform, strokeBrush, brushOrigin, attrs, mix);
}
