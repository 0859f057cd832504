// Records of the drawing state a device context keeps: the solid brush that
// rectangles and solid fills are described with, and the last pen, raster operation,
// background mode, brush, colour and font sent on the current page, each with a valid
// mark that the page start clears so that every page states them anew.
#pragma once

#include "platform/winddi.h"
#include "platform/wintypes.h"

// Head of a brush record; a pattern brush's bits follow it. The PDEV's own solid
// brush has no bits.
struct BrushRecordHead {
    WORD kind;          // 0 solid, 2 two-colour pattern (1 bpp), 3 colour pattern (24 bpp)
    WORD originX;       // low 8 bits of the brush origin
    WORD originY;
    DWORD foreground;   // colours as the engine gives them
    DWORD background;
    WORD bitsPerPixel;  // 1 or 24
    WORD patternSide;   // pixels
    DWORD hostIcm;
};
using SolidBrushRecord = BrushRecordHead;

// The colours and mix of one drawing operation, filled by the hooks before the
// colour record is written. Colours have their first and third bytes exchanged and
// their fourth byte cleared.
struct ColourState {
    WORD foregroundMix;    // R2 code, 1 (R2_BLACK) to 16 (R2_WHITE)
    WORD backgroundMode;   // 1 transparent, 2 opaque
    DWORD background;
    DWORD foreground;
    DWORD stroke;
    WORD hasStrokeColour;
    WORD kind;             // COLOUR_KIND_*
    WORD hostIcm;          // the host's colour management already corrected the colours
};

// Kinds of ColourState: what the colours are for.
enum : WORD {
    COLOUR_KIND_FILL = 0,
    COLOUR_KIND_STROKE = 1,
    COLOUR_KIND_TEXT = 2,
    COLOUR_KIND_STROKE_AND_FILL = 3,
    COLOUR_KIND_BLIT = 4,
};

struct DrawingState {
    BOOL penValid;
    WORD penWidth;
    DWORD penDashPattern;
    WORD penDashUnit;
    WORD penDashOffset;
    WORD penCap;
    WORD penJoin;
    DWORD penMiterLimit;
    BOOL ropValid;
    DWORD rop3;
    BOOL backgroundModeValid;
    DWORD backgroundMode;
    BOOL brushValid;
    WORD brushKind;
    WORD brushOriginX;
    WORD brushOriginY;
    BOOL colourValid;
    WORD colourBackgroundMode;
    WORD colourHasStroke;
    DWORD colourBackground;
    DWORD colourForeground;
    DWORD colourStroke;
    WORD colourKind;
    WORD colourHostIcm;
    BOOL fontValid;       // the last font record of the page
    DWORD fontId;
    DWORD fontTextKind;
};

// A brush as the brush record and DL_PATTERN know it: the PDEV's solid record or a
// realized pattern brush, whose bits follow the head.
using BrushRecord = BrushRecordHead;

// A pen made from the engine's line attributes.
struct PenAttributes {
    WORD dashUnit;      // device pixels per bit of the dash pattern, 1 to 255
    WORD join;          // 0 round, 1 bevel, 2 miter
    WORD cap;           // 0 round, 1 butt, 2 square
    WORD width;         // device pixels, at least 1
    WORD dashOffset;    // start phase in 32nds of the pattern
    DWORD miterLimit;   // times 256
    DWORD dashPattern;  // 32 bits, most significant first, 1 drawn; 0xFFFFFFFF solid
    DWORD colour;       // the brush's solid colour as the engine gives it
};
static_assert(sizeof(PenAttributes) == 24);

// Kinds of the clip tracker.
enum : DWORD {
    CLIP_KIND_NONE = 0,
    CLIP_KIND_RECT = 1,
    CLIP_KIND_COMPLEX = 3,
};

// The clip last sent on the page; its kind outlives the page start so that the
// first unclipped drawing of a page can undo the last page's clip.
struct ClipTracker {
    BOOL valid;
    DWORD uniq;     // the clip object's unique id
    DWORD marker;   // non-zero once the clip was sent
    DWORD kind;     // CLIP_KIND_*
    RECTL rect;
    DWORD reserved;
};
static_assert(sizeof(ClipTracker) == 36);
