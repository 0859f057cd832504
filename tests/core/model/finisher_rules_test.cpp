// The finisher, punch, fold and cut rules on a context of the value-check fixture,
// answered through the computed condition items.

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/model/computed_items.h"
#include "core/model/finisher_rules.h"
#include "core/settings/setting_id_names.h"
#include "tests/core/model/model_context_fixture.h"

namespace {

constexpr WORD kAllOptions[] = {kId_qdmOutputOption2TypeFinMF, kId_qdmOutputOption2TypeFin100, kId_qdmOutputOptionTypePunch, kId_qdmOutputOption3TypePunch3, 10073, 10059, 10302, kId_qdmOutputOption3TypeCuttingUnit,
                                10086,  10087,   10088,  10089,   10094, 10095, 10096, 10097, 10098, 10099};

class FinisherRulesTest : public ModelContextTest {
protected:
    // No unit installed; tray 1 is the source and holds A4 fed with orientation bit 0;
    // the sheet lies portrait without layouts that turn it (SW = 0).
    void SetUp() override {
        ModelContextTest::SetUp();
        for (WORD option : kAllOptions) Set(option, 0);
        for (WORD tray = 0; tray < 7; ++tray) {
            Set(kId_qdmTray1Paper + tray, 0);
            Set(kId_qdmTrayOrient0 + tray, 0);
        }
        Set(kId_qdmTray1Paper, 9);
        Set(kId_dmDefaultSource, 1);
        Set(kId_dmPaperSize, 9);
        Set(kId_qdmOutPaperSize, 1024);
        Set(kId_dmOrientation, 1);
        Set(56, 0);
        Set(58, 0);
        Set(kId_qdmFuncSelectPunch, 0);
        Set(kId_qdmFuncSelectStaple, 0);
    }
    void Sheet(WORD paper, DWORD trayOrientation, int swapped) {
        Set(kId_qdmTray1Paper, paper);
        Set(kId_dmPaperSize, paper);
        Set(kId_qdmTrayOrient0, trayOrientation);
        Set(kId_dmOrientation, swapped ? 2 : 1);
        ASSERT_EQ(IsFinisherOrientationSwapped(ctx_), swapped);
    }
    void FreeSize(DWORD width, DWORD length, bool landscape) {
        Set(kId_qdmPaperFreeSizeWidth, width);
        Set(kId_qdmPaperFreeSizeLength, length);
        Set(kId_qdmPaperFreeSizeOrient, landscape ? 2 : 1);
    }
    // Brings the process-wide answer back to "not passed", as a load of the library
    // finds it: a check of a length outside every window clears it.
    void ForgetPassedPunchWindow() {
        Set(kId_qdmOutputOption2TypeFIN1EU, 1);
        FreeSize(8000, 30000, false);
        ASSERT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 4), 0u);
        ASSERT_EQ(GetPunchWindowPassed(), 0u);
        Set(kId_qdmOutputOption2TypeFIN1EU, 0);
    }
};

struct RuleCase {
    const char* what;
    std::initializer_list<WORD> options;
    WORD paper;
    DWORD trayOrientation;
    int swapped;
    WORD typeId;  // staple or punch type setting, 0 none
    DWORD type;
    WORD hook;
    DWORD expected;
};

