// Engine objects of text: string objects with their glyph enumeration, font
// objects whose metrics and glyphs come from the built-in font, and the engine's
// text services (conversion to the ANSI code page, the local time).

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/builtin_font.h"
#include "platform/codepage.h"
#include "platform/eng_internal.h"
#include "platform/eng_objects.h"
#include "platform/eng_registry.h"
#include "platform/system.h"

namespace {

struct EngString {
    STROBJ pub{};
    std::u16string text;
    std::vector<GLYPHPOS> positions;
    ULONG batchSize = 0;
    size_t cursor = 0;
};

// One glyph a font handed out, kept until the font is deleted so that the
// pointers in its GLYPHDATA stay valid.
struct FontGlyph {
    GLYPHDATA data{};
    std::vector<ULONGLONG> storage;  // GLYPHBITS, 8-byte aligned
    PATHOBJ* outline = nullptr;
};

struct EngFont {
    FONTOBJ pub{};
    std::vector<ULONGLONG> metrics;  // IFIMETRICS and its names, 8-byte aligned
    bool withMetrics = true;
    XFORMOBJ* xform = nullptr;
    LONG emHeight = 12;
    std::map<std::pair<HGLYPH, ULONG>, FontGlyph> glyphs;

    ~EngFont() {
        for (auto& entry : glyphs) {
            if (entry.second.outline) EngDeletePath(entry.second.outline);
        }
        if (xform) QvexDeleteXform(xform);
    }
};

QvexObjectTable<STROBJ, EngString> strings;
QvexObjectTable<FONTOBJ, EngFont> fonts;
std::atomic<HGLYPH> glyphWithoutBitmap{0xFFFFFFFF};

// Builds the IFIMETRICS of `spec` with its family and face names after it.
void BuildMetrics(EngFont* font, const QvexFontSpec& spec) {
    size_t familyAt = (sizeof(IFIMETRICS) + 7) / 8 * 8;
    size_t faceAt = familyAt + (spec.familyName.size() + 1) * sizeof(WCHAR);
    size_t emptyAt = faceAt + (spec.faceName.size() + 1) * sizeof(WCHAR);
    size_t total = (emptyAt + sizeof(WCHAR) + 7) / 8 * 8;
    font->metrics.assign(total / 8, 0);
    BYTE* base = reinterpret_cast<BYTE*>(font->metrics.data());
    IFIMETRICS* ifi = reinterpret_cast<IFIMETRICS*>(base);
    ifi->cjThis = static_cast<ULONG>(total);
    ifi->dpwszFamilyName = static_cast<LONG>(familyAt);
    ifi->dpwszFaceName = static_cast<LONG>(faceAt);
    ifi->dpwszStyleName = static_cast<LONG>(emptyAt);
    ifi->dpwszUniqueName = static_cast<LONG>(emptyAt);
    ifi->jWinCharSet = spec.charSet;
    ifi->jWinPitchAndFamily = spec.pitchAndFamily;
    ifi->usWinWeight = spec.weight;
    ifi->fsType = spec.fsType;
    ifi->fwdUnitsPerEm = spec.unitsPerEm;
    ifi->fwdWinAscender = spec.winAscender;
    ifi->fwdWinDescender = spec.winDescender;
    ifi->fwdAveCharWidth = spec.aveCharWidth;
    ifi->fwdMaxCharInc = spec.aveCharWidth;
    ifi->chFirstChar = 0x20;
    ifi->chLastChar = 0xFF;
    ifi->chDefaultChar = static_cast<BYTE>(spec.defaultChar);
    ifi->chBreakChar = 0x20;
    ifi->wcFirstChar = 0x20;
    ifi->wcLastChar = 0xFFFF;
    ifi->wcDefaultChar = spec.defaultChar;
    ifi->wcBreakChar = 0x20;
    std::memcpy(base + familyAt, spec.familyName.c_str(), (spec.familyName.size() + 1) * sizeof(WCHAR));
    std::memcpy(base + faceAt, spec.faceName.c_str(), (spec.faceName.size() + 1) * sizeof(WCHAR));
}

// The built-in font's glyph of `code` at `emHeight`, drawn once per code and size for
// every font and job of the process, as the glyphs of a realized font are kept
// (jobs print the same few sizes page after page). The kept drawings are let go
// when they grow past a few thousand, so that no run of sizes holds memory for good.
BuiltinGlyph DesignOf(WCHAR code, LONG emHeight) {
    static std::mutex lock;
    static std::map<std::pair<WCHAR, LONG>, BuiltinGlyph> kept;
    constexpr size_t kKeptDesigns = 4096;
    const auto key = std::make_pair(code, emHeight);
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = kept.find(key);
        if (found != kept.end()) return found->second;
    }
    BuiltinGlyph design = QvexBuiltinGlyph(code, emHeight);
    std::lock_guard<std::mutex> guard(lock);
    if (kept.size() >= kKeptDesigns) kept.clear();
    kept.emplace(key, design);
    return design;
}

