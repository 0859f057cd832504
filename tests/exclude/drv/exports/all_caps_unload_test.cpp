// Unloading the interface library frees the all-capabilities records that the
// program left behind, with the blocks they point to.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "exclude/drv/exports/all_caps_record.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/frame/low_block_pool.h"
#include "tests/exclude/drv/api_fixture.h"

namespace {

TEST_F(ApiTest, UnloadFreesTheRecordsLeftBehind) {
    const ApiHandle handle = Enable(Install());
    ASSERT_NE(handle, 0u);
    // A first record built and freed, so that what the build keeps for later (the
    // parked context, the model image) is counted before the records left behind.
    const int warm = QVEXDrvGetCaps(handle, kAllCapsBuildId, nullptr);
    ASSERT_NE(warm, 0);
    QVEXDrvGetCaps(handle, kAllCapsFreeId, reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<DWORD>(warm))));
    const size_t liveBefore = QvexLiveAllocations();
    for (int i = 0; i < 2; ++i) ASSERT_NE(QVEXDrvGetCaps(handle, kAllCapsBuildId, nullptr), 0);
    ASSERT_GT(QvexLiveAllocations(), liveBefore);
    ExcProcessDetach();
    EXPECT_EQ(AnyLiveLowBlock(), nullptr);
    // The unload frees the records with their bitmaps and lists (and the parked
    // context with them), so no more blocks are live than before they were built.
    EXPECT_LE(QvexLiveAllocations(), liveBefore);
    ExcProcessAttach();
}

}  // namespace
