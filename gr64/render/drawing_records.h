// What the drawing records share: the path limits and modes, the drawing hooks'
// gate and the sizes of realized brushes. The functions that describe an operation
// to the output module are declared beside their files: pens (pen_records.h),
// brushes, mixes and colours (colour_records.h), clips (clip_records.h), paths
// (path_records.h), images (image_render.h), the gate (drawing_hooks.h) and brush
// realization (brush_realization.h).
#pragma once

#include "gr64/pdev/drawing_state.h"
#include "platform/winddi.h"

struct Pdev;
struct OutputChannel;

// Curves a path may hold when the curve-limit switch is set.
inline constexpr ULONG PATH_CURVE_LIMIT = 5000;

// Modes of a path record.
enum : DWORD {
    PATH_MODE_STROKE = 0,
    PATH_MODE_CLIP = 5,
};

// ---------------------------------------------------------------------------
// The drawing hooks' common gate

// What a drawing hook does after the gate.
enum DrawingGate {
    GATE_DRAW,     // go on and draw
    GATE_NOTHING,  // the draw-nothing switch: answer TRUE at once
    GATE_FAILED,   // the job failed: answer FALSE at once
    GATE_INVALID,  // no valid PDEV: ERROR_INVALID_PARAMETER is set
};

// ---------------------------------------------------------------------------
// Brush realization

// Side of every realized pattern and the bytes of its 24-bit form.
inline constexpr LONG REALIZED_PATTERN_SIDE = 32;
inline constexpr DWORD PATTERN24_BYTES = 32 * 32 * 3;
// Bytes of the realized brushes: the head and 32 rows of 4 or of 96 bytes.
inline constexpr DWORD TWO_COLOUR_BRUSH_BYTES = sizeof(BrushRecordHead) + 32 * 4;
inline constexpr DWORD COLOUR_BRUSH_BYTES = sizeof(BrushRecordHead) + PATTERN24_BYTES;
