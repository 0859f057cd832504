// The layout and finishing pages' choices that depend on each other, made as a user
// makes them on the document sheets: the staple and punch positions of the way the
// printed sheet lies, and on the 630 the booklet switch with its binding and N-up.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"
#include "platform/responder.h"
#include "platform/user_script.h"
#include "platform/winuser.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tools/sheet_script.h"

namespace {

// Controls only their pages hold, to show the page by.
constexpr INT kBasicPage = 2053, kEditPage = 2086, kFinishPage = 2099;
constexpr DWORD kBindingLeft = 3, kBookletTop = 17, kBookletLeft = 19;

bool EndsWith(const std::u16string& text, const std::u16string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Narrow(const std::vector<std::u16string>& texts) {
    std::string out;
    for (const std::u16string& t : texts) out += std::string(t.begin(), t.end()) + "; ";
    return out;
}

class LayoutRules : public ModelSheetsTest {};

// The staple and punch lists name each position once: the upright positions while
// the sheet lies upright, the turned ones, marked so, while it lies turned. A chosen
// position stays chosen when the page is turned and reads as the turned position.
TEST_P(LayoutRules, StapleAndPunchPositionsAreListedOnceForTheWayTheSheetLies) {
    if (GetParam() == LineoModel::Lineo410) GTEST_SKIP() << "the 410 has no finisher";
    InstallPrinterUnit(printer_, kId_qdmOutputOption2TypeFIN1NA);
    std::vector<std::u16string> stapleUpright, stapleTurned, punchUpright, punchTurned;
    std::u16string chosenTurned;
    ULONGLONG stapleValue = 0;
    Prompt([&](HWND sheet) {
        HWND finish = ShowPageWithControl(sheet, kFinishPage);
        ChooseComboText(finish, kIdc_FINISH_CHOICE_STAPLE, u"Top left");
        stapleUpright = ComboEntries(finish, kIdc_FINISH_CHOICE_STAPLE);
        punchUpright = ComboEntries(finish, kIdc_FINISH_CHOICE_PUNCH);
        ChooseComboText(ShowPageWithControl(sheet, kBasicPage), kIdc_BASIC_CHOICE_ORIENTATION, u"Landscape");
        finish = ShowPageWithControl(sheet, kFinishPage);
        stapleTurned = ComboEntries(finish, kIdc_FINISH_CHOICE_STAPLE);
        punchTurned = ComboEntries(finish, kIdc_FINISH_CHOICE_PUNCH);
        chosenTurned = SelectedComboText(finish, kIdc_FINISH_CHOICE_STAPLE);
        stapleValue = GetFieldValue(PageContext(finish), kId_qdmStapleType);
        QvexPressControl(sheet, IDCANCEL);
    });
    for (const auto* list : {&stapleUpright, &stapleTurned, &punchUpright, &punchTurned}) {
        const std::set<std::u16string> distinct(list->begin(), list->end());
        EXPECT_EQ(distinct.size(), list->size()) << "a name listed twice: " << Narrow(*list);
        EXPECT_GT(list->size(), 2u) << Narrow(*list);
    }
    for (const std::u16string& t : stapleUpright) EXPECT_FALSE(EndsWith(t, u"(sheet turned)")) << Narrow(stapleUpright);
    for (const std::u16string& t : punchUpright) EXPECT_FALSE(EndsWith(t, u"(sheet turned)")) << Narrow(punchUpright);
    for (const auto* list : {&stapleTurned, &punchTurned})
        for (const std::u16string& t : *list) {
            if (t != u"Off") {
                EXPECT_TRUE(EndsWith(t, u"(sheet turned)")) << Narrow(*list);
            }
        }
    EXPECT_EQ(chosenTurned, u"Top left (sheet turned)");
    EXPECT_EQ(stapleValue, 50u) << "the top-left staple";
}

// The Covers page's chapter list names each of its five columns (number, page, kind,
// paper tray, print) with a heading over that column.
TEST_P(LayoutRules, TheChapterListHasAHeadingOverEachColumn) {
    if (GetParam() == LineoModel::Lineo410) GTEST_SKIP() << "the 410 has no Covers page";
    const INT headings[] = {5206, 2735, 2736, 5207, 5209};
    std::vector<RECT> rects;
    std::vector<std::u16string> texts;
    RECT list{};
    Prompt([&](HWND sheet) {
        HWND page = ShowPageWithControl(sheet, 2813);
        GetWindowRect(GetDlgItem(page, kIdc_CVRMARK_CHOICE_CHAPTERLIST), &list);
        for (INT id : headings) {
            HWND heading = GetDlgItem(page, id);
            RECT r{};
            WCHAR text[64] = {};
            if (heading != nullptr && IsWindowVisible(heading)) {
                GetWindowRect(heading, &r);
                GetWindowTextW(heading, text, 64);
            }
            rects.push_back(r);
            texts.emplace_back(text);
        }
        QvexPressControl(sheet, IDCANCEL);
    });
    ASSERT_EQ(rects.size(), std::size(headings));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"No.", u"Page", u"Kind", u"Paper tray", u"Print"}));
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_GE(rects[i].left, list.left) << headings[i];
        EXPECT_LE(rects[i].right, list.right) << headings[i];
        EXPECT_LT(rects[i].bottom, list.top + 2) << headings[i] << " stands above the list";
        if (i > 0) {
            EXPECT_GE(rects[i].left, rects[i - 1].right) << headings[i] << " overlaps the heading before it";
        }
    }
}

