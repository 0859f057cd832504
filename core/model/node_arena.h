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
};

// `bytes` zero bytes, aligned for any record of the tree, that live until the arena
// is freed; null when memory runs out.
void* ArenaAllocate(NodeArena* arena, SIZE_T bytes);
// A record replaced or dropped: its bytes stay taken until the arena is freed (what
// a statement replaces is never more than the statement brought). A sanitized build
// makes them unreadable from here on, as a freed heap block would be. Null does nothing.
void ArenaRelease(NodeArena* arena, const void* record);
// Frees every block and empties the arena.
void FreeNodeArena(NodeArena* arena);
