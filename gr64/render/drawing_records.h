// What the drawing hooks, brush realization and text output call to describe an
// operation to the output module: the engine's pens, brushes, mixes, colours, clips
// and paths as state and path records, and source bitmaps as image records.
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
// Pens

// Fills `pen` from the line attributes, the solid colour and the transform;
// `geometric` tells whether the line is geometric. FALSE for a line the pen cannot
// describe (a wide styled line, a scaling with unequal factors, a geometric pattern
// that does not fit).
BOOL PrepareLinePen(Pdev* pdev, const LINEATTRS* attrs, ULONG solidColour, XFORMOBJ* xform, PenAttributes* pen,
                    BOOL* geometric);
// The transform's scale in 1/256 units; 0 for a scaling with unequal factors, -1
// when the matrix cannot be read.
LONG GetTransformScale(XFORMOBJ* xform);
// Writes the line records of `pen` that differ from those sent on the page.
BOOL EmitPenState(Pdev* pdev, const PenAttributes* pen);

// ---------------------------------------------------------------------------
// Brushes, mixes and colours

// The brush record of `brush`: the realized pattern or the PDEV's solid record;
// null without a brush or when the engine cannot realize it.
BrushRecord* GetBrushRecord(Pdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, const POINTL* origin);
// Writes DL_PATTERN when the brush differs from the one sent on the page.
BOOL SetBrush(Pdev* pdev, const BrushRecord* brush);
// The binary raster codes of a ROP4: foreground in the low byte, background in the
// high byte; 0 for a code that reads the source.
DWORD RopToMix(DWORD rop4);
// Fills the mix and background mode of `colours` from `mix`.
BOOL MixToColourState(Pdev* pdev, DWORD mix, ColourState* colours, WORD hasStrokeColour);
// A colour as the colour state carries it: first and third bytes exchanged, the
// fourth cleared.
DWORD SwapColourBytes(DWORD colour);
// Write DL_COLOR, DL_ROP and DL_BKMODE when their value changed on the page.
BOOL SetColourState(Pdev* pdev, const ColourState* colours);
BOOL SetRop3(Pdev* pdev, DWORD rop3);
BOOL SetBackgroundMode(Pdev* pdev, DWORD mode);

// ---------------------------------------------------------------------------
// Clipping and paths

// Takes the PDEV's clip tracker from its pool; FALSE when memory is short.
BOOL CreateClipTracker(Pdev* pdev);
// Gives the clip tracker back to the pool.
void FreeClipTracker(Pdev* pdev);
// Sends the clip of the next drawing unless it was sent already: -1 on failure,
// else 0 (no clip, or the write failed) or the non-zero marker of a sent clip.
LONG PrepareClip(Pdev* pdev, CLIPOBJ* clip);
// Writes `path` as a path record of `mode` (a stroke of several closed figures as
// one record per figure); the (last) record, or null on failure with nothing of it
// left in the channel.
BYTE* EmitPathRecord(Pdev* pdev, PATHOBJ* path, DWORD mode);
// Bytes a caller gives EncodePathToBuffer for `path`: 40 per curve plus 16.
SIZE_T PathBufferBytes(const PATHOBJ* path);
// Writes the sub-paths of `path`, moved by (dx, dy), behind a word count into
// `buffer` of PathBufferBytes bytes; answers the bytes used, 0 on failure (or when
// they would not fit). `closed` tells whether a figure was closed.
DWORD EncodePathToBuffer(Pdev* pdev, PATHOBJ* path, BOOL* closed, BYTE* buffer, LONG dx, LONG dy);
// Writes the clip region as span records over `target`; the last record, or null
// when there was nothing to write or it failed.
BYTE* EmitClipSpans(OutputChannel* channel, CLIPOBJ* clip, const RECTL* target);
// FALSE only when the curve-limit switch is set and `path` has more curves than
// PATH_CURVE_LIMIT.
BOOL IsPathWithinLimit(Pdev* pdev, PATHOBJ* path);

