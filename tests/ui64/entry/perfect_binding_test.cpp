// The 630's perfect binder as a user meets it on the document sheets: with the unit
// ticked among the installed options, perfect binding is switched on on the finishing
// page, whose Perfect Binding... button opens the binding dialog and the other settings
// page's Paper Position... button the position dialog; without the unit (and on the
// printers that take none) the switch and both buttons stay greyed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "platform/responder.h"
#include "platform/user_script.h"
#include "platform/winuser.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tools/sheet_script.h"

namespace {

constexpr INT kFinishPage = 2099, kOthersPage = 3786;
constexpr INT kSwitch = 3377, kBindingButton = 3850, kPositionButton = 3786;
constexpr INT kBody = 3851, kEdge = 3852, kCoverTray = 3853, kTrimming = 3854, kFinishedSize = 3855;
constexpr INT kHeadTrim = 3278, kForeTrim = 3282, kWidth = 3284, kSizeCorrection = 3287;

bool Enabled(HWND page, INT control) { return IsWindowEnabled(GetDlgItem(page, control)) != FALSE; }

class PerfectBinding : public ModelSheetsTest {};

// What the binding dialog showed and let the user do.
struct BindingDialog {
    std::vector<std::u16string> bodies, edges, trays, trimmings, sizes;
    bool headBefore = true, headAfter = false, foreAfter = false, widthAfter = true, correctionAfter = true;
    bool finishedSizeAfter = true;
};

TEST_P(PerfectBinding, TheBinderTickedOpensItsDialogsAndTheChoicesReachTheRecord) {
    if (GetParam() != LineoModel::Lineo630) GTEST_SKIP() << "only the 630 takes a perfect binder";
    InstallPrinterUnit(printer_, kId_qdmOutputOption3TypeFront);
    // With a finisher that staples, so that the binding is what refuses the staple.
    InstallPrinterUnit(printer_, kId_qdmOutputOption2TypeFIN1NA);
    BindingDialog seen;
    bool ticked = false, buttonBefore = true, buttonAfter = false, positionAfter = false, stapleAfter = true;
    const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        seen.bodies = ComboEntries(dialog, kBody);
        seen.edges = ComboEntries(dialog, kEdge);
        seen.trays = ComboEntries(dialog, kCoverTray);
        seen.trimmings = ComboEntries(dialog, kTrimming);
        seen.sizes = ComboEntries(dialog, kFinishedSize);
        seen.headBefore = Enabled(dialog, kHeadTrim);
        ChooseComboText(dialog, kEdge, u"Right");
        ChooseComboText(dialog, kCoverTray, u"Lower cover tray");
        ChooseComboText(dialog, kTrimming, u"Three sides, by margins");
        seen.headAfter = Enabled(dialog, kHeadTrim);
        seen.foreAfter = Enabled(dialog, kForeTrim);
        seen.widthAfter = Enabled(dialog, kWidth);
        seen.correctionAfter = Enabled(dialog, kSizeCorrection);
        seen.finishedSizeAfter = Enabled(dialog, kFinishedSize);
        QvexPressControl(dialog, IDOK);
    });
    const LONG answer = Prompt([&](HWND sheet) {
        HWND finish = ShowPageWithControl(sheet, kFinishPage);
        buttonBefore = Enabled(finish, kBindingButton);
        ticked = TickCheckBox(finish, kSwitch);
        buttonAfter = Enabled(finish, kBindingButton);
        stapleAfter = ChooseComboText(finish, kIdc_FINISH_CHOICE_STAPLE, u"Top left");
        if (buttonAfter) QvexPressControl(finish, kBindingButton);
        positionAfter = Enabled(ShowPageWithControl(sheet, kOthersPage), kPositionButton);
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    EXPECT_FALSE(buttonBefore) << "greyed while perfect binding is off";
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(buttonAfter);
    EXPECT_TRUE(positionAfter);
    EXPECT_FALSE(stapleAfter) << "a bound book is not stapled";
    const std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(runs.size(), before + 1);
    EXPECT_EQ(runs.back().templateId, 4035);

    EXPECT_EQ(seen.bodies, (std::vector<std::u16string>{u"A3", u"A4", u"A5", u"Letter", u"Ledger"}));
    EXPECT_EQ(seen.edges, (std::vector<std::u16string>{u"Left", u"Right", u"Top"}));
    EXPECT_EQ(seen.trays, (std::vector<std::u16string>{u"Upper cover tray", u"Lower cover tray"}));
    EXPECT_EQ(seen.trimmings.size(), 5u);
    EXPECT_FALSE(seen.sizes.empty());
    EXPECT_FALSE(seen.headBefore) << "no trimming at first";
    EXPECT_TRUE(seen.headAfter);
    EXPECT_TRUE(seen.foreAfter);
    EXPECT_FALSE(seen.widthAfter);
    EXPECT_FALSE(seen.correctionAfter);
    EXPECT_FALSE(seen.finishedSizeAfter);

    // The record the sheets returned, as the next program to open the printer has it.
    FlushContextCache(1);
    SettingsContext* ctx = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(ApplyCallerDevmode(ctx, Output(), 0x2220000A), 1);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmFunc2SelectPerfectBind), 1u);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPerfectBindPos), 1u) << "the right edge";
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPerfectBindTray), 286u) << "the lower cover tray";
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmPerfectBindOpt), 3u) << "three sides by margins";
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmFuncSelectStaple), 0u);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

// Without the binder (the 630 as shipped, and the printers that take none) perfect
// binding cannot be switched on and neither of its dialogs opens.
TEST_P(PerfectBinding, WithoutTheBinderTheSwitchAndItsButtonsAreGreyed) {
    bool switchEnabled = true, bindingEnabled = true, positionEnabled = true;
    Prompt([&](HWND sheet) {
        HWND finish = ShowPageWithControl(sheet, kFinishPage);
        switchEnabled = Enabled(finish, kSwitch);
        bindingEnabled = Enabled(finish, kBindingButton);
        positionEnabled = Enabled(ShowPageWithControl(sheet, kOthersPage), kPositionButton);
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_FALSE(switchEnabled);
    EXPECT_FALSE(bindingEnabled);
    EXPECT_FALSE(positionEnabled);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, PerfectBinding,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
