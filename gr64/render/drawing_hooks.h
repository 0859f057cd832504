// The drawing hooks of blits, stretches and copies, and the colour hooks, as the hook
// table hands them to the engine.
#pragma once

#include "gr64/render/drawing_records.h"
#include "platform/icm.h"
#include "platform/winddi.h"

struct Pdev;

// Blits, stretches and copies onto a surface of the device context: drawn by the
// engine on a band bitmap, else written as state and image or rectangle records.
BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode);
BOOL DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);
BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint);
// Answers halftoning for every colour.
ULONG DrvDitherColor(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither);
// Makes the device context's one colour transform (deleting the one before it);
// null when the destination profile cannot be opened.
HANDLE DrvIcmCreateColorTransform(DHPDEV pdev, LOGCOLORSPACEW* colorSpace, PVOID sourceProfile, ULONG sourceSize,
                                  PVOID destinationProfile, ULONG destinationSize, PVOID targetProfile,
                                  ULONG targetSize, DWORD reserved);
// Deletes the device context's colour transform.
BOOL DrvIcmDeleteColorTransform(DHPDEV pdev, HANDLE transform);

// The gate every drawing hook passes first: the PDEV's signatures, then the
// draw-nothing switch, then the job-failed flag.
DrawingGate PassDrawingGate(const Pdev* pdev);
// Deletes the PDEV's colour transform and closes its profile, whichever exists.
void DropColourTransform(Pdev* pdev);
// The host-ICM flag of a drawing's brush: its colour-type bit BR_HOST_ICM, 0 without
// a brush.
WORD BrushHostIcm(const BRUSHOBJ* brush);
