// The print-job host's drawing: engine objects built from an operation's data, each
// operation handed to the hook the surface hooks or to the engine's own routine, a
// refused path carried out as a blit through a clip region of its pixels, and the
// band loop that replays a banded page band by band.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/allocation_scope.h"
#include "platform/eng_draw.h"
#include "platform/eng_host.h"
#include "platform/eng_host_internal.h"

namespace {

// Most bands a page may have before the host gives up on the driver's origins.
constexpr int kMostBands = 65536;

RECTL Shifted(const RECTL& r, LONG dx, LONG dy) {
    return RECTL{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The overlap of `a` and `b`; false when it is empty.
bool Overlap(const RECTL& a, const RECTL& b, RECTL* out) {
    // Right and bottom edges are exclusive, so rectangles that merely touch give an empty result.
    // `*out` is left as it was when the answer is false.
    RECTL r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *out = r;
    return true;
}

// The operation moved by (dx, dy): everything that lies on the page moves, the
// source and mask points stay.
QvexDrawOp Translated(const QvexDrawOp& op, LONG dx, LONG dy) {
    // Starts from a full copy, so a field not listed below (source, mask, line, transform, mix)
    // goes through unmoved. A new field holding page coordinates must be shifted here too, or it
    // would stay put from band to band.
    QvexDrawOp out = op;
    for (RECTL& r : out.clip) r = Shifted(r, dx, dy);
    out.target = Shifted(op.target, dx, dy);
    for (QvexPathStep& step : out.path) {
        // Path points are in sixteenths of a pixel: a shift of -100 pixels is -1600 units.
        for (POINTFIX& p : step.points) p = POINTFIX{p.x + dx * 16, p.y + dy * 16};
    }
    // Brush origins move with the page, so that a pattern or hatch keeps its phase across the seam
    // between two bands.
    for (QvexBrushSpec* brush : {&out.brush, &out.fillBrush, &out.opaqueBrush}) {
        brush->origin = POINTL{brush->origin.x + dx, brush->origin.y + dy};
    }
    for (POINTL& p : out.text.positions) p = POINTL{p.x + dx, p.y + dy};
    out.text.background = Shifted(op.text.background, dx, dy);
    out.opaque = Shifted(op.opaque, dx, dy);
    for (RECTL& r : out.extras) r = Shifted(r, dx, dy);
    return out;
}

// The clip rectangles of `op` on a band (its clip cut to the band, or the band), or
// as given without a band. False when nothing of the operation can show.
bool ClipRects(const QvexDrawOp& op, const RECTL* band, std::vector<RECTL>* out) {
    // An empty list returned with true means unclipped, and that happens only without a band. With
    // a band, a true result has at least one rectangle in it, so "clipped to nothing" and "not
    // clipped" cannot be confused.
    out->clear();
    if (band == nullptr) {
        *out = op.clip;
        return true;
    }
    if (op.clip.empty()) {
        out->push_back(*band);
        return true;
    }
    // The band is compared in the same coordinates as the clip, so `op` must already have been
    // through Translated.
    for (const RECTL& r : op.clip) {
        RECTL cut;
        if (Overlap(r, *band, &cut)) out->push_back(cut);
    }
    return !out->empty();
}

// The ROP3 of binary raster code `r2` (the pen as pattern); R2_COPYPEN for a code
// that is none.
ULONG Rop3OfMix(ULONG r2) {
    // Zero is out of range too, since the codes run from R2_BLACK (1) to R2_WHITE (16).
    if (r2 < R2_BLACK || r2 > R2_WHITE) r2 = R2_COPYPEN;
    // Less one, the code is a four-bit truth table indexed by pen and destination. A ROP3 is an
    // eight-bit table indexed by pattern (bit 2), source (bit 1) and destination (bit 0), so each
    // entry is copied to both values of the source bit. R2_COPYPEN is 13: the code is 1100 binary,
    // set wherever the pen is 1, which sets bits 4 to 7 and gives 0xF0.
    ULONG code = r2 - 1, rop3 = 0;
    for (ULONG i = 0; i < 8; ++i) {
        ULONG pen = (i >> 2) & 1, destination = i & 1;
        if ((code >> ((pen << 1) | destination)) & 1) rop3 |= 1u << i;
    }
    return rop3;
}

// The ROP4 a mix draws with: the foreground code, and the background code (the
// foreground's when the mix has none).
ROP4 Rop4OfMix(MIX mix) {
    // The low byte of the mix is the foreground code and the next byte the background code. 0x0D0D
    // gives 0xF0F0, 0x000D gives the same, and 0x0B0D, whose background is R2_NOP, gives 0xAAF0.
    ULONG foreground = Rop3OfMix(mix & 0xFF);
    ULONG background = (mix >> 8) & 0xFF ? Rop3OfMix((mix >> 8) & 0xFF) : foreground;
    return foreground | background << 8;
}

// The engine objects of one operation, freed together when it is done.
struct OpObjects {
    // Each builder below adds what it makes to one of these lists, and the pointers it returns
    // stay valid until this object goes out of scope. Callers neither free them nor keep them
    // longer.
    std::vector<HSURF> surfaces;
    std::vector<HPALETTE> palettes;
    std::vector<XLATEOBJ*> xlates;
    std::vector<BRUSHOBJ*> brushes;
    std::vector<CLIPOBJ*> clips;
    std::vector<PATHOBJ*> paths;
    std::vector<XFORMOBJ*> xforms;
    std::vector<STROBJ*> strings;
    std::vector<FONTOBJ*> fonts;
    // Kept as members because the pointer from Line leads to `line`, which in turn points into
    // `style`. There is room for one set of line attributes, so a second call to Line overwrites
    // the first.
    LINEATTRS line{};
    std::vector<FLOAT_LONG> style;

    OpObjects() = default;
    // A copy would hold the same handles and free them a second time.
    OpObjects(const OpObjects&) = delete;
    OpObjects& operator=(const OpObjects&) = delete;
    // Users go before what they were made from: brushes before their translations and pattern
    // surfaces, translations before their palettes. Surfaces go last.
    ~OpObjects() {
        for (STROBJ* s : strings) QvexDeleteString(s);
        for (FONTOBJ* f : fonts) QvexDeleteFont(f);
        for (BRUSHOBJ* b : brushes) QvexDeleteBrush(b);
        for (XLATEOBJ* x : xlates) QvexDeleteXlate(x);
        for (HPALETTE p : palettes) EngDeletePalette(p);
        for (CLIPOBJ* c : clips) QvexDeleteClip(c);
        for (PATHOBJ* p : paths) EngDeletePath(p);
        for (XFORMOBJ* x : xforms) QvexDeleteXform(x);
        for (HSURF s : surfaces) EngDeleteSurface(s);
    }

    // An engine bitmap holding `spec`'s bits; null when it cannot be made.
    SURFOBJ* Bitmap(const QvexBitmapSpec& spec) {
        // Bits that fill the whole bitmap are its bits, as an application's image
        // memory is (the drawing only reads a source); shorter ones are copied into a
        // bitmap of its own, the rest of it zeroed.
        const ULONGLONG rowBytes = (ULONGLONG(std::max<LONG>(spec.width, 0)) * QvexFormatBits(spec.format) + 31) / 32 * 4;
        // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, so 32 bytes a row. The
        // sum is done in 64 bits, so that large sizes do not wrap and pass for bits that fit.
        const bool whole = spec.width > 0 && spec.height > 0 && rowBytes * ULONGLONG(spec.height) <= spec.bits.size();
        // When `whole` is true the bitmap borrows the spec's memory, so the spec must outlive this
        // object and nothing may draw on the bitmap. Otherwise the engine allocates the memory
        // uncleared, because the copy below writes every byte of it.
        HBITMAP bitmap = EngCreateBitmap(SIZEL{spec.width, spec.height}, 0, spec.format, BMF_TOPDOWN | BMF_NOZEROINIT,
                                         whole ? const_cast<BYTE*>(spec.bits.data()) : nullptr);
        if (bitmap == nullptr) return nullptr;
        // Listed before it is locked, so that the destructor frees it even when the lock yields
        // null.
        surfaces.push_back(bitmap);
        SURFOBJ* object = EngLockSurface(bitmap);
        if (object == nullptr || whole) return object;
        // The smaller of the two sizes keeps the copy inside both buffers, and the tail the spec
        // does not reach is cleared, so no stray memory shows up in the drawing.
        const size_t copied = std::min<size_t>(object->cjBits, spec.bits.size());
        std::memcpy(object->pvBits, spec.bits.data(), copied);
        std::memset(static_cast<BYTE*>(object->pvBits) + copied, 0, object->cjBits - copied);
        return object;
    }
    // The translation of `spec`'s colours to a target of `targetFormat`.
    XLATEOBJ* Xlate(const QvexBitmapSpec& spec, ULONG targetFormat) {
        // A copy, because the palette call takes a pointer to colours that are not const.
        std::vector<ULONG> entries = spec.palette;
        // Without a palette the pixels carry their colours themselves and are described as BGR.
        // With one, the pixels are indexes into it.
        HPALETTE palette = entries.empty() ? EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0)
                                           : EngCreatePalette(PAL_INDEXED, ULONG(entries.size()), entries.data(), 0, 0, 0);
        if (palette == nullptr) return nullptr;
        // Listed at once, so the palette is freed even if the translation cannot be made.
        palettes.push_back(palette);
        XLATEOBJ* xlate = QvexCreateXlate(palette, targetFormat, 0);
        if (xlate != nullptr) xlates.push_back(xlate);
        return xlate;
    }
    // The brush of `spec` drawn on `target`; null for none.
    BRUSHOBJ* Brush(const QvexBrushSpec& spec, SURFOBJ* target) {
        BRUSHOBJ* brush = nullptr;
        // A kind that matches none of the three branches leaves the brush null.
        if (spec.kind == QvexBrushSpec::Solid) {
            brush = QvexCreateSolidBrush(spec.color, spec.colorType);
        } else if (spec.kind == QvexBrushSpec::Hatch) {
            // A hatch has no bitmap of its own, so a spec with only a palette is passed to Xlate,
            // which reads nothing else of it. Index 0 becomes the foreground colour and index 1
            // the background.
            QvexBitmapSpec colours;
            colours.palette = {spec.foreground, spec.background};
            brush = QvexCreateHatchBrush(target->hsurf, spec.hatch, Xlate(colours, target->iBitmapFormat),
                                         spec.colorType);
        } else if (spec.kind == QvexBrushSpec::Pattern) {
            // The pattern bitmap joins `surfaces`, so it lives as long as the brush made from it.
            SURFOBJ* pattern = Bitmap(spec.pattern);
            if (pattern == nullptr) return nullptr;
            brush = QvexCreatePatternBrush(target->hsurf, pattern->hsurf, Xlate(spec.pattern, target->iBitmapFormat),
                                           spec.colorType);
        }
        if (brush != nullptr) brushes.push_back(brush);
        return brush;
    }
    // A clip of `rects`: none gives a trivial clip over `bounds`.
    CLIPOBJ* Clip(const std::vector<RECTL>& rects, const RECTL& bounds) {
        // The third argument numbers the clips made by this object, starting at 1, so two clips of
        // one operation get different numbers.
        CLIPOBJ* clip = QvexCreateClip(rects.empty() ? nullptr : rects.data(), ULONG(rects.size()),
                                       ULONG(clips.size() + 1), bounds);
        clips.push_back(clip);
        return clip;
    }
    // The path of `spec`, enumerated in batches of `batch` points, moved by (dx, dy) pixels.
    PATHOBJ* Path(const QvexPathSpec& spec, ULONG batch, LONG dx = 0, LONG dy = 0) {
        PATHOBJ* path = QvexCreatePath(batch);
        paths.push_back(path);
        for (const QvexPathStep& step : spec) {
            std::vector<POINTFIX> points = step.points;
            // The shift is given in pixels, and the points count sixteenths. The move is made on a
            // copy, which leaves the operation fit for replay on the next band.
            for (POINTFIX& p : points) p = POINTFIX{p.x + dx * 16, p.y + dy * 16};
            switch (step.kind) {
            case QvexPathStep::MoveTo:
                // A move without a point is skipped, as there would be no first element to read.
                if (!points.empty()) QvexPathMoveTo(path, points[0]);
                break;
            case QvexPathStep::LinesTo: QvexPathLinesTo(path, points.data(), ULONG(points.size())); break;
            case QvexPathStep::BeziersTo: QvexPathBeziersTo(path, points.data(), ULONG(points.size())); break;
            case QvexPathStep::Close: QvexPathCloseFigure(path); break;
            }
        }
        return path;
    }
    XFORMOBJ* Xform(const XFORML& matrix) {
        XFORMOBJ* xform = QvexCreateXform(matrix);
        xforms.push_back(xform);
        return xform;
    }
    LINEATTRS* Line(const QvexLineSpec& spec) {
        // The style is copied first, because the attributes below take their count and pointer
        // from the copy.
        style = spec.style;
        line = LINEATTRS{spec.flags, spec.join, spec.endCap, spec.width, spec.miterLimit, ULONG(style.size()),
                         style.empty() ? nullptr : style.data(), FLOAT_LONG{0.0f}};
        // The dash state starts at zero for each operation, so a style begins at its first
        // element.
        line.elStyleState.l = 0;
        return &line;
    }
};

// The pixels `op`'s path covers (its area, or its stroke), rasterized by the
// engine's own routines, as rectangles: each row's runs, runs that repeat the row
// above merged with it. Only pixels inside `limit` count.
std::vector<RECTL> PathPixels(const QvexDrawOp& op, bool stroke, const RECTL& limit, ULONG batch) {
    // Holds the scratch path, mask and ink, all freed on return; the caller gets plain rectangles.
    // The operation's own mix, brush and clip play no part here, as the caller applies them in its
    // blit.
    OpObjects objects;
    RECTFX bounds;
    // The path is built twice: here in surface coordinates for its bounds, and later moved so that
    // the mask's corner is its origin.
    PATHOBJ_vGetBounds(objects.Path(op.path, batch), &bounds);
    double margin = 1.0;
    if (stroke) {
        // A line that is not geometric is taken as one pixel wide, and the transform does not
        // scale it.
        double width = 1.0;
        if (op.line.flags & LA_GEOMETRIC) {
            const XFORML& m = op.xform;
            // The square root of the determinant is the mean scale of the transform. Scales of 2
            // and 8 give 4, so a width of 3 becomes 12 pixels and the margin below 8.
            width = op.line.width.e * std::sqrt(std::fabs(double(m.eM11) * m.eM22 - double(m.eM12) * m.eM21));
        }
        // An infinite or NaN width must not reach the conversions to LONG below, where its result
        // would be undefined. The path then counts as covering nothing.
        if (!std::isfinite(width)) return {};
        margin = width / 2 + 2;
    }
    // Rounded outward, with one more on the right and bottom because those edges are exclusive.
    // For a fill, x from 40 to 80 sixteenths is 2.5 to 5 pixels, which gives 1 to 7.
    RECTL wanted = {LONG(std::floor(bounds.xLeft / 16.0 - margin)), LONG(std::floor(bounds.yTop / 16.0 - margin)),
                    LONG(std::ceil(bounds.xRight / 16.0 + margin)) + 1,
                    LONG(std::ceil(bounds.yBottom / 16.0 + margin)) + 1};
    RECTL area;
    // Cutting to `limit` first keeps the mask no larger than the surface, however far the path
    // reaches, and makes sure its size is not empty.
    if (!Overlap(wanted, limit, &area)) return {};
    // BMF_NOZEROINIT is left out on purpose here: the mask must start all zero, because the
    // drawing sets only the covered pixels.
    HBITMAP handle = EngCreateBitmap(SIZEL{area.right - area.left, area.bottom - area.top}, 0, BMF_1BPP,
                                     BMF_TOPDOWN, nullptr);
    if (handle == nullptr) return {};
    objects.surfaces.push_back(handle);
    SURFOBJ* mask = EngLockSurface(handle);
    // Moved by the corner of `area`, so mask pixel (0, 0) stands for surface pixel (area.left,
    // area.top). The runs below add the corner back.
    PATHOBJ* path = objects.Path(op.path, batch, -area.left, -area.top);
    // Colour 1 with R2_COPYPEN turns every covered pixel's bit on, whatever colour the operation
    // itself uses.
    BRUSHOBJ* ink = QvexCreateSolidBrush(1, 0);
    objects.brushes.push_back(ink);
    if (stroke) {
        EngStrokePath(mask, path, nullptr, objects.Xform(op.xform), ink, nullptr, objects.Line(op.line), R2_COPYPEN);
    } else {
        EngFillPath(mask, path, nullptr, ink, nullptr, R2_COPYPEN, op.fillMode);
    }
    std::vector<RECTL> rects;
    // `open` holds the rectangles that reach down to the row above and `next` those that reach
    // this row. They are indexes, since pointers into `rects` would break when it grows.
    std::vector<size_t> open, next;
    const BYTE* base = static_cast<const BYTE*>(mask->pvScan0);
    for (LONG y = 0; y < mask->sizlBitmap.cy; ++y) {
        const BYTE* row = base + static_cast<ptrdiff_t>(y) * mask->lDelta;
        next.clear();
        for (LONG x = 0; x < mask->sizlBitmap.cx;) {
            // The leftmost pixel is the top bit of its byte: x = 10 is bit 5 of byte 1.
            if (!((row[x / 8] >> (7 - x % 8)) & 1)) {
                ++x;
                continue;
            }
            LONG start = x;
            while (x < mask->sizlBitmap.cx && ((row[x / 8] >> (7 - x % 8)) & 1)) ++x;
            RECTL run = {area.left + start, area.top + y, area.left + x, area.top + y + 1};
            // Both edges must match for a run to extend the rectangle above it. Runs from 10 to 20
            // on rows 5 and 6 become {10, 5, 20, 7}; a run from 10 to 21 on row 7 starts a new
            // rectangle.
            auto same = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return rects[i].left == run.left && rects[i].right == run.right;
            });
            if (same != open.end()) {
                rects[*same].bottom = run.bottom;
                next.push_back(*same);
            } else {
                next.push_back(rects.size());
                rects.push_back(run);
            }
        }
        // A row without runs leaves `open` empty, so an equal run further down starts afresh
        // instead of bridging the gap.
        open.swap(next);
    }
    return rects;
}

}  // namespace

