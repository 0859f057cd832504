// The drawing calls of the drawing fuzz targets, read from the input.

#include "fuzz/drawing_calls.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "gr64/render/drawing_hooks.h"
#include "gr64/render/path_hooks.h"
#include "platform/eng_objects.h"

// Turns fuzz bytes into graphics engine objects and passes them to one drawing hook per call.
// MakeDrawingCall reads an opcode, then a clip, brush and origin shared by both kinds of call,
// then either bitmaps and rectangles or a path and a pen. Surfaces, clips, paths and transforms
// are listed in the caller's DrawingObjects and freed here when it goes out of scope. Palettes go
// into a file-wide list instead, which DeleteDrawingPalettes empties after the engine has been
// reset.
DrawingObjects::~DrawingObjects() {
    for (SURFOBJ* s : surfaces) {
        // The handle is copied out first, because the SURFOBJ must not be read once it is
        // unlocked.
        HSURF bitmap = s->hsurf;
        EngUnlockSurface(s);
        EngDeleteSurface(bitmap);
    }
    for (CLIPOBJ* c : clips) QvexDeleteClip(c);
    for (PATHOBJ* p : paths) EngDeletePath(p);
    for (XFORMOBJ* x : xforms) QvexDeleteXform(x);
}

namespace {

// The palettes of one input, deleted after the engine let go of its translations.
std::vector<HPALETTE> gPalettes;

constexpr ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};

// A bitmap of the input's format, size and bits; null for none.
SURFOBJ* Bitmap(DrawingReader& in, DrawingObjects& objects) {
    const uint8_t shape = in.Byte();
    if (shape == 0) return nullptr;
    // The order of kFormats is part of the input format: shape 0x82 is 130, 130 % 6 is 4, so it
    // gives a 24-bit bitmap, top-down because bit 0x80 is set. Reordering the table changes what
    // saved inputs mean.
    const ULONG format = kFormats[shape % std::size(kFormats)];
    const LONG width = in.Byte() % 96 + 1, height = in.Byte() % 96 + 1;
    HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, (shape & 0x80) ? ULONG(BMF_TOPDOWN) : 0u, nullptr);
    if (bitmap == nullptr) return nullptr;
    SURFOBJ* surface = EngLockSurface(bitmap);
    objects.surfaces.push_back(surface);
    // Fills exactly the size the engine reports for the bits, so row padding gets input bytes too.
    in.Fill(surface->pvBits, surface->cjBits);
    return surface;
}

// A colour translation of up to 256 input colours, or none.
XLATEOBJ* Translation(DrawingReader& in) {
    const uint8_t entries = in.Byte();
    if (entries == 0) return nullptr;
    std::vector<ULONG> colours(entries);
    in.Fill(colours.data(), colours.size() * sizeof(ULONG));
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, entries, colours.data(), 0, 0, 0);
    if (palette == nullptr) return nullptr;
    // Kept out of DrawingObjects, whose destructor runs while the translation made below still
    // refers to this palette.
    gPalettes.push_back(palette);
    return QvexCreateXlate(palette, BMF_24BPP, 0);
}

// A clip of up to four rectangles, or none.
CLIPOBJ* Clip(DrawingReader& in, DrawingObjects& objects) {
    const uint8_t count = in.Byte() % 6;
    // Leaves 0 to 4, which fits the array; 0 still makes a clip, one with no rectangles.
    if (count == 5) return nullptr;
    RECTL rects[4];
    for (uint8_t i = 0; i < count; ++i) rects[i] = in.Rect();
    CLIPOBJ* clip = QvexCreateClip(rects, count, in.Byte(), in.Rect());
    if (clip != nullptr) objects.clips.push_back(clip);
    return clip;
}

// A solid brush of any colour, a hatch brush, or none.
BRUSHOBJ* Brush(DrawingReader& in, HSURF device) {
    const uint8_t kind = in.Byte() % 3;
    if (kind == 0) return nullptr;
    if (kind == 1) return QvexCreateSolidBrush(in.Word(4), 0);
    const ULONG hatch = in.Byte();
    return QvexCreateHatchBrush(device, hatch, Translation(in), 0);
}

// A path of figures of lines and Béziers, with a curve count that may be wrong.
PATHOBJ* Path(DrawingReader& in, DrawingObjects& objects) {
    PATHOBJ* path = QvexCreatePath(in.Byte() % 8);
    objects.paths.push_back(path);
    for (uint8_t batches = in.Byte() % 8; batches > 0; --batches) {
        const FLONG flags = in.Byte() & 0x1F;
        POINTFIX points[16];
        const ULONG count = in.Byte() % 16;
        // Path points are 28.4 fixed point, so a coordinate of 100 is stored as 1600. A 16-bit
        // coordinate times 16 cannot overflow a LONG.
        for (ULONG i = 0; i < count; ++i) points[i] = POINTFIX{in.Coordinate() * 16, in.Coordinate() * 16};
        QvexPathAddBatch(path, flags, points, count);
    }
    // Overwrites the count the batches built up. With the default limit of 0xFFFF any 16-bit value
    // passes unchanged; a limit of 0 forces the claim to 0.
    if (in.Byte() & 1) path->cCurves = in.Word(2) % (objects.mostClaimedCurves + 1);
    return path;
}

