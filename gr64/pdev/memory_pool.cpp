// Memory pool of a device context: blocks linked newest first on the global heap,
// freed one by one on request and all together when the PDEV ends.

#include "gr64/pdev/memory_pool.h"

#include "platform/heap.h"

MemoryPool* CreatePool() {
    auto* pool = static_cast<MemoryPool*>(GlobalAlloc(GMEM_FIXED, sizeof(MemoryPool)));
    if (pool != nullptr) pool->newest = nullptr;
    return pool;
}

void* PoolAlloc(MemoryPool* pool, SIZE_T n) {
    if (pool == nullptr || n > SIZE_MAX - sizeof(PoolBlock)) return nullptr;
    auto* block = static_cast<PoolBlock*>(GlobalAlloc(GMEM_FIXED, n + sizeof(PoolBlock)));
    if (block == nullptr) return nullptr;
    block->previous = pool->newest;
    pool->newest = block;
    return block + 1;
}

void PoolFree(MemoryPool* pool, void* bytes) {
    if (pool == nullptr || bytes == nullptr) return;
    // Walk from the newest block: recent blocks are the ones usually given back.
    for (PoolBlock** link = &pool->newest; *link != nullptr; link = &(*link)->previous) {
        if (static_cast<void*>(*link + 1) == bytes) {
            PoolBlock* block = *link;
            *link = block->previous;
            GlobalFree(block);
            return;
        }
    }
}

void DestroyPool(MemoryPool* pool) {
    if (pool == nullptr) return;
    PoolBlock* block = pool->newest;
    while (block != nullptr) {
        PoolBlock* previous = block->previous;
        GlobalFree(block);
        block = previous;
    }
    GlobalFree(pool);
}
