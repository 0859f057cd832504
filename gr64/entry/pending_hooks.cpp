// The hooks whose units are still to come: each checks its PDEV as every hook does
// (ERROR_INVALID_PARAMETER for an invalid one) and then refuses the call with
// ERROR_NOT_SUPPORTED, path hooks with DDI_ERROR. A unit that implements a hook
// takes its definition out of this file.

#include "gr64/entry/hooks.h"
#include "gr64/pdev/pdev.h"

namespace {

// Sets the last error for a call on `pdev` that this build cannot serve yet.
void RefuseFor(const Pdev* pdev) {
    SetLastError(IsValidPdev(pdev) ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
}

const Pdev* OfSurface(const SURFOBJ* surface) {
    return surface != nullptr ? static_cast<const Pdev*>(surface->dhpdev) : nullptr;
}

const Pdev* OfHandle(DHPDEV pdev) { return static_cast<const Pdev*>(pdev); }

}  // namespace

BOOL DrvStartBanding(SURFOBJ* surface, POINTL* /*origin*/) {
    RefuseFor(OfSurface(surface));
    return FALSE;
}

BOOL DrvNextBand(SURFOBJ* surface, POINTL* /*origin*/) {
    RefuseFor(OfSurface(surface));
    return FALSE;
}

BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR /*documentName*/, DWORD /*jobId*/) {
    RefuseFor(OfSurface(surface));
    return FALSE;
}

BOOL DrvEndDoc(SURFOBJ* surface, FLONG /*flags*/) {
    RefuseFor(OfSurface(surface));
    return FALSE;
}

BOOL DrvStartPage(SURFOBJ* surface) {
    RefuseFor(OfSurface(surface));
    return FALSE;
}

BOOL DrvSendPage(SURFOBJ* surface) {
    RefuseFor(OfSurface(surface));
    return FALSE;
}

BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
               POINTL*, ROP4) {
    RefuseFor(OfSurface(target));
    return FALSE;
}

BOOL DrvStretchBlt(SURFOBJ* target, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                   RECTL*, POINTL*, ULONG) {
    RefuseFor(OfSurface(target));
    return FALSE;
}

BOOL DrvStretchBltROP(SURFOBJ* target, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                      RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD) {
    RefuseFor(OfSurface(target));
    return FALSE;
}

BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) {
    RefuseFor(OfSurface(target));
    return FALSE;
}

BOOL DrvStrokePath(SURFOBJ* target, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
    RefuseFor(OfSurface(target));
    return static_cast<BOOL>(DDI_ERROR);
}

BOOL DrvFillPath(SURFOBJ* target, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
    RefuseFor(OfSurface(target));
    return static_cast<BOOL>(DDI_ERROR);
}

BOOL DrvStrokeAndFillPath(SURFOBJ* target, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*,
                          MIX, FLONG) {
    RefuseFor(OfSurface(target));
    return static_cast<BOOL>(DDI_ERROR);
}

BOOL DrvRealizeBrush(BRUSHOBJ*, SURFOBJ* target, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    RefuseFor(OfSurface(target));
    return FALSE;
}

ULONG DrvDitherColor(DHPDEV pdev, ULONG, ULONG, ULONG*) {
    RefuseFor(OfHandle(pdev));
    return 0;
}

HANDLE DrvIcmCreateColorTransform(DHPDEV pdev, LOGCOLORSPACEW*, PVOID, ULONG, PVOID, ULONG, PVOID, ULONG, DWORD) {
    RefuseFor(OfHandle(pdev));
    return nullptr;
}

BOOL DrvIcmDeleteColorTransform(DHPDEV pdev, HANDLE) {
    RefuseFor(OfHandle(pdev));
    return FALSE;
}