TEST_F(FinisherRulesTest, RulesByCase) {
    const RuleCase cases[] = {
        {"EU side holes need a paper outside the exclusion", {kId_qdmOutputOption2TypeFIN1EU}, 9, 0, 0, kId_qdmPunchType, 33, 829, 0},
        {"EU side holes on A3", {kId_qdmOutputOption2TypeFIN1EU}, 8, 0, 0, kId_qdmPunchType, 33, 829, 1},
        {"EU top holes on edge A", {kId_qdmOutputOption2TypeFIN1EU}, 9, 0, 0, kId_qdmPunchType, 1, 829, 1},
        {"EU right holes need edge B", {kId_qdmOutputOption2TypeFIN1EU}, 9, 0, 0, kId_qdmPunchType, 2, 829, 0},
        {"EU right holes, swapped sheet", {kId_qdmOutputOption2TypeFIN1EU}, 9, 0, 1, kId_qdmPunchType, 2, 829, 1},
        {"NA unit refuses NE holes", {kId_qdmOutputOption2TypeFIN1NA}, 9, 0, 0, kId_qdmPunchType, 49, 829, 0},
        {"no punch unit", {kId_qdmOutputOption2TypeFinMF, 10089}, 9, 0, 0, kId_qdmPunchType, 1, 829, 0},
        {"NE and A6: port set", {kId_qdmOutputOption2TypeFIN3NE}, 70, 0, 0, 0, 0, 818, 0},
        {"NE and A6: land set", {kId_qdmOutputOption2TypeFIN3NE}, 70, 1, 0, 0, 0, 819, 0},
        {"NE and A6: punch position", {kId_qdmOutputOption2TypeFIN3NE}, 70, 0, 0, kId_qdmPunchType, 49, 821, 0},
        {"NE and A6: punch size", {kId_qdmOutputOption2TypeFIN3NE}, 70, 1, 0, 0, 0, 823, 0},
        {"NE and A4: port set", {kId_qdmOutputOption2TypeFIN3NE}, 9, 0, 0, 0, 0, 818, 1},
        {"Fin100 NE holes on edge A", {kId_qdmOutputOption2TypeFIN3NE}, 9, 0, 0, kId_qdmPunchType, 49, 821, 1},
        {"Fin100 NE holes on edge B", {kId_qdmOutputOption2TypeFIN3NE}, 9, 0, 0, kId_qdmPunchType, 50, 821, 0},
        {"Trok booklet staple fed long edge", {kId_qdmOutputOption2TypeFinMF}, 9, 1, 0, kId_qdmStapleType, 68, 830, 0},
        {"Trok booklet staple fed short edge", {kId_qdmOutputOption2TypeFinMF}, 9, 0, 0, kId_qdmStapleType, 68, 830, 1},
        {"Trok top staple refuses wide paper", {kId_qdmOutputOption2TypeFinMF}, 512, 0, 0, kId_qdmStapleType, 65, 830, 0},
        {"Fin100 slant staple on edge A", {kId_qdmOutputOption2TypeFin100}, 9, 0, 0, kId_qdmStapleType, 33, 822, 1},
        {"Fin100 slant staple on edge B", {kId_qdmOutputOption2TypeFin100}, 9, 0, 0, kId_qdmStapleType, 34, 822, 0},
        {"Fin100 wide paper without bind finisher", {kId_qdmOutputOption2TypeFin100}, 570, 0, 0, kId_qdmStapleType, 49, 822, 0},
        {"Trok land set excludes A3", {kId_qdmOutputOption2TypeFinMF}, 8, 1, 0, 0, 0, 827, 0},
        {"Trok land set of A4", {kId_qdmOutputOption2TypeFinMF}, 9, 1, 0, 0, 0, 827, 1},
        {"GBC punch top holes, swapped", {kId_qdmOutputOptionTypePunch}, 9, 1, 1, kId_qdmPunchType, 67, 782, 1},
        {"GBC punch top holes, not swapped", {kId_qdmOutputOptionTypePunch}, 9, 1, 0, kId_qdmPunchType, 67, 782, 0},
        {"ring punch needs its unit", {kId_qdmOutputOptionTypePunch}, 9, 1, 0, kId_qdmPunchType, 70, 782, 0},
        {"ring punch land set", {kId_qdmOutputOption3TypePunch3}, 1, 1, 0, 0, 0, 781, 1},
        {"cutting unit, fed short edge", {kId_qdmOutputOption3TypeCuttingUnit}, 9, 0, 0, 0, 0, 874, 1},
        {"cutting unit, fed long edge", {kId_qdmOutputOption3TypeCuttingUnit}, 9, 1, 0, 0, 0, 874, 0},
        {"cut without the unit", {}, 9, 0, 0, 0, 0, 874, 0},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (WORD option : kAllOptions) Set(option, 0);
        for (WORD option : c.options) Set(option, 1);
        Sheet(c.paper, c.trayOrientation, c.swapped);
        if (c.typeId != 0) Set(c.typeId, c.type);
        EXPECT_EQ(GetJudgeHookValue(ctx_, c.hook), c.expected);
    }
}

TEST_F(FinisherRulesTest, FeedDirectionOfThePunchPosition) {
    Set(kId_qdmOutputOption2TypeFinMF, 1);
    Sheet(9, 0, 1);
    Set(kId_qdmFuncSelectPunch, 1);
    Set(kId_qdmPunchType, 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 850), 0u);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 851), 1u);
    Set(kId_qdmPunchType, 2);
    EXPECT_EQ(GetFinisherEdgeKind(ctx_), 1u);
    // Punching and stapling off: either feed; stapling on at two staples: either too.
    Set(kId_qdmFuncSelectPunch, 0);
    EXPECT_EQ(GetFinisherEdgeKind(ctx_), 3u);
    Set(kId_qdmFuncSelectStaple, 1);
    Set(kId_qdmStapleType, 33);
    EXPECT_EQ(GetFinisherEdgeKind(ctx_), 2u);
    // The stacker alone answers only for A4 and Letter.
    Set(kId_qdmOutputOption2TypeFinMF, 0);
    Set(10302, 1);
    Set(kId_qdmFuncSelectStaple, 0);
    EXPECT_EQ(GetFinisherEdgeKind(ctx_), 3u);
    Sheet(8, 0, 1);
    EXPECT_EQ(GetFinisherEdgeKind(ctx_), 0u);
}

TEST_F(FinisherRulesTest, PunchWindowSwitchesPunchingOffOnANarrowWidth) {
    ForgetPassedPunchWindow();
    Set(kId_qdmOutputOption2TypeFIN1EU, 1);
    Set(kId_qdmFuncSelectPunch, 1);
    FreeSize(4000, 10000, false);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 4), 0u);
    EXPECT_EQ(Get(kId_qdmFuncSelectPunch), 0u);
    FreeSize(8000, 10000, false);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 4), 1u);
    EXPECT_EQ(GetPunchWindowPassed(), 1u);
    // Once a check passed, a narrow width no longer switches punching off.
    Set(kId_qdmFuncSelectPunch, 1);
    FreeSize(4000, 10000, false);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 4), 0u);
    EXPECT_EQ(Get(kId_qdmFuncSelectPunch), 1u);
    // A length outside clears it; a paper that is no free size always fits.
    FreeSize(8000, 30000, false);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 4), 0u);
    EXPECT_EQ(GetPunchWindowPassed(), 0u);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 9, 4), 1u);
    // Without the unit the window kind needs, the free size does not fit.
    FreeSize(8000, 10000, false);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 2), 0u);
}

