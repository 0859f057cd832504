// Engine objects of drawing: colour translations, clips, paths, brushes and
// transforms, with the services a driver calls on them. The host and tests build
// them through eng_objects.h; a driver only ever reads them.

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/eng_internal.h"
#include "platform/eng_objects.h"
#include "platform/eng_registry.h"

namespace {

// Builds the engine-side objects behind the drawing structures a driver receives, and answers the
// services called on them. Each object embeds its public structure next to private state, and a
// typed table owns it and finds it again from the public pointer. Path and clip enumerations keep
// a cursor in the object, so a start call or a change resets what the next enumeration call
// returns. Path edits only update counts and mark the batches stale; the points are cut into
// batches when they are next enumerated. Brush realization runs through the driver: the engine
// calls its hook, which calls back for memory that the brush then owns.
struct EngXlate {
    XLATEOBJ pub{};
    // Owns the storage that pub.pulXlate points into, so it must not be resized once that pointer
    // is set.
    std::vector<ULONG> table;
};

// The public part carries only bounds and complexity. A trivial clip keeps rects empty, so it
// enumerates nothing and has no path.
struct EngClip {
    CLIPOBJ pub{};
    std::vector<RECTL> rects;
    std::vector<RECTL> order;  // the rectangles of the enumeration in progress
    size_t cursor = 0;
};

// Consecutive points of one kind. A Bézier run holds a multiple of three points, because
// QvexPathBeziersTo drops any remainder.
struct PathRun {
    bool bezier;
    std::vector<POINTFIX> points;
};

// One sub-path. The start point is kept apart from the runs because it opens the figure and does
// not count as a curve.
struct PathFigure {
    POINTFIX start;
    std::vector<PathRun> runs;
    bool closed = false;
};

// One PATHDATA to be handed out. Its points must stay in place while a caller may still read them,
// since PATHOBJ_bEnum returns a pointer to them and not a copy.
struct PathBatch {
    FLONG flags;
    std::vector<POINTFIX> points;
};

// A path has two possible sources, figures or explicitBatches; once one explicit batch exists, the
// figures are neither enumerated, counted nor measured. The cursor indexes batches, so it means
// nothing after these are cut again.
struct EngPath {
    PATHOBJ pub{};
    // Zero means no limit on the size of a batch.
    ULONG batchPoints = 0;
    std::vector<PathFigure> figures;
    std::vector<PathBatch> explicitBatches;
    std::vector<PathBatch> batches;  // what the enumeration hands out
    bool batchesStale = false;       // cut again before the next enumeration
    size_t cursor = 0;
    // The curves of the figures before the last one, which no longer change.
    ULONG earlierCurves = 0;
    bool earlierBeziers = false;
};

// The target, pattern and xlate are borrowed and not freed with the brush. Only realization is
// owned, and pub.pvRbrush is either null or points to it, unless a driver writes the field itself.
struct EngBrush {
    BRUSHOBJ pub{};
    HSURF target = nullptr;
    HSURF pattern = nullptr;
    // HS_DDI_MAX stands for no hatch style; pattern brushes pass it on to the hook as well.
    ULONG hatch = HS_DDI_MAX;
    XLATEOBJ* xlate = nullptr;
    std::unique_ptr<BYTE[]> realization;
    ULONG realizeCount = 0;
};

struct EngXform {
    XFORMOBJ pub{};
    XFORML matrix{};
};

// Each table owns its objects and maps the public pointer back to the private structure. Callers
// must test the result of Find for null before use.
QvexObjectTable<XLATEOBJ, EngXlate> xlates;
QvexObjectTable<CLIPOBJ, EngClip> clips;
QvexObjectTable<PATHOBJ, EngPath> paths;
QvexObjectTable<BRUSHOBJ, EngBrush> brushes;
QvexObjectTable<XFORMOBJ, EngXform> xforms;
QvexFailSwitch rbrushFailure;
std::atomic<bool> xformReadsFail{false};

// Cuts the figures of `path` into batches: a sub-path opens with its start point
// (alone when Béziers follow, so every Bézier batch holds whole curves), runs of
// one kind fill batches of at most the path's batch size, and the last batch of a
// figure ends the sub-path.
void BuildBatches(EngPath* path) {
    path->batches.clear();
    // Explicit batches are copied unchanged: neither the batch size nor the sub-path flags are
    // applied to them.
    if (!path->explicitBatches.empty()) {
        path->batches = path->explicitBatches;
        return;
    }
    ULONG lineLimit = path->batchPoints == 0 ? 0xFFFFFFFF : path->batchPoints;
    // Rounded down to a multiple of three so that no curve is split, but never below one curve. A
    // batch size of 8 gives 6, and 2 gives 3, which exceeds the requested size.
    ULONG bezierLimit = lineLimit < 3 ? 3 : lineLimit / 3 * 3;
    path->batches.reserve(path->figures.size());
    for (const PathFigure& figure : path->figures) {
        // Room for the points a batch can still take, so that it is not grown point by point.
        size_t left = 1;
        for (const PathRun& run : figure.runs) left += run.points.size();
        // Only this first batch carries PD_BEGINSUBPATH; the ones that replace it below start with
        // other flags.
        PathBatch current{PD_BEGINSUBPATH, {}};
        current.points.reserve(std::min<size_t>(left, std::max(lineLimit, bezierLimit)));
        current.points.push_back(figure.start);
        --left;
        bool first = true;
        for (const PathRun& run : figure.runs) {
            ULONG limit = run.bezier ? bezierLimit : lineLimit;
            size_t at = 0;
            while (at < run.points.size()) {
                // True only until the first points of the figure are placed. With a batch size of
                // 4, a start and six line points give batches of 4 and 3 points; a start and two
                // curves give batches of 1, 3 and 3.
                bool joins = first && !run.bezier;  // lines share the start's batch
                // Also taken when the start point alone fills the batch, as with a batch size of
                // 1. Each later pass lands here too, because a batch is full or the kind of run
                // has changed.
                if (!joins || current.points.size() >= limit) {
                    if (!current.points.empty()) path->batches.push_back(std::move(current));
                    current = PathBatch{run.bezier ? FLONG(PD_BEZIERS) : 0, {}};
                    current.points.reserve(std::min<size_t>(left, limit));
                }
                first = false;
                while (at < run.points.size() && current.points.size() < limit) {
                    current.points.push_back(run.points[at++]);
                    --left;
                }
            }
            first = false;
        }
        // The last batch is still held in current, so the closing flags can be added before it is
        // stored. A figure that fits in one batch gets both the begin and end flags.
        current.flags |= PD_ENDSUBPATH | (figure.closed ? FLONG(PD_CLOSEFIGURE) : 0);
        path->batches.push_back(std::move(current));
    }
}

// Adds the curves of `figure` to *curves, and whether it has Beziers to *beziers.
void CountFigure(const PathFigure& figure, ULONG* curves, bool* beziers) {
    for (const PathRun& run : figure.runs) {
        ULONG points = static_cast<ULONG>(run.points.size());
        *curves += run.bezier ? points / 3 : points;
        *beziers = *beziers || run.bezier;
    }
}

// Recounts the curves and flags of `path` after a change. Only the last figure
// changes, so the figures before it are counted once, when it is started.
void UpdatePathCounts(EngPath* path) {
    // Totals are built in locals and stored at the end, so the earlier counts stay untouched and
    // repeated calls do not add up twice.
    ULONG curves = 0;
    bool beziers = false;
    if (!path->explicitBatches.empty()) {
        for (const PathBatch& batch : path->explicitBatches) {
            ULONG points = static_cast<ULONG>(batch.points.size());
            // The first point of a sub-path is where it starts, not a curve. A Bézier batch that
            // begins a sub-path with 4 points therefore counts 3 / 3 = 1 curve.
            if ((batch.flags & PD_BEGINSUBPATH) && points > 0) --points;
            if (batch.flags & PD_BEZIERS) {
                beziers = true;
                curves += points / 3;
            } else {
                curves += points;
            }
        }
    } else {
        // The last figure is counted afresh on each call because it can still grow; its curves
        // must not be in earlierCurves yet.
        curves = path->earlierCurves;
        beziers = path->earlierBeziers;
        if (!path->figures.empty()) CountFigure(path->figures.back(), &curves, &beziers);
    }
    path->pub.cCurves = curves;
    path->pub.fl = beziers ? FLONG(PO_BEZIERS) : 0u;
    // Cut lazily: a path built point by point would otherwise be cut again at every step.
    path->batchesStale = true;
    // A change moves the batch boundaries, so an enumeration in progress starts over from the
    // first batch.
    path->cursor = 0;
}

// The batches of `path`, cut again when it changed since they were last cut.
std::vector<PathBatch>& Batches(EngPath* path) {
    if (path->batchesStale) {
        BuildBatches(path);
        path->batchesStale = false;
    }
    return path->batches;
}

// Appends points of one kind to the open figure of `path`.
void AppendRun(PATHOBJ* handle, const POINTFIX* points, ULONG count, bool bezier) {
    EngPath* path = paths.Find(handle);
    // Points need an open figure, so lines or curves added before any QvexPathMoveTo are ignored.
    if (path == nullptr || points == nullptr || count == 0 || path->figures.empty()) return;
    PathFigure& figure = path->figures.back();
    // Points of the same kind extend the last run, so several small calls give the same batches as
    // one large call.
    if (figure.runs.empty() || figure.runs.back().bezier != bezier) figure.runs.push_back({bezier, {}});
    figure.runs.back().points.insert(figure.runs.back().points.end(), points, points + count);
    UpdatePathCounts(path);
}

// Answers whether rectangle `a` comes before `b` in enumeration direction `direction`.
bool RectBefore(const RECTL& a, const RECTL& b, ULONG direction) {
    // Rows are compared first and columns only within equal tops. For CD_LEFTDOWN, a rectangle at
    // top 0, left 50 comes before one at top 0, left 10, and both come before any at top 20.
    bool down = direction == CD_RIGHTDOWN || direction == CD_LEFTDOWN;
    bool right = direction == CD_RIGHTDOWN || direction == CD_RIGHTUP;
    if (a.top != b.top) return down ? a.top < b.top : a.top > b.top;
    return right ? a.left < b.left : a.left > b.left;
}

}  // namespace

