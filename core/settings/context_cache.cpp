// The context cache. Contexts cannot be created yet, so nothing is ever parked:
// resetting and flushing have nothing to do until context creation arrives.

#include "core/settings/context_cache.h"

void ResetContextCaches() {}

int FlushContextCache(int /*all*/) {
    return 0;
}
