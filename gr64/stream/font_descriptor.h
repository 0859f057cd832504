// The font descriptor: the per-run description of a font that text output fills
// (zeroed first) and that the font records of the display list carry to the output
// side, which matches it against its own fonts or keeps the glyphs it is sent.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

inline constexpr int FONT_NAME_BYTES = 260;

// Font kinds.
enum : BYTE {
    FONT_KIND_DEVICE = 2,    // the characters are sent; the output side uses a font of its own
    FONT_KIND_OUTLINE = 4,   // each glyph is sent as an outline
    FONT_KIND_DOWNLOAD = 5,  // the glyphs are sent as bitmaps
};

// Text kinds.
enum : BYTE {
    TEXT_KIND_CHARACTERS = 2,
    TEXT_KIND_GLYPH_INDICES = 3,
};

struct FontDescriptor {
    BYTE italicSimulation;
    BYTE boldSimulation;
    BYTE fontKind;                    // FONT_KIND_*
    BYTE vertical;
    BYTE reserved;
    BYTE charSet;                     // Windows character set of the font metrics
    BYTE pitchAndFamily;
    BYTE boldSimulationSecond;        // the same value as boldSimulation
    SHORT weight;
    SHORT escapement;                 // whole degrees, 0 to 359
    SHORT emHeight;                   // pixels
    SHORT emWidth;
    SHORT averageWidth;
    char familyName[FONT_NAME_BYTES]; // 8-bit text, ends in 0
    char faceName[FONT_NAME_BYTES];
    SHORT internalLeading;            // pixels, never below 0
    WORD defaultChar;
    BYTE textKind;                    // TEXT_KIND_*
    DWORD fontId;                     // glyph bitmaps only: the font object's unique id
    SHORT cacheGeneration;            // glyph bitmaps only: the PDEV's glyph cache generation
};
static_assert(offsetof(FontDescriptor, weight) == 8);
static_assert(offsetof(FontDescriptor, averageWidth) == 16);
static_assert(offsetof(FontDescriptor, familyName) == 18);
static_assert(offsetof(FontDescriptor, faceName) == 278);
static_assert(offsetof(FontDescriptor, internalLeading) == 538);
static_assert(offsetof(FontDescriptor, textKind) == 542);
