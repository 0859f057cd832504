// The rules every form of text output shares: the run's metrics and escapement from
// the font transform, the font names of the metrics in the 8-bit form the records
// carry, the code of each glyph, and the walk over a run's glyphs with the engine's
// default placement.
#pragma once

#include "gr64/stream/font_descriptor.h"
#include "gr64/text/text_output.h"
#include "platform/winddi.h"

// Answers the pixel length of font-unit value `units` through matrix entry `e`,
// rounded to a whole pixel: (ScaleByFloat(e, 10 x units) + 5) / 10.
LONG ScaledUnits(FLOATOBJ e, LONG units);
// Fills `metrics` from the font metrics and the transform.
void ComputeRunMetrics(const IFIMETRICS* ifi, const FLOATOBJ_XFORM* xform, RunMetrics* metrics);
// Answers the escapement of the baseline in whole degrees, 0 to 359.
SHORT TransformEscapement(const FLOATOBJ_XFORM* xform);
// Answers whether the transform mirrors: eM11 and eM22 (times 5000, truncated) have
// opposite signs.
BOOL IsMirroredTransform(const FLOATOBJ_XFORM* xform);
// Answers the family or face name of the font metrics (an empty text when absent).
LPCWSTR MetricsFamilyName(const IFIMETRICS* ifi);
LPCWSTR MetricsFaceName(const IFIMETRICS* ifi);
// Converts at most 128 units of `name` into the 260-byte field `field` and ends it
// with 0; answers the bytes written before the 0.
DWORD ConvertFontName(char* field, LPCWSTR name);
// Answers the glyph record flags of a run: 4 for glyph indices, else 8.
BYTE GlyphFlags(const FontDescriptor* font);
// Answers the code of glyph `index` of the run: the k-th unit of the run's text, or
// the glyph handle when the run has no text.
WCHAR RunCode(const STROBJ* text, ULONG index, HGLYPH glyph);
