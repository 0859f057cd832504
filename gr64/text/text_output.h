// Text output: the text hooks the engine calls, and what the units of text output
// call of one another: the two ways a run's font is selected (glyph bitmaps or a font
// description), the records each form writes, and the small rules about runs,
// transforms and names that the forms share.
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

// ---------------------------------------------------------------------------
// Device fonts (device_fonts.cpp)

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
