// Paths and arcs on a context: between BeginPath and EndPath, lines, arcs and text
// are kept as outline segments instead of being drawn, and StrokePath draws them
// with the current pen, which is how outlined text is made.

#include <cmath>

#include "platform/allocation_scope.h"
#include "platform/gdi_internal.h"

namespace {

// The points of an elliptical arc: from the ray towards (xs, ys) counter-clockwise
// to the ray towards (xe, ye), in steps short enough to look round.
std::vector<POINT> ArcPoints(INT left, INT top, INT right, INT bottom, INT xs, INT ys, INT xe, INT ye) {
    double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
    // The parameter of the ellipse point on the ray towards (x, y); y grows down.
    auto parameter = [&](INT x, INT y) { return std::atan2(-(y - cy) * rx, (x - cx) * ry); };
    constexpr double kTurn = 2 * 3.14159265358979323846;
    double from = parameter(xs, ys), to = parameter(xe, ye);
    double sweep = to - from;
    while (sweep <= 0) sweep += kTurn;
    if (xs == xe && ys == ye) sweep = kTurn;
    int steps = std::max(8, static_cast<int>(sweep * std::max(rx, ry) / 2));
    std::vector<POINT> points;
    for (int i = 0; i <= steps; ++i) {
        double t = from + sweep * i / steps;
        POINT p{static_cast<LONG>(std::lround(cx + rx * std::cos(t))), static_cast<LONG>(std::lround(cy - ry * std::sin(t)))};
        if (points.empty() || p.x != points.back().x || p.y != points.back().y) points.push_back(p);
    }
    return points;
}

}  // namespace

void QvexPathAddLine(GdiDc* dc, POINT a, POINT b) {
    const QvexPlatformScope platformScope;
    dc->path.emplace_back(a, b);
}

BOOL BeginPath(HDC handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    dc->path.clear();
    dc->pathState = GdiDc::kPathOpen;
    return TRUE;
}

BOOL EndPath(HDC handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || dc->pathState != GdiDc::kPathOpen) {
        SetLastError(dc ? ERROR_CAN_NOT_COMPLETE : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    dc->pathState = GdiDc::kPathClosed;
    return TRUE;
}

BOOL StrokePath(HDC handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc || dc->pathState != GdiDc::kPathClosed) {
        SetLastError(dc ? ERROR_CAN_NOT_COMPLETE : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    for (const auto& [a, b] : dc->path) QvexDcPenSegment(dc.get(), a, b);
    dc->path.clear();
    dc->pathState = GdiDc::kNoPath;
    return TRUE;
}

BOOL Arc(HDC handle, INT left, INT top, INT right, INT bottom, INT xStart, INT yStart, INT xEnd, INT yEnd) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::recursive_mutex> guard(QvexGdiLock());
    std::shared_ptr<GdiDc> dc = QvexFindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<POINT> points = ArcPoints(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    for (size_t i = 1; i < points.size(); ++i) {
        if (dc->pathState == GdiDc::kPathOpen) QvexPathAddLine(dc.get(), points[i - 1], points[i]);
        else QvexDcPenSegment(dc.get(), points[i - 1], points[i]);
    }
    return TRUE;
}
