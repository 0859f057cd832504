// The PDEV memory pool: blocks are linked newest first, given back singly or all at
// once, and bytes of another pool are left alone.

#include <gtest/gtest.h>

#include "gr64/pdev/memory_pool.h"
#include "platform/heap.h"

// The live count is taken before the pool exists, so the last comparison covers the pool itself as
// well as its 1000 blocks, whose sizes run from 1 to 300 bytes.
TEST(MemoryPool, DestroyGivesBackEveryBlock) {
    size_t before = QvexLiveAllocations();
    MemoryPool* pool = CreatePool();
    ASSERT_NE(pool, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_NE(PoolAlloc(pool, 1 + i % 300), nullptr);
    DestroyPool(pool);
    EXPECT_EQ(QvexLiveAllocations(), before);
}

TEST(MemoryPool, FreeTakesOnlyItsOwnBlocks) {
    MemoryPool* a = CreatePool();
    MemoryPool* b = CreatePool();
    void* first = PoolAlloc(a, 16);
    void* middle = PoolAlloc(a, 16);
    void* last = PoolAlloc(a, 16);
    void* other = PoolAlloc(b, 16);
    size_t live = QvexLiveAllocations();
    PoolFree(a, other);
    EXPECT_EQ(QvexLiveAllocations(), live);
    PoolFree(a, middle);
    EXPECT_EQ(QvexLiveAllocations(), live - 1);
    // A block's header lies directly before the bytes handed out, so one PoolBlock back from the
    // pointer is the header. Freeing the middle block has to join the last one to the first.
    EXPECT_EQ(a->newest->previous, static_cast<PoolBlock*>(first) - 1);
    PoolFree(a, last);
    EXPECT_EQ(a->newest, static_cast<PoolBlock*>(first) - 1);
    DestroyPool(a);
    DestroyPool(b);
}

TEST(MemoryPool, ShortMemoryAnswersNothing) {
    MemoryPool* pool = CreatePool();
    // Armed after CreatePool, so that the block's allocation fails and not the pool's.
    QvexFailNthAllocation(1);
    EXPECT_EQ(PoolAlloc(pool, 8), nullptr);
    EXPECT_EQ(pool->newest, nullptr);
    EXPECT_EQ(PoolAlloc(nullptr, 8), nullptr);
    DestroyPool(pool);
}
