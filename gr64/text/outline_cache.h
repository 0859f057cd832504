// Glyph outlines kept for the whole job, per font realization (the font object's
// unique id together with its metrics and transform, so its size): a document draws
// the same characters in the same fonts page after page, and asking the engine for
// an outline, measuring it and encoding it costs far more than writing its record.
#pragma once

#include "platform/winddi.h"

struct Pdev;
struct OutlineFont;

// An outline as its record carries it: its bounds in 28.4 relative to the glyph's
// origin, and its encoding relative to the bounds' top-left corner.
struct KeptOutline {
    KeptOutline* next;
    HGLYPH glyph;
    RECTFX bounds;
    DWORD length;
    BYTE bytes[1];
};

// The cache's entry of the run's font realization, found or made; null when the
// outlines of the run are not to be kept (end-user characters may differ from run to
// run under one font, the transform cannot be read, or the cache is full).
OutlineFont* FindOutlineFont(Pdev* pdev, FONTOBJ* font);
// The kept outline of `glyph` in `font`, or null.
const KeptOutline* FindKeptOutline(const OutlineFont* font, HGLYPH glyph);
// Keeps the outline of `glyph` (its encoding `bytes`, `length` of them); the kept
// copy, or null when the cache has no more room (nothing is kept then).
const KeptOutline* KeepOutline(Pdev* pdev, OutlineFont* font, HGLYPH glyph, const RECTFX& bounds, const BYTE* bytes,
                               DWORD length);
