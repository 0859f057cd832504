// Text output: the text hooks the engine calls and the walk over a run's glyphs. A
// run's font is selected and its records written by glyph_text.h (glyph bitmaps) or
// device_fonts.h (a font description); the small rules about runs, transforms and
// names that both forms share are text_runs.h's.
#pragma once

#include "gr64/stream/font_descriptor.h"
#include "platform/winddi.h"

struct Pdev;

// The em, ascent and descent of a run in pixels, from the font metrics and the font
// transform.
struct RunMetrics {
    LONG emWidth;
    LONG emHeight;
    LONG ascent;
    LONG descent;
    LONG internalLeading;  // ascent + descent - em height, 0 when negative
};

// One glyph of a run: where its character origin lies, its engine handle and the
// run's code for it (the application's UTF-16 unit, or the glyph index).
struct RunGlyph {
    POINTL position;
    HGLYPH glyph;
    WCHAR code;
};

// ---------------------------------------------------------------------------
// The text hooks (text_output.cpp), which the hook table hands to the engine

// Draws a run of text: by the engine on a band bitmap, else as display-list records
// with its opaque and underline rectangles.
BOOL DrvTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects, RECTL* opaqueRect,
                BRUSHOBJ* foreBrush, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);
// Answers that the engine keeps glyph bitmaps for every font.
ULONG DrvGetGlyphMode(DHPDEV pdev, FONTOBJ* font);

// ---------------------------------------------------------------------------
// Shared rules (text_runs.cpp)

// Answers a + b in the 32-bit coordinate space, wrapping as the engine's coordinates
// do rather than overflowing: an application may place text anywhere.
inline LONG Moved(LONG a, LONGLONG b) {
    return static_cast<LONG>(static_cast<ULONG>(static_cast<ULONGLONG>(LONGLONG(a) + b)));
}

// Walks a run glyph by glyph in enumeration order. With default placement and a
// character increment each glyph lies that increment on from the one before it in
// its batch (along x for horizontal text, else along y), counted from the batch's
// first glyph; otherwise at its own position.
class RunWalker {
public:
    explicit RunWalker(STROBJ* text);
    // The next glyph into *out; false at the end of the run.
    bool Next(RunGlyph* out);
    // Whether the first batch of the run held no glyph.
    bool FirstBatchEmpty() const { return firstBatchEmpty_; }

private:
    STROBJ* text_;
    GLYPHPOS* batch_ = nullptr;
    ULONG batchCount_ = 0;
    ULONG inBatch_ = 0;
    ULONG index_ = 0;
    bool more_ = true;
    bool started_ = false;
    bool firstBatchEmpty_ = false;
};

// ---------------------------------------------------------------------------
// Glyph bitmaps (glyph_text.cpp)

// ---------------------------------------------------------------------------
// Device fonts (device_fonts.cpp)
