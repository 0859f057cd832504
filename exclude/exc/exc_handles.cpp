// The handle table of the command-base interface: an outside program holds a number,
// never an address. Numbers start at 1 and are never handed out twice in a process,
// so a freed or invented handle names nothing.

#include <cstdint>

#include "exclude/exc/exc_handles.h"
#include "exclude/handle_tables.h"
#include "platform/heap.h"

namespace {

struct ExcEntry {
    ULONG_PTR number;
    ExcHandle* handle;
};

ExcEntry* gEntries = nullptr;
DWORD gCount = 0;
DWORD gCapacity = 0;
ULONG_PTR gNextNumber = 1;

}  // namespace

ExcHandleValue RegisterExcHandle(ExcHandle* handle) {
    if (handle == nullptr || !MakeRoomForEntry(&gEntries, gCount, &gCapacity)) return nullptr;
    const ULONG_PTR number = gNextNumber++;
    gEntries[gCount++] = {number, handle};
    return reinterpret_cast<ExcHandleValue>(static_cast<uintptr_t>(number));
}

ExcHandle* FindExcHandle(ExcHandleValue value) {
    const auto number = static_cast<ULONG_PTR>(reinterpret_cast<uintptr_t>(value));
    if (number == 0) return nullptr;
    for (DWORD i = 0; i < gCount; ++i)
        if (gEntries[i].number == number) return gEntries[i].handle;
    return nullptr;
}

ExcHandle* ForgetExcHandle(ExcHandleValue value) {
    const auto number = static_cast<ULONG_PTR>(reinterpret_cast<uintptr_t>(value));
    ExcHandle* handle = nullptr;
    for (DWORD i = 0; i < gCount; ++i) {
        if (gEntries[i].number != number) continue;
        handle = gEntries[i].handle;
        gEntries[i] = gEntries[--gCount];
        break;
    }
    // An empty table gives its block back, so that freeing every handle leaves
    // nothing of the interface allocated.
    if (gCount == 0 && gEntries != nullptr) {
        GlobalFree(gEntries);
        gEntries = nullptr;
        gCapacity = 0;
    }
    return handle;
}

void CloseAllExcHandles() {
    while (gCount > 0) {
        const ULONG_PTR number = gEntries[gCount - 1].number;
        ExcFreeExclusive(reinterpret_cast<ExcHandleValue>(static_cast<uintptr_t>(number)));
    }
}