// ---------------------------------------------------------------------------
// Images

// A source bitmap stretched, blitted or copied as image records; TRUE once the image
// went to the writers (or there was nothing to draw), FALSE on failure.
BOOL RenderStretchBlt(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, COLORADJUSTMENT* adjustment,
                      POINTL* halftoneOrigin, const RECTL* destination, const RECTL* sourceRect, SURFOBJ* mask,
                      POINTL* maskPoint, ROP4 rop4);
BOOL RenderBitBlt(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* brushOrigin, const RECTL* destination,
                  POINTL* sourcePoint, SURFOBJ* mask, POINTL* maskPoint, ROP4 rop4);
BOOL RenderCopyBits(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, POINTL* sourcePoint, const RECTL* destination);
// A 24-bit area of `source` at `sourcePoint` of the destination's size as one image
// record; null when the area leaves the bitmap or there is no room.
BYTE* EmitDirectImage24(Pdev* pdev, SURFOBJ* source, const POINTL* sourcePoint, const RECTL* destination);
// A source too large for a work bitmap, row by row; FALSE on failure.
BOOL EmitImageRows(Pdev* pdev, XLATEOBJ* xlate, SURFOBJ* source, const RECTL* destination, const RECTL* sourceRect);
// The image record in its plain form, reserved one row at a time; null when there
// is no room.
BYTE* EmitImageRecord(OutputChannel* channel, LONG destX, LONG destY, LONG destWidth, LONG destHeight, LONG sourceX,
                      LONG sourceY, DWORD pixelsPerRow, DWORD rows, DWORD flags, const BYTE* firstRow,
                      const BYTE* palette, BOOL bottomUp);
// A locked top-down work bitmap of the PDEV's engine device, not cleared; null on
// failure with nothing left behind.
SURFOBJ* CreateTempBitmap(Pdev* pdev, HSURF* handle, LONG width, LONG height, ULONG format);
// Unlocks and deletes a work bitmap; null is ignored.
void DeleteTempBitmap(SURFOBJ* surface, HSURF handle);

// ---------------------------------------------------------------------------
// The drawing hooks' common gate

// What a drawing hook does after the gate.
enum DrawingGate {
    GATE_DRAW,     // go on and draw
    GATE_NOTHING,  // the draw-nothing switch: answer TRUE at once
    GATE_FAILED,   // the job failed: answer FALSE at once
    GATE_INVALID,  // no valid PDEV: ERROR_INVALID_PARAMETER is set
};
// The gate every drawing hook passes first: the PDEV's signatures, then the
// draw-nothing switch, then the job-failed flag.
DrawingGate PassDrawingGate(const Pdev* pdev);
// The host-ICM flag of a drawing's brush: its colour-type bit BR_HOST_ICM, 0 without
// a brush.
WORD BrushHostIcm(const BRUSHOBJ* brush);

// ---------------------------------------------------------------------------
// Brush realization

// Side of every realized pattern and the bytes of its 24-bit form.
inline constexpr LONG REALIZED_PATTERN_SIDE = 32;
inline constexpr DWORD PATTERN24_BYTES = 32 * 32 * 3;
// Bytes of the realized brushes: the head and 32 rows of 4 or of 96 bytes.
inline constexpr DWORD TWO_COLOUR_BRUSH_BYTES = sizeof(BrushRecordHead) + 32 * 4;
inline constexpr DWORD COLOUR_BRUSH_BYTES = sizeof(BrushRecordHead) + PATTERN24_BYTES;

// Stretches a pattern of any size but 8 x 8 into a 32 x 32 24-bit pattern in `out`
// through the engine; FALSE for an 8 x 8 pattern or when a step fails.
BOOL StretchPatternTo24(Pdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out);
// Whether the 64 24-bit pixels at `bits` (8 rows of 24 bytes) hold at most two
// colours; gives the first pixel's colour and the other one (0 without one).
BOOL IsTwoColourPattern(const BYTE* bits, ULONG format, DWORD* first, DWORD* second);
