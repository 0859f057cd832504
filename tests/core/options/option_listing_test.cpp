// Listing an option's offered values: the two-call protocol, the installed options
// that the value conditions read, administrator locks and the N-up kind lock, and the
// difference between what the listing offers and what the option query offers.

#include <vector>

#include "core/options/option_engine.h"
#include "core/options/option_listing.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "platform/heap.h"
#include "tests/support/context_fixture.h"

namespace {

class OptionListing : public OpenContextTest {
protected:
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }

    // The list by the two-call protocol; the first call must answer 1 or 0 with none.
    std::vector<int> List(WORD id) {
        int count = -1;
        const int first = ListOptionValues(ctx_, id, 0, nullptr, &count);
        if (first == 0) {
            EXPECT_EQ(count, 0);
            return {};
        }
        EXPECT_EQ(first, 1);
        std::vector<int> values(count);
        int listed = -1;
        EXPECT_EQ(ListOptionValues(ctx_, id, count, values.data(), &listed), 0);
        EXPECT_EQ(listed, count);
        return values;
    }
};

TEST_F(OptionListing, TwoCallProtocolAnswersCountThenCopies) {
    int count = -1;
    EXPECT_EQ(ListOptionValues(ctx_, kId_qdmSortType, 0, nullptr, &count), 1);
    EXPECT_EQ(count, 3);  // SORT, ROTATEALL, OFF: SHIFT needs a finisher or stacker

    int small[2] = {-7, -7};
    count = -1;
    EXPECT_EQ(ListOptionValues(ctx_, kId_qdmSortType, 2, small, &count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(small[0], -7);  // nothing copied

    int exact[3] = {};
    EXPECT_EQ(ListOptionValues(ctx_, kId_qdmSortType, 3, exact, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int>(exact, exact + 3), (std::vector<int>{1, 6, 0}));

    int none = 0;
    EXPECT_EQ(ListOptionValuesEx(ctx_, kId_qdmSortType, 1, &none, &count, 1), 1);
    EXPECT_EQ(count, 2);  // OFF left out
}

TEST_F(OptionListing, SettingsWithoutAnOptionRowListNothing) {
    struct { WORD id; } cases[] = {{0}, {1}, {12 /* dmCopies: number */}, {10012 /* model-based */}};
    for (auto c : cases) {
        int count = 9;
        EXPECT_EQ(ListOptionValues(ctx_, c.id, 0, nullptr, &count), 0) << c.id;
        EXPECT_EQ(count, 0) << c.id;
        EXPECT_EQ(ListOptionValues(ctx_, c.id, 0, nullptr, nullptr), 0) << c.id;
    }
}

TEST_F(OptionListing, FailedWorkArrayAnswersMinusOne) {
    int count = 9;
    QvexFailNthAllocation(1);
    EXPECT_EQ(ListOptionValues(ctx_, kId_qdmSortType, 0, nullptr, &count), -1);
    EXPECT_EQ(count, 0);
    QvexFailNthAllocation(0);
}

TEST_F(OptionListing, PunchWithFin3EuListsItsAliasesThatTheOptionQueryRefuses) {
    EXPECT_EQ(List(kId_qdmPunchType), (std::vector<int>{0}));
    Set(kId_qdmOutputOption2TypeFIN3EU, 1);
    EXPECT_EQ(List(kId_qdmPunchType), (std::vector<int>{1, 2, 3, 33, 34, 35, 0}));

    const OptionKeyword* row = FindOptionKeywordForItem(ctx_, kId_qdmPunchType, kInterfaceCommand);
    ASSERT_NE(row, nullptr);
    const OptionValue* values = nullptr;
    const int count = GetOptionValueRows(row, &values);
    ASSERT_EQ(count, 22);
    std::vector<int> available;
    for (int i = 0; i < count; ++i)
        if (IsOptionValueAvailable(ctx_, row, &values[i])) available.push_back(static_cast<int>(values[i].value));
    EXPECT_EQ(available, (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(OptionListing, OutputBinOffersTheHiddenManualRowWithoutCondition) {
    EXPECT_EQ(List(kId_qdmOutputTrayID), (std::vector<int>{0}));
    Set(kId_qdmOutputOption2TypeFIN3NoPunch, 1);
    EXPECT_EQ(List(kId_qdmOutputTrayID), (std::vector<int>{44, 45, 0}));

    const OptionKeyword* row = FindOptionKeywordForItem(ctx_, kId_qdmOutputTrayID, kInterfaceCommand);
    ASSERT_NE(row, nullptr);
    const OptionValue* values = nullptr;
    const int count = GetOptionValueRows(row, &values);
    ASSERT_EQ(values[count - 1].value, 0);
    EXPECT_EQ(IsOptionValueOffered(ctx_, row, &values[count - 1]), 1);
    EXPECT_EQ(IsOptionValueAvailable(ctx_, row, &values[count - 1]), 0);
}

TEST_F(OptionListing, TrayLockListsTheLockedTrayAlone) {
    EXPECT_EQ(List(kId_dmDefaultSource), (std::vector<int>{7, 1, 3, 2}));
    Set(kId_wdmLock001Info, 3);
    EXPECT_EQ(List(kId_dmDefaultSource), (std::vector<int>{7, 1, 3, 2}));  // lock bit not set
    Set(kId_qdmLock000InfoBitTray, 1);
    EXPECT_EQ(List(kId_dmDefaultSource), (std::vector<int>{3}));
    // A locked tray whose condition fails is still the one value listed: no condition test.
    Set(kId_wdmLock001Info, 263);
    EXPECT_EQ(List(kId_dmDefaultSource), (std::vector<int>{263}));
    // A locked value that no value row has leaves the full list.
    Set(kId_wdmLock001Info, 11);
    EXPECT_EQ(List(kId_dmDefaultSource), (std::vector<int>{7, 1, 3, 2}));
}

TEST_F(OptionListing, NupKindLockKeepsTheLockedKind) {
    const std::vector<int> all = List(kId_qdmNUPType);
    ASSERT_EQ(all.size(), 21u);
    Set(kId_qdmLock000InfoBitNupKind, 1);
    Set(kId_wdmLock003Info, 2);  // 4-in-1
    EXPECT_EQ(List(kId_qdmNUPType), (std::vector<int>{33, 37, 34, 38}));
    Set(kId_qdmLock000InfoBitNupKindAll, 1);
    std::vector<int> withoutOff(all.begin(), all.end() - 1);
    EXPECT_EQ(List(kId_qdmNUPType), withoutOff);
}

TEST_F(OptionListing, StapleNeedsAFinisherTheModelSupports) {
    // The Lineo 520 supports the large finisher: until one is installed only OFF is offered.
    EXPECT_EQ(List(kId_qdmStapleType), (std::vector<int>{0}));
    for (WORD support = 318; support <= 321; ++support) Set(support, 0);  // FIN1 NA, EU, NE, no punch
    EXPECT_EQ(List(kId_qdmStapleType), (std::vector<int>{}));  // now the model supports no finisher
    Set(kId_qdmOutOption2SupportFIN3NoPunch, 1);
    EXPECT_EQ(List(kId_qdmStapleType), (std::vector<int>{0}));
    Set(kId_qdmOutputOption2TypeFIN3NoPunch, 1);
    EXPECT_EQ(List(kId_qdmStapleType), (std::vector<int>{34, 33, 65, 67, 66, 50, 49, 0}));
}

TEST_F(OptionListing, TextsAreAMultiString) {
    DWORD needed = 9;
    EXPECT_EQ(ListOptionValueTexts(ctx_, kId_qdmSortType, 0, nullptr, &needed), 1);
    const char expected[] = "SORT\0ROTATEALL\0OFF\0";
    ASSERT_EQ(needed, sizeof(expected));
    char buffer[sizeof(expected)] = {};
    EXPECT_EQ(ListOptionValueTexts(ctx_, kId_qdmSortType, needed - 1, buffer, &needed), 1);
    EXPECT_EQ(ListOptionValueTexts(ctx_, kId_qdmSortType, needed, buffer, &needed), 0);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(expected, sizeof(expected)));
    EXPECT_EQ(ListOptionValueTexts(ctx_, 12, 100, buffer, &needed), 0);
    EXPECT_EQ(needed, 0u);
}

}  // namespace