// ---------------------------------------------------------------------------
// Colour translations

XLATEOBJ* QvexCreateXlate(HPALETTE source, ULONG destinationFormat, FLONG extraFlags) {
    const QvexPlatformScope platformScope;
    ULONG mode = 0;
    std::vector<ULONG> entries;
    if (!QvexGetPalette(source, &mode, &entries)) return nullptr;
    auto object = std::make_unique<EngXlate>();
    // The source type is the mode of the palette itself, while the destination type is derived
    // from the format alone: BMF_16BPP and the values above it count as PAL_BGR.
    object->pub.iSrcType = static_cast<USHORT>(mode);
    object->pub.iDstType = static_cast<USHORT>(destinationFormat >= BMF_16BPP ? PAL_BGR : PAL_INDEXED);
    if (mode == PAL_INDEXED) {
        // The entries are moved before their size and address are taken, so both describe the
        // buffer that the object owns.
        object->table = std::move(entries);
        object->pub.flXlate = XO_TABLE | extraFlags;
        object->pub.cEntries = static_cast<ULONG>(object->table.size());
        object->pub.pulXlate = object->table.data();
    } else {
        object->pub.flXlate = XO_TRIVIAL | extraFlags;
    }
    return xlates.Add(std::move(object));
}

void QvexDeleteXlate(XLATEOBJ* xlate) {
    const QvexPlatformScope platformScope;
    xlates.Remove(xlate);
}

