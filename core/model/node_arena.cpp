// The parse's node arena. Blocks grow from 16 KiB to 256 KiB, so a small description
// takes one block and a large one a few dozen; a record too large for a share of a
// block gets a block of its own. A shared block is zeroed a step ahead of the records
// carved from it rather than whole when it is taken: its last block is mostly never
// used, and the bytes zeroed are the ones written next, still in the cache. Carved
// bytes are never handed out twice, so every record starts zeroed.
//
// In a sanitized build each record is fenced: the bytes between records, behind the
// last and of a released record cannot be read, so the sanitizer still catches a
// handler that reads past its record or keeps using one it replaced.

#include "core/model/node_arena.h"

#include <cstring>

#include "platform/heap.h"

#ifdef QVEX_ARENA_FENCES
#include <sanitizer/asan_interface.h>
#endif

namespace {

// A block begins with the address of the block before it and its own size.
struct BlockHeader {
    void* before;
    SIZE_T size;
};

constexpr DWORD kFirstBlockSize = 16 * 1024;
constexpr DWORD kLargestBlockSize = 256 * 1024;
constexpr SIZE_T kAlignment = 8;  // as ArenaAllocate steps inline
// Bytes of a shared block zeroed at a time ahead of the records: enough to serve a few
// dozen records, and few enough to be zeroed with plain vector stores.
constexpr DWORD kZeroStep = 1024;

#ifdef QVEX_ARENA_FENCES
// Before each record: its size, unreadable but to the arena.
constexpr SIZE_T kFence = 8;
#else
constexpr SIZE_T kFence = 0;
#endif

DWORD NextBlockSize(const NodeArena* arena) {
    const DWORD shift = arena->grown < 4 ? arena->grown : 4;
    return kFirstBlockSize << shift;
}

void Hide(const void* bytes, SIZE_T size) {
#ifdef QVEX_ARENA_FENCES
    ASAN_POISON_MEMORY_REGION(bytes, size);
#else
    (void)bytes;
    (void)size;
#endif
}

void Show(const void* bytes, SIZE_T size) {
#ifdef QVEX_ARENA_FENCES
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#else
    (void)bytes;
    (void)size;
#endif
}

// A block of `size` bytes (header included), hidden past its header; zeroed when
// `flags` says so.
BYTE* NewBlock(SIZE_T size, UINT flags) {
    auto* block = static_cast<BYTE*>(GlobalAlloc(flags, size));
    if (block == nullptr) return nullptr;
    reinterpret_cast<BlockHeader*>(block)->size = size;
    Hide(block + sizeof(BlockHeader), size - sizeof(BlockHeader));
    return block;
}

// Hands out `span` bytes at `at`: the fence (holding the record's size) and the record.
void* Carve(BYTE* at, SIZE_T bytes) {
    BYTE* record = at + kFence;
#ifdef QVEX_ARENA_FENCES
    Show(at, kFence);
    std::memcpy(at, &bytes, sizeof(bytes));
    Hide(at, kFence);
#endif
    Show(record, bytes);
    return record;
}

// Zeroes the block carved from up to at least `end` (a step ahead, within the block).
void ZeroAhead(NodeArena* arena, DWORD end) {
    DWORD to = arena->zeroed + kZeroStep;
    if (to < end) to = end;
    if (to > arena->size) to = arena->size;
    BYTE* from = static_cast<BYTE*>(arena->blocks) + arena->zeroed;
    // Bytes not yet carved are hidden; zeroing them leaves them so.
    Show(from, to - arena->zeroed);
    std::memset(from, 0, to - arena->zeroed);
    Hide(from, to - arena->zeroed);
    arena->zeroed = to;
}

}  // namespace

void* ArenaAllocateBeyondZeroed(NodeArena* arena, SIZE_T bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > 0x7FFFFFFFu) return nullptr;
    const SIZE_T span = kFence + ((bytes + kAlignment - 1) & ~(kAlignment - 1));
    if (arena->blocks != nullptr && arena->size - arena->used >= span) {
        BYTE* at = static_cast<BYTE*>(arena->blocks) + arena->used;
        const DWORD end = arena->used + static_cast<DWORD>(span);
        if (end > arena->zeroed) ZeroAhead(arena, end);
        arena->used = end;
        return Carve(at, bytes);
    }
    const DWORD next = NextBlockSize(arena);
    if (span > next / 4) {
        // A record this large gets a block of its own, kept behind the block carved
        // from, which goes on being used.
        BYTE* block = NewBlock(sizeof(BlockHeader) + span, GPTR);
        if (block == nullptr) return nullptr;
        auto* header = reinterpret_cast<BlockHeader*>(block);
        if (arena->blocks == nullptr) {
            header->before = nullptr;
            arena->blocks = block;
            arena->used = arena->size = arena->zeroed = static_cast<DWORD>(sizeof(BlockHeader) + span);
        } else {
            auto* current = static_cast<BlockHeader*>(arena->blocks);
            header->before = current->before;
            current->before = block;
        }
        return Carve(block + sizeof(BlockHeader), bytes);
    }
    BYTE* block = NewBlock(next, GMEM_FIXED);
    if (block == nullptr) return nullptr;
    reinterpret_cast<BlockHeader*>(block)->before = arena->blocks;
    arena->blocks = block;
    arena->size = next;
    arena->zeroed = static_cast<DWORD>(sizeof(BlockHeader));
    const DWORD end = static_cast<DWORD>(sizeof(BlockHeader) + span);
    ZeroAhead(arena, end);
    arena->used = end;
    ++arena->grown;
    return Carve(block + sizeof(BlockHeader), bytes);
}

void ArenaReleaseFenced(NodeArena* arena, const void* record) {
    (void)arena;
    if (record == nullptr) return;
#ifdef QVEX_ARENA_FENCES
    const BYTE* fence = static_cast<const BYTE*>(record) - kFence;
    SIZE_T bytes = 0;
    Show(fence, kFence);
    std::memcpy(&bytes, fence, sizeof(bytes));
    Hide(fence, kFence);
    Hide(record, bytes);
#endif
}

void FreeNodeArena(NodeArena* arena) {
    for (void* block = arena->blocks; block != nullptr;) {
        auto* header = static_cast<BlockHeader*>(block);
        void* before = header->before;
        Show(block, header->size);
        GlobalFree(block);
        block = before;
    }
    *arena = {};
}
