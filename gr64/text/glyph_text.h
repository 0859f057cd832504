// Glyph bitmap text: a run's font announced as a downloaded font, and its glyphs sent
// as bitmaps that the output side keeps. Horizontal, unrotated runs go as one string
// of 6-byte references over glyphs defined beforehand; other runs go glyph by glyph,
// each glyph's bitmap sent once per page and font and referred to afterwards.
#pragma once

#include "gr64/stream/font_descriptor.h"
#include "platform/winddi.h"

struct Pdev;

// Fills the descriptor for glyph bitmaps (the caller zeroed it and set its internal
// leading) and writes DL_DOWNLOAD_FONT (kind 5) or DL_FONT (kind 2) unless the page's
// last font is this one. FALSE when the record could not be written.
BOOL SelectGlyphFont(Pdev* pdev, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, const IFIMETRICS* ifi,
                     const FLOATOBJ_XFORM* xform, LONG emWidth, LONG emHeight, FontDescriptor* out);
// Sends a run of a kind-5 font: as one string over cached glyphs when it is
// horizontal, unrotated and may be cached, else glyph by glyph.
BOOL EmitTextGlyphs(Pdev* pdev, FONTOBJ* font, STROBJ* text, LONG emWidth, LONG emHeight, LONG ascent, LONG descent,
                    const FLOATOBJ_XFORM* xform, const FontDescriptor* fd);
// One glyph record per glyph with a bitmap, a reference for a glyph the output side
// holds already when `caching`.
BOOL EmitGlyphRecords(Pdev* pdev, FONTOBJ* font, STROBJ* text, LONG ascent, BOOL caching, const FontDescriptor* fd);
// Defines every glyph of the run the output side does not hold yet.
BOOL DefineStringGlyphs(Pdev* pdev, FONTOBJ* font, STROBJ* text, const FontDescriptor* fd);
// The run as DL_GLYPH_STRING over defined glyphs; glyph records without caching when
// the string cannot be made.
BOOL EmitGlyphString(Pdev* pdev, FONTOBJ* font, STROBJ* text, LONG ascent, const FontDescriptor* fd);
