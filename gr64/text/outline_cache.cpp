// The job's glyph outline cache: fonts in a short list, each with its outlines in
// hash chains by glyph handle, all in large blocks of the PDEV's pool so that the
// pool's list of blocks stays short for the code that frees blocks one by one. The
// cache stops growing at a fixed size; glyphs beyond it are encoded each time.

#include "gr64/text/outline_cache.h"

#include <cstddef>
#include <cstring>

#include "gr64/pdev/memory_pool.h"
#include "gr64/pdev/pdev.h"

namespace {

constexpr SIZE_T kBlockBytes = 64 * 1024;
constexpr SIZE_T kCacheLimit = 8 * 1024 * 1024;
constexpr DWORD kChains = 256;

}  // namespace

struct OutlineFont {
    OutlineFont* next;
    ULONG uniq;
    FLONG fontType;
    ULONG maxWidth;
    SIZEL resolution;
    FLOATOBJ_XFORM xform;
    ULONG metricsBytes;
    const BYTE* metrics;  // a copy of the font's IFIMETRICS with its names
    KeptOutline* chains[kChains];
};

struct OutlineCache {
    OutlineFont* fonts;
    BYTE* block;     // the block being filled
    SIZE_T used;     // bytes of it taken
    SIZE_T room;     // its size
    SIZE_T taken;    // bytes of every block together
};

namespace {

// `bytes` from the cache's blocks (8-byte aligned), or null when the cache is full
// or the pool has no room.
void* TakeBytes(Pdev* pdev, OutlineCache* cache, SIZE_T bytes) {
    bytes = (bytes + 7) & ~SIZE_T{7};
    if (cache->block == nullptr || cache->room - cache->used < bytes) {
        const SIZE_T size = bytes > kBlockBytes ? bytes : kBlockBytes;
        if (cache->taken + size > kCacheLimit) return nullptr;
        auto* block = static_cast<BYTE*>(PoolAlloc(pdev->pool, size));
        if (block == nullptr) return nullptr;
        cache->block = block;
        cache->used = 0;
        cache->room = size;
        cache->taken += size;
    }
    void* at = cache->block + cache->used;
    cache->used += bytes;
    return at;
}

OutlineCache* CacheOf(Pdev* pdev) {
    if (pdev->outlineCache == nullptr) {
        auto* cache = static_cast<OutlineCache*>(PoolAlloc(pdev->pool, sizeof(OutlineCache)));
        if (cache == nullptr) return nullptr;
        std::memset(static_cast<void*>(cache), 0, sizeof(OutlineCache));
        pdev->outlineCache = cache;
    }
    return pdev->outlineCache;
}

bool SameXform(const FLOATOBJ_XFORM& a, const FLOATOBJ_XFORM& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

OutlineFont* FindOutlineFont(Pdev* pdev, FONTOBJ* font) {
    if (pdev == nullptr || font == nullptr || pdev->endUserCharacters != 0) return nullptr;
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    XFORMOBJ* transform = FONTOBJ_pxoGetXform(font);
    FLOATOBJ_XFORM xform;
    std::memset(&xform, 0, sizeof xform);
    if (ifi == nullptr || ifi->cjThis < sizeof(IFIMETRICS) || transform == nullptr ||
        XFORMOBJ_iGetFloatObjXform(transform, &xform) == DDI_ERROR)
        return nullptr;
    OutlineCache* cache = CacheOf(pdev);
    if (cache == nullptr) return nullptr;
    for (OutlineFont* known = cache->fonts; known != nullptr; known = known->next) {
        if (known->uniq == font->iUniq && known->fontType == font->flFontType && known->maxWidth == font->cxMax &&
            known->resolution.cx == font->sizLogResPpi.cx && known->resolution.cy == font->sizLogResPpi.cy &&
            SameXform(known->xform, xform) && known->metricsBytes == ifi->cjThis &&
            std::memcmp(known->metrics, ifi, ifi->cjThis) == 0)
            return known;
    }
    auto* made = static_cast<OutlineFont*>(TakeBytes(pdev, cache, sizeof(OutlineFont)));
    auto* metrics = made != nullptr ? static_cast<BYTE*>(TakeBytes(pdev, cache, ifi->cjThis)) : nullptr;
    if (metrics == nullptr) return nullptr;
    std::memset(static_cast<void*>(made), 0, sizeof(OutlineFont));
    std::memcpy(metrics, ifi, ifi->cjThis);
    made->uniq = font->iUniq;
    made->fontType = font->flFontType;
    made->maxWidth = font->cxMax;
    made->resolution = font->sizLogResPpi;
    made->xform = xform;
    made->metricsBytes = ifi->cjThis;
    made->metrics = metrics;
    made->next = cache->fonts;
    cache->fonts = made;
    return made;
}

const KeptOutline* FindKeptOutline(const OutlineFont* font, HGLYPH glyph) {
    if (font == nullptr) return nullptr;
    for (const KeptOutline* kept = font->chains[glyph % kChains]; kept != nullptr; kept = kept->next)
        if (kept->glyph == glyph) return kept;
    return nullptr;
}

const KeptOutline* KeepOutline(Pdev* pdev, OutlineFont* font, HGLYPH glyph, const RECTFX& bounds, const BYTE* bytes,
                               DWORD length) {
    OutlineCache* cache = pdev != nullptr ? pdev->outlineCache : nullptr;
    if (cache == nullptr || font == nullptr) return nullptr;
    auto* kept = static_cast<KeptOutline*>(TakeBytes(pdev, cache, offsetof(KeptOutline, bytes) + SIZE_T{length}));
    if (kept == nullptr) return nullptr;
    kept->glyph = glyph;
    kept->bounds = bounds;
    kept->length = length;
    if (length != 0) std::memcpy(kept->bytes, bytes, length);
    kept->next = font->chains[glyph % kChains];
    font->chains[glyph % kChains] = kept;
    return kept;
}
