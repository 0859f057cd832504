// The tray model and the paper rules on a context of the value-check fixture: which
// tray holds which paper, the tray support lists, the dot limits and the resolution
// cap; and one value check through a rule that names a same-size item.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/model/tray_paper_rules.h"
#include "core/model/value_check.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/value_names.h"
#include "tests/core/model/model_context_fixture.h"

namespace {

class TrayPaperRulesTest : public ModelContextTest {
protected:
    // Every tray holds Letter fed upright and takes part in automatic selection.
    void SetUp() override {
        ModelContextTest::SetUp();
        for (WORD tray = 0; tray < 7; ++tray) {
            Set(kId_qdmTray1Paper + tray, 1);
            Set(kId_qdmTrayOrient0 + tray, 0);
            Set(kId_qdmTrayLock0 + tray, 0);
        }
    }
    // A large page at 1200 dpi under load sharing 3, neither scaled nor laid out.
    void LargePage(DWORD width, DWORD length) {
        Set(14, 1200);
        Set(227, 3);
        Set(55, 0);
        Set(56, 0);
        Set(41, width);
        Set(40, length);
        Set(48, width);
        Set(47, length);
    }
};

TEST_F(TrayPaperRulesTest, AutoSkipsLockedTrays) {
    Set(kId_qdmTray2Paper, 9);
    Set(kId_qdmTrayLock0 + 1, 1);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_ALL, 9), 0u);
    Set(kId_qdmTrayLock0 + 1, 0);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_ALL, 9), 1u);
    Set(kId_qdmTrayOrient0 + 1, 1);
    Set(13, kVal_ALL);
    EXPECT_EQ(GetPaperOrientationInSource(ctx_, 9), 2u);
    EXPECT_EQ(GetPaperOrientationInSource(ctx_, 1), 1u);  // the other trays, upright
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_ALL, 9, 1), 1u);
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_ALL, 9, 0), 0u);
    // The external tray never takes part, and a source outside the model holds nothing.
    Set(10204, 11);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_ALL, 11), 0u);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_SOURCE286, 11), 0u);
    EXPECT_EQ(IsPaperInTray(ctx_, 5, 1), 0u);
}

TEST_F(TrayPaperRulesTest, LargeCapacityAndBypassNeedTheirKind) {
    Set(10200, 9);
    Set(10201, 9);
    Set(13, kVal_SOURCE11);
    Set(kId_qdmSourceOptionTypeLCT1, 0);
    Set(kId_qdmSourceOptionTypeLCT2, 0);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_SOURCE11, 9), 0u);
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_SOURCE11, 9, 0), 0u);
    EXPECT_EQ(GetPaperOrientationInSource(ctx_, 9), 0u);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 848), 0u);
    Set(kId_qdmSourceOptionTypeLCT2, 1);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_SOURCE11, 9), 1u);
    EXPECT_EQ(GetPaperOrientationInSource(ctx_, 9), 1u);
    Set(10201, 8);  // the first kind that is present decides
    Set(kId_qdmSourceOptionTypeLCT1, 1);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_SOURCE11, 9), 1u);

    Set(10203, 70);
    Set(10022, 1);  // multi kind only
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_SOURCE4, 70), 1u);
    Set(10021, 1);  // the manual kind takes over
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_SOURCE4, 70), 0u);
}

TEST_F(TrayPaperRulesTest, RegisteredSizesMatchAnyRegisteredSizeInATray) {
    Set(kId_qdmTray2Paper, 385);
    Set(1155, 2);  // registered size 1 lies landscape
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_TRAY2, 384), 1u);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_TRAY2, 256), 1u);
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_TRAY2, 384, 1), 1u);
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_TRAY2, 384, 0), 0u);
    Set(1155, 1);
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_TRAY2, 384, 0), 1u);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_TRAY1, 384), 0u);  // tray 1 holds Letter
    // Tray 1 never takes a free size with an orientation; Auto compares codes only.
    Set(kId_qdmTray1Paper, 386);
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_TRAY1, 384, 0), 0u);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_ALL, 384), 0u);
    EXPECT_EQ(IsPaperInTray(ctx_, kVal_ALL, 385), 1u);
    // Trays 4-6 take one only with the second large-capacity kind.
    Set(kId_qdmTray4Paper, 449);
    Set(kId_qdmSourceOptionTypeLCT2, 0);
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_TRAY4, 449, 0), 0u);
    Set(kId_qdmSourceOptionTypeLCT2, 1);
    EXPECT_EQ(IsPaperInTrayWithOrientation(ctx_, kVal_TRAY4, 449, 0), 1u);  // 449 counts as upright
}

