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

BOOL DrvTextOut(SURFOBJ* target, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
    RefuseFor(OfSurface(target));
    return FALSE;
}

ULONG DrvGetGlyphMode(DHPDEV pdev, FONTOBJ*) {
    RefuseFor(OfHandle(pdev));
    return 0;
}

IFIMETRICS* DrvQueryFont(DHPDEV pdev, ULONG_PTR, ULONG, ULONG_PTR* id) {
    if (id != nullptr) *id = 0;
    RefuseFor(OfHandle(pdev));
    return nullptr;
}

LONG DrvQueryFontData(DHPDEV pdev, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) {
    RefuseFor(OfHandle(pdev));
    return static_cast<LONG>(FD_ERROR);
}

PVOID DrvQueryFontTree(DHPDEV pdev, ULONG_PTR, ULONG, ULONG, ULONG_PTR* id) {
    if (id != nullptr) *id = 0;
    RefuseFor(OfHandle(pdev));
    return nullptr;
}

BOOL DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG) {
    RefuseFor(OfHandle(pdev));
    return FALSE;
}
