// The thirty hooks the graphics library hands the graphics engine in its hook table,
// with the engine's argument conventions. Each is defined in the file of the unit
// that implements it.
#pragma once

#include "platform/icm.h"
#include "platform/winddi.h"

// A forward declaration is enough, as the record is passed by pointer only.
struct DEVMODEW;
struct Pdev;

// Device context.
DHPDEV DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                     ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engineDevice, LPWSTR deviceName,
                     HANDLE printer);
// DrvEnablePDEV ignores its own engine device argument, so the PDEV has no engine handle until
// this call. With no return value, an invalid PDEV shows only in the last error.
void DrvCompletePDEV(DHPDEV pdev, HDEV engineDevice);
// The Pdev lies in its own pool, which goes too, so the handle is dead afterwards.
void DrvDisablePDEV(DHPDEV pdev);
// Answers TRUE with nothing carried over if the old PDEV has no started document. Both PDEVs must
// still be valid, so the old one is disabled only after this call.
BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);

// Surfaces and banding.
HSURF DrvEnableSurface(DHPDEV pdev);
// The engine calls this before DrvDisablePDEV, while the PDEV still exists.
void DrvDisableSurface(DHPDEV pdev);
BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin);
// Hooks that take a surface instead of a DHPDEV reach their PDEV through the surface's dhpdev
// field.
BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin);

// Document and pages.
BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
// The engine ends a cancelled document here too, marked by ED_ABORTDOC in `flags`.
BOOL DrvEndDoc(SURFOBJ* surface, FLONG flags);
BOOL DrvStartPage(SURFOBJ* surface);
BOOL DrvSendPage(SURFOBJ* surface);

// Drawing.
BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode);
// Takes the arguments of DrvStretchBlt in the same order, then the brush and raster operation.
BOOL DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);
BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint);
// The three path hooks have three answers, not two: TRUE for done, FALSE to let the engine draw
// the path by simpler calls, and DDI_ERROR for a failure. DDI_ERROR cast to BOOL is -1, so a plain
// nonzero test would take a failure for success.
BOOL DrvStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* attrs, MIX mix);
BOOL DrvFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
BOOL DrvStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options);
// The PDEV comes from `target`, the second argument, since the brush comes first here.
BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                     ULONG hatch);
ULONG DrvDitherColor(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither);
// Null means failure. Each profile pointer is followed by its own size in bytes.
HANDLE DrvIcmCreateColorTransform(DHPDEV pdev, LOGCOLORSPACEW* colorSpace, PVOID sourceProfile, ULONG sourceSize,
                                  PVOID destinationProfile, ULONG destinationSize, PVOID targetProfile,
                                  ULONG targetSize, DWORD reserved);
// Takes a handle that DrvIcmCreateColorTransform returned.
BOOL DrvIcmDeleteColorTransform(DHPDEV pdev, HANDLE transform);

// Escapes.
ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output);

// Text and fonts.
BOOL DrvTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects, RECTL* opaqueRect,
                BRUSHOBJ* foreBrush, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);
ULONG DrvGetGlyphMode(DHPDEV pdev, FONTOBJ* font);
IFIMETRICS* DrvQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
LONG DrvQueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* glyphData, PVOID buffer,
                      ULONG size);
PVOID DrvQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
// `count` is the number of entries in `glyphs`, and `widths` must have room for one width per
// glyph.
BOOL DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count);