TEST_F(FinisherRulesTest, NeWindowLengthEdge) {
    Set(kId_qdmOutputOption2TypeFIN1NE, 1);
    FreeSize(7000, 6282, false);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 32), 0u);
    FreeSize(7000, 6283, false);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 32), 1u);
    FreeSize(7000, 6282, true);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 32), 1u);
    FreeSize(7000, 6281, true);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 32), 0u);
}

TEST_F(FinisherRulesTest, EveryPrinterSeesTheLastPunchWindowAnswer) {
    ForgetPassedPunchWindow();
    HANDLE second = InstallPrinter(LineoModel::Lineo520, Brand::Vorna, u"Second Lineo");
    ASSERT_NE(second, nullptr);
    SettingsContext* other = CreateSettingsContextEx(second, second, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(other, nullptr);
    for (SettingsContext* c : {ctx_, other}) {
        SetFieldValue(c, kId_qdmOutputOption2TypeFIN1EU, 1);
        SetFieldValue(c, kId_qdmPaperFreeSizeOrient, 1);
        SetFieldValue(c, kId_qdmPaperFreeSizeLength, 10000);
    }
    SetFieldValue(ctx_, kId_qdmPaperFreeSizeWidth, 8000);   // fits
    SetFieldValue(other, kId_qdmPaperFreeSizeWidth, 4000);  // too narrow
    // Before any check passed, the other printer's narrow width switches punching off.
    SetFieldValue(other, kId_qdmFuncSelectPunch, 1);
    EXPECT_EQ(IsFreeSizeInPunchWindow(other, 256, 4), 0u);
    EXPECT_EQ(GetFieldValue(other, kId_qdmFuncSelectPunch), 0u);
    // Once the first printer's check passed, the answer is the process's: the other
    // printer's narrow width keeps punching on.
    SetFieldValue(other, kId_qdmFuncSelectPunch, 1);
    EXPECT_EQ(IsFreeSizeInPunchWindow(ctx_, 256, 4), 1u);
    EXPECT_EQ(IsFreeSizeInPunchWindow(other, 256, 4), 0u);
    EXPECT_EQ(GetFieldValue(other, kId_qdmFuncSelectPunch), 1u);
    EXPECT_EQ(GetPunchWindowPassed(), 1u);
    DisposeSettingsContext(other, kReleaseDestroy);
}

TEST_F(FinisherRulesTest, FoldRulesOnAFoldingMachine) {
    Sheet(9, 0, 1);
    Set(kId_qdmMachineID, 100);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 866), 0u);  // no fold classes on other machines
    Set(kId_qdmMachineID, 187);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 866), 1u);
    // A4 is class 2: folding bottom on a swapped sheet needs class-1 paper fed with
    // orientation bit 0 in a fold tray.
    EXPECT_EQ(GetJudgeHookValue(ctx_, 869), 0u);
    Set(kId_qdmTray2Paper, 8);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 869), 1u);
    Set(kId_qdmTrayOrient0 + 1, 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 869), 0u);
    // Right/left matches the sheet: the A4 itself in a fold tray.
    EXPECT_EQ(GetJudgeHookValue(ctx_, 868), 1u);
    // The bypass tray for covers, with covers on, rules out every fold direction.
    Set(kId_qdmCoverInputTray, 4);
    Set(kId_qdmFuncSelectCover, 1);
    for (WORD hook : {868, 869, 871, 872}) EXPECT_EQ(GetJudgeHookValue(ctx_, hook), 0u) << hook;
    Set(kId_qdmFuncSelectCover, 0);
    // Multi-fold of A4 (class 2): fed with orientation bit 0 and the sheet's way.
    EXPECT_EQ(GetJudgeHookValue(ctx_, 871), 1u);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 872), 0u);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 870), 0u);  // two-fold only for the class-1 sizes
    Sheet(570, 0, 1);
    EXPECT_EQ(GetJudgeHookValue(ctx_, 870), 1u);
}

TEST(FinisherTables, RowsAndEndings) {
    int rows = 0;
    for (const FoldClassRow* row = GetFoldClassTable(); row->paper != 0; ++row) ++rows;
    EXPECT_EQ(rows, kFoldClassRowCount);
    EXPECT_EQ(GetFoldTrayList()[kFoldTrayCount - 1], 263);
    EXPECT_EQ(IsPaperInFinisherList(kListWideSize, 570), 1);
    EXPECT_EQ(IsPaperInFinisherList(kListWideSize, 0), 0);
    EXPECT_EQ(GetFinisherPaperList(kFinisherPaperListCount), nullptr);
}

}  // namespace
