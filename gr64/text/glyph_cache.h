// The PDEV's mirror of the glyphs the output side holds, by font, generation and code.
#pragma once

#include "platform/wintypes.h"

struct Pdev;

// Empties the PDEV's glyph cache; TRUE.
BOOL ClearGlyphCache(Pdev* pdev);
