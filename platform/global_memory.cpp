// Movable global blocks: GMEM_MOVEABLE allocations as the clipboard and the picture
// loaders use them. Each is a fixed block of the heap behind a handle from a range
// no address of the heap falls in, with the lock count Windows keeps per block.

#include <map>
#include <mutex>

#include "platform/allocation_scope.h"
#include "platform/heap.h"

namespace {

// Handles are numbers in a range the host never hands out as heap addresses, so a
// fixed block's address can never be taken for one.
constexpr uintptr_t kFirstHandle = 0x0D0000000000;
constexpr uintptr_t kHandleSpan = uintptr_t(1) << 36;

struct Movable {
    LPVOID fixed = nullptr;
    SIZE_T bytes = 0;
    unsigned locks = 0;
};

std::mutex tableLock;
uintptr_t nextHandle = kFirstHandle;
std::map<uintptr_t, Movable>& Table() {
    static auto* table = new std::map<uintptr_t, Movable>();
    return *table;
}

bool InRange(HGLOBAL handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    return value >= kFirstHandle && value < kFirstHandle + kHandleSpan;
}

}  // namespace

HGLOBAL QvexMovableHandleFor(LPVOID fixed, SIZE_T bytes) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    nextHandle += 16;
    if (nextHandle >= kFirstHandle + kHandleSpan) nextHandle = kFirstHandle + 16;
    Table()[nextHandle] = Movable{fixed, bytes, 0};
    return reinterpret_cast<HGLOBAL>(nextHandle);
}

bool QvexIsMovableHandle(HGLOBAL handle, LPVOID* fixed) {
    const QvexPlatformScope platformScope;
    if (!InRange(handle)) return false;
    std::lock_guard<std::mutex> guard(tableLock);
    auto found = Table().find(reinterpret_cast<uintptr_t>(handle));
    *fixed = found == Table().end() ? nullptr : found->second.fixed;
    return true;
}

LPVOID QvexLockMovable(HGLOBAL handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    auto found = Table().find(reinterpret_cast<uintptr_t>(handle));
    if (found == Table().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An empty block has no memory to give; Windows calls it discarded.
    if (found->second.bytes == 0) return nullptr;
    ++found->second.locks;
    return found->second.fixed;
}

BOOL QvexUnlockMovable(HGLOBAL handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    auto found = Table().find(reinterpret_cast<uintptr_t>(handle));
    if (found == Table().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (found->second.locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--found->second.locks > 0) return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

LPVOID QvexForgetMovable(HGLOBAL handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    auto found = Table().find(reinterpret_cast<uintptr_t>(handle));
    if (found == Table().end()) return nullptr;
    LPVOID fixed = found->second.fixed;
    Table().erase(found);
    return fixed;
}
