// The allocation points a failure-injection test fails in turn. Failing every
// allocation of a large call once takes minutes under the sanitizers, so the test run
// takes a fixed spread: every point up to 32, then steps that grow by a sixteenth
// (about 65 points up to 250, 100 up to 2,000). A long run sets QVEX_EVERY_ALLOCATION_POINT=1 and
// gets every point (scripts/fuzz.sh does, after its targets).
#pragma once

#include <cstdlib>

inline bool EveryAllocationPoint() {
    static const bool every = [] {
        const char* value = std::getenv("QVEX_EVERY_ALLOCATION_POINT");
        return value != nullptr && value[0] != 0 && value[0] != '0';
    }();
    return every;
}

// The point after `n`.
inline unsigned NextAllocationPoint(unsigned n) {
    if (EveryAllocationPoint() || n < 32) return n + 1;
    return n + n / 16;
}