// Works on the public fields alone, without a table lookup. A null or trivial translation returns
// the colour unchanged, while an index past the table returns 0xFFFFFFFF; with 16 entries, 15 is
// the last valid index.
ULONG XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG color) {
    const QvexPlatformScope platformScope;
    if (xlate == nullptr || (xlate->flXlate & XO_TRIVIAL) || !(xlate->flXlate & XO_TABLE)) return color;
    if (xlate->pulXlate == nullptr || color >= xlate->cEntries) return 0xFFFFFFFF;
    return xlate->pulXlate[color];
}

// ---------------------------------------------------------------------------
// Clips

CLIPOBJ* QvexCreateClip(const RECTL* rects, ULONG count, ULONG uniq, RECTL bounds) {
    const QvexPlatformScope platformScope;
    auto object = std::make_unique<EngClip>();
    object->pub.iUniq = uniq;
    // The bounds argument is used only here. iFComplexity keeps its zero from initialization.
    if (count == 0 || rects == nullptr) {
        object->pub.iDComplexity = DC_TRIVIAL;
        object->pub.rclBounds = bounds;
    } else {
        object->rects.assign(rects, rects + count);
        // Starts from the first rectangle rather than from zeros, which would pull the origin into
        // the union.
        RECTL all = rects[0];
        for (ULONG i = 1; i < count; ++i) {
            all.left = std::min(all.left, rects[i].left);
            all.top = std::min(all.top, rects[i].top);
            all.right = std::max(all.right, rects[i].right);
            all.bottom = std::max(all.bottom, rects[i].bottom);
        }
        object->pub.rclBounds = all;
        object->pub.iDComplexity = count == 1 ? DC_RECT : DC_COMPLEX;
        // Two to four rectangles are DC_COMPLEX but still FC_RECT4; five or more are complex in
        // both fields.
        object->pub.iFComplexity = count == 1 ? FC_RECT : (count <= 4 ? FC_RECT4 : FC_COMPLEX);
    }
    object->pub.iMode = 0;  // TC_RECTANGLES
    return clips.Add(std::move(object));
}

