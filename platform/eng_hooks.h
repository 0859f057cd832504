// The signatures of a printer graphics driver's exports and of the hooks its hook
// table gives the engine, by function index. The engine (the print-job host) calls
// the hooks through these types; a driver defines its hooks with the same ones.
#pragma once

#include "platform/icm.h"
#include "platform/devmode.h"
#include "platform/winddi.h"

// Exports the engine looks up by name.
using PFN_DrvQueryDriverInfo = BOOL (*)(DWORD mode, PVOID buffer, DWORD size, DWORD* needed);
using PFN_DrvEnableDriver = BOOL (*)(ULONG engineVersion, ULONG size, DRVENABLEDATA* enableData);
using PFN_DrvDisableDriver = void (*)();

// Device context and surface.
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* settings, LPWSTR logicalAddress, ULONG patternCount,
                                     HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize,
                                     DEVINFO* devInfo, HDEV device, LPWSTR deviceName, HANDLE printer);
using PFN_DrvCompletePDEV = void (*)(DHPDEV pdev, HDEV device);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV oldPdev, DHPDEV newPdev);
using PFN_DrvDisablePDEV = void (*)(DHPDEV pdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV pdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV pdev);

// Document, pages and bands.
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* surface, FLONG flags);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* surface);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* surface);
using PFN_DrvStartBanding = BOOL (*)(SURFOBJ* surface, POINTL* origin);
using PFN_DrvNextBand = BOOL (*)(SURFOBJ* surface, POINTL* origin);

// Drawing.
using PFN_DrvBitBlt = BOOL (*)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                               POINTL* brushOrigin, ROP4 rop4);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                                   COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                                   RECTL* sourceRect, POINTL* maskPoint, ULONG mode);
using PFN_DrvStretchBltROP = BOOL (*)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                      XLATEOBJ* xlate, COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin,
                                      RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode,
                                      BRUSHOBJ* brush, DWORD rop4);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                                 RECTL* targetRect, POINTL* sourcePoint);
using PFN_DrvStrokePath = BOOL (*)(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                                   POINTL* brushOrigin, LINEATTRS* attrs, MIX mix);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                                 POINTL* brushOrigin, MIX mix, FLONG options);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                          BRUSHOBJ* strokeBrush, LINEATTRS* attrs, BRUSHOBJ* fillBrush,
                                          POINTL* brushOrigin, MIX mix, FLONG options);
using PFN_DrvTextOut = BOOL (*)(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects,
                                RECTL* opaqueRect, BRUSHOBJ* foreBrush, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin,
                                MIX mix);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                     XLATEOBJ* xlate, ULONG hatch);
using PFN_DrvDitherColor = ULONG (*)(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither);

// Escapes and colour transforms.
using PFN_DrvEscape = ULONG (*)(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize,
                                PVOID output);
using PFN_DrvIcmCreateColorTransform = HANDLE (*)(DHPDEV pdev, LOGCOLORSPACEW* colorSpace, PVOID sourceProfile,
                                                  ULONG sourceSize, PVOID destinationProfile,
                                                  ULONG destinationSize, PVOID targetProfile, ULONG targetSize,
                                                  DWORD reserved);
using PFN_DrvIcmDeleteColorTransform = BOOL (*)(DHPDEV pdev, HANDLE transform);

// A hook of the table as its own type; the table keeps them as PFN.
template <typename Hook>
Hook QvexHookAs(PFN hook) {
    // The step through void (*)() is a cast between function pointer types, which keeps the
    // address and changes only the type the call is made with; GCC's function-cast warning accepts
    // that type as matching any other. Nothing here checks the signature, so the caller must pair
    // a table index with its own type, as INDEX_DrvStartDoc with PFN_DrvStartDoc. A wrong pair
    // compiles and then calls the driver with the wrong arguments, which is undefined behaviour. A
    // null hook stays null through both casts, so the test for a missing hook can come before or
    // after the conversion, but it must come before the call.
    return reinterpret_cast<Hook>(reinterpret_cast<void (*)()>(hook));
}
