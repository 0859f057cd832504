// What the print-job host's two files share: calling a hook with the last error
// cleared first and read back after, and a hook's result as the record keeps it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/allocation_scope.h"
#include "platform/eng_hooks.h"

// A hook's result as a 64-bit value: BOOL and ULONG results as their 32 bits
// (DDI_ERROR is 0xFFFFFFFF), handles and pointers as their address.
template <typename Result>
ULONGLONG QvexResultValue(Result result) {
    if constexpr (std::is_pointer_v<Result>) {
        return static_cast<ULONGLONG>(reinterpret_cast<uintptr_t>(result));
    } else {
        return static_cast<ULONG>(result);
    }
}

// Calls `hook` with `args` after clearing the last error; the last error after the
// call goes to *lastError. What the hook allocates is the driver's.
template <typename Hook, typename... Args>
auto QvexCallHook(PFN hook, DWORD* lastError, Args... args) {
    SetLastError(0);
    if constexpr (std::is_void_v<decltype(QvexHookAs<Hook>(hook)(args...))>) {
        QvexCallOut(QvexHookAs<Hook>(hook), args...);
        *lastError = GetLastError();
        return 0;
    } else {
        auto result = QvexCallOut(QvexHookAs<Hook>(hook), args...);
        *lastError = GetLastError();
        return result;
    }
}