void QvexDeleteClip(CLIPOBJ* clip) {
    const QvexPlatformScope platformScope;
    clips.Remove(clip);
}

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* handle, BOOL, ULONG type, ULONG direction, ULONG limit) {
    const QvexPlatformScope platformScope;
    EngClip* clip = clips.Find(handle);
    // A refused call returns before the order and cursor are touched, so an earlier enumeration
    // stays as it was.
    if (clip == nullptr || type != CT_RECTANGLES) return 0xFFFFFFFF;
    // Sorting works on a copy, so rects keeps its creation order for CD_ANY and for
    // CLIPOBJ_ppoGetPath.
    clip->order = clip->rects;
    if (direction != CD_ANY) {
        // The sort is stable, so rectangles with the same top and left keep the order they were
        // given in.
        std::stable_sort(clip->order.begin(), clip->order.end(),
                         [direction](const RECTL& a, const RECTL& b) { return RectBefore(a, b, direction); });
    }
    clip->cursor = 0;
    ULONG count = static_cast<ULONG>(clip->order.size());
    // The limit affects only this answer, not the enumeration. Ten rectangles with a limit of 4
    // return 0xFFFFFFFF, and CLIPOBJ_bEnum still hands out all ten.
    return limit == 0 || count <= limit ? count : 0xFFFFFFFF;
}

