// The path hooks: strokes, fills and strokes-and-fills of the engine's paths as pen,
// brush, colour and path records. A path the records cannot carry is refused (the
// engine then draws it by other means) or, above the curve limit, drawn by the
// engine's own routine; a brush that cannot be set is an error.

#include "gr64/render/path_hooks.h"

#include "gr64/pdev/pdev.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/colour_records.h"
#include "gr64/render/drawing_hooks.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/path_records.h"
#include "gr64/render/pen_records.h"
#include "gr64/stream/display_list_records.h"

namespace {

constexpr ULONG NO_SOLID_COLOUR = 0xFFFFFFFF;
constexpr DWORD WHITE = 0xFFFFFF;
constexpr WORD COLOUR_PATTERN_KIND = 3;
constexpr DWORD BACKGROUND_OPAQUE = 2;

enum : DWORD {
    PATH_MODE_FILL_ALTERNATE = 1,
    PATH_MODE_FILL_WINDING = 2,
    PATH_MODE_BOTH_ALTERNATE = 3,
    PATH_MODE_BOTH_WINDING = 4,
};

// What a path hook answers for a gate outcome other than GATE_DRAW.
BOOL PathGateAnswer(DrawingGate gate) {
    if (gate == GATE_INVALID) return static_cast<BOOL>(DDI_ERROR);
    return gate == GATE_NOTHING ? TRUE : FALSE;
}

bool HasSolidColour(const BRUSHOBJ* brush) {
    return brush != nullptr && brush->iSolidColor != NO_SOLID_COLOUR;
}

// Sets the brush of a path operation; its record, or null with ERROR_NOT_ENOUGH_MEMORY
// set when there is none to set or it cannot be written.
BrushRecord* SetPathBrush(Pdev* pdev, SURFOBJ* target, BRUSHOBJ* brush, POINTL* origin) {
    BrushRecord* record = GetBrushRecord(pdev, target, brush, origin);
    if (!SetBrush(pdev, record)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return record;
}

// The colour state as it is written: colours with their outer bytes exchanged.
BOOL SetSwappedColourState(Pdev* pdev, ColourState* colours) {
    colours->foreground = SwapColourBytes(colours->foreground);
    colours->background = SwapColourBytes(colours->background);
    if (colours->stroke != 0) colours->stroke = SwapColourBytes(colours->stroke);
    return SetColourState(pdev, colours);
}

// A stroke and fill the records cannot carry in one: the fill, then (when it went)
// the stroke. A DDI_ERROR counts as done here.
BOOL FillThenStroke(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                    LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options) {
    if (DrvFillPath(target, path, clip, fillBrush, brushOrigin, mix, options) == 0) return FALSE;
    return DrvStrokePath(target, path, clip, xform, strokeBrush, brushOrigin, attrs, mix) != 0 ? TRUE : FALSE;
}

}  // namespace

BOOL DrvStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* attrs, MIX mix) {
    Pdev* pdev = PdevOfSurface(target);
    DrawingGate gate = PassDrawingGate(pdev);
    if (gate != GATE_DRAW) return PathGateAnswer(gate);
    if (!HasSolidColour(brush) || attrs == nullptr || path == nullptr) return FALSE;
    PenAttributes pen{};
    BOOL geometric = FALSE;
    // A cosmetic pen that cannot carry its style is still drawn, solid.
    if (!PrepareLinePen(pdev, attrs, brush->iSolidColor, xform, &pen, &geometric) && geometric) return FALSE;
    if (!EmitPenState(pdev, &pen)) return FALSE;
    if (SetPathBrush(pdev, target, brush, brushOrigin) == nullptr) return static_cast<BOOL>(DDI_ERROR);

    ColourState colours{};
    MixToColourState(pdev, mix, &colours, 0);
    if (!SetBackgroundMode(pdev, colours.backgroundMode)) return FALSE;
    if (!SetRop3(pdev, MixToRop3(colours.foregroundMix)) || PrepareClip(pdev, clip) < 0) return FALSE;
    colours.foreground = pen.colour;
    colours.background = WHITE;
    colours.stroke = 0;
    colours.kind = COLOUR_KIND_STROKE;
    colours.hostIcm = BrushHostIcm(brush);
    if (!SetSwappedColourState(pdev, &colours)) return FALSE;

    if (IsPathWithinLimit(pdev, path) || !geometric) {
        return EmitPathRecord(pdev, path, PATH_MODE_STROKE) != nullptr ? TRUE : FALSE;
    }
    return EngStrokePath(target, path, clip, xform, brush, brushOrigin, attrs, mix);
}