// The 630's cutting unit trims the fore edge: the finishing page's Fore-Edge
// Trimming... button opens the trimming dialog, whose choice is set; the button is
// greyed where no cutting unit is installed.
TEST_P(LayoutRules, TheFinishingPageOpensTheForeEdgeTrimming) {
    const bool cutter = GetParam() == LineoModel::Lineo630;
    if (cutter) InstallPrinterUnit(printer_, kId_qdmOutputOption3TypeCuttingUnit);
    bool enabled = false, ticked = false;
    ULONGLONG trim = 9;
    const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        ticked = TickCheckBox(dialog, kIdc_CUTFOREEDGE_CHOICE_CUTFOREEDGE);
        QvexPressControl(dialog, IDOK);
    });
    Prompt([&](HWND sheet) {
        HWND finish = ShowPageWithControl(sheet, 3760);
        enabled = IsWindowEnabled(GetDlgItem(finish, kIdc_FINISH_BUTTON_CUTFOREEDGE)) != FALSE;
        if (enabled) QvexPressControl(finish, kIdc_FINISH_BUTTON_CUTFOREEDGE);
        trim = GetFieldValue(PageContext(finish), kId_qdmFunc2SelectCutForeEdge);
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_EQ(enabled, cutter);
    if (!cutter) return;
    const std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(runs.size(), before + 1);
    EXPECT_EQ(runs.back().templateId, 4044);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(trim, 1u);
}

// The 630's folding unit, once a kind of it is installed: the finishing page's
// Folding Unit... button opens the folding dialog, whose lists name the folds and the
// sub-types; the sub-type lists and the punch follow the fold and the unit, and the
// choices reach the record the sheets hand back. Without a unit the button is greyed.
TEST_P(LayoutRules, TheFinishingPageOpensTheFoldingUnit) {
    constexpr INT kButton = 3784, kSwitch = 5300, kType = 5301, kLongFan = 3800, kCustom = 3801, kProgram = 3802,
                  kPunch = 5302, kCorner = 5303;
    const bool unit = GetParam() == LineoModel::Lineo630;
    if (unit) InstallPrinterUnit(printer_, kId_qdmOutputOption3TypeFoldingPunch);
    bool enabled = false, ticked = false, typeOpenWhileOff = true, longFanOpen = false, customOpen = true,
         cornerOpen = false, punchOpen = false, programOpen = false;
    std::vector<std::u16string> types, panels, programs;
    const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        typeOpenWhileOff = IsWindowEnabled(GetDlgItem(dialog, kType)) != FALSE;
        ticked = TickCheckBox(dialog, kSwitch);
        types = ComboEntries(dialog, kType);
        panels = ComboEntries(dialog, kLongFan);
        longFanOpen = IsWindowEnabled(GetDlgItem(dialog, kLongFan)) != FALSE;
        customOpen = IsWindowEnabled(GetDlgItem(dialog, kCustom)) != FALSE;
        cornerOpen = IsWindowEnabled(GetDlgItem(dialog, kCorner)) != FALSE;
        punchOpen = TickCheckBox(dialog, kPunch);
        ChooseComboText(dialog, kType, u"Fold program");
        programOpen = IsWindowEnabled(GetDlgItem(dialog, kProgram)) != FALSE;
        programs = ComboEntries(dialog, kProgram);
        ChooseComboText(dialog, kProgram, u"Program 3");
        QvexPressControl(dialog, IDOK);
    });
    const LONG answer = Prompt([&](HWND sheet) {
        HWND finish = ShowPageWithControl(sheet, kButton);
        enabled = IsWindowEnabled(GetDlgItem(finish, kButton)) != FALSE;
        if (enabled) QvexPressControl(finish, kButton);
        QvexPressControl(sheet, IDOK);
    });
    EXPECT_EQ(enabled, unit);
    if (!unit) return;
    ASSERT_EQ(answer, IDOK);
    const std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(runs.size(), before + 1);
    EXPECT_EQ(runs.back().templateId, 4034);
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(typeOpenWhileOff) << "the fold is open while folding is off";
    EXPECT_EQ(types, (std::vector<std::u16string>{u"Half fold", u"Letter fold", u"Z-fold", u"Fan fold A4",
                                                   u"Filing fold", u"Long fan fold", u"Custom fold", u"Fold program",
                                                   u"Cross fold"}));
    ASSERT_EQ(panels.size(), 11u);
    EXPECT_EQ(panels.front(), u"2 panels");
    EXPECT_EQ(programs, (std::vector<std::u16string>{u"Program 1", u"Program 2", u"Program 3", u"Program 4"}));
    EXPECT_TRUE(longFanOpen) << "the long fan fold is the fold at first";
    EXPECT_FALSE(customOpen);
    EXPECT_TRUE(cornerOpen) << "a long fan fold takes a corner fold";
    EXPECT_TRUE(punchOpen) << "the unit with punch punches";
    EXPECT_TRUE(programOpen);
    // The record the sheets hand back: the switches at offset 1016 (folding bit 13,
    // punching bit 14), the fold and its program at 1184 and 1187.
    DWORD switches = 0;
    std::memcpy(&switches, output_.data() + 1016, sizeof switches);
    EXPECT_EQ((switches >> 13) & 3u, 3u);
    EXPECT_EQ(output_[1184], 7) << "the fold program";
    EXPECT_EQ(output_[1187], 2) << "the third program";
}