// Fills the metrics of `data` for glyph `glyph` drawn as `design`.
void FillGlyphData(GLYPHDATA* data, HGLYPH glyph, const BuiltinGlyph& design) {
    data->hg = glyph;
    data->fxD = design.advance * 16;
    data->fxAB = design.width * 16;
    data->fxInkTop = -design.originY * 16;
    data->fxInkBottom = (design.originY + design.height) * 16;
    data->rclInk = {design.originX, design.originY, design.originX + design.width, design.originY + design.height};
    data->ptqD.x.QuadPart = static_cast<LONGLONG>(design.advance) << 32;
}

// The bitmap glyph `glyph` of `font`, made on first use.
FontGlyph* GlyphBits(EngFont* font, HGLYPH glyph) {
    auto key = std::make_pair(glyph, ULONG(FO_GLYPHBITS));
    auto found = font->glyphs.find(key);
    if (found != font->glyphs.end()) return &found->second;
    WCHAR code = glyph <= 0xFFFF ? static_cast<WCHAR>(glyph) : u'\xFFFF';
    BuiltinGlyph design = DesignOf(code, font->emHeight);
    FontGlyph& made = font->glyphs[key];
    size_t bytes = offsetof(GLYPHBITS, aj) + design.bits.size();
    made.storage.assign((bytes + 7) / 8, 0);
    GLYPHBITS* bits = reinterpret_cast<GLYPHBITS*>(made.storage.data());
    bits->ptlOrigin = {design.originX, design.originY};
    bits->sizlBitmap = {design.width, design.height};
    std::memcpy(reinterpret_cast<BYTE*>(bits) + offsetof(GLYPHBITS, aj), design.bits.data(), design.bits.size());
    made.data.gdf.pgb = bits;
    FillGlyphData(&made.data, glyph, design);
    return &made;
}

// The outline glyph `glyph` of `font`: each horizontal run of set pixels of its
// bitmap one closed rectangle, in 28.4 relative to the character origin.
FontGlyph* GlyphOutline(EngFont* font, HGLYPH glyph) {
    auto key = std::make_pair(glyph, ULONG(FO_PATHOBJ));
    auto found = font->glyphs.find(key);
    if (found != font->glyphs.end()) return &found->second;
    WCHAR code = glyph <= 0xFFFF ? static_cast<WCHAR>(glyph) : u'\xFFFF';
    BuiltinGlyph design = DesignOf(code, font->emHeight);
    FontGlyph& made = font->glyphs[key];
    made.outline = QvexCreatePath(4);
    std::vector<POINTFIX> corners;  // four a rectangle, added to the path at once
    LONG stride = (design.width + 7) / 8;
    for (LONG y = 0; y < design.height; ++y) {
        LONG x = 0;
        while (x < design.width) {
            auto set = [&](LONG at) { return (design.bits[y * stride + at / 8] & (0x80 >> (at % 8))) != 0; };
            if (x % 8 == 0 && design.bits[y * stride + x / 8] == 0) {
                x += 8;  // a byte with no set pixel
                continue;
            }
            if (!set(x)) {
                ++x;
                continue;
            }
            LONG start = x;
            while (x < design.width && set(x)) ++x;
            LONG top = (design.originY + y) * 16, bottom = top + 16;
            LONG left = (design.originX + start) * 16, right = (design.originX + x) * 16;
            corners.insert(corners.end(), {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
        }
    }
    QvexPathAddPolygons(made.outline, corners.data(), ULONG(corners.size() / 4), 4);
    made.data.gdf.ppo = made.outline;
    FillGlyphData(&made.data, glyph, design);
    return &made;
}

}  // namespace

// ---------------------------------------------------------------------------
// Strings

STROBJ* QvexCreateString(const QvexStringSpec& spec) {
    const QvexPlatformScope platformScope;
    auto object = std::make_unique<EngString>();
    object->text = spec.text;
    object->positions.resize(spec.glyphs.size());
    for (size_t i = 0; i < spec.glyphs.size(); ++i) {
        object->positions[i].hg = spec.glyphs[i];
        object->positions[i].pgdf = nullptr;
        object->positions[i].ptl = i < spec.positions.size() ? spec.positions[i] : POINTL{0, 0};
    }
    object->batchSize = spec.batchSize;
    object->pub.cGlyphs = static_cast<ULONG>(spec.glyphs.size());
    object->pub.flAccel = spec.accel;
    object->pub.ulCharInc = spec.charInc;
    object->pub.rclBkGround = spec.background;
    object->pub.pgp = spec.givePositions && !object->positions.empty() ? object->positions.data() : nullptr;
    object->pub.pwszOrg = object->text.data();
    return strings.Add(std::move(object));
}

void QvexDeleteString(STROBJ* text) {
    const QvexPlatformScope platformScope;
    strings.Remove(text);
}

void STROBJ_vEnumStart(STROBJ* handle) {
    const QvexPlatformScope platformScope;
    EngString* text = strings.Find(handle);
    if (text != nullptr) text->cursor = 0;
}

BOOL STROBJ_bEnum(STROBJ* handle, ULONG* count, GLYPHPOS** positions) {
    const QvexPlatformScope platformScope;
    if (count) *count = 0;
    if (positions) *positions = nullptr;
    EngString* text = strings.Find(handle);
    if (text == nullptr || count == nullptr || positions == nullptr) return FALSE;
    size_t total = text->positions.size();
    if (text->cursor >= total) return FALSE;
    // With the positions in pgp the whole run is one batch.
    size_t batch = text->pub.pgp != nullptr || text->batchSize == 0 ? total : text->batchSize;
    size_t taken = std::min(batch, total - text->cursor);
    *positions = text->positions.data() + text->cursor;
    *count = static_cast<ULONG>(taken);
    text->cursor += taken;
    return text->cursor < total;
}

// ---------------------------------------------------------------------------
// Fonts

FONTOBJ* QvexCreateFont(const QvexFontSpec& spec) {
    const QvexPlatformScope platformScope;
    auto object = std::make_unique<EngFont>();
    object->pub.iUniq = spec.uniq;
    object->pub.flFontType = spec.fontType;
    object->pub.sizLogResPpi = {600, 600};
    object->emHeight = spec.emHeight;
    object->pub.cxMax = static_cast<ULONG>(QvexBuiltinFontMetrics(spec.emHeight).advance);
    object->withMetrics = spec.withMetrics;
    BuildMetrics(object.get(), spec);
    if (spec.withTransform) object->xform = QvexCreateXform(spec.transform);
    return fonts.Add(std::move(object));
}

void QvexDeleteFont(FONTOBJ* font) {
    const QvexPlatformScope platformScope;
    fonts.Remove(font);
}

void QvexSetGlyphWithoutBitmap(HGLYPH glyph) {
    const QvexPlatformScope platformScope;
    glyphWithoutBitmap.store(glyph);
}

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* handle) {
    const QvexPlatformScope platformScope;
    EngFont* font = fonts.Find(handle);
    if (font == nullptr || !font->withMetrics) return nullptr;
    return reinterpret_cast<IFIMETRICS*>(font->metrics.data());
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* handle) {
    const QvexPlatformScope platformScope;
    EngFont* font = fonts.Find(handle);
    return font ? font->xform : nullptr;
}

