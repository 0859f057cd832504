// The failure-injection loop the tests share: a call is run once for each allocation
// point (tests/support/allocation_points.h), that allocation failing, the platform's
// allocators and operator new alike, until a run makes no allocation at that point.
#pragma once

#include <gtest/gtest.h>

#include "platform/heap.h"
#include "tests/support/allocation_points.h"

// For each point n: runs `prepare` (which may allocate), then `call` with the n-th
// allocation failing, and hands the answer to `judge(n, answer, fired)`; `fired` is
// false for the last run, in which every allocation succeeded. Answers how many runs
// had an allocation fail.
template <class Prepare, class Call, class Judge>
int ForEachFailedAllocation(Prepare&& prepare, Call&& call, Judge&& judge, unsigned limit = 100000) {
    int failedRuns = 0;
    for (unsigned n = 1;; n = NextAllocationPoint(n)) {
        if (n >= limit) {
            ADD_FAILURE() << "the call still allocates at point " << n;
            return failedRuns;
        }
        prepare();
        QvexCountOperatorNew(true);
        QvexFailNthAllocation(n);
        const auto answer = call();
        const bool fired = QvexPendingAllocationFailure() == 0;
        QvexFailNthAllocation(0);
        QvexCountOperatorNew(false);
        judge(n, answer, fired);
        if (!fired) return failedRuns;
        ++failedRuns;
    }
}
