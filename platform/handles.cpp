// The stand-in's handle table. Handle values are multiples of 4 from 0x1000 on,
// as kernel handles look, and are not reused while the process lives, so a
// stale handle is refused instead of naming a newer object.

#include "platform/handles.h"
#include "platform/allocation_scope.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex tableLock;
std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>>& Table() {
    static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>>();
    return *table;
}
uintptr_t nextHandle = 0x1000;

}  // namespace

HANDLE QvexNewHandle(std::shared_ptr<KernelObject> object) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    uintptr_t value = nextHandle;
    nextHandle += 4;
    Table()[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> QvexLookupHandle(HANDLE handle) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
    return it == Table().end() ? nullptr : it->second;
}

size_t QvexOpenHandleCount() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(tableLock);
    return Table().size();
}

void QvexResetHandles() {
    const QvexPlatformScope platformScope;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> dropped;
    {
        std::lock_guard<std::mutex> guard(tableLock);
        dropped.swap(Table());
    }
}

BOOL CloseHandle(HANDLE handle) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<KernelObject> object;
    {
        std::lock_guard<std::mutex> guard(tableLock);
        auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
        if (it == Table().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object = std::move(it->second);
        Table().erase(it);
    }
    return TRUE;
}
