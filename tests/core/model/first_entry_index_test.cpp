// The first-entry index of the parse's lists: the first entry filed under a key is the
// one found, however the keys fall on the slots, in an ordered index and a plain one,
// across every growth; an index that cannot grow is lost and files nothing more.

#include "core/model/first_entry_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/heap.h"

namespace {

void* EntryOf(size_t n) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

// Keys that fall together: in order, in order from zero, strides that share a run's low
// bits or the slots' low bits, the top of the key space, and a mixed sequence.
std::vector<ULONGLONG> KeysOf(const std::string& kind, size_t count) {
    std::vector<ULONGLONG> keys;
    ULONGLONG mixed = 88172645463325252ull;
    for (size_t i = 0; i < count; ++i) {
        if (kind == "in order from zero") keys.push_back(i);
        if (kind == "in order") keys.push_back(1000 + i);
        if (kind == "stride 8") keys.push_back(8 * i);
        if (kind == "stride 65536") keys.push_back(65536ull * i);
        if (kind == "stride 2^32") keys.push_back(i << 32);
        if (kind == "top") keys.push_back(~0ull - i);
        if (kind == "mixed") {
            mixed ^= mixed << 13;
            mixed ^= mixed >> 7;
            mixed ^= mixed << 17;
            keys.push_back(mixed);
        }
    }
    return keys;
}

TEST(FirstEntryIndex, TheFirstEntryOfEachKeyIsFoundAcrossGrowth) {
    for (const bool ordered : {false, true}) {
        for (const char* kind :
             {"in order from zero", "in order", "stride 8", "stride 65536", "stride 2^32", "top", "mixed"}) {
            const std::string what = std::string(kind) + (ordered ? ", ordered" : ", plain");
            const size_t live = QvexLiveAllocations();
            FirstEntryIndex index{};
            index.ordered = ordered;
            std::map<ULONGLONG, void*> first;
            const std::vector<ULONGLONG> keys = KeysOf(kind, 3000);
            // Every key twice, the second time with another entry: the first one stays.
            for (size_t round = 0; round < 2; ++round) {
                for (size_t i = 0; i < keys.size(); ++i) {
                    void* entry = EntryOf(round * keys.size() + i);
                    void* answer = EnterFirstEntry(&index, keys[i], entry);
                    auto [at, fresh] = first.emplace(keys[i], entry);
                    ASSERT_EQ(answer, at->second) << what << " key " << i << " round " << round;
                    ASSERT_EQ(fresh, round == 0) << what;
                }
            }
            EXPECT_EQ(index.used, keys.size()) << what;
            EXPECT_FALSE(index.lost) << what;
            for (const auto& [key, entry] : first) ASSERT_EQ(FindFirstEntry(&index, key), entry) << what;
            // Keys beside the filed ones are not found.
            for (const ULONGLONG key : KeysOf(kind, 3100)) {
                if (first.count(key) == 0) {
                    ASSERT_EQ(FindFirstEntry(&index, key), nullptr) << what;
                }
            }
            FreeFirstEntryIndex(&index);
            EXPECT_EQ(index.ordered, ordered) << what;
            EXPECT_EQ(FindFirstEntry(&index, keys[0]), nullptr) << what;
            EXPECT_EQ(QvexLiveAllocations(), live) << what;
        }
    }
}

TEST(FirstEntryIndex, RecordsAreNumberedInFilingOrderAndReservingKeepsThem) {
    FirstEntryIndex index{};
    ReserveFirstEntries(&index, 100);
    const DWORD reserved = index.capacity;
    EXPECT_GE(reserved * 3 / 4, 100u);
    for (size_t i = 0; i < 100; ++i) {
        FirstEntry* record = EnterFirstEntryRecord(&index, 7 * i + 3, EntryOf(i));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record - index.filed, static_cast<ptrdiff_t>(i));
    }
    EXPECT_EQ(index.capacity, reserved) << "a reserved index does not move while it is filled";
    EXPECT_EQ(EnterFirstEntryRecord(&index, 3, EntryOf(500)), index.filed) << "the first key's record";
    FreeFirstEntryIndex(&index);
}

TEST(FirstEntryIndex, AnIndexThatCannotGrowIsLostAndFilesNothingMore) {
    const size_t live = QvexLiveAllocations();
    FirstEntryIndex index{};
    for (size_t i = 0; i < 48; ++i) ASSERT_EQ(EnterFirstEntry(&index, i, EntryOf(i)), EntryOf(i));
    ASSERT_EQ(index.capacity, 64u);
    QvexFailNthAllocation(1);
    EXPECT_EQ(EnterFirstEntry(&index, 48, EntryOf(48)), nullptr);
    QvexFailNthAllocation(0);
    EXPECT_TRUE(index.lost);
    EXPECT_EQ(EnterFirstEntry(&index, 49, EntryOf(49)), nullptr);
    EXPECT_EQ(EnterFirstEntryRecord(&index, 0, EntryOf(50)), nullptr);
    ReserveFirstEntries(&index, 1000);
    EXPECT_EQ(index.capacity, 64u);
    FreeFirstEntryIndex(&index);
    EXPECT_FALSE(index.lost);
    EXPECT_EQ(QvexLiveAllocations(), live);
}

}  // namespace
