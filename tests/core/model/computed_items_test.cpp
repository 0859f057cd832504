// The computed condition items on a context of the value-check fixture: the
// dispatcher's table, the sheet orientation, the chapter, locked-default and
// adjustment rules, and the readers that keep their descriptors.

#include <gtest/gtest.h>

#include <cstring>

#include "core/model/computed_items.h"
#include "core/model/condition_evaluator.h"
#include "core/settings/field_catalogue.h"
#include "tests/core/model/model_context_fixture.h"

namespace {

class ComputedItemsTest : public ModelContextTest {
protected:
    void SelectPaper(WORD paper) {
        Set(46, 1024);  // output paper follows dmPaperSize
        Set(8, paper);
    }
};

TEST_F(ComputedItemsTest, SameSizeTrayFourHasTwoIdsAndUnruledIdsGiveZero) {
    SelectPaper(9);
    Set(10178, 8);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 847), 0u);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 852), 0u);
    Set(10178, 9);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 847), 1u);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 852), 1u);
    // Output paper 1025-1028 stands for the standard size, not for dmPaperSize (the
    // larger one while the fit-to-paper type does not ask for the smaller).
    Set(613, 0);
    Set(46, 1025);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 852), 0u);

    // Every other id has no rule, even where the symbol table names it.
    SelectPaper(9);
    for (WORD id = 834; id <= 840; ++id) EXPECT_EQ(GetJudgeHookValue(ctx_, id), 0u) << id;
    for (WORD id : {745, 751, 854, 864, 886, 937, 938, 1507}) EXPECT_EQ(GetJudgeHookValue(ctx_, id), 0u) << id;
    EXPECT_EQ(GetJudgeHookValue(nullptr, 847), 0u);
}

TEST_F(ComputedItemsTest, SheetOrientationFollowsNupAndDuplexTurns) {
    struct {
        int orientation, nup, nupType, duplex, duplexType;
        DWORD expected;
    } cases[] = {
        {2, 0, 0, 0, 0, 1},   {2, 1, 33, 0, 0, 1},  {2, 1, 1, 0, 0, 0},    {2, 1, 130, 0, 0, 0},
        {1, 0, 0, 0, 0, 0},   {1, 0, 0, 1, 17, 1},  {1, 0, 0, 1, 3, 0},    {1, 1, 18, 0, 0, 1},
        {1, 1, 19, 0, 0, 0},  {1, 1, 164, 0, 0, 1}, {1, 0, 1, 0, 17, 0},   {2, 0, 0, 1, 200, 0},
    };
    for (const auto& c : cases) {
        Set(7, c.orientation);
        Set(56, c.nup);
        Set(92, c.nupType);
        Set(58, c.duplex);
        Set(94, c.duplexType);
        EXPECT_EQ(GetJudgeHookValue(ctx_, 842), c.expected)
            << c.orientation << " " << c.nup << " " << c.nupType << " " << c.duplex << " " << c.duplexType;
        EXPECT_EQ(static_cast<DWORD>(IsFinisherOrientationSwapped(ctx_)), c.expected);
    }
}

TEST_F(ComputedItemsTest, AdjustmentRangeDependsOnTheDisplayUnit) {
    const AdjustRangeRow* table = GetAdjustRangeTable();
    int rows = 0;
    while (table[rows].id != 0) ++rows;
    EXPECT_EQ(rows, kAdjustRangeRowCount);

    Set(704, 2357);
    Set(171, 0);  // metric display
    EXPECT_EQ(GetJudgeHookValue(ctx_, 909), 0u);
    Set(171, 1);  // inch display
    EXPECT_EQ(GetJudgeHookValue(ctx_, 909), 1u);
    Set(704, static_cast<ULONGLONG>(-2352));
    EXPECT_EQ(GetJudgeHookValue(ctx_, 909), 0u);
    Set(705, static_cast<ULONGLONG>(-2353));
    EXPECT_EQ(GetJudgeHookValue(ctx_, 910), 1u);
    Set(711, 15120);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 911), 0u);
    Set(171, 0);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 911), 1u);
    EXPECT_EQ(IsAdjustValueOutOfRange(ctx_, 7), 0u);  // no row
}

