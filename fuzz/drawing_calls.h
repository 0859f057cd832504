// The drawing calls of the drawing fuzz targets: an application's blits, stretches
// and copies of source bitmaps of any format, size, scan direction, palette and
// bits, with masks, brushes and raster operations, and its strokes and fills of
// paths with any pen (width, joins, caps, style arrays, transform) and any clip,
// read from a fuzz input and handed to the graphics library's hooks.
#pragma once

#include <vector>

#include "fuzz/fuzz_reader.h"
#include "platform/winddi.h"

// The input, with the shapes the hooks take.
class DrawingReader : public FuzzReader {
public:
    using FuzzReader::FuzzReader;
    // A coordinate around the page, negative ones included.
    LONG Coordinate() { return static_cast<int16_t>(Word(2)); }
    RECTL Rect() {
        RECTL rect;
        rect.left = Coordinate();
        rect.top = Coordinate();
        rect.right = Coordinate();
        rect.bottom = Coordinate();
        return rect;
    }
};

// The engine objects the calls of one input made, deleted at its end.
struct DrawingObjects {
    std::vector<SURFOBJ*> surfaces;
    std::vector<CLIPOBJ*> clips;
    std::vector<PATHOBJ*> paths;
    std::vector<XFORMOBJ*> xforms;
    // The largest curve count a path may claim (a wrong claim included). The driver
    // reserves 40 bytes a claimed curve, so a target that keeps claims low keeps the
    // reservations under the size the sanitizer maps fresh for every block.
    ULONG mostClaimedCurves = 0xFFFF;
    DrawingObjects() = default;
    DrawingObjects(const DrawingObjects&) = delete;
    DrawingObjects& operator=(const DrawingObjects&) = delete;
    ~DrawingObjects();
};

// Reads one call (an opcode byte and what it reads; missing bytes read as zero) and
// makes it on `target`, whose device surface `device` hatch brushes are made for.
void MakeDrawingCall(DrawingReader& in, SURFOBJ* target, HSURF device, DrawingObjects& objects);
// Deletes the palettes of the calls made since the last time: only after the engine
// let go of their translations (QvexResetEngine).
void DeleteDrawingPalettes();
