// The context cache on the fake tick clock: reuse within 500 ms, expiry across the
// counter's wrap, eviction of the oldest, and which requests a parked context serves.

#include <gtest/gtest.h>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "tests/support/context_fixture.h"

namespace {

using ContextCacheTest = ContextTest;

// The wait limit is inclusive: a context parked for exactly 500 ms comes back with its edited
// value, one parked for 501 ms does not.
TEST_F(ContextCacheTest, ReleasedContextComesBackWithItsEditsWithin500Ms) {
    SettingsContext* first = Create();
    ASSERT_NE(first, nullptr);
    SetFieldValue(first, kId_dmCopies, 7);
    ReleaseSettingsContext(first);
    QvexAdvanceTickCount(500);
    SettingsContext* again = Create();
    EXPECT_EQ(again, first);
    EXPECT_EQ(GetFieldValue(again, kId_dmCopies), 7u);

    ReleaseSettingsContext(again);
    QvexAdvanceTickCount(501);
    SettingsContext* fresh = Create();
    ASSERT_NE(fresh, nullptr);
    // The value tells the two apart, not the pointer, because a new allocation may get the address
    // of a freed context. A reused one would still read 7.
    EXPECT_EQ(GetFieldValue(fresh, kId_dmCopies), 1u);  // the model's default
    EXPECT_EQ(QvexCachedContext(2, 0), nullptr);
    // Destroying instead of releasing keeps this context out of the cache, where it would still
    // count as live allocations.
    DisposeSettingsContext(fresh, kReleaseDestroy);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

TEST_F(ContextCacheTest, ExpiryIsMeasuredAcrossTheTickCounterWrap) {
    // Comparing the clock with the parked tick + 500 fails here: 0xFFFFFF00 + 500 wraps to 244, so
    // 16 ms later the tick 0xFFFFFF10 would look long expired. The unsigned difference stays
    // right: after 400 ms the clock reads 144, and 144 - 0xFFFFFF00 is 400 again.
    struct { DWORD parkedAt, waited; bool reused; } cases[] = {
        {0xFFFFFF00u, 16, true},    // the parked tick + 500 wraps; the context is still young
        {0xFFFFFF00u, 400, true},   // the clock wraps while it waits
        {0xFFFFFF00u, 501, false},
        {0xFFFFFFFFu, 500, true},
        {0xFFFFFFFFu, 501, false},
    };
    for (auto c : cases) {
        QvexSetTickCount(c.parkedAt);
        SettingsContext* ctx = Create();
        ASSERT_NE(ctx, nullptr);
        SetFieldValue(ctx, kId_dmCopies, 3);
        ReleaseSettingsContext(ctx);
        QvexAdvanceTickCount(c.waited);
        SettingsContext* next = Create();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(GetFieldValue(next, kId_dmCopies) == 3, c.reused) << std::hex << c.parkedAt << " + " << std::dec
                                                                  << c.waited;
        // Leaves nothing parked, so the next row starts with an empty cache and cannot pick up the
        // 3 written here.
        DisposeSettingsContext(next, kReleaseDestroy);
        EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
    }
}

TEST_F(ContextCacheTest, FullCacheEvictsTheOldestAndDestroysIt) {
    // In the wrapped row the ages at tick 0x20 are 48 and 16, so slot 0 must go although slot 1
    // holds the smaller tick. In the last row the clock is set back between releases: at tick 1020
    // the ages are 20 and 120, so slot 1 goes.
    struct { DWORD ticks[3]; int evicted; } cases[] = {
        {{1000, 1010, 1020}, 0},
        {{1000, 1000, 1000}, 0},               // equal ages: slot 0
        {{0xFFFFFFF0u, 0x10, 0x20}, 0},        // the oldest has the largest tick
        {{1000, 900, 1020}, 1},                // slot 1 parked earlier
    };
    for (auto c : cases) {
        SettingsContext* ctx[3];
        // All three must exist before the first release, otherwise a later Create could take the
        // parked context back and two entries would be the same object.
        for (auto& one : ctx) {
            one = Create();
            ASSERT_NE(one, nullptr);
        }
        // The clock is set just before each release, so ticks[i] is the parking time of ctx[i].
        // The first two fill slots 0 and 1 in order, and the third finds the cache full.
        for (int i = 0; i < 3; ++i) {
            SetFieldValue(ctx[i], kId_dmCopies, 10 + i);
            QvexSetTickCount(c.ticks[i]);
            ReleaseSettingsContext(ctx[i]);
        }
        // The slot of the evicted context holds the third one; the other keeps its own.
        EXPECT_EQ(QvexCachedContext(2, c.evicted), ctx[2]);
        EXPECT_EQ(QvexCachedContext(2, 1 - c.evicted), ctx[1 - c.evicted]);
        EXPECT_EQ(FlushContextCache(1), 2);
        // Flushing counted only two contexts, so a balanced heap proves that the evicted one was
        // destroyed and not merely dropped from its slot.
        EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
    }
}

TEST_F(ContextCacheTest, ParkedContextServesOnlyMatchingRequests) {
    HANDLE otherHandle = OpenPrinter(u"VORNA Lineo 520 QVEX");
    ASSERT_NE(otherHandle, nullptr);
    // The park fields, kind and sheetFlags describe the context put into the cache, the others the
    // request made afterwards. As the rows show, kind 0 parks in cache 2 and kind 4 in cache 1,
    // and the mode decides which cache a request searches.
    struct Case {
        WORD parkBuild;
        DWORD parkMode;
        WORD kind;
        DWORD sheetFlags;
        WORD build;
        DWORD mode;
        int qualifier;
        bool sameHandle;
        bool hit;
    } cases[] = {
        {0, kModeCommandBase, 0, 0, 0, kModeCommandBase, 0, true, true},
        {0, kModeCommandBase, 0, 0, 0, kModeDriverInterface, 0, true, false},  // other mode word
        {0, kModeInterfaceLibrary, 4, 0, 0, kModeInterfaceLibrary, 0, true, true},
        {0, kModeInterfaceLibrary, 0, 0, 0, kModeInterfaceLibrary, 0, true, false},  // parked in cache 2
        {0, kModeCommandBase, 4, 0, 0, kModeCommandBase, 0, true, false},            // parked in cache 1
        {0, kModeCommandBase, 0, 0, 0, kModeCommandBase, 0, false, false},           // other handle
        {0, kModeCommandBase, 0, 0, 0x1800, kModeCommandBase, 0, false, true},       // handle ignored
        {0, kModeCommandBase, 0, 0, 0x1000, kModeCommandBase, 0, false, false},      // no 0x800
        {0, kModeCommandBase, 0, 0, 0x100, kModeCommandBase, 0, true, false},
        {0, kModeCommandBase, 0, 0, 0x900, kModeCommandBase, 0, true, true},
        {0, kModeCommandBase, 0, 0, 0x804, kModeCommandBase, 0, true, true},   // a full context serves level 4
        {0x804, kModeCommandBase, 0, 0, 0x800, kModeCommandBase, 0, true, false},  // level 4 never serves level 0
        {0x804, kModeCommandBase, 0, 0, 0x804, kModeCommandBase, 0, true, true},
        {0x802, kModeCommandBase, 0, 0, 0x803, kModeCommandBase, 0, true, false},
        {0, kModeDocumentSheets, 0, 2, 0, kModeDocumentSheets, 2, true, true},
        {0, kModeDocumentSheets, 0, 0, 0, kModeDocumentSheets, 2, true, false},
        {0, kModeDocumentSheets, 0, 0, 0, kModeDocumentSheets, 0, true, true},
    };
    for (const Case& c : cases) {
        SettingsContext* parked = Create(c.parkBuild, c.parkMode);
        ASSERT_NE(parked, nullptr);
        // Must be set before the context is given up. The document sheet rows expect a hit only if
        // these flags equal the requested qualifier.
        parked->working->sheetFlags = c.sheetFlags;
        DisposeSettingsContext(parked, c.kind);
        HANDLE handle = c.sameHandle ? printer_ : otherHandle;
        SettingsContext* got = CreateSettingsContextEx(handle, handle, nullptr, c.build, c.mode, c.qualifier, nullptr);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got == parked, c.hit) << "parked " << std::hex << c.parkBuild << "/" << c.parkMode << " kind "
                                        << c.kind << ", asked " << c.build << "/" << c.mode << " qualifier "
                                        << c.qualifier << (c.sameHandle ? "" : " other handle");
        // A reused context works with the handle of its new user.
        EXPECT_EQ(got->printer, handle);
        DisposeSettingsContext(got, kReleaseDestroy);
        // After a miss the parked context may still sit in its cache. It has to go before the heap
        // is compared and before the next row could find it.
        FlushContextCache(1);
        EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
    }
}

TEST_F(ContextCacheTest, ContextOfAnotherPrinterIsNotReused) {
    HANDLE office = InstallPrinter(LineoModel::Lineo520, Brand::Vorna, u"Office");
    ASSERT_NE(office, nullptr);
    SettingsContext* parked = Create(0x1800);
    ASSERT_NE(parked, nullptr);
    ReleaseSettingsContext(parked);
    // With 0x1800 a different handle alone does not prevent reuse, so the miss comes from the
    // printer being another one.
    SettingsContext* got = CreateSettingsContextEx(office, office, nullptr, 0x1800, kModeCommandBase, 0, nullptr);
    EXPECT_NE(got, parked);
    DisposeSettingsContext(got, kReleaseDestroy);
}

TEST_F(ContextCacheTest, PageWeaverContextIsNeverParked) {
    SettingsContext* ctx = Create();
    ASSERT_NE(ctx, nullptr);
    // Bit 0 of this setting makes the release destroy the context instead of parking it, hence the
    // empty slots and the balanced heap below.
    SetFieldValue(ctx, 727, 1);
    ReleaseSettingsContext(ctx);
    EXPECT_EQ(QvexCachedContext(2, 0), nullptr);
    EXPECT_EQ(QvexCachedContext(2, 1), nullptr);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);

