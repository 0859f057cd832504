// Global heap of the stand-in. Each block carries a small header with its size so
// that GlobalSize answers as Windows does; movable blocks are fixed ones behind a
// handle (global_memory.cpp).

#include "platform/heap.h"
#include "platform/allocation_scope.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

struct BlockHeader {
    SIZE_T size;
    SIZE_T pad;  // keeps the payload 16-byte aligned
};

// The process heap keeps what is freed for the blocks that follow, as the system
// heap does: without this the host allocator hands large blocks (a settings
// context's catalogue copy and buffers) back to the host at every free and faults
// fresh pages in at every allocation.
const bool heapKeepsFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
}();

std::atomic<unsigned> failCountdown{0};
std::atomic<bool> newCounts{false};
std::atomic<size_t> liveBlocks{0};

BlockHeader* HeaderOf(HGLOBAL block) {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(block) - sizeof(BlockHeader));
}

// Counts one allocation against the armed failure; true when this one fails.
bool TakeArmedFailure() {
    unsigned armed = failCountdown.load();
    while (armed != 0) {
        if (failCountdown.compare_exchange_weak(armed, armed - 1)) return armed == 1;
    }
    return false;
}

}  // namespace

constinit thread_local unsigned qvexPlatformScopeDepth = 0;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (TakeArmedFailure()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (bytes ? bytes : 1)));
    if (header == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->size = bytes;
    char* payload = reinterpret_cast<char*>(header + 1);
    if (flags & GMEM_ZEROINIT) std::memset(payload, 0, bytes);
    ++liveBlocks;
    if (flags & GMEM_MOVEABLE) return QvexMovableHandleFor(payload, bytes);
    return reinterpret_cast<HGLOBAL>(payload);
}

HGLOBAL GlobalFree(HGLOBAL block) {
    if (block == nullptr) return nullptr;
    LPVOID fixed = block;
    if (QvexIsMovableHandle(block, &fixed)) {
        if (fixed == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
        QvexForgetMovable(block);
    }
    std::free(HeaderOf(fixed));
    --liveBlocks;
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL block) {
    LPVOID fixed = block;
    if (QvexIsMovableHandle(block, &fixed) && fixed == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return fixed ? HeaderOf(fixed)->size : 0;
}

LPVOID GlobalLock(HGLOBAL block) {
    LPVOID fixed;
    if (QvexIsMovableHandle(block, &fixed)) return QvexLockMovable(block);
    if (block == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return block;
}

BOOL GlobalUnlock(HGLOBAL block) {
    LPVOID fixed;
    if (QvexIsMovableHandle(block, &fixed)) return QvexUnlockMovable(block);
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

void QvexFailNthAllocation(unsigned n) {
    failCountdown.store(n);
}

void QvexCountOperatorNew(bool on) { newCounts.store(on); }

bool QvexCountsOperatorNew() { return newCounts.load(); }

bool QvexTakeNewFailure() { return newCounts.load() && TakeArmedFailure(); }

unsigned QvexPendingAllocationFailure() { return failCountdown.load(); }

size_t QvexLiveAllocations() {
    return liveBlocks.load();
}

void QvexResetHeap() {
    failCountdown.store(0);
    newCounts.store(false);
}
