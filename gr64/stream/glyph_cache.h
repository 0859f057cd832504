// The PDEV's mirror of the glyphs the output side holds, by font, generation and code:
// 1,024 chains of 20-byte entries from the PDEV's pool. Emptying it raises the
// generation, so that no later lookup matches a glyph sent before the emptying.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct Pdev;

#pragma pack(push, 4)
struct GlyphCacheEntry {
    DWORD fontId;          // the font object's unique id
    WORD generation;       // the PDEV's glyph cache generation when the glyph was sent
    WORD code;             // the run's character or glyph code
    BYTE textKind;         // TEXT_KIND_*
    GlyphCacheEntry* next;
};
#pragma pack(pop)
static_assert(sizeof(GlyphCacheEntry) == 20);
static_assert(offsetof(GlyphCacheEntry, code) == 6 && offsetof(GlyphCacheEntry, textKind) == 8);
static_assert(offsetof(GlyphCacheEntry, next) == 12);

// Answers the chain of a glyph: (font id + generation + code) mod 1024.
DWORD GlyphCacheIndex(DWORD fontId, WORD generation, WORD code);
// Answers whether the cache holds the glyph of this key.
BOOL FindGlyph(const Pdev* pdev, DWORD fontId, WORD generation, WORD code, BYTE textKind);
// Appends the glyph of this key to the end of its chain; the entry, or null when the
// pool has no room.
GlyphCacheEntry* AddGlyph(Pdev* pdev, DWORD fontId, WORD generation, WORD code, BYTE textKind);
// Gives every entry back to the pool, empties the chains and raises the generation
// by 1; TRUE.
BOOL ClearGlyphCache(Pdev* pdev);
