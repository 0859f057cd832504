// Memory pool of a device context: every block the graphics library takes for one
// PDEV comes from its pool, so ending the PDEV frees everything at once and no error
// path has to free block by block.
#pragma once

#include "platform/wintypes.h"

// A pool is a head cell holding the most recently taken block; each block is a link
// to the block taken before it, followed by the caller's bytes.
struct PoolBlock {
    PoolBlock* previous;
};
struct MemoryPool {
    PoolBlock* newest;
};
static_assert(sizeof(PoolBlock) == 8);

// Answers a new empty pool from the global heap, or null when memory is short.
MemoryPool* CreatePool();
// Answers `n` bytes from `pool` (not cleared), or null when memory is short or no
// pool is given.
void* PoolAlloc(MemoryPool* pool, SIZE_T n);
// Gives back the block holding `bytes`; bytes that no block of this pool holds are
// ignored.
void PoolFree(MemoryPool* pool, void* bytes);
// Gives back every block and then the pool itself; null is ignored.
void DestroyPool(MemoryPool* pool);
