// The glyph cache of a device context: which glyph bitmaps the output side was sent
// on this page, so that a glyph crosses to the output module once per page and font
// and is referred to afterwards.

#include "gr64/stream/glyph_cache.h"

#include <cstring>

#include "gr64/pdev/pdev.h"

namespace {

// The link of an entry sits at offset 12, where a pointer is not aligned: it is
// read and written as bytes.
GlyphCacheEntry* NextOf(const GlyphCacheEntry* entry) {
    GlyphCacheEntry* next;
    std::memcpy(&next, reinterpret_cast<const BYTE*>(entry) + offsetof(GlyphCacheEntry, next), sizeof next);
    return next;
}

void SetNext(GlyphCacheEntry* entry, GlyphCacheEntry* next) {
    std::memcpy(reinterpret_cast<BYTE*>(entry) + offsetof(GlyphCacheEntry, next), &next, sizeof next);
}

}  // namespace

DWORD GlyphCacheIndex(DWORD fontId, WORD generation, WORD code) {
    return (fontId + generation + code) % GLYPH_CACHE_CHAINS;
}

BOOL FindGlyph(const Pdev* pdev, DWORD fontId, WORD generation, WORD code, BYTE textKind) {
    for (const GlyphCacheEntry* entry = pdev->glyphCache[GlyphCacheIndex(fontId, generation, code)]; entry != nullptr;
         entry = NextOf(entry)) {
        if (entry->fontId == fontId && entry->generation == generation && entry->code == code &&
            entry->textKind == textKind)
            return TRUE;
    }
    return FALSE;
}

GlyphCacheEntry* AddGlyph(Pdev* pdev, DWORD fontId, WORD generation, WORD code, BYTE textKind) {
    const DWORD index = GlyphCacheIndex(fontId, generation, code);
    if (index >= GLYPH_CACHE_CHAINS) return nullptr;
    auto* entry = static_cast<GlyphCacheEntry*>(PoolAlloc(pdev->pool, sizeof(GlyphCacheEntry)));
    if (entry == nullptr) return nullptr;
    entry->fontId = fontId;
    entry->generation = generation;
    entry->code = code;
    entry->textKind = textKind;
    SetNext(entry, nullptr);
    ++pdev->glyphCacheEntries;
    GlyphCacheEntry* last = pdev->glyphCache[index];
    if (last == nullptr) {
        pdev->glyphCache[index] = entry;
        return entry;
    }
    while (NextOf(last) != nullptr) last = NextOf(last);
    SetNext(last, entry);
    return entry;
}

BOOL ClearGlyphCache(Pdev* pdev) {
    if (pdev == nullptr) return TRUE;
    for (GlyphCacheEntry*& chain : pdev->glyphCache) {
        if (pdev->glyphCacheEntries == 0) break;
        while (chain != nullptr) {
            GlyphCacheEntry* next = NextOf(chain);
            PoolFree(pdev->pool, chain);
            --pdev->glyphCacheEntries;
            chain = next;
        }
    }
    pdev->glyphCacheGeneration = static_cast<SHORT>(static_cast<WORD>(pdev->glyphCacheGeneration) + 1);
    return TRUE;
}
