// Brush realization, which the engine calls through the hook table when a drawing
// needs a brush it has not realized yet.
#pragma once

#include "platform/winddi.h"

struct Pdev;

// Realizes hatch style `hatch`, or the pattern bitmap when there is no hatch, as a
// 32 x 32 brush record the engine keeps with `brush`.
BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                     ULONG hatch);

// Stretches a pattern of any size but 8 x 8 into a 32 x 32 24-bit pattern in `out`
// through the engine; FALSE for an 8 x 8 pattern or when a step fails.
BOOL StretchPatternTo24(Pdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out);
// Whether the 64 24-bit pixels at `bits` (8 rows of 24 bytes) hold at most two
// colours; gives the first pixel's colour and the other one (0 without one).
BOOL IsTwoColourPattern(const BYTE* bits, ULONG format, DWORD* first, DWORD* second);
