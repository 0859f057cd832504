// Font-list handles: a list is found by its handle, replaced and freed without a leak,
// and a handle that names no list, or no longer does, resolves to nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/settings/font_list_handles.h"
#include "platform/heap.h"

namespace {

TEST(FontListHandles, ResolvesReplacesAndFreesWithoutLeak) {
    const size_t liveBefore = QvexLiveAllocations();

    const DWORD device = AllocateFontList(3, 68);
    ASSERT_NE(device, kNoFontList);
    DWORD rows = 0;
    BYTE* block = ResolveFontList(device, &rows);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(rows, 3u);
    EXPECT_TRUE(std::all_of(block, block + 3 * 68, [](BYTE b) { return b == 0; }));

    // A dialog's own table takes the place of the list under a new handle.
    HGLOBAL table = GlobalAlloc(GPTR, 5 * 128);
    const DWORD replaced = ReplaceFontList(device, table, 5);
    ASSERT_NE(replaced, kNoFontList);
    EXPECT_NE(replaced, device);
    EXPECT_EQ(ResolveFontList(device, &rows), nullptr);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(ResolveFontList(replaced, &rows), reinterpret_cast<BYTE*>(table));
    EXPECT_EQ(rows, 5u);

    EXPECT_TRUE(FreeFontList(replaced));
    EXPECT_FALSE(FreeFontList(replaced));
    EXPECT_FALSE(FreeFontList(device));
    EXPECT_EQ(QvexLiveAllocations(), liveBefore);
}

TEST(FontListHandles, UnknownAndStaleHandlesResolveToNothing) {
    DWORD rows = 77;
    EXPECT_EQ(ResolveFontList(kNoFontList, &rows), nullptr);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(ResolveFontList(0xFFFFFFF0u, nullptr), nullptr);

    // A handle kept in stored bytes outlives its list; a new list never takes it over.
    const DWORD stale = AllocateFontList(1, 68);
    ASSERT_TRUE(FreeFontList(stale));
    const DWORD next = AllocateFontList(1, 68);
    EXPECT_NE(next, stale);
    EXPECT_EQ(ResolveFontList(stale, nullptr), nullptr);
    EXPECT_TRUE(FreeFontList(next));
}

TEST(FontListHandles, RefusedListsChangeNothing) {
    const size_t liveBefore = QvexLiveAllocations();
    const size_t listsBefore = QvexFontListCount();
    EXPECT_EQ(AllocateFontList(0, 68), kNoFontList);
    EXPECT_EQ(AllocateFontList(4, 0), kNoFontList);
    EXPECT_EQ(AllocateFontList(0x10000, 0x10000), kNoFontList);  // size beyond 32 bits
    QvexFailNthAllocation(1);
    EXPECT_EQ(AllocateFontList(2, 128), kNoFontList);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

    // A replacement without a block keeps the old list.
    const DWORD kept = AllocateFontList(2, 128);
    EXPECT_EQ(ReplaceFontList(kept, nullptr, 2), kNoFontList);
    EXPECT_NE(ResolveFontList(kept, nullptr), nullptr);
    EXPECT_TRUE(FreeFontList(kept));

    EXPECT_EQ(QvexFontListCount(), listsBefore);
    EXPECT_EQ(QvexLiveAllocations(), liveBefore);
}

TEST(FontListHandles, ThreadsNeverShareAHandle) {
    constexpr int kThreads = 4, kLists = 200;
    std::vector<std::vector<DWORD>> handles(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&handles, t] {
            for (int i = 0; i < kLists; ++i) handles[t].push_back(AllocateFontList(1, 68));
        });
    for (auto& thread : threads) thread.join();

    std::vector<DWORD> all;
    for (auto& list : handles) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(std::count(all.begin(), all.end(), kNoFontList), 0);
    for (DWORD h : all) EXPECT_TRUE(FreeFontList(h));
}

}  // namespace
