// Device-font text: a run's font described by name and metrics so that the output
// side draws its characters with a font of its own (kind 2), or sent glyph by glyph
// as outlines (kind 4) when the output side cannot have the font: fonts the document
// embeds, end-user characters, mirrored text and glyph indices.
#pragma once

#include "gr64/stream/font_descriptor.h"
#include "gr64/text/text_output.h"
#include "platform/winddi.h"

struct Pdev;

// Fills the descriptor for a font the output side draws (kind 2) or that goes as
// outlines (kind 4) and writes DL_FONT unless the page's last font is this one.
// FALSE when the record could not be written.
BOOL SelectDeviceFont(Pdev* pdev, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, const IFIMETRICS* ifi,
                      const FLOATOBJ_XFORM* xform, LONG emWidth, LONG emHeight, FontDescriptor* out);
// The characters of a kind-2 run: one DL_TEXT when the run lies on one line with
// distances that fit, else one DL_CHAR per character.
BOOL EmitTextRun(Pdev* pdev, FONTOBJ* font, STROBJ* text, LONG emWidth, LONG emHeight, LONG ascent,
                 const FontDescriptor* fd);
// One DL_CHAR per character, at `glyphs` (count `count`) or at the run's own
// positions when null. FALSE only when memory is short.
BOOL EmitCharRecords(Pdev* pdev, STROBJ* text, LONG emWidth, LONG emHeight, LONG ascent, const FontDescriptor* fd,
                     const RunGlyph* glyphs, ULONG count);
// One outline record per glyph; FALSE when a glyph has no outline or memory is short.
BOOL EmitGlyphOutlines(Pdev* pdev, FONTOBJ* font, STROBJ* text);