// Fills the buffer from the cursor on and returns TRUE while rectangles remain. The call that
// delivers the last ones returns FALSE, so a caller must process the buffer before testing the
// result.
BOOL CLIPOBJ_bEnum(CLIPOBJ* handle, ULONG size, ULONG* buffer) {
    const QvexPlatformScope platformScope;
    EngClip* clip = clips.Find(handle);
    if (clip == nullptr || buffer == nullptr || size < sizeof(ULONG)) return FALSE;
    // The caller's ENUMRECTS: a count, then as many rectangles as its size holds.
    size_t room = (size - sizeof(ULONG)) / sizeof(RECTL);
    BYTE* out = reinterpret_cast<BYTE*>(buffer);
    ULONG filled = 0;
    while (filled < room && clip->cursor < clip->order.size()) {
        std::memcpy(out + offsetof(ENUMRECTS, arcl) + filled * sizeof(RECTL), &clip->order[clip->cursor++],
                    sizeof(RECTL));
        ++filled;
    }
    std::memcpy(out, &filled, sizeof(ULONG));
    return clip->cursor < clip->order.size();
}

// Builds a new path with one closed figure per rectangle, in creation order. The caller owns it
// and frees it with EngDeletePath.
PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* handle) {
    const QvexPlatformScope platformScope;
    EngClip* clip = clips.Find(handle);
    if (clip == nullptr || clip->rects.empty()) return nullptr;
    // Four points per batch let each rectangle, a start and three corners, come out as a single
    // batch.
    PATHOBJ* path = QvexCreatePath(4);
    for (const RECTL& r : clip->rects) {
        // Path points are in sixteenths of a pixel, so pixel 10 becomes 160.
        QvexPathMoveTo(path, {r.left * 16, r.top * 16});
        POINTFIX corners[3] = {{r.right * 16, r.top * 16}, {r.right * 16, r.bottom * 16}, {r.left * 16, r.bottom * 16}};
        QvexPathLinesTo(path, corners, 3);
        QvexPathCloseFigure(path);
    }
    return path;
}

// ---------------------------------------------------------------------------
// Paths

PATHOBJ* QvexCreatePath(ULONG batchPoints) {
    const QvexPlatformScope platformScope;
    auto object = std::make_unique<EngPath>();
    object->batchPoints = batchPoints;
    return paths.Add(std::move(object));
}

void QvexPathMoveTo(PATHOBJ* handle, POINTFIX point) {
    const QvexPlatformScope platformScope;
    EngPath* path = paths.Find(handle);
    if (path == nullptr) return;
    // The figure that stops being the last is added to the earlier totals before the new one is
    // pushed. The other way round, the new empty figure would be counted and the finished one
    // lost.
    if (!path->figures.empty()) CountFigure(path->figures.back(), &path->earlierCurves, &path->earlierBeziers);
    path->figures.push_back(PathFigure{point, {}, false});
    UpdatePathCounts(path);
}

void QvexPathLinesTo(PATHOBJ* path, const POINTFIX* points, ULONG count) {
    const QvexPlatformScope platformScope;
    AppendRun(path, points, count, false);
}

void QvexPathBeziersTo(PATHOBJ* path, const POINTFIX* points, ULONG count) {
    const QvexPlatformScope platformScope;
    // Leftover points that do not make a whole curve are dropped: 7 points add two curves, and 2
    // points add nothing.
    AppendRun(path, points, count / 3 * 3, true);
}

void QvexPathCloseFigure(PATHOBJ* handle) {
    const QvexPlatformScope platformScope;
    EngPath* path = paths.Find(handle);
    if (path == nullptr || path->figures.empty()) return;
    // Closing adds no point and no curve; it only sets PD_CLOSEFIGURE on the figure's last batch.
    path->figures.back().closed = true;
    UpdatePathCounts(path);
}