TEST_F(TrayPaperRulesTest, SupportListsDecideWhatATrayTakes) {
    const auto rows = [](DWORD orientation) {
        int n = 0;
        for (const TraySupportRow* row = GetTraySupportList(orientation); row->paper != 0; ++row) ++n;
        return n;
    };
    EXPECT_EQ(rows(0), kTraySupportPortraitRows);
    EXPECT_EQ(rows(1), kTraySupportLandscapeRows);

    Set(kId_qdmTray4Paper, 70);  // A6 upright in tray 4
    Set(kId_qdmSourceOptionTypeLCT1, 1);
    Set(kId_qdmSourceOptionTypeLCT2, 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 760), 0u);
    Set(kId_qdmSourceOptionTypeLCT1, 0);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 760), 1u);
    Set(kId_qdmSourceOptionTypeLCT2, 0);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 760), 0u);
    Set(kId_qdmTrayOrient0 + 3, 1);
    Set(kId_qdmSourceOptionTypeLCT2, 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 760), 0u);  // A6 has no landscape row

    struct {
        WORD item, paperId, paper;
        int orientation;
        DWORD expected;
    } cases[] = {
        {757, kId_qdmTray1Paper, 11, 0, 0}, {757, kId_qdmTray1Paper, 11, 1, 0}, {757, kId_qdmTray1Paper, 9, 1, 1},
        {758, kId_qdmTray2Paper, 11, 0, 1}, {758, kId_qdmTray2Paper, 70, 0, 0}, {763, 10181, 70, 0, 1},
        {763, 10181, 12, 1, 0},       {757, kId_qdmTray1Paper, 384, 0, 0}, {758, kId_qdmTray2Paper, 393, 0, 1},
    };
    for (const auto& c : cases) {
        Set(c.paperId, c.paper);
        Set(kId_qdmTrayOrient0 + (c.paperId - kId_qdmTray1Paper), c.orientation);
        EXPECT_EQ(GetJudgeHookValue(ctx_, c.item), c.expected) << c.item << " " << c.paper;
    }
    EXPECT_EQ(IsTrayPaperSupported(ctx_, kId_qdmTray1Paper, kId_qdmTrayOrient0 + 1), 0u);  // mismatched pair
    EXPECT_EQ(IsTrayPaperSupported(ctx_, 10200, 10168), 0u);              // not trays 1-7
}

TEST_F(TrayPaperRulesTest, SpecialPageTraysCompareWithTheMainSource) {
    Set(kId_qdmTray2Paper, 9);
    Set(125, kVal_TRAY2);  // the cover comes from tray 2 (A4 upright)
    Set(13, kVal_TRAY1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 859), 0u);
    Set(kId_qdmTray1Paper, 9);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 859), 1u);
    Set(kId_qdmTrayOrient0, 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 859), 0u);
    Set(13, kVal_ALL);  // this machine selects trays itself: Auto is all trays
    EXPECT_EQ(IsAutoSourceMachine(ctx_), 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 859), 1u);
    Set(125, kVal_ALL);  // a special page from Auto names no tray
    EXPECT_EQ(GetJudgeHookValue(ctx_, 859), 0u);
}

TEST_F(TrayPaperRulesTest, DotLimitsAndTheResolutionCap) {
    Set(46, 9);
    LargePage(30708, 20000);
    EXPECT_EQ(GetPaperResolutionLimit(ctx_, kResolutionPrintQuality), 0u);
    LargePage(30709, 20000);
    EXPECT_EQ(IsDestinationPaperWithinDotLimit(ctx_), 0u);
    EXPECT_EQ(GetPaperResolutionLimit(ctx_, kResolutionPrintQuality), 600u);
    Set(14, 600);
    EXPECT_EQ(GetPaperResolutionLimit(ctx_, kResolutionPrintQuality), 0u);

    // Load sharing 0-2 allow the wide limit.
    LargePage(32124, 20000);
    Set(227, 1);
    EXPECT_EQ(GetPaperResolutionLimit(ctx_, kResolutionPrintQuality), 0u);
    LargePage(32125, 20000);
    Set(227, 1);
    EXPECT_EQ(GetPaperResolutionLimit(ctx_, kResolutionPrintQuality), 600u);
    Set(46, 1024);  // output as the document: the source sizes decide
    Set(48, 100);
    Set(47, 100);
    EXPECT_EQ(IsSourcePaperWithinDotLimit(ctx_), 0u);
    EXPECT_EQ(GetPaperResolutionLimit(ctx_, kResolutionPrintQuality), 600u);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 858), 0u);  // the page is too long at 1200 dpi
    Set(41, 32124);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 858), 1u);
}

