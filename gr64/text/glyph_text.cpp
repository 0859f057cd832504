// Glyph bitmap text: a run's font announced as a downloaded font, and its glyphs sent
// as bitmaps that the output side keeps. Horizontal, unrotated runs go as one string
// of 6-byte references over glyphs defined beforehand; other runs go glyph by glyph,
// each glyph's bitmap sent once per page and font and referred to afterwards.

#include "gr64/text/glyph_text.h"

#include <cstring>

#include "gr64/pdev/numeric_helpers.h"
#include "gr64/pdev/pdev.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/stream/glyph_cache.h"
#include "gr64/stream/glyph_compression.h"
#include "gr64/text/text_output.h"
#include "gr64/text/text_runs.h"

namespace {

// The family names whose characters the output side draws with a font of its own
// even in the glyph bitmap form, in code page 932: the Mincho family, the half-width
// Gothic family, and each with the vertical-font mark 0x40 before it.
constexpr const char* kOwnFontNames[] = {
    "\x96\xBE\x92\xA9",
    "\xBA\xDE\xBC\xAF\xB8",
    "\x40\x96\xBE\x92\xA9",
    "\x40\xBA\xDE\xBC\xAF\xB8",
};

constexpr DWORD RoundUp4(ULONGLONG n) {
    return static_cast<DWORD>((n + 3) & ~ULONGLONG(3));
}

bool IsOwnFontName(const char* name) {
    for (const char* own : kOwnFontNames)
        if (std::strcmp(name, own) == 0) return true;
    return false;
}

// The glyph's bitmap as the engine gives it, or null when it gives none.
const GLYPHBITS* GlyphBitsOf(FONTOBJ* font, HGLYPH glyph) {
    PVOID data = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph, &data) != 1 || data == nullptr) return nullptr;
    const GLYPHBITS* bits = static_cast<const GLYPHDATA*>(data)->gdf.pgb;
    if (bits == nullptr || bits->sizlBitmap.cx < 0 || bits->sizlBitmap.cy < 0) return nullptr;
    return bits;
}

// A glyph bitmap ready for a record: compressed into pool memory when that is
// shorter, else the engine's raw rows.
struct PackedGlyph {
    BYTE* buffer = nullptr;  // pool memory to give back
    const BYTE* data = nullptr;
    DWORD length = 0;
    DWORD padded = 0;
    BYTE encoding = GLYPH_DATA_RAW;
};

// Packs `bits`; when the pool has no room the glyph cache is emptied and the
// allocation tried once more. False when that fails too.
bool PackGlyph(Pdev* pdev, const GLYPHBITS* bits, PackedGlyph* out) {
    const ULONGLONG rowBytes = (static_cast<ULONGLONG>(bits->sizlBitmap.cx) + 7) / 8;
    const ULONGLONG total = rowBytes * static_cast<ULONGLONG>(bits->sizlBitmap.cy);
    if (total > 0xFFFF0000u) return false;
    const DWORD padded = RoundUp4(total);
    auto* buffer = static_cast<BYTE*>(PoolAlloc(pdev->pool, padded));
    if (buffer == nullptr) {
        ClearGlyphCache(pdev);
        buffer = static_cast<BYTE*>(PoolAlloc(pdev->pool, padded));
        if (buffer == nullptr) return false;
    }
    std::memset(buffer, 0, padded);
    const DWORD compressed = TryCompressGlyphBits(bits->aj, static_cast<DWORD>(bits->sizlBitmap.cy),
                                                  static_cast<DWORD>(rowBytes), buffer, padded);
    out->buffer = buffer;
    if (compressed != 0) {
        out->data = buffer;
        out->length = compressed;
        out->padded = RoundUp4(compressed);
        out->encoding = GLYPH_DATA_COMPRESSED;
    } else {
        out->data = bits->aj;
        out->length = static_cast<DWORD>(total);
        out->padded = padded;
        out->encoding = GLYPH_DATA_RAW;
    }
    return true;
}

WORD Generation(const Pdev* pdev) {
    return static_cast<WORD>(pdev->glyphCacheGeneration);
}

// The distance from `from` to `to` as a glyph string entry; false when it does not
// fit the entry's 16-bit fields.
bool StringDistance(POINTL from, POINTL to, GlyphStringEntry* entry) {
    const LONGLONG dx = LONGLONG(to.x) - from.x, dy = LONGLONG(to.y) - from.y;
    if (dx < -32768 || dx > 32767 || dy < -32768 || dy > 32767) return false;
    entry->dx = static_cast<SHORT>(dx);
    entry->dy = static_cast<SHORT>(dy);
    return true;
}

}  // namespace