void QvexPathAddPolygons(PATHOBJ* handle, const POINTFIX* points, ULONG figures, ULONG corners) {
    const QvexPlatformScope platformScope;
    EngPath* path = paths.Find(handle);
    if (path == nullptr || points == nullptr || figures == 0 || corners == 0) return;
    path->figures.reserve(path->figures.size() + figures);
    for (ULONG f = 0; f < figures; ++f) {
        // The product is computed as size_t so that large figure and corner counts do not wrap at
        // 32 bits where size_t is wider.
        const POINTFIX* first = points + size_t(f) * corners;
        // The same hand-over as in QvexPathMoveTo, done for each figure, so that at the end only
        // the last polygon is missing from the earlier totals.
        if (!path->figures.empty()) CountFigure(path->figures.back(), &path->earlierCurves, &path->earlierBeziers);
        PathFigure figure{first[0], {}, true};
        // With one corner the figure has a start and no runs. A triangle has a run of two points,
        // and its closing side comes from the closed flag.
        if (corners > 1) figure.runs.push_back(PathRun{false, std::vector<POINTFIX>(first + 1, first + corners)});
        path->figures.push_back(std::move(figure));
    }
    // One update after the loop is enough, because it adds just the last figure to the totals
    // gathered above.
    UpdatePathCounts(path);
}

void QvexPathAddBatch(PATHOBJ* handle, FLONG flags, const POINTFIX* points, ULONG count) {
    const QvexPlatformScope platformScope;
    EngPath* path = paths.Find(handle);
    if (path == nullptr) return;
    PathBatch batch{flags, {}};
    // Null points give an empty batch, which is still enumerated with its flags and a count of
    // zero.
    if (points != nullptr) batch.points.assign(points, points + count);
    path->explicitBatches.push_back(std::move(batch));
    UpdatePathCounts(path);
}

void EngDeletePath(PATHOBJ* path) {
    const QvexPlatformScope platformScope;
    paths.Remove(path);
}

void PATHOBJ_vEnumStart(PATHOBJ* handle) {
    const QvexPlatformScope platformScope;
    EngPath* path = paths.Find(handle);
    // Only rewinds; the batches are cut again by the next PATHOBJ_bEnum if the path has changed.
    if (path != nullptr) path->cursor = 0;
}

// Returns TRUE while more batches follow, so the last batch arrives together with FALSE. A path
// with nothing left also returns FALSE but leaves a count of zero, which is how a caller tells the
// two apart.
BOOL PATHOBJ_bEnum(PATHOBJ* handle, PATHDATA* data) {
    const QvexPlatformScope platformScope;
    if (data == nullptr) return FALSE;
    *data = PATHDATA{0, 0, nullptr};
    EngPath* path = paths.Find(handle);
    if (path == nullptr) return FALSE;
    std::vector<PathBatch>& batches = Batches(path);
    if (path->cursor >= batches.size()) return FALSE;
    PathBatch& batch = batches[path->cursor++];
    data->flags = batch.flags;
    data->count = static_cast<ULONG>(batch.points.size());
    // Points into the path's own storage. It stays valid until the path is deleted or is
    // enumerated again after a change.
    data->pptfx = batch.points.data();
    return path->cursor < batches.size();
}

void PATHOBJ_vGetBounds(PATHOBJ* handle, RECTFX* bounds) {
    const QvexPlatformScope platformScope;
    if (bounds == nullptr) return;
    *bounds = RECTFX{0, 0, 0, 0};
    EngPath* path = paths.Find(handle);
    if (path == nullptr) return;
    // The first point replaces the zero rectangle; otherwise the origin would be part of the
    // bounds of every path. A path without points keeps the zeros.
    bool any = false;
    auto take = [&](const POINTFIX& p) {
        if (!any) {
            *bounds = RECTFX{p.x, p.y, p.x, p.y};
            any = true;
        }
        bounds->xLeft = std::min(bounds->xLeft, p.x);
        bounds->yTop = std::min(bounds->yTop, p.y);
        bounds->xRight = std::max(bounds->xRight, p.x);
        bounds->yBottom = std::max(bounds->yBottom, p.y);
    };
    // The batches hold exactly these points, so the bounds need not cut them.
    if (!path->explicitBatches.empty()) {
        for (const PathBatch& batch : path->explicitBatches)
            for (const POINTFIX& p : batch.points) take(p);
        return;
    }
    // Bézier control points are included, so the box can be larger than the curve itself. The
    // right and bottom edges are the largest coordinates, with nothing added.
    for (const PathFigure& figure : path->figures) {
        take(figure.start);
        for (const PathRun& run : figure.runs)
            for (const POINTFIX& p : run.points) take(p);
    }
}