ULONG FONTOBJ_cGetGlyphs(FONTOBJ* handle, ULONG mode, ULONG count, HGLYPH* glyphs, PVOID* data) {
    const QvexPlatformScope platformScope;
    if (data) *data = nullptr;
    EngFont* font = fonts.Find(handle);
    if (font == nullptr || count == 0 || glyphs == nullptr || data == nullptr) return 0;
    if (glyphs[0] == glyphWithoutBitmap.load()) return 0;
    FontGlyph* glyph = nullptr;
    if (mode == FO_GLYPHBITS) glyph = GlyphBits(font, glyphs[0]);
    else if (mode == FO_PATHOBJ) glyph = GlyphOutline(font, glyphs[0]);
    if (glyph == nullptr) return 0;
    *data = &glyph->data;
    return 1;
}

// ---------------------------------------------------------------------------
// Text services

void EngUnicodeToMultiByteN(LPSTR multiByte, ULONG maxBytes, ULONG* bytesWritten, LPCWSTR unicode,
                            ULONG unicodeBytes) {
    const QvexPlatformScope platformScope;
    ULONG written = 0;
    ULONG units = unicode ? unicodeBytes / sizeof(WCHAR) : 0;
    // Character by character, so that a character that does not fit whole is
    // left out rather than cut after its lead byte.
    for (ULONG at = 0; at < units && multiByte != nullptr;) {
        int take = (unicode[at] >= 0xD800 && unicode[at] < 0xDC00 && at + 1 < units) ? 2 : 1;
        char converted[8];
        int length = WideCharToMultiByte(CP_ACP, 0, unicode + at, take, converted, sizeof(converted), nullptr, nullptr);
        if (length <= 0 || written + static_cast<ULONG>(length) > maxBytes) break;
        std::memcpy(multiByte + written, converted, static_cast<size_t>(length));
        written += static_cast<ULONG>(length);
        at += static_cast<ULONG>(take);
    }
    if (bytesWritten) *bytesWritten = written;
}

void EngQueryLocalTime(ENG_TIME_FIELDS* time) {
    const QvexPlatformScope platformScope;
    if (time == nullptr) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    *time = ENG_TIME_FIELDS{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                            now.wDayOfWeek};
}

void QvexResetEngineText() {
    const QvexPlatformScope platformScope;
    strings.Clear();
    fonts.Clear();
    glyphWithoutBitmap.store(0xFFFFFFFF);
}