BOOL SelectGlyphFont(Pdev* pdev, STROBJ* text, FONTOBJ* font, CLIPOBJ* /*clip*/, const IFIMETRICS* ifi,
                     const FLOATOBJ_XFORM* xform, LONG emWidth, LONG emHeight, FontDescriptor* out) {
    out->italicSimulation = (font->flFontType & FO_SIM_ITALIC) != 0;
    out->boldSimulation = out->boldSimulationSecond = (font->flFontType & FO_SIM_BOLD) != 0;
    ConvertFontName(out->familyName, MetricsFamilyName(ifi));
    ConvertFontName(out->faceName, MetricsFaceName(ifi));
    out->fontKind = IsOwnFontName(out->familyName) || IsOwnFontName(out->faceName) ? FONT_KIND_DEVICE
                                                                                    : FONT_KIND_DOWNLOAD;
    out->vertical = (text->flAccel & SO_VERTICAL) != 0;
    out->reserved = 0;
    out->charSet = ifi->jWinCharSet;
    out->pitchAndFamily = ifi->jWinPitchAndFamily;
    out->weight = static_cast<SHORT>(ifi->usWinWeight);
    out->escapement = TransformEscapement(xform);
    out->emHeight = static_cast<SHORT>(emHeight);
    out->emWidth = static_cast<SHORT>(emWidth);
    out->averageWidth = static_cast<SHORT>(
        VectorLength(ScaledUnits(xform->eM11, ifi->fwdAveCharWidth), ScaledUnits(xform->eM12, ifi->fwdAveCharWidth)));
    out->textKind = (text->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0 ? TEXT_KIND_GLYPH_INDICES : TEXT_KIND_CHARACTERS;
    out->defaultChar = ifi->wcDefaultChar;
    out->fontId = font->iUniq;
    out->cacheGeneration = pdev->glyphCacheGeneration;

    DrawingState& state = pdev->drawingState;
    if (state.fontValid && state.fontId == out->fontId && state.fontTextKind == out->textKind) return TRUE;
    BYTE* record = out->fontKind == FONT_KIND_DOWNLOAD ? WriteDownloadFontRecord(&pdev->channel, out)
                                                       : WriteFontRecord(&pdev->channel, out);
    if (record == nullptr) return FALSE;
    state.fontValid = TRUE;
    state.fontId = out->fontId;
    state.fontTextKind = out->textKind;
    return TRUE;
}

BOOL EmitTextGlyphs(Pdev* pdev, FONTOBJ* font, STROBJ* text, LONG /*emWidth*/, LONG /*emHeight*/, LONG ascent,
                    LONG /*descent*/, const FLOATOBJ_XFORM* xform, const FontDescriptor* fd) {
    // End-user characters change under the same name, and a mirrored glyph is not
    // the glyph the output side keeps.
    const BOOL caching = std::strcmp(fd->familyName, "EUDC") != 0 && std::strcmp(fd->faceName, "EUDC") != 0 &&
                         !IsMirroredTransform(xform);
    if (!caching || fd->escapement != 0 || fd->vertical != 0)
        return EmitGlyphRecords(pdev, font, text, ascent, caching, fd);
    return EmitGlyphString(pdev, font, text, ascent, fd);
}

BOOL EmitGlyphRecords(Pdev* pdev, FONTOBJ* font, STROBJ* text, LONG ascent, BOOL caching, const FontDescriptor* fd) {
    // The record's origin is the top of the character cell: the baseline origin
    // moved back by the ascent along the rotated vertical.
    const LONG shiftX = static_cast<LONG>((LONGLONG(ascent) * SinQ14(fd->escapement)) >> 14);
    const LONG shiftY = static_cast<LONG>((LONGLONG(ascent) * CosQ14(fd->escapement)) >> 14);
    const BYTE flags = GlyphFlags(fd);
    RunWalker walk(text);
    RunGlyph glyph;
    while (walk.Next(&glyph)) {
        const GLYPHBITS* bits = GlyphBitsOf(font, glyph.glyph);
        if (bits == nullptr) continue;
        RECTL bounds;
        bounds.left = Moved(glyph.position.x, bits->ptlOrigin.x);
        bounds.top = Moved(glyph.position.y, bits->ptlOrigin.y);
        bounds.right = Moved(bounds.left, bits->sizlBitmap.cx);
        bounds.bottom = Moved(bounds.top, bits->sizlBitmap.cy);
        const LONG originX = Moved(glyph.position.x, -LONGLONG(shiftX));
        const LONG originY = Moved(glyph.position.y, -LONGLONG(shiftY));
        if (caching && FindGlyph(pdev, fd->fontId, Generation(pdev), glyph.code, fd->textKind)) {
            if (WriteGlyphRecord(&pdev->channel, TRUE, &bounds, flags | GLYPH_REFERENCE, glyph.code, originX, originY,
                                 bounds.left, bounds.top, bits->sizlBitmap.cx, bits->sizlBitmap.cy, nullptr, 0, 0,
                                 GLYPH_DATA_RAW) == nullptr)
                return FALSE;
            continue;
        }
        PackedGlyph packed;
        if (!PackGlyph(pdev, bits, &packed)) return FALSE;
        BYTE* record = WriteGlyphRecord(&pdev->channel, caching, &bounds, flags, glyph.code, originX, originY,
                                        bounds.left, bounds.top, bits->sizlBitmap.cx, bits->sizlBitmap.cy,
                                        packed.data, packed.padded, packed.length, packed.encoding);
        PoolFree(pdev->pool, packed.buffer);
        if (record == nullptr) return FALSE;
        // The glyph is sent either way; without room to remember it, forget every
        // glyph so that none is referred to without having been sent.
        if (caching && AddGlyph(pdev, fd->fontId, Generation(pdev), glyph.code, fd->textKind) == nullptr)
            ClearGlyphCache(pdev);
    }
    return TRUE;
}

BOOL DefineStringGlyphs(Pdev* pdev, FONTOBJ* font, STROBJ* text, const FontDescriptor* fd) {
    const BYTE flags = GlyphFlags(fd);
    RunWalker walk(text);
    RunGlyph glyph;
    while (walk.Next(&glyph)) {
        const GLYPHBITS* bits = GlyphBitsOf(font, glyph.glyph);
        if (bits == nullptr || FindGlyph(pdev, fd->fontId, Generation(pdev), glyph.code, fd->textKind)) continue;
        PackedGlyph packed;
        if (!PackGlyph(pdev, bits, &packed)) return FALSE;
        // A definition that cannot be written does not stop the run: the channel
        // has marked the job failed.
        WriteGlyphDefineRecord(&pdev->channel, flags, glyph.code, bits->sizlBitmap.cx, bits->sizlBitmap.cy, packed.data,
                               packed.padded, packed.length, packed.encoding);
        PoolFree(pdev->pool, packed.buffer);
        if (AddGlyph(pdev, fd->fontId, Generation(pdev), glyph.code, fd->textKind) == nullptr) return FALSE;
    }
    return TRUE;
}

BOOL EmitGlyphString(Pdev* pdev, FONTOBJ* font, STROBJ* text, LONG ascent, const FontDescriptor* fd) {
    if (!DefineStringGlyphs(pdev, font, text, fd)) {
        ClearGlyphCache(pdev);
        return EmitGlyphRecords(pdev, font, text, ascent, FALSE, fd);
    }
    const ULONGLONG bytes = RoundUp4(ULONGLONG(text->cGlyphs) * sizeof(GlyphStringEntry));
    auto* entries = static_cast<GlyphStringEntry*>(PoolAlloc(pdev->pool, bytes > 0 ? bytes : 4));
    if (entries == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    POINTL start{text->rclBkGround.left, text->rclBkGround.top};
    POINTL previous = start;
    DWORD count = 0;
    bool fits = true;
    RunWalker walk(text);
    RunGlyph glyph;
    while (fits && walk.Next(&glyph)) {
        GlyphStringEntry& entry = entries[count];
        entry = GlyphStringEntry{0, 0, glyph.code};
        const GLYPHBITS* bits = GlyphBitsOf(font, glyph.glyph);
        if (bits != nullptr) {
            const POINTL at{Moved(glyph.position.x, bits->ptlOrigin.x), Moved(glyph.position.y, bits->ptlOrigin.y)};
            if (count == 0) start = at;
            else fits = StringDistance(previous, at, &entry);
            previous = at;
        }
        ++count;
    }
    if (!fits) {
        // Glyphs too far apart for the string's 16-bit distances go one by one.
        PoolFree(pdev->pool, entries);
        return EmitGlyphRecords(pdev, font, text, ascent, FALSE, fd);
    }
    BYTE* record = WriteGlyphStringRecord(&pdev->channel, &text->rclBkGround, GlyphFlags(fd), start.x, start.y,
                                          entries, count);
    PoolFree(pdev->pool, entries);
    return record != nullptr;
}