// ---------------------------------------------------------------------------
// Brushes

BRUSHOBJ* QvexCreateSolidBrush(ULONG color, FLONG colorType) {
    const QvexPlatformScope platformScope;
    auto object = std::make_unique<EngBrush>();
    object->pub.iSolidColor = color;
    object->pub.flColorType = colorType;
    return brushes.Add(std::move(object));
}

// A brush that the driver realizes: a hatch style, or a pattern surface.
static BRUSHOBJ* NewRealizedBrush(HSURF target, HSURF pattern, ULONG hatch, XLATEOBJ* xlate, FLONG colorType) {
    auto object = std::make_unique<EngBrush>();
    // 0xFFFFFFFF marks a brush without a solid colour; BRUSHOBJ_ulGetBrushColor returns it as it
    // stands.
    object->pub.iSolidColor = 0xFFFFFFFF;
    object->pub.flColorType = colorType;
    object->target = target;
    object->pattern = pattern;
    object->hatch = hatch;
    object->xlate = xlate;
    return brushes.Add(std::move(object));
}

BRUSHOBJ* QvexCreateHatchBrush(HSURF target, ULONG hatch, XLATEOBJ* xlate, FLONG colorType) {
    const QvexPlatformScope platformScope;
    return NewRealizedBrush(target, nullptr, hatch, xlate, colorType);
}

BRUSHOBJ* QvexCreatePatternBrush(HSURF target, HSURF pattern, XLATEOBJ* xlate, FLONG colorType) {
    const QvexPlatformScope platformScope;
    return NewRealizedBrush(target, pattern, HS_DDI_MAX, xlate, colorType);
}

ULONG QvexBrushRealizeCount(BRUSHOBJ* handle) {
    const QvexPlatformScope platformScope;
    EngBrush* brush = brushes.Find(handle);
    return brush ? brush->realizeCount : 0;
}

void QvexDeleteBrush(BRUSHOBJ* brush) {
    const QvexPlatformScope platformScope;
    brushes.Remove(brush);
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* handle) {
    const QvexPlatformScope platformScope;
    EngBrush* brush = brushes.Find(handle);
    if (brush == nullptr) return nullptr;
    // A finished realization is reused, so the driver hook runs again only while pvRbrush is null,
    // for instance after a failed attempt.
    if (brush->pub.pvRbrush != nullptr) return brush->pub.pvRbrush;
    SURFOBJ* target = QvexSurfaceObjectOf(brush->target);
    if (target == nullptr) return nullptr;
    // Hooks are kept untyped, as the table gives them; void (*)() carries the cast.
    using RealizeBrush = BOOL (*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);
    // The hook comes from the device of the target surface, so a target that cannot be resolved
    // gives no realization.
    PFN hook = QvexEngineDeviceHook(target->hdev, INDEX_DrvRealizeBrush);
    if (hook == nullptr) return nullptr;
    SURFOBJ* pattern = brush->pattern ? QvexSurfaceObjectOf(brush->pattern) : nullptr;
    // Counted before the call, so attempts that the driver refuses are included.
    ++brush->realizeCount;
    // During this call the driver is expected to call BRUSHOBJ_pvAllocRbrush on the same brush,
    // which sets pvRbrush. A hook that returns TRUE without doing so leaves it null, and this
    // function returns null.
    BOOL realized = QvexCallOut(reinterpret_cast<RealizeBrush>(reinterpret_cast<void (*)()>(hook)), &brush->pub, target,
                                pattern, nullptr, brush->xlate, brush->hatch);
    if (!realized) {
        // The driver may have allocated before failing. The block and the pointer are dropped
        // together, so a half-filled realization is not reused.
        brush->realization.reset();
        brush->pub.pvRbrush = nullptr;
    }
    return brush->pub.pvRbrush;
}

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* handle, ULONG size) {
    const QvexPlatformScope platformScope;
    EngBrush* brush = brushes.Find(handle);
    // The failure switch is tested last, so calls with an unknown brush or a zero size do not
    // reach it.
    if (brush == nullptr || size == 0 || rbrushFailure.Fires()) return nullptr;
    // The block is zeroed, and a lack of memory yields null instead of an exception passing into
    // the driver.
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]());
    if (!block) return nullptr;
    // Frees any earlier block, so pointers from a previous allocation for this brush become
    // invalid. Failures above return before this and leave the earlier block in place.
    brush->realization = std::move(block);
    brush->pub.pvRbrush = brush->realization.get();
    return brush->pub.pvRbrush;
}

