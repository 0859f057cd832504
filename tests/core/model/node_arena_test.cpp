// The parse's node arena: zeroed, aligned records that never overlap, from blocks that
// all go when the arena is freed.

#include "core/model/node_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/heap.h"

namespace {

bool AllAre(const BYTE* bytes, SIZE_T size, BYTE value) {
    for (SIZE_T i = 0; i < size; ++i)
        if (bytes[i] != value) return false;
    return true;
}

TEST(NodeArena, RecordsComeZeroedAlignedApartAndGoWithTheArena) {
    // Blocks of the arena's sizes, dirtied and freed, so that its blocks are likely to
    // come from bytes that are not zero: its records must still start zeroed.
    for (SIZE_T size = 16 * 1024; size <= 256 * 1024; size *= 2) {
        auto* dirty = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, size));
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xA5, size);
        GlobalFree(dirty);
    }
    const size_t live = QvexLiveAllocations();
    NodeArena arena{};
    struct Record {
        BYTE* bytes;
        SIZE_T size;
    };
    std::vector<Record> records;
    // Small records across many blocks, an empty one, and in the first rounds ones
    // too large to share a block.
    const SIZE_T sizes[] = {1, 7, 8, 24, 0, 100, 4095, 3, 16, 70000, 300000};
    for (int round = 0; round < 400; ++round) {
        for (SIZE_T size : sizes) {
            if (size > 4096 && round > 2) continue;
            auto* bytes = static_cast<BYTE*>(ArenaAllocate(&arena, size));
            ASSERT_NE(bytes, nullptr) << size;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 8, 0u) << size;
            ASSERT_TRUE(AllAre(bytes, size, 0)) << size;
            std::memset(bytes, static_cast<int>(records.size() % 251 + 1), size);
            records.push_back({bytes, size});
        }
        if (round == 0) ArenaRelease(&arena, records[3].bytes);  // stays taken: nothing reuses it
    }
    // Every record still holds its own bytes: none was handed out twice.
    for (size_t r = 0; r < records.size(); ++r) {
        if (r == 3) continue;
        ASSERT_TRUE(AllAre(records[r].bytes, records[r].size, static_cast<BYTE>(r % 251 + 1))) << r;
    }
    EXPECT_LT(QvexLiveAllocations() - live, records.size() / 4);  // a few blocks, not a block a record
    FreeNodeArena(&arena);
    EXPECT_EQ(QvexLiveAllocations(), live);
    EXPECT_EQ(arena.blocks, nullptr);
    ArenaRelease(&arena, nullptr);
}

TEST(NodeArena, RunningOutOfMemoryAnswersNullAndKeepsWhatWasCarved) {
    NodeArena arena{};
    auto* first = static_cast<BYTE*>(ArenaAllocate(&arena, 16));
    ASSERT_NE(first, nullptr);
    first[0] = 42;
    QvexFailNthAllocation(1);
    EXPECT_EQ(ArenaAllocate(&arena, 1 << 20), nullptr);
    QvexFailNthAllocation(0);
    EXPECT_EQ(first[0], 42);
    EXPECT_NE(ArenaAllocate(&arena, 16), nullptr);
    FreeNodeArena(&arena);
}

}  // namespace
