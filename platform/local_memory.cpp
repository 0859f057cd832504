// Local heap of the stand-in. Blocks come from the C heap, so the address
// sanitizer sees a block freed twice or never freed.

#include "platform/local_memory.h"
#include "platform/allocation_scope.h"

#include <cstdlib>
#include <cstring>

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    const QvexPlatformScope platformScope;
    if ((flags & ~UINT{LMEM_ZEROINIT}) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* block = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (block == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HLOCAL LocalFree(HLOCAL block) {
    const QvexPlatformScope platformScope;
    std::free(block);
    return nullptr;
}
