// Per-thread component initialisation and the task allocator. Only the count of
// initialisations is kept: no component is ever created through the stand-in.

#include "platform/com.h"
#include "platform/allocation_scope.h"

#include <cstdlib>

namespace {

thread_local unsigned initCount = 0;

}  // namespace

HRESULT CoInitialize(LPVOID /*reserved*/) {
    const QvexPlatformScope platformScope;
    return initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    const QvexPlatformScope platformScope;
    if (initCount > 0) --initCount;
}

unsigned QvexComInitCount() {
    const QvexPlatformScope platformScope;
    return initCount;
}

LPVOID CoTaskMemAlloc(SIZE_T bytes) {
    const QvexPlatformScope platformScope;
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(LPVOID block) {
    const QvexPlatformScope platformScope;
    std::free(block);
}