// On false the three outputs are left unwritten, so callers must check the result first. The
// outputs themselves must not be null.
bool QvexBrushSource(BRUSHOBJ* handle, HSURF* pattern, ULONG* hatch, XLATEOBJ** xlate) {
    const QvexPlatformScope platformScope;
    EngBrush* brush = brushes.Find(handle);
    if (brush == nullptr) return false;
    *pattern = brush->pattern;
    *hatch = brush->hatch;
    *xlate = brush->xlate;
    return true;
}

ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* brush) {
    const QvexPlatformScope platformScope;
    return brush ? brush->iSolidColor : 0xFFFFFFFF;
}

// ---------------------------------------------------------------------------
// Transforms

XFORMOBJ* QvexCreateXform(const XFORML& matrix) {
    const QvexPlatformScope platformScope;
    auto object = std::make_unique<EngXform>();
    object->matrix = matrix;
    return xforms.Add(std::move(object));
}

void QvexDeleteXform(XFORMOBJ* xform) {
    const QvexPlatformScope platformScope;
    xforms.Remove(xform);
}

ULONG XFORMOBJ_iGetXform(XFORMOBJ* handle, XFORML* out) {
    const QvexPlatformScope platformScope;
    EngXform* xform = xforms.Find(handle);
    if (xform == nullptr || xformReadsFail.load()) return DDI_ERROR;
    const XFORML& m = xform->matrix;
    if (out != nullptr) *out = m;
    // Tests run from the most general class down, and the first match wins. A matrix with eM11 = 2
    // and eDx = 5 is GX_SCALE, because offsets are looked at only when both scales are exactly 1.
    if (m.eM12 != 0.0f || m.eM21 != 0.0f) return GX_GENERAL;
    if (m.eM11 != 1.0f || m.eM22 != 1.0f) return GX_SCALE;
    if (m.eDx != 0.0f || m.eDy != 0.0f) return GX_OFFSET;
    return GX_IDENTITY;
}

ULONG XFORMOBJ_iGetFloatObjXform(XFORMOBJ* handle, FLOATOBJ_XFORM* out) {
    const QvexPlatformScope platformScope;
    XFORML m;
    ULONG complexity = XFORMOBJ_iGetXform(handle, &m);
    // Must return before m is read, since a failed read leaves it unset.
    if (complexity == DDI_ERROR) return DDI_ERROR;
    if (out != nullptr) *out = FLOATOBJ_XFORM{m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy};
    return complexity;
}

void QvexFailNthRbrushAllocation(unsigned n) {
    const QvexPlatformScope platformScope;
    // Counts down over allocations from now on: 1 fails the next one and 0 disarms the switch.
    rbrushFailure.countdown.store(n);
}

void QvexFailXformReads(bool fail) {
    const QvexPlatformScope platformScope;
    xformReadsFail.store(fail);
}

void QvexResetEngineObjects() {
    const QvexPlatformScope platformScope;
    // Brushes go first because they hold borrowed pointers to translations, which are cleared
    // next. All handles made earlier are invalid afterwards.
    brushes.Clear();
    xlates.Clear();
    clips.Clear();
    paths.Clear();
    xforms.Clear();
    rbrushFailure.countdown.store(0);
    xformReadsFail.store(false);
}
