// Kernel handles of the stand-in: files, mappings, mutexes, tokens and the other
// objects the driver opens are kept in one table, so CloseHandle works on any of
// them and a stale or foreign handle is refused with ERROR_INVALID_HANDLE.
#pragma once

#include <memory>

#include "platform/wintypes.h"

// An object behind a handle. Each area derives its own kind.
struct KernelObject {
    virtual ~KernelObject() = default;
};

// Enters `object` in the handle table and answers its new handle (never null and
// never INVALID_HANDLE_VALUE).
HANDLE QvexNewHandle(std::shared_ptr<KernelObject> object);
// The object behind `handle`, or null when the handle is not open.
std::shared_ptr<KernelObject> QvexLookupHandle(HANDLE handle);
// The object behind `handle` when it is of kind T, else null.
template <typename T>
std::shared_ptr<T> QvexLookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(QvexLookupHandle(handle));
}
// Number of open handles (tests check that nothing leaks).
size_t QvexOpenHandleCount();
// Forgets every open handle.
void QvexResetHandles();

// CloseHandle: closes any handle of the table; FALSE with ERROR_INVALID_HANDLE
// when it is not open.
BOOL CloseHandle(HANDLE handle);