BOOL DrvFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options) {
    Pdev* pdev = PdevOfSurface(target);
    DrawingGate gate = PassDrawingGate(pdev);
    if (gate != GATE_DRAW) return PathGateAnswer(gate);
    if (path == nullptr) return FALSE;
    BrushRecord* record = SetPathBrush(pdev, target, brush, brushOrigin);
    if (record == nullptr) return static_cast<BOOL>(DDI_ERROR);

    ColourState colours{};
    MixToColourState(pdev, mix, &colours, 0);
    colours.foreground = record->foreground;
    colours.background = record->background;
    colours.kind = COLOUR_KIND_FILL;
    colours.hostIcm = BrushHostIcm(brush);
    if (!SetSwappedColourState(pdev, &colours)) return FALSE;
    // A colour pattern carries its own background: it is always opaque.
    DWORD mode = record->kind == COLOUR_PATTERN_KIND ? BACKGROUND_OPAQUE : colours.backgroundMode;
    if (!SetBackgroundMode(pdev, mode)) return FALSE;
    if (!SetRop3(pdev, MixToRop3(colours.foregroundMix)) || PrepareClip(pdev, clip) < 0) return FALSE;

    if (!IsPathWithinLimit(pdev, path)) return EngFillPath(target, path, clip, brush, brushOrigin, mix, options);
    DWORD pathMode = options == FP_WINDINGMODE ? PATH_MODE_FILL_WINDING : PATH_MODE_FILL_ALTERNATE;
    return EmitPathRecord(pdev, path, pathMode) != nullptr ? TRUE : FALSE;
}

BOOL DrvStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options) {
    Pdev* pdev = PdevOfSurface(target);
    DrawingGate gate = PassDrawingGate(pdev);
    if (gate != GATE_DRAW) return PathGateAnswer(gate);
    if (path == nullptr || attrs == nullptr) return FALSE;
    if (!HasSolidColour(fillBrush) || !HasSolidColour(strokeBrush)) {
        return FillThenStroke(target, path, clip, xform, strokeBrush, attrs, fillBrush, brushOrigin, mix, options);
    }
    PenAttributes pen{};
    BOOL geometric = FALSE;
    if (!PrepareLinePen(pdev, attrs, strokeBrush->iSolidColor, xform, &pen, &geometric)) return FALSE;
    const bool withinLimit = IsPathWithinLimit(pdev, path) != FALSE;
    if (!withinLimit && !geometric) {
        return FillThenStroke(target, path, clip, xform, strokeBrush, attrs, fillBrush, brushOrigin, mix, options);
    }
    if (!EmitPenState(pdev, &pen)) return FALSE;
    BrushRecord* record = SetPathBrush(pdev, target, fillBrush, brushOrigin);
    if (record == nullptr) return static_cast<BOOL>(DDI_ERROR);

    ColourState colours{};
    MixToColourState(pdev, mix, &colours, 1);
    DWORD mode = record->kind == COLOUR_PATTERN_KIND ? BACKGROUND_OPAQUE : colours.backgroundMode;
    if (!SetBackgroundMode(pdev, mode)) return FALSE;
    if (!SetRop3(pdev, MixToRop3(colours.foregroundMix)) || PrepareClip(pdev, clip) < 0) return FALSE;
    colours.foreground = record->foreground;
    colours.background = record->background;
    colours.stroke = pen.colour;
    colours.kind = COLOUR_KIND_STROKE_AND_FILL;
    colours.hostIcm = BrushHostIcm(fillBrush);
    if (!SetSwappedColourState(pdev, &colours)) return FALSE;

    if (!withinLimit) {
        return EngStrokeAndFillPath(target, path, clip, xform, strokeBrush, attrs, fillBrush, brushOrigin, mix,
                                    options);
    }
    DWORD pathMode = options == FP_WINDINGMODE ? PATH_MODE_BOTH_WINDING : PATH_MODE_BOTH_ALTERNATE;
    return EmitPathRecord(pdev, path, pathMode) != nullptr ? TRUE : FALSE;
}
