// Memory at a chosen address, on anonymous host mappings that are never placed over
// anything already mapped. The blocks answered so far are kept by start and length,
// so that a release frees exactly what a reservation took.

#include "platform/virtual_memory.h"
#include "platform/allocation_scope.h"

#include <sys/mman.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace {

constexpr uintptr_t kAllocationGranularity = 0x10000;  // where blocks may start
constexpr uintptr_t kPageSize = 0x1000;                 // what their lengths are rounded to

std::mutex blockLock;
std::map<uintptr_t, size_t> blocks;  // start -> length

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocationType, DWORD protect) {
    const QvexPlatformScope platformScope;
    if (address == nullptr || bytes == 0 || allocationType != (MEM_RESERVE | MEM_COMMIT) || protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uintptr_t asked = reinterpret_cast<uintptr_t>(address);
    uintptr_t start = asked & ~(kAllocationGranularity - 1);
    if (asked > UINTPTR_MAX - kPageSize || bytes > UINTPTR_MAX - kPageSize - asked) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    size_t length = ((asked + bytes + kPageSize - 1) & ~(kPageSize - 1)) - start;
    std::lock_guard<std::mutex> guard(blockLock);
    // MAP_FIXED_NOREPLACE refuses a range that overlaps any mapping; a host that
    // does not know the flag treats the address as a hint, hence the check.
    void* mapped = mmap(reinterpret_cast<void*>(start), length, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (mapped == MAP_FAILED || reinterpret_cast<uintptr_t>(mapped) != start) {
        if (mapped != MAP_FAILED) munmap(mapped, length);
        SetLastError(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    blocks[start] = length;
    return mapped;
}

BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD freeType) {
    const QvexPlatformScope platformScope;
    if (freeType != MEM_RELEASE || bytes != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(blockLock);
    auto block = blocks.find(reinterpret_cast<uintptr_t>(address));
    if (block == blocks.end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    munmap(address, block->second);
    blocks.erase(block);
    return TRUE;
}