// Paints the path's pixels with `brushSpec` by one blit, whose clip is those pixels cut to the
// operation's clip and the band. It takes the driver's DrvBitBlt when that is hooked and EngBitBlt
// otherwise. `stroke` picks the outline over the area.
bool QvexPrintHost::FillRefusedPath(SURFOBJ* surface, const QvexDrawOp& op, bool stroke, const QvexBrushSpec& brushSpec,
                                    const RECTL* band) {
    const QvexPlatformScope platformScope;
    RECTL limit = {0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
    std::vector<RECTL> pixels = PathPixels(op, stroke, limit, options_.pathBatchPoints);
    std::vector<RECTL> clipRects;
    // Being clipped away entirely is success, not failure.
    if (!ClipRects(op, band, &clipRects)) return true;
    std::vector<RECTL> region;
    for (const RECTL& p : pixels) {
        // The list is empty only when there is neither a clip nor a band, so the pixels are taken
        // uncut.
        if (clipRects.empty()) {
            region.push_back(p);
            continue;
        }
        for (const RECTL& c : clipRects) {
            RECTL cut;
            if (Overlap(p, c, &cut)) region.push_back(cut);
        }
    }
    // This return has to come before Clip, which turns an empty list into a trivial clip, and
    // before `region[0]` is read.
    if (region.empty()) return true;  // nothing of the path shows
    // The smallest rectangle around the region serves both as the clip's bounds and as the blit's
    // target.
    RECTL bounds = region[0];
    for (const RECTL& r : region) {
        bounds = RECTL{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                       std::max(bounds.bottom, r.bottom)};
    }
    OpObjects objects;
    CLIPOBJ* clip = objects.Clip(region, bounds);
    BRUSHOBJ* brush = objects.Brush(brushSpec, surface);
    POINTL origin = brushSpec.origin;
    // The blit takes a ROP4 where the path call took a mix. The codes made from a mix do not
    // depend on a source, so none is passed.
    ROP4 rop4 = Rop4OfMix(op.mix);
    DWORD error = 0;
    // The flag alone is not enough: the driver must also supply the function.
    PFN hook = (current_.hooks & HOOK_BITBLT) ? Hook(INDEX_DrvBitBlt) : nullptr;
    BOOL ok;
    if (hook != nullptr) {
        ok = QvexCallHook<PFN_DrvBitBlt>(hook, &error, surface, static_cast<SURFOBJ*>(nullptr),
                                         static_cast<SURFOBJ*>(nullptr), clip, static_cast<XLATEOBJ*>(nullptr), &bounds,
                                         static_cast<POINTL*>(nullptr), static_cast<POINTL*>(nullptr), brush, &origin,
                                         rop4);
        Record("DrvBitBlt", QvexResultValue(ok), error);
        // A blit refused by the driver has no further fallback, so it fails the page. The engine
        // branch below does not set this flag.
        if (!ok) pageFailed_ = true;
    } else {
        SetLastError(0);
        ok = EngBitBlt(surface, nullptr, nullptr, clip, nullptr, &bounds, nullptr, nullptr, brush, &origin, rop4);
        Record("EngBitBlt", QvexResultValue(ok), GetLastError());
    }
    return ok ? true : Fail("the blit of a refused path failed (error " + std::to_string(error) + ")");
}

// Builds the engine objects for one operation, then hands it to the driver's hook or to the engine
// routine. Coordinates are those of `surface`, so for a band the operation must be translated
// beforehand. `band` is null when the page is not banded.
bool QvexPrintHost::DrawOn(SURFOBJ* surface, const QvexDrawOp& op, const RECTL* band) {
    const QvexPlatformScope platformScope;
    if (surface == nullptr) return Fail("the PDEV has no surface");
    std::vector<RECTL> clipRects;
    if (!ClipRects(op, band, &clipRects)) return true;  // nothing of it on this band
    OpObjects objects;
    RECTL whole = {0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
    // An empty list here means unclipped and gives a trivial clip over the whole surface.
    CLIPOBJ* clip = objects.Clip(clipRects, whole);
    ULONG format = surface->iBitmapFormat;
    SURFOBJ* source = nullptr;
    XLATEOBJ* xlate = nullptr;
    if (op.hasSource) {
        source = objects.Bitmap(op.source);
        xlate = objects.Xlate(op.source, format);
        if (source == nullptr) return Fail("the operation's source bitmap cannot be made");
    }
    SURFOBJ* mask = op.hasMask ? objects.Bitmap(op.mask) : nullptr;
    BRUSHOBJ* brush = objects.Brush(op.brush, surface);
    // Local copies, because the calls take pointers that are not const while `op` is, and the same
    // operation may be replayed on later bands.
    RECTL target = op.target, sourceRect = op.sourceRect;
    POINTL sourcePoint = op.sourcePoint, maskPoint = op.maskPoint, origin = op.brush.origin, halftone = {0, 0};
    const FLONG hooks = current_.hooks;
    // Null unless the surface hooks the call and the driver has the function, so either lack leads
    // to the engine's routine.
    auto hooked = [&](FLONG flag, ULONG index) { return (hooks & flag) ? Hook(index) : nullptr; };
    DWORD error = 0;
    // Records a hook's result; a failed hook stops the page.
    auto hookResult = [&](const char* name, ULONGLONG result) {
        Record(name, result, error);
        // Both 0 and DDI_ERROR count as failure here. Path hooks, for which 0 is a refusal, must
        // deal with 0 before they come to this point.
        bool ok = result != 0 && result != DDI_ERROR;
        if (!ok) {
            pageFailed_ = true;
            Fail(std::string(name) + " failed (error " + std::to_string(error) + ")");
        }
        return ok;
    };
    // The engine call is evaluated as this function's argument, so GetLastError reads what that
    // call left. This is why each caller clears the last error just before. Unlike hookResult, a
    // failure here does not itself set `pageFailed_`.
    auto engineResult = [&](const char* name, BOOL ok) {
        Record(name, QvexResultValue(ok), GetLastError());
        return ok ? true : Fail(std::string(name) + " failed");
    };

    switch (op.kind) {
    case QvexDrawKind::BitBlt:
        if (PFN hook = hooked(HOOK_BITBLT, INDEX_DrvBitBlt)) {
            BOOL ok = QvexCallHook<PFN_DrvBitBlt>(hook, &error, surface, source, mask, clip, xlate, &target,
                                                  &sourcePoint, &maskPoint, brush, &origin, op.rop4);
            return hookResult("DrvBitBlt", QvexResultValue(ok));
        }
        SetLastError(0);
        return engineResult("EngBitBlt", EngBitBlt(surface, source, mask, clip, xlate, &target, &sourcePoint,
                                                   &maskPoint, brush, &origin, op.rop4));
    case QvexDrawKind::StretchBltROP:
        if (PFN hook = hooked(HOOK_STRETCHBLTROP, INDEX_DrvStretchBltROP)) {
            BOOL ok = QvexCallHook<PFN_DrvStretchBltROP>(hook, &error, surface, source, mask, clip, xlate,
                                                         static_cast<COLORADJUSTMENT*>(nullptr), &halftone, &target,
                                                         &sourceRect, &maskPoint, op.stretchMode, brush,
                                                         DWORD(op.rop4));
            return hookResult("DrvStretchBltROP", QvexResultValue(ok));
        }
        // The engine's ROP stretch runs only when neither stretch hook is available. If just
        // DrvStretchBlt is, control drops into the next case, where the same lookup succeeds
        // again.
        if (!hooked(HOOK_STRETCHBLT, INDEX_DrvStretchBlt)) {
            SetLastError(0);
            return engineResult("EngStretchBltROP",
                                EngStretchBltROP(surface, source, mask, clip, xlate, nullptr, &halftone, &target,
                                                 &sourceRect, &maskPoint, op.stretchMode, brush, op.rop4));
        }
        [[fallthrough]];  // without its own hook, a stretch with ROP goes as a plain stretch
    case QvexDrawKind::StretchBlt:
        if (PFN hook = hooked(HOOK_STRETCHBLT, INDEX_DrvStretchBlt)) {
            BOOL ok = QvexCallHook<PFN_DrvStretchBlt>(hook, &error, surface, source, mask, clip, xlate,
                                                      static_cast<COLORADJUSTMENT*>(nullptr), &halftone, &target,
                                                      &sourceRect, &maskPoint, op.stretchMode);
            return hookResult("DrvStretchBlt", QvexResultValue(ok));
        }
        SetLastError(0);
        return engineResult("EngStretchBlt", EngStretchBlt(surface, source, mask, clip, xlate, nullptr, &halftone,
                                                           &target, &sourceRect, &maskPoint, op.stretchMode));
    case QvexDrawKind::CopyBits:
        if (PFN hook = hooked(HOOK_COPYBITS, INDEX_DrvCopyBits)) {
            BOOL ok = QvexCallHook<PFN_DrvCopyBits>(hook, &error, surface, source, clip, xlate, &target, &sourcePoint);
            return hookResult("DrvCopyBits", QvexResultValue(ok));
        }
        SetLastError(0);
        return engineResult("EngCopyBits", EngCopyBits(surface, source, clip, xlate, &target, &sourcePoint));
    case QvexDrawKind::StrokePath:
    case QvexDrawKind::FillPath:
    case QvexDrawKind::StrokeAndFillPath: {
        PATHOBJ* path = objects.Path(op.path, options_.pathBatchPoints);
        XFORMOBJ* xform = objects.Xform(op.xform);
        LINEATTRS* line = objects.Line(op.line);
        BRUSHOBJ* fill = objects.Brush(op.fillBrush, surface);
        POINTL fillOrigin = op.fillBrush.origin;
        PFN hook = nullptr;
        ULONGLONG result = 0;
        const char* name = nullptr;
        // The assignments inside these conditions are meant: they fetch the hook for this kind
        // only. `name` stays null unless a hook was called, and the code below tells the cases
        // apart by that.
        if (op.kind == QvexDrawKind::StrokePath && (hook = hooked(HOOK_STROKEPATH, INDEX_DrvStrokePath))) {
            name = "DrvStrokePath";
            result = QvexResultValue(QvexCallHook<PFN_DrvStrokePath>(hook, &error, surface, path, clip, xform, brush,
                                                                     &origin, line, op.mix));
        } else if (op.kind == QvexDrawKind::FillPath && (hook = hooked(HOOK_FILLPATH, INDEX_DrvFillPath))) {
            name = "DrvFillPath";
            result = QvexResultValue(
                QvexCallHook<PFN_DrvFillPath>(hook, &error, surface, path, clip, brush, &origin, op.mix, op.fillMode));
        } else if (op.kind == QvexDrawKind::StrokeAndFillPath &&
                   (hook = hooked(HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath))) {
            name = "DrvStrokeAndFillPath";
            result = QvexResultValue(QvexCallHook<PFN_DrvStrokeAndFillPath>(
                hook, &error, surface, path, clip, xform, brush, line, fill, &fillOrigin, op.mix, op.fillMode));
        }
        if (name != nullptr) {
            // A path hook has three answers. DDI_ERROR fails the page, 0 declines the path and
            // goes on to the blit at the end of this case, and anything else means it is drawn.
            if (result == DDI_ERROR) return hookResult(name, result);
            Record(name, result, error);
            if (result != 0) return true;
        } else if (current_.banding) {
            // The band bitmap has bits: the engine draws the path into it itself.
            SetLastError(0);
            if (op.kind == QvexDrawKind::StrokePath) {
                return engineResult("EngStrokePath",
                                    EngStrokePath(surface, path, clip, xform, brush, &origin, line, op.mix));
            }
            if (op.kind == QvexDrawKind::FillPath) {
                return engineResult("EngFillPath",
                                    EngFillPath(surface, path, clip, brush, &origin, op.mix, op.fillMode));
            }
            return engineResult("EngStrokeAndFillPath", EngStrokeAndFillPath(surface, path, clip, xform, brush, line,
                                                                             fill, &fillOrigin, op.mix, op.fillMode));
        }
        // Refused, or not hooked on a device surface: a blit through the path's pixels.
        if (op.kind == QvexDrawKind::FillPath) return FillRefusedPath(surface, op, false, op.brush, band);
        if (op.kind == QvexDrawKind::StrokePath) return FillRefusedPath(surface, op, true, op.brush, band);
        // The area goes first so that the outline lies on top of it, each with its own brush. If
        // the fill fails, the stroke is not tried.
        return FillRefusedPath(surface, op, false, op.fillBrush, band) &&
               FillRefusedPath(surface, op, true, op.brush, band);
    }
    case QvexDrawKind::TextOut: {
        FONTOBJ* font = QvexCreateFont(op.font);
        if (font != nullptr) objects.fonts.push_back(font);
        QvexStringSpec spec = op.text;
        // A batch size of zero means the string carries its positions up front; any other size has
        // the glyphs enumerated in batches. The spec is copied because these two settings come
        // from the host's options, not from the operation.
        spec.givePositions = options_.glyphBatch == 0;
        spec.batchSize = options_.glyphBatch;
        STROBJ* text = QvexCreateString(spec);
        if (text != nullptr) objects.strings.push_back(text);
        std::vector<RECTL> extras = op.extras;
        // DrvTextOut takes no count of extra rectangles: the list ends at one that is all zero.
        // Without extras a null pointer is passed instead.
        if (!extras.empty()) extras.push_back(RECTL{0, 0, 0, 0});
        RECTL opaque = op.opaque;
        BRUSHOBJ* opaqueBrush = objects.Brush(op.opaqueBrush, surface);
        RECTL* extraRects = extras.empty() ? nullptr : extras.data();
        RECTL* opaqueRect = op.hasOpaque ? &opaque : nullptr;
        if (PFN hook = hooked(HOOK_TEXTOUT, INDEX_DrvTextOut)) {
            BOOL ok = QvexCallHook<PFN_DrvTextOut>(hook, &error, surface, text, font, clip, extraRects, opaqueRect,
                                                   brush, opaqueBrush, &origin, op.mix);
            return hookResult("DrvTextOut", QvexResultValue(ok));
        }
        SetLastError(0);
        return engineResult("EngTextOut", EngTextOut(surface, text, font, clip, extraRects, opaqueRect, brush,
                                                     opaqueBrush, &origin, op.mix));
    }
    }
    // Reached only by a kind that has no case above, since every case returns.
    return Fail("unknown drawing operation");
}

// Replays every recorded operation once for each band. DrvStartBanding gives the first band's
// origin on the page, and DrvNextBand takes the finished band and gives the next origin, until it
// is (-1, -1).
bool QvexPrintHost::RunBands(SURFOBJ* surface) {
    const QvexPlatformScope platformScope;
    if (surface == nullptr) return Fail("the PDEV has no surface");
    PFN startBanding = Hook(INDEX_DrvStartBanding), nextBand = Hook(INDEX_DrvNextBand);
    if (startBanding == nullptr || nextBand == nullptr) {
        pageFailed_ = true;
        return Fail("a banding surface without DrvStartBanding and DrvNextBand");
    }
    POINTL origin = {0, 0};
    DWORD error = 0;
    BOOL ok = QvexCallHook<PFN_DrvStartBanding>(startBanding, &error, surface, &origin);
    Record("DrvStartBanding", QvexResultValue(ok), error);
    if (!ok) {
        pageFailed_ = true;
        return Fail("DrvStartBanding failed (error " + std::to_string(error) + ")");
    }
    // The band in the surface's own coordinates, starting at (0, 0) wherever it lies on the page.
    // It stays the same for all bands, because the operations move instead.
    RECTL band = {0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
    // The end mark is tested before any drawing, so a driver that gives it at once gets no band at
    // all.
    for (int bands = 0; !(origin.x == -1 && origin.y == -1); ++bands) {
        // Without this limit, a driver that keeps returning real origins would hold the loop
        // forever.
        if (bands == kMostBands) {
            pageFailed_ = true;
            band_ = POINTL{-1, -1};
            return Fail("the driver's bands never reach (-1, -1)");
        }
        // Holds the current band's origin while it is drawn; (-1, -1) stands for no band and is
        // put back on each way out from here.
        band_ = origin;
        for (const QvexDrawOp& op : recorded_) {
            if (PageStopped()) break;
            // The origin is subtracted: with a band at (0, 800), something at y = 850 on the page
            // lands at y = 50. DrawOn's result is not read, as PageStopped decides whether to go
            // on.
            DrawOn(surface, Translated(op, -origin.x, -origin.y), &band);
        }
        // A stopped page leaves before DrvNextBand, so a band that is only partly drawn is not
        // handed on.
        if (PageStopped()) break;
        ok = QvexCallHook<PFN_DrvNextBand>(nextBand, &error, surface, &origin);
        Record("DrvNextBand", QvexResultValue(ok), error);
        if (!ok) {
            pageFailed_ = true;
            Fail("DrvNextBand failed (error " + std::to_string(error) + ")");
            break;
        }
    }
    band_ = POINTL{-1, -1};
    return !pageFailed_;
}