    ctx = Create();
    ASSERT_NE(ctx, nullptr);
    SetFieldValue(ctx, 727, 2);  // only bit 0 counts
    ReleaseSettingsContext(ctx);
    EXPECT_EQ(QvexCachedContext(2, 0), ctx);
}

TEST_F(ContextCacheTest, FlushDestroysExpiredOrAllAndCounts) {
    SettingsContext* a = Create(0, kModeInterfaceLibrary);
    SettingsContext* b = Create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    DisposeSettingsContext(a, kReleaseToCache1);
    QvexAdvanceTickCount(300);
    DisposeSettingsContext(b, kReleaseToCache2);
    QvexAdvanceTickCount(300);
    // At this point a has waited 600 ms and b 300 ms. Argument 0 removes only what is past the 500
    // ms limit, argument 1 also takes the young b, and a further call finds nothing to count.
    EXPECT_EQ(FlushContextCache(0), 1);
    EXPECT_EQ(QvexCachedContext(1, 0), nullptr);
    EXPECT_EQ(QvexCachedContext(2, 0), b);
    EXPECT_EQ(FlushContextCache(1), 1);
    EXPECT_EQ(FlushContextCache(1), 0);
    EXPECT_EQ(QvexLiveAllocations(), liveAtStart_);
}

}  // namespace
