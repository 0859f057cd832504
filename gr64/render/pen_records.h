// Pens: the engine's line attributes turned into a width, cap, join, miter limit and
// a 32-bit dash pattern the output module repeats along the line, and the line
// records written only when they change within a page.
#pragma once

#include "gr64/pdev/drawing_state.h"
#include "platform/winddi.h"

struct Pdev;

// Fills `pen` from the line attributes, the solid colour and the transform;
// `geometric` tells whether the line is geometric. FALSE for a line the pen cannot
// describe (a wide styled line, a scaling with unequal factors, a geometric pattern
// that does not fit).
BOOL PrepareLinePen(Pdev* pdev, const LINEATTRS* attrs, ULONG solidColour, XFORMOBJ* xform, PenAttributes* pen,
                    BOOL* geometric);
// The transform's scale in 1/256 units; 0 for a scaling with unequal factors, -1
// when the matrix cannot be read.
LONG GetTransformScale(XFORMOBJ* xform);
// Writes the line records of `pen` that differ from those sent on the page.
BOOL EmitPenState(Pdev* pdev, const PenAttributes* pen);
