// Image rendering: blits with a source bitmap and rendered bands as image records.
// The source travels as it is when the output module can take it, else it is drawn
// by the engine into a work bitmap first; masks go as a one-bit image under one ROP
// and the image under another, and sources too large for memory go row by row.
#pragma once

#include "platform/winddi.h"

struct Pdev;
struct OutputChannel;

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
