// The handle table of the driver interface: an outside program holds a 32-bit
// number, never an address. Numbers start at 1, are never handed out twice in a
// process, and a number the table does not know names no context.

#include "exclude/drv/frame/api_handles.h"

#include "core/settings/settings_context.h"
#include "exclude/drv/exports/api_enable.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/handle_tables.h"
#include "platform/heap.h"

namespace {

struct HandleEntry {
    ApiHandle handle;
    SettingsContext* ctx;
    DWORD listSize;  // what the last size call of the option list answered
};

HandleEntry* gEntries = nullptr;
DWORD gCount = 0;
DWORD gCapacity = 0;
ApiHandle gNextHandle = 1;

}  // namespace

ApiHandle RegisterApiHandle(SettingsContext* ctx) {
    // Once the numbers wrap, no handle can be given that was not given before.
    if (ctx == nullptr || gNextHandle == 0 || !MakeRoomForEntry(&gEntries, gCount, &gCapacity)) return 0;
    const ApiHandle handle = gNextHandle++;
    gEntries[gCount++] = {handle, ctx, 0};
    return handle;
}

SettingsContext* FindApiHandleContext(ApiHandle handle) {
    if (handle == 0) return nullptr;
    for (DWORD i = 0; i < gCount; ++i)
        if (gEntries[i].handle == handle) return gEntries[i].ctx;
    return nullptr;
}

void ForgetApiHandle(ApiHandle handle) {
    for (DWORD i = 0; i < gCount; ++i) {
        if (gEntries[i].handle != handle) continue;
        gEntries[i] = gEntries[--gCount];
        break;
    }
    // An empty table gives its block back, so that closing every handle leaves
    // nothing of the interface allocated.
    if (gCount == 0) ClearApiHandles();
}

void CloseAllApiHandles() {
    // Each close may shrink the table; take the last entry until none is left.
    while (gCount > 0) {
        const HandleEntry entry = gEntries[gCount - 1];
        ForgetApiHandle(entry.handle);
        DisableApiHandle(entry.ctx);
    }
    ClearApiHandles();
}

void ClearApiHandles() {
    if (gEntries != nullptr) GlobalFree(gEntries);
    gEntries = nullptr;
    gCount = 0;
    gCapacity = 0;
}

DWORD GetApiHandleListSize(const SettingsContext* ctx) {
    for (DWORD i = 0; i < gCount; ++i)
        if (gEntries[i].ctx == ctx) return gEntries[i].listSize;
    return 0;
}

void SetApiHandleListSize(const SettingsContext* ctx, DWORD size) {
    for (DWORD i = 0; i < gCount; ++i)
        if (gEntries[i].ctx == ctx) gEntries[i].listSize = size;
}
