// The drawing hooks of blits, stretches and copies, and the colour hooks, as the hook
// table hands them to the engine.
#pragma once

#include "platform/icm.h"
#include "platform/winddi.h"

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
