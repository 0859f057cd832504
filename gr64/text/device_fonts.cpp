// Device-font text: a run's font described by name and metrics so that the output
// side draws its characters with a font of its own (kind 2), or sent glyph by glyph
// as outlines (kind 4) when the output side cannot have the font: fonts the document
// embeds, end-user characters, mirrored text and glyph indices.

#include "gr64/text/device_fonts.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "gr64/pdev/numeric_helpers.h"
#include "gr64/pdev/pdev.h"
#include "gr64/pdev/text_helpers.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/path_records.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/text/outline_cache.h"
#include "gr64/text/text_output.h"
#include "gr64/text/text_runs.h"

namespace {

// Embedding flags of the font metrics' fsType that forbid giving the font to the
// output side: restricted licence; before Windows 6 also preview-and-print only.
constexpr USHORT kEmbedRestricted = 0x4;
constexpr USHORT kEmbedPreviewPrint = 0x8;

// Three full-width Latin letters in code page 932 that open the names of fonts a
// document carries for itself.
constexpr BYTE kFullWidthPrefix[6] = {0x82, 0x63, 0x82, 0x65, 0x82, 0x66};
// The two characters of the word for "external character" that name end-user fonts.
constexpr std::u16string_view kExternalCharacter = u"\u5916\u5B57";

// The end-user (private use) area of UTF-16.
constexpr WCHAR kEndUserFirst = 0xE000;
constexpr WCHAR kEndUserLast = 0xF8FF;

bool Contains(LPCWSTR name, std::u16string_view part) {
    return std::u16string_view(name).find(part) != std::u16string_view::npos;
}

bool IsTemporaryName(LPCWSTR name) {
    return Contains(name, u".tmp") || Contains(name, u".TMP");
}

bool IsEudc(const char* field) {
    return std::strcmp(field, "EUDC") == 0;
}

bool HasFullWidthPrefix(const char* field) {
    return std::memcmp(field, kFullWidthPrefix, sizeof kFullWidthPrefix) == 0;
}

bool IsAllDigits(const char* field) {
    if (field[0] == 0) return false;
    for (const char* c = field; *c != 0; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

// The name rules both names share: end-user fonts and fonts a document carries.
void ApplySharedNameRules(const Pdev* pdev, const char* field, LPCWSTR name, BYTE* kind) {
    if (IsEudc(field)) {
        if (pdev->endUserCharacters != 0) *kind = FONT_KIND_OUTLINE;
        else if (*kind == FONT_KIND_OUTLINE) *kind = FONT_KIND_DEVICE;
    }
    if (*kind != FONT_KIND_OUTLINE && HasFullWidthPrefix(field)) *kind = FONT_KIND_OUTLINE;
    if (pdev->endUserCharacters != 0 && Contains(name, kExternalCharacter)) *kind = FONT_KIND_OUTLINE;
}

// Appends "_" and the font id in hexadecimal to a name field, cutting the name where
// the field could not hold both.
void AppendFontId(char* field, DWORD fontId) {
    char suffix[16];
    const int length = std::snprintf(suffix, sizeof suffix, "_%x", static_cast<unsigned>(fontId));
    size_t at = std::strlen(field);
    if (at + static_cast<size_t>(length) + 1 > FONT_NAME_BYTES) at = FONT_NAME_BYTES - 1 - static_cast<size_t>(length);
    std::memcpy(field + at, suffix, static_cast<size_t>(length) + 1);
}

bool HasEndUserCharacters(const STROBJ* text) {
    if (text->pwszOrg == nullptr) return false;
    for (ULONG i = 0; i < text->cGlyphs; ++i)
        if (text->pwszOrg[i] >= kEndUserFirst && text->pwszOrg[i] <= kEndUserLast) return true;
    return false;
}

// The run's glyphs with their positions and codes, in pool memory; null when the
// pool has no room (ERROR_NOT_ENOUGH_MEMORY). `firstBatchEmpty` tells whether the
// engine's first batch held nothing.
RunGlyph* CollectRun(Pdev* pdev, STROBJ* text, ULONG* count, bool* firstBatchEmpty) {
    const ULONGLONG bytes = ULONGLONG(text->cGlyphs) * sizeof(RunGlyph);
    auto* glyphs = static_cast<RunGlyph*>(PoolAlloc(pdev->pool, bytes > 0 ? bytes : sizeof(RunGlyph)));
    if (glyphs == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    RunWalker walk(text);
    ULONG n = 0;
    while (walk.Next(&glyphs[n])) ++n;
    *count = n;
    if (firstBatchEmpty != nullptr) *firstBatchEmpty = walk.FirstBatchEmpty() || n == 0;
    return glyphs;
}

// The distance `d` as a DL_TEXT advance; false when it does not fit the advance's
// 16 bits.
bool FitsAdvance(LONGLONG d) {
    return d > -32768 && d < 32768;
}

}  // namespace

BOOL SelectDeviceFont(Pdev* pdev, STROBJ* text, FONTOBJ* font, CLIPOBJ* /*clip*/, const IFIMETRICS* ifi,
                      const FLOATOBJ_XFORM* xform, LONG emWidth, LONG emHeight, FontDescriptor* out) {
    out->italicSimulation = (font->flFontType & FO_SIM_ITALIC) != 0;
    out->boldSimulation = out->boldSimulationSecond = (font->flFontType & FO_SIM_BOLD) != 0;
    out->vertical = (text->flAccel & SO_VERTICAL) != 0;
    out->reserved = 0;
    out->weight = static_cast<SHORT>(ifi->usWinWeight);
    out->charSet = ifi->jWinCharSet;
    out->pitchAndFamily = ifi->jWinPitchAndFamily;
    out->defaultChar = ifi->wcDefaultChar;

    const bool windows6 = pdev->systemVersion.dwMajorVersion >= 6;
    const USHORT forbidding = windows6 ? kEmbedRestricted : kEmbedRestricted | kEmbedPreviewPrint;
    BYTE kind = (ifi->fsType & forbidding) != 0 ? FONT_KIND_OUTLINE : FONT_KIND_DEVICE;

    out->escapement = TransformEscapement(xform);
    if (IsMirroredTransform(xform)) kind = FONT_KIND_OUTLINE;
    out->emHeight = static_cast<SHORT>(emHeight);
    out->emWidth = static_cast<SHORT>(emWidth);
    out->averageWidth = static_cast<SHORT>(
        VectorLength(ScaledUnits(xform->eM11, ifi->fwdAveCharWidth), ScaledUnits(xform->eM12, ifi->fwdAveCharWidth)));

    LPCWSTR family = MetricsFamilyName(ifi);
    ConvertFontName(out->familyName, family);
    ApplySharedNameRules(pdev, out->familyName, family, &kind);
    if (windows6) {
        if (kind != FONT_KIND_OUTLINE) {
            if (IsTemporaryName(family) || Contains(family, u"___") || IsAllDigits(out->familyName))
                kind = FONT_KIND_OUTLINE;
        }
    } else if (IsTemporaryName(family)) {
        kind = FONT_KIND_OUTLINE;
    }

    LPCWSTR face = MetricsFaceName(ifi);
    ConvertFontName(out->faceName, face);
    ApplySharedNameRules(pdev, out->faceName, face, &kind);
    if ((pdev->printMethod == 5 || pdev->apiUse != 0 || pdev->settingsRecordCondition != 0) && IsTemporaryName(face))
        kind = FONT_KIND_OUTLINE;

    if ((text->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0) {
        kind = FONT_KIND_OUTLINE;
        out->textKind = TEXT_KIND_GLYPH_INDICES;
    } else {
        out->textKind = TEXT_KIND_CHARACTERS;
    }

    // End-user characters may differ from run to run under one font: such a run's
    // font gets names of its own and is written again for the next run.
    bool marked = false;
    if (pdev->endUserCharacters != 0) {
        if (HasEndUserCharacters(text)) {
            marked = true;
            kind = FONT_KIND_OUTLINE;
        }
        if (IsEudc(out->familyName) || IsEudc(out->faceName)) marked = true;
    }
    out->fontKind = kind;
    out->fontId = font->iUniq;
    out->cacheGeneration = pdev->glyphCacheGeneration;
    DrawingState& state = pdev->drawingState;
    if (marked && kind == FONT_KIND_OUTLINE) {
        AppendFontId(out->familyName, font->iUniq);
        AppendFontId(out->faceName, font->iUniq);
        state.fontValid = FALSE;
    }

    if (state.fontValid && state.fontId == out->fontId && state.fontTextKind == out->textKind) return TRUE;
    if (WriteFontRecord(&pdev->channel, out) == nullptr) return FALSE;
    state.fontValid = marked ? FALSE : TRUE;
    state.fontId = out->fontId;
    state.fontTextKind = out->textKind;
    return TRUE;
}

BOOL EmitTextRun(Pdev* pdev, FONTOBJ* /*font*/, STROBJ* text, LONG emWidth, LONG emHeight, LONG ascent,
                 const FontDescriptor* fd) {
    const bool defaultPlacement = (text->flAccel & SO_FLAG_DEFAULT_PLACEMENT) != 0 && text->ulCharInc != 0;
    const bool onOneLine = fd->escapement == 0 && (text->flAccel & (SO_HORIZONTAL | SO_VERTICAL)) != 0;
    const LONGLONG increment = (text->flAccel & SO_REVERSED) != 0 ? -LONGLONG(text->ulCharInc) : text->ulCharInc;
    // A common advance the 16-bit field cannot hold leaves the characters to be
    // placed one by one.
    if ((!defaultPlacement || !FitsAdvance(increment)) && !onOneLine)
        return EmitCharRecords(pdev, text, emWidth, emHeight, ascent, fd, nullptr, 0);

    ULONG count = 0;
    bool firstBatchEmpty = false;
    RunGlyph* glyphs = CollectRun(pdev, text, &count, &firstBatchEmpty);
    if (glyphs == nullptr) return FALSE;
    const ULONGLONG codeBytes = ULONGLONG(count) * sizeof(WCHAR);
    auto* codes = static_cast<WCHAR*>(PoolAlloc(pdev->pool, codeBytes > 0 ? codeBytes : sizeof(WCHAR)));
    auto* advances = static_cast<SHORT*>(PoolAlloc(pdev->pool, codeBytes > 0 ? codeBytes : sizeof(SHORT)));
    if (codes == nullptr || advances == nullptr) {
        PoolFree(pdev->pool, advances);
        PoolFree(pdev->pool, codes);
        PoolFree(pdev->pool, glyphs);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    for (ULONG i = 0; i < count; ++i) codes[i] = glyphs[i].code;

    BOOL result = TRUE;
    if (defaultPlacement && FitsAdvance(increment)) {
        const SHORT advance = static_cast<SHORT>(increment);
        // A record that cannot be written has marked the job failed in the channel.
        WriteTextRecord(&pdev->channel, &text->rclBkGround, text->rclBkGround.left, text->rclBkGround.top, codes, count,
                        &advance, 1);
    } else {
        const bool vertical = (text->flAccel & SO_VERTICAL) != 0;
        bool together = true;
        for (ULONG i = 0; together && i + 1 < count; ++i) {
            const POINTL a = glyphs[i].position, b = glyphs[i + 1].position;
            const LONGLONG d = vertical ? LONGLONG(b.y) - a.y : LONGLONG(b.x) - a.x;
            together = (vertical ? a.x == b.x : a.y == b.y) && FitsAdvance(d);
            if (together) advances[i] = static_cast<SHORT>(d);
        }
        if (count > 0) advances[count - 1] = 0;
        if (together) {
            POINTL start{text->rclBkGround.left, text->rclBkGround.top};
            if (!firstBatchEmpty) start = POINTL{glyphs[0].position.x, Moved(glyphs[0].position.y, -LONGLONG(ascent))};
            WriteTextRecord(&pdev->channel, &text->rclBkGround, start.x, start.y, codes, count, advances, count);
        } else {
            result = EmitCharRecords(pdev, text, emWidth, emHeight, ascent, fd, glyphs, count);
        }
    }
    PoolFree(pdev->pool, advances);
    PoolFree(pdev->pool, codes);
    PoolFree(pdev->pool, glyphs);
    return result;
}

BOOL EmitCharRecords(Pdev* pdev, STROBJ* text, LONG emWidth, LONG emHeight, LONG ascent, const FontDescriptor* fd,
                     const RunGlyph* glyphs, ULONG count) {
    RunGlyph* collected = nullptr;
    if (glyphs == nullptr) {
        collected = CollectRun(pdev, text, &count, nullptr);
        if (collected == nullptr) return FALSE;
        glyphs = collected;
    }
    const LONG shiftX = static_cast<LONG>((LONGLONG(ascent) * SinQ14(fd->escapement)) >> 14);
    const LONG shiftY = static_cast<LONG>((LONGLONG(ascent) * CosQ14(fd->escapement)) >> 14);
    for (ULONG k = 0; k < count; ++k) {
        const LONG x = Moved(glyphs[k].position.x, -LONGLONG(shiftX));
        const LONG y = Moved(glyphs[k].position.y, -LONGLONG(shiftY));
        const RECTL cell{x, y, Moved(x, emWidth), Moved(y, emHeight)};
        // A record that cannot be written has marked the job failed in the channel.
        WriteCharRecord(&pdev->channel, &cell, x, y, glyphs[k].code);
    }
    if (collected != nullptr) PoolFree(pdev->pool, collected);
    return TRUE;
}

BOOL EmitGlyphOutlines(Pdev* pdev, FONTOBJ* font, STROBJ* text) {
    OutlineFont* kept = FindOutlineFont(pdev, font);
    RunWalker walk(text);
    RunGlyph glyph;
    while (walk.Next(&glyph)) {
        const KeptOutline* outline = FindKeptOutline(kept, glyph.glyph);
        BYTE* buffer = nullptr;
        RECTFX bounds;
        const BYTE* bytes;
        DWORD length;
        if (outline != nullptr) {
            bounds = outline->bounds;
            bytes = outline->bytes;
            length = outline->length;
        } else {
            PVOID data = nullptr;
            HGLYPH handle = glyph.glyph;
            if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &handle, &data) != 1 || data == nullptr) return FALSE;
            PATHOBJ* path = static_cast<GLYPHDATA*>(data)->gdf.ppo;
            if (path == nullptr) return FALSE;
            PATHOBJ_vGetBounds(path, &bounds);
            buffer = static_cast<BYTE*>(PoolAlloc(pdev->pool, PathBufferBytes(path)));
            if (buffer == nullptr) return FALSE;
            BOOL closed = FALSE;
            // The outline is written relative to its bounds' top-left corner.
            length = EncodePathToBuffer(pdev, path, &closed, buffer, static_cast<LONG>(0u - ULONG(bounds.xLeft)),
                                        static_cast<LONG>(0u - ULONG(bounds.yTop)));
            bytes = buffer;
            if (kept != nullptr) KeepOutline(pdev, kept, glyph.glyph, bounds, buffer, length);
        }
        RECTL rect;
        rect.left = Moved(glyph.position.x, bounds.xLeft >> 4);
        rect.top = Moved(glyph.position.y, bounds.yTop >> 4);
        rect.right = Moved(rect.left, (LONGLONG(bounds.xRight) - bounds.xLeft) >> 4);
        rect.bottom = Moved(rect.top, (LONGLONG(bounds.yBottom) - bounds.yTop) >> 4);
        if (length != 0) WriteGlyphOutlineRecord(&pdev->channel, &rect, rect.left, rect.top, glyph.code, bytes, length);
        if (buffer != nullptr) PoolFree(pdev->pool, buffer);
    }
    return TRUE;
}