TEST_F(ComputedItemsTest, ChapterRuleWantsAPageRangeFromPageOne) {
    struct Row {
        WORD page, tray;
        BYTE kind, print;
        WCHAR range[16];
    } rows[2] = {};
    Set(69, 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 857), 0u);  // no chapter rows yet
    ctx_->working->chapters.rows = rows;
    rows[0] = {2, 1, 3, 0, {}};
    EXPECT_EQ(GetJudgeHookValue(ctx_, 857), 0u);
    rows[0].page = 1;
    EXPECT_EQ(GetJudgeHookValue(ctx_, 857), 1u);
    rows[0].kind = 0;
    EXPECT_EQ(GetJudgeHookValue(ctx_, 857), 0u);
    rows[0].kind = 3;
    Set(69, 0);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 857), 0u);
    ctx_->working->chapters.rows = nullptr;
}

TEST_F(ComputedItemsTest, LockedDefaultsCountOnlyUnderTheDefaultLock) {
    WriteFieldValue(ctx_, FindFieldDescriptor(ctx_, 79), 0);
    BYTE* locked = GetLockDefaultFieldAddress(ctx_, FindFieldDescriptor(ctx_, 79));
    ASSERT_NE(locked, nullptr);
    const DWORD word = 1u << 24;  // copy protection is bit 24 of its word: the locked defaults switch it on
    std::memcpy(locked, &word, sizeof word);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 893), 0u);
    Set(10418, 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 893), 1u);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 894), 0u);
}

TEST_F(ComputedItemsTest, ReadersKeepTheirDescriptorButNeverTheValue) {
    Set(10176, 9);
    EXPECT_EQ(ReadCachedSetting(ctx_, static_cast<CachedSetting>(kReadTray1Paper + 1)), 9u);
    EXPECT_EQ(ctx_->working->computedItemReaders[kReadTray1Paper + 1], FindFieldDescriptor(ctx_, 10176));
    Set(10176, 8);
    EXPECT_EQ(ReadCachedSetting(ctx_, static_cast<CachedSetting>(kReadTray1Paper + 1)), 8u);
    // A slot that names something else is looked up again.
    ctx_->working->computedItemReaders[kReadTray1Paper + 1] = FindFieldDescriptor(ctx_, 7);
    EXPECT_EQ(ReadCachedSetting(ctx_, static_cast<CachedSetting>(kReadTray1Paper + 1)), 8u);
    // Readers past the slots read just the same.
    Set(10266, 1);
    EXPECT_EQ(ReadCachedSetting(ctx_, static_cast<CachedSetting>(kReadTrayLock25 + 2)), 1u);
    EXPECT_EQ(GetCachedSettingId(kReadOptionCuttingUnit), 10301);
    EXPECT_EQ(ReadCachedSetting(ctx_, kCachedSettingCount), 0u);
}

TEST_F(ComputedItemsTest, PaperCodeSetsAndNames) {
    for (WORD code : {256, 448, 384, 393, 449}) EXPECT_EQ(IsAnyFreeSizePaperCode(code), 1) << code;
    for (WORD code : {255, 383, 394, 447, 450, 9}) EXPECT_EQ(IsAnyFreeSizePaperCode(code), 0) << code;
    EXPECT_EQ(IsRegisteredSizePaperCode(256), 0);
    EXPECT_EQ(IsRegisteredSizePaperCode(449), 1);
    EXPECT_EQ(std::u16string(GetPaperCodeName(70)), u"A6");
    EXPECT_EQ(std::u16string(GetPaperCodeName(574)), u"INCH11x14");
    EXPECT_EQ(GetPaperCodeName(516), nullptr);
}

}  // namespace
