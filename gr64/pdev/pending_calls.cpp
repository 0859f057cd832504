// Temporary definitions of the calls the device context makes into units still to
// come, each doing the least that keeps the device context correct: the glyph cache
// and the device-font data are empty in this build. Each unit takes its definition
// out of this file when it lands.

#include "gr64/text/glyph_cache.h"
#include "gr64/text/text_helpers.h"

BOOL ClearGlyphCache(Pdev* /*pdev*/) { return TRUE; }

void FreeFontData(Pdev* /*pdev*/, FontData* /*data*/) {}
