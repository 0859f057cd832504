// The installed-options rule table and the tray-bit lookup the settings summary uses.

#include <gtest/gtest.h>

#include "core/settings/modules/chapters_module.h"
#include "core/settings/option_keywords.h"
#include "core/settings/setting_id_names.h"
#include "ui64/modules/option_list_rules.h"

namespace {

int CountEntries(const OptionEffect* list) {
    int n = 0;
    while (list != nullptr && list[n].setting != 0) ++n;
    return n;
}

}  // namespace

TEST(OptionListRules, HoldsTheTwentyFourRowsInOrder) {
    const WORD keys[] = {13762, 837,   274,   13743, 13560, 13561, 13562, 13559, 14065, 14066, 14067, 14064,
                         14069, 14070, 13550, 13556, 842,   14062, 13830, 13831, 14068, 3810,  3811,  3812};
    const OptionListRule* table = GetOptionListRuleTable(0);
    int count = 0;
    while (table[count].key != 0) ++count;
    ASSERT_EQ(count, 24);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(table[i].key, keys[i]) << i;
        EXPECT_EQ(table[i].lock, nullptr) << i;
        EXPECT_EQ(table[i].repaintFlag, 1u) << i;
        EXPECT_EQ(FindOptionListRule(keys[i], 2), &table[i]);
    }
    EXPECT_EQ(GetOptionListRuleTable(1), table);
    EXPECT_EQ(FindOptionListRule(285, 0), nullptr);
    EXPECT_EQ(FindOptionListRule(0, 0), nullptr);

    // The memory row needs both settings and sets both back when unticked.
    const OptionListRule* memory = FindOptionListRule(13762, 0);
    EXPECT_EQ(memory->setting, kId_qdmMemoryType);
    EXPECT_EQ(memory->value, 274);
    EXPECT_EQ(memory->secondSetting, kId_qdmPrinterMemory);
    EXPECT_EQ(memory->secondValue, 13762);
    EXPECT_EQ(memory->traysFlag, 0u);
    ASSERT_EQ(CountEntries(memory->offEffects), 2);

    // Only the tray units rebuild the tray list.
    const OptionListRule* lct1 = FindOptionListRule(274, 0);
    EXPECT_EQ(lct1->traysFlag, 1u);
    EXPECT_EQ(lct1->onEffects[0].setting, kId_qdmSourceOptionTypeLCT2);
    EXPECT_EQ(lct1->offEffects[0].setting, kId_qdmSourceOptionType31);

    // The FinBF row's first requirement is the FIN3 variant without punch.
    const OptionListRule* finBf = FindOptionListRule(842, 0);
    ASSERT_NE(finBf->required, nullptr);
    EXPECT_EQ(finBf->required[0].key, 13559);
    EXPECT_EQ(finBf->required[0].setting, kId_qdmOutputOption2TypeFIN3NoPunch);
    EXPECT_EQ(finBf->required[4].setting, 0);

    // A FIN3 variant turned on clears the other variants first and the stacker last,
    // only when a front unit or punch is installed (an alternative of two terms).
    const OptionListRule* fin3na = FindOptionListRule(13560, 0);
    ASSERT_EQ(CountEntries(fin3na->onEffects), 10);
    EXPECT_EQ(fin3na->onEffects[0].setting, kId_qdmOutputOption2TypeFIN3EU);
    const OptionEffect& last = fin3na->onEffects[9];
    EXPECT_EQ(last.setting, kId_qdmOutputOption3TypeStacker);
    ASSERT_NE(last.condition, nullptr);
    EXPECT_EQ(last.condition->settingId, kId_qdmOutputOption3TypeFront);
    EXPECT_EQ(last.condition->link, kConditionOr);
    ASSERT_NE(last.condition->next, nullptr);
    EXPECT_EQ(last.condition->next->settingId, kId_qdmOutputOption3TypePunch3);
    EXPECT_EQ(last.condition->next->next, nullptr);

    // The folding unit's condition is two groups: front or punch, then the stacker
    // and no finisher of either family.
    const ConditionTerm* term = FindOptionListRule(14068, 0)->onEffects[1].condition;
    int terms = 0, groupEnds = 0;
    for (; term != nullptr; term = term->next, ++terms) groupEnds += term->link == kConditionCloseGroup;
    EXPECT_EQ(terms, 11);
    EXPECT_EQ(groupEnds, 1);
}

TEST(OptionListRules, FindsTrayBitRowsOrTheEndRow) {
    EXPECT_EQ(FindTrayBitRow(2)->bit, 0);
    EXPECT_EQ(FindTrayBitRow(837)->bit, 6);
    // A second row of the same bit is found by its own option id.
    EXPECT_EQ(FindTrayBitRow(618)->optionId, 618);
    const TrayBitRow* end = FindTrayBitRow(12345);
    EXPECT_EQ(end->optionId, 0);
    EXPECT_EQ(end, GetTrayBitTable() + kTrayBitRowCount);
}
