// The path hooks, as the hook table hands them to the engine: strokes, fills and
// strokes-and-fills of the engine's paths as pen, brush, colour and path records.
#pragma once

#include "platform/winddi.h"

BOOL DrvStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* attrs, MIX mix);
BOOL DrvFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
BOOL DrvStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options);
