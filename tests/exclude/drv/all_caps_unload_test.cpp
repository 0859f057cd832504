// Unloading the interface library frees the all-capabilities records that the
// program left behind, with the blocks they point to.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "exclude/drv/exports/all_caps_record.h"
#include "exclude/drv/frame/low_block_pool.h"
#include "tests/exclude/drv/api_fixture.h"

namespace {

TEST_F(ApiTest, UnloadFreesTheRecordsLeftBehind) {
    const size_t liveBefore = QvexLiveAllocations();
    void* records[2] = {TakeLowBlock(), TakeLowBlock()};
    for (void* record : records) {
        ASSERT_NE(record, nullptr);
        // A bitmap and one array, as a build leaves them.
        const auto bitmap = reinterpret_cast<uintptr_t>(GlobalAlloc(GPTR, 64));
        const auto entries = reinterpret_cast<uintptr_t>(GlobalAlloc(GPTR, 16));
        std::memcpy(static_cast<BYTE*>(record) + offsetof(AllCapsRecord, statusBitmap), &bitmap, sizeof(bitmap));
        std::memcpy(static_cast<BYTE*>(record) + offsetof(AllCapsRecord, caps2Entries), &entries, sizeof(entries));
    }
    ExcProcessDetach();
    EXPECT_EQ(AnyLiveLowBlock(), nullptr);
    EXPECT_EQ(QvexLiveAllocations(), liveBefore);
    ExcProcessAttach();
}

}  // namespace
