// Per-thread component initialisation and the task allocator. Only the count of
// initialisations is kept: no component is ever created through the stand-in.

#include "platform/com.h"

#include <cstdlib>

namespace {

thread_local unsigned initCount = 0;

}  // namespace

HRESULT CoInitialize(LPVOID /*reserved*/) {
    return initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (initCount > 0) --initCount;
}

unsigned QvexComInitCount() {
    return initCount;
}

LPVOID CoTaskMemAlloc(SIZE_T bytes) {
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(LPVOID block) {
    std::free(block);
}