// A transform with small factors, or none.
XFORMOBJ* Transform(DrawingReader& in, DrawingObjects& objects) {
    if ((in.Byte() & 1) == 0) return nullptr;
    // A signed byte in sixteenths gives -8 to 7.9375: 0xF8 is -8, so -0.5, or -32 as an offset
    // after the factor of 64.
    auto factor = [&] { return static_cast<FLOATL>(static_cast<int8_t>(in.Byte())) / 16.0f; };
    XFORML matrix{factor(), factor(), factor(), factor(), factor() * 64, factor() * 64};
    XFORMOBJ* xform = QvexCreateXform(matrix);
    if (xform != nullptr) objects.xforms.push_back(xform);
    return xform;
}

}  // namespace

void MakeDrawingCall(DrawingReader& in, SURFOBJ* target, HSURF device, DrawingObjects& objects) {
    const uint8_t op = in.Byte() % 7;
    CLIPOBJ* clip = Clip(in, objects);
    BRUSHOBJ* brush = Brush(in, device);
    POINTL origin{in.Coordinate(), in.Coordinate()};
    // Operations 0 to 3 work on bitmaps, 4 to 6 on paths. The bitmap operations read all their
    // arguments before the switch, so they use up the same bytes whichever hook is called, even
    // when a missing source skips it.
    if (op <= 3) {
        SURFOBJ* source = Bitmap(in, objects);
        SURFOBJ* mask = (in.Byte() & 1) ? Bitmap(in, objects) : nullptr;
        XLATEOBJ* xlate = Translation(in);
        RECTL targetRect = in.Rect(), sourceRect = in.Rect();
        POINTL sourcePoint{in.Coordinate(), in.Coordinate()}, maskPoint{in.Coordinate(), in.Coordinate()};
        // The low byte is the operation where the mask is set, the high byte where it is clear:
        // 0xAACC copies the source under the mask and leaves the rest alone.
        const ROP4 rop4 = in.Word(2);
        const ULONG mode = in.Byte() % 5;
        switch (op) {
        case 0:
            DrvBitBlt(target, source, mask, clip, xlate, &targetRect, &sourcePoint, &maskPoint, brush, &origin, rop4);
            break;
        case 1:
            if (source != nullptr)
                DrvStretchBlt(target, source, mask, clip, xlate, nullptr, &origin, &targetRect, &sourceRect, &maskPoint,
                              mode);
            break;
        case 2:
            if (source != nullptr)
                DrvStretchBltROP(target, source, mask, clip, xlate, nullptr, &origin, &targetRect, &sourceRect,
                                 &maskPoint, mode, brush, rop4);
            break;
        default:
            if (source != nullptr) DrvCopyBits(target, source, clip, xlate, &targetRect, &sourcePoint);
            break;
        }
        return;
    }
    PATHOBJ* path = Path(in, objects);
    LINEATTRS line{};
    line.fl = in.Byte() & 0x0F;
    // Joins and caps run to 3, one past the defined values, so the hooks also meet an unknown one.
    line.iJoin = in.Byte() % 4;
    line.iEndCap = in.Byte() % 4;
    // The width is a union: a geometric pen reads it as a float, here 0 to 499.75, a cosmetic one
    // as an integer. The style entries below follow the same flag, so both must be tested alike.
    if (line.fl & LA_GEOMETRIC) line.elWidth.e = static_cast<FLOATL>(in.Word(2) % 2000) / 4.0f;
    else line.elWidth.l = static_cast<LONG>(in.Byte() % 4);
    line.eMiterLimit = static_cast<FLOATL>(in.Byte() % 32);
    FLOAT_LONG styles[8];
    // At most 8 entries, the size of the array. The count is independent of the style flag in fl,
    // so a styled pen may come with no array.
    line.cstyle = in.Byte() % 9;
    for (ULONG i = 0; i < line.cstyle; ++i) {
        if (line.fl & LA_GEOMETRIC) styles[i].e = static_cast<FLOATL>(in.Byte());
        else styles[i].l = in.Byte();
    }
    line.pstyle = line.cstyle != 0 ? styles : nullptr;
    line.elStyleState.l = static_cast<LONG>(in.Word(2));
    XFORMOBJ* xform = Transform(in, objects);
    const MIX mix = in.Word(2);
    // Both fill-mode bits vary freely, so neither or both may be set as well as just one.
    const FLONG options = in.Byte() & 3;
    if (op == 4) DrvStrokePath(target, path, clip, xform, brush, &origin, &line, mix);
    else if (op == 5) DrvFillPath(target, path, clip, brush, &origin, mix, options);
    else DrvStrokeAndFillPath(target, path, clip, xform, brush, &line, brush, &origin, mix, options);
}


void DeleteDrawingPalettes() {
    for (HPALETTE palette : gPalettes) EngDeletePalette(palette);
    // Without this the next call would delete the same handles again.
    gPalettes.clear();
}
