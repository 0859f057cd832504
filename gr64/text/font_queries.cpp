// The engine's font queries. The library announces no device fonts and keeps no
// device-font data, so each query answers that it has no such font: an empty
// kerning list where the engine asks for one, errors elsewhere.

#include "gr64/text/font_queries.h"

#include "gr64/pdev/pdev.h"

namespace {

// The kerning pairs of a font without any: one zeroed pair ends the list.
const ULONGLONG kNoKerningPairs[2] = {0, 0};

}  // namespace

IFIMETRICS* DrvQueryFont(DHPDEV /*pdev*/, ULONG_PTR /*file*/, ULONG /*face*/, ULONG_PTR* id) {
    if (id != nullptr) *id = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

PVOID DrvQueryFontTree(DHPDEV pdev, ULONG_PTR /*file*/, ULONG /*face*/, ULONG mode, ULONG_PTR* id) {
    if (id != nullptr) *id = 0;
    if (!IsValidPdev(static_cast<const Pdev*>(pdev))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (mode == QFT_KERNPAIRS) return const_cast<ULONGLONG*>(kNoKerningPairs);
    if (mode != QFT_GLYPHSET) SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

LONG DrvQueryFontData(DHPDEV /*pdev*/, FONTOBJ* /*font*/, ULONG /*mode*/, HGLYPH /*glyph*/, GLYPHDATA* /*glyphData*/,
                      PVOID /*buffer*/, ULONG /*size*/) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<LONG>(FD_ERROR);
}

BOOL DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ* /*font*/, ULONG mode, HGLYPH* /*glyphs*/, PVOID /*widths*/,
                           ULONG count) {
    if (!IsValidPdev(static_cast<const Pdev*>(pdev))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (mode != QAW_GETWIDTHS && mode != QAW_GETEASYWIDTHS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (count == 0) return TRUE;
    // Every face number is 0 or above the announced count of none.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