class BookletRules : public ModelSheetsTest {
protected:
    // Installs the booklet finisher on the printer.
    void InstallBookletFinisher() { InstallPrinterUnit(printer_, kId_qdmOutputOptionTypeFinBF); }
    struct Seen {
        ULONGLONG duplex = 9, binding = 9, nup = 9, nupType = 9, booklet = 9;
        bool ticked = false;
    };
    static Seen Look(HWND edit) {
        SettingsContext* ctx = PageContext(edit);
        return {GetFieldValue(ctx, kId_qdmFuncSelectDuplex), GetFieldValue(ctx, kId_qdmDuplexType),
                GetFieldValue(ctx, kId_qdmFuncSelectNup),    GetFieldValue(ctx, kId_qdmNUPType),
                GetFieldValue(ctx, kId_qdmFuncSelectBooklet), IsDlgButtonChecked(edit, kIdc_EDIT_CHECK_BOOKLET) == BST_CHECKED};
    }
};

// Without the booklet finisher the switch is greyed on every printer; the 410 and
// 520 have none to install.
TEST_P(BookletRules, TheBookletSwitchIsGreyedWithoutTheBookletFinisher) {
    bool enabled = true;
    Prompt([&](HWND sheet) {
        enabled = IsWindowEnabled(GetDlgItem(ShowPageWithControl(sheet, kEditPage), kIdc_EDIT_CHECK_BOOKLET)) != FALSE;
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_FALSE(enabled);
}

// The 630's booklet maker imposes the pages itself: ticking Booklet makes two-sided
// printing a booklet binding and ends N-up; choosing N-up again ends the booklet; a
// booklet binding chosen on the Basic page ticks the switch and ends N-up; the
// switch follows the binding in the record the sheets hand back.
TEST_P(BookletRules, BookletAndNupEndEachOtherAndTheSwitchFollowsTheBinding) {
    if (GetParam() != LineoModel::Lineo630) GTEST_SKIP() << "only the 630 makes booklets";
    InstallBookletFinisher();
    Seen ticked, nupAgain, fromBasic;
    bool enabled = false;
    const LONG answer = Prompt([&](HWND sheet) {
        HWND edit = ShowPageWithControl(sheet, kEditPage);
        ChooseComboText(edit, kIdc_EDIT_CHOICE_NUPTYPE, u"2 in 1");
        enabled = IsWindowEnabled(GetDlgItem(edit, kIdc_EDIT_CHECK_BOOKLET)) != FALSE;
        TickCheckBox(edit, kIdc_EDIT_CHECK_BOOKLET);
        ticked = Look(edit);
        ChooseComboText(edit, kIdc_EDIT_CHOICE_NUPTYPE, u"2 in 1");
        nupAgain = Look(edit);
        ChooseComboText(ShowPageWithControl(sheet, kBasicPage), kIdc_BASIC_CHOICE_DUPLEXTYPE, u"Booklet, top binding");
        edit = ShowPageWithControl(sheet, kEditPage);
        fromBasic = Look(edit);
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(ticked.duplex, 1u);
    EXPECT_EQ(ticked.binding, kBookletLeft);
    EXPECT_EQ(ticked.nup, 0u);
    EXPECT_EQ(ticked.nupType, 0u);
    EXPECT_EQ(ticked.booklet, 1u);
    EXPECT_TRUE(ticked.ticked);

    EXPECT_EQ(nupAgain.nup, 1u);
    EXPECT_EQ(nupAgain.binding, kBindingLeft) << "back to the plain binding of the same edge";
    EXPECT_EQ(nupAgain.duplex, 1u);
    EXPECT_EQ(nupAgain.booklet, 0u);
    EXPECT_FALSE(nupAgain.ticked);

    EXPECT_EQ(fromBasic.binding, kBookletTop);
    EXPECT_EQ(fromBasic.nup, 0u);
    EXPECT_EQ(fromBasic.booklet, 1u);
    EXPECT_TRUE(fromBasic.ticked);

    // The record the sheets returned, merged into a new context as the next program
    // to open the printer does: the switch is reset by the merge and follows the
    // binding again.
    FlushContextCache(1);
    SettingsContext* ctx = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(ApplyCallerDevmode(ctx, Output(), 0x2220000A), 1);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmDuplexType), kBookletTop);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmFuncSelectBooklet), 1u);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

const auto kModels = testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630);
std::string ModelName(const testing::TestParamInfo<LineoModel>& info) {
    return "Lineo" + std::to_string(static_cast<int>(info.param));
}
INSTANTIATE_TEST_SUITE_P(ShippedModels, LayoutRules, kModels, ModelName);
INSTANTIATE_TEST_SUITE_P(ShippedModels, BookletRules, kModels, ModelName);

}  // namespace