TEST_F(TrayPaperRulesTest, ScaledAndLaidOutPagesAgainstTheLimit) {
    LargePage(20000, 16000);
    Set(56, 1);
    Set(91, 9);
    Set(92, 0x8001);  // the shorter side doubles: 16000 -> 32000
    EXPECT_EQ(IsScaledPaperWithinDotLimit(ctx_), 0u);
    LargePage(14000, 30000);
    Set(56, 1);
    Set(91, 9);
    Set(92, 0x8001);  // 14000 -> 28000
    EXPECT_EQ(IsScaledPaperWithinDotLimit(ctx_), 1u);
    Set(92, 0x8003);  // both sides three times
    EXPECT_EQ(IsScaledPaperWithinDotLimit(ctx_), 0u);
    Set(91, 2);
    EXPECT_EQ(IsScaledPaperWithinDotLimit(ctx_), 1u);

    LargePage(20000, 20000);
    Set(55, 1);
    Set(87, 1);
    Set(89, 154);  // 30800 both ways
    Set(90, 100);
    EXPECT_EQ(IsScaledPaperWithinDotLimit(ctx_), 0u);
    Set(87, 0);  // the length takes the vertical scale
    Set(89, 153);
    EXPECT_EQ(IsScaledPaperWithinDotLimit(ctx_), 1u);
    // A huge scale does not wrap round into a small page.
    LargePage(0x7FFFFFFF, 100);
    Set(55, 1);
    Set(87, 1);
    Set(89, 400);
    EXPECT_EQ(IsScaledPaperWithinDotLimit(ctx_), 0u);
}

TEST_F(TrayPaperRulesTest, ResolutionLockPinsTheSettingToTheLockedDpi) {
    Set(10425, 1);     // resolution lock
    Set(10442, 3);     // code 3: 600 dpi
    LargePage(5000, 7000);
    EXPECT_EQ(GetPaperResolutionLimitBelowCurrent(ctx_, kResolutionPrintQuality), 0u);
    EXPECT_EQ(static_cast<SHORT>(Get(14)), 600);
    // A page too large at 1200 dpi: mode 0 caps to the locked resolution.
    LargePage(30709, 7000);
    Set(10442, 4);  // 1200 dpi
    EXPECT_EQ(GetPaperResolutionLimit(ctx_, kResolutionPrintQuality), 600u);
    EXPECT_EQ(static_cast<SHORT>(Get(14)), 1200);
    // A code the resolution table lacks leaves the setting alone.
    Set(14, 1200);
    Set(10442, 99);
    EXPECT_EQ(GetPaperResolutionLimit(ctx_, kResolutionPrintQuality), 600u);
    EXPECT_EQ(static_cast<SHORT>(Get(14)), 1200);
}

// The fixture model with one more rule: A3 is refused while tray 1 does not hold the
// paper in force.
class TrayRuleModelTest : public ModelContextTest {
protected:
    std::string ModelText() override {
        std::string text = ModelContextTest::ModelText();
        const std::string judge = "*Judge 7=Never: QPD_Orientation == 12345\n";
        const size_t at = text.find(judge);
        if (at == std::string::npos) {
            ADD_FAILURE() << "the fixture model has no judge 7";
            return text;
        }
        text.insert(at + judge.size(), "*Judge 8=NotInTray1: QPD_SameSizeTray1 == 0\n");
        const std::string rule = "{A3 OnTray1 NULL NULL}";
        const size_t ruleAt = text.find(rule);
        if (ruleAt == std::string::npos) {
            ADD_FAILURE() << "the fixture model has no A3 rule on tray 1";
            return text;
        }
        text.replace(ruleAt, rule.size(), "{A3 NotInTray1 NULL NULL}");
        return text;
    }
    // A model without the changed rule fails the set-up.
    void SetUp() override {
        ModelContextTest::SetUp();
        ASSERT_FALSE(HasFailure()) << "the changed model was not made";
    }
};

TEST_F(TrayRuleModelTest, PaperCheckFollowsTheSameSizeItem) {
    Set(46, 1024);
    Set(8, 8);  // A3 in force
    Set(kId_qdmTray1Paper, 9);
    EXPECT_EQ(IsFieldValueAllowed(8, 8, ctx_), kAnswerRefused);
    Set(kId_qdmTray1Paper, 8);
    EXPECT_EQ(IsFieldValueAllowed(8, 8, ctx_), kAnswerAllowed);
}

}  // namespace
