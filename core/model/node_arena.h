// The parse's node arena: the records, texts and programs a description's statements
// make are carved from a few large blocks and go together with the tree, instead of
// taking a heap block each. A description makes thousands of them and the tree keeps
// nearly all of them until the image is built.
#pragma once

#include "platform/wintypes.h"

struct NodeArena {
    void* blocks;  // the block carved from now; each begins with the address of the one before
    DWORD used;    // bytes taken from that block, its header included
    DWORD size;    // bytes of that block
    DWORD grown;   // blocks taken so far, which sets the size of the next
    DWORD zeroed;  // bytes of that block known to be zero from its start; never below used
};

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVEX_ARENA_FENCES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QVEX_ARENA_FENCES 1
#endif

// ArenaAllocate of a record that the zeroed room of the block carved from does not
// hold (and of every record in a sanitized build): it zeroes further or takes a block.
void* ArenaAllocateBeyondZeroed(NodeArena* arena, SIZE_T bytes);

// `bytes` zero bytes, aligned for any record of the tree, that live until the arena
// is freed; null when memory runs out.
inline void* ArenaAllocate(NodeArena* arena, SIZE_T bytes) {
#ifndef QVEX_ARENA_FENCES
    // 1 to 0x7FFFFFFF bytes, in whole steps of eight, from the zeroed room (which only
    // a block has).
    const SIZE_T span = (bytes + 7) & ~static_cast<SIZE_T>(7);
    if (bytes - 1 < 0x7FFFFFFFu && span <= arena->zeroed - arena->used) {
        void* record = static_cast<BYTE*>(arena->blocks) + arena->used;
        arena->used += static_cast<DWORD>(span);
        return record;
    }
#endif
    return ArenaAllocateBeyondZeroed(arena, bytes);
}

// A record replaced or dropped: its bytes stay taken until the arena is freed (what
// a statement replaces is never more than the statement brought). A sanitized build
// makes them unreadable from here on, as a freed heap block would be (elsewhere there
// is nothing to do). Null does nothing.
void ArenaReleaseFenced(NodeArena* arena, const void* record);
inline void ArenaRelease(NodeArena* arena, const void* record) {
#ifdef QVEX_ARENA_FENCES
    ArenaReleaseFenced(arena, record);
#else
    (void)arena;
    (void)record;
#endif
}

// Frees every block and empties the arena.
void FreeNodeArena(NodeArena* arena);
