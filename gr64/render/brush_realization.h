// Brush realization, which the engine calls through the hook table when a drawing
// needs a brush it has not realized yet.
#pragma once

#include "platform/winddi.h"

// Realizes hatch style `hatch`, or the pattern bitmap when there is no hatch, as a
// 32 x 32 brush record the engine keeps with `brush`.
BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                     ULONG hatch);
