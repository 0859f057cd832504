// Custom paper sizes on the dialog side: the size field limits, the conversion of
// the entered size when the display unit changes, the length kept the longer side,
// and the user sizes put back to the shipped ones.

#include "core/settings/dialog_id_names.h"
#include "core/settings/modules/custom_size_module.h"
#include "core/settings/setting_id_names.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "tests/ui64/modules/module_dialog_fixture.h"
#include "ui64/base/ui_state.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/features/custom_size_table.h"
#include "ui64/modules/custom_size_dialogs.h"

namespace {

using namespace qvexui;

class CustomSizeDialogs : public ModuleDialogTest {
protected:
    void SetUp() override {
        ModuleDialogTest::SetUp();
        if (HasFatalFailure()) return;
        Set(kId_dmPaperSize, 256);
        Set(kId_wdmInputFreeSizeType, 1);
        Set(kId_qdmPaperFreeSizeTray, 999);  // no row of the limit table
        SetUnit(0);
        Set(kId_wdmDspUnit, 0);
    }
    void SetUnit(ULONGLONG unit) { Set(kId_qdmDspUnit, unit); }
    // OK of the unit dialog with `unit` chosen.
    void ChooseUnit(ULONGLONG unit) {
        SetUnit(unit);
        ctx_->currentDialogId = 1013;
        EXPECT_EQ(Offer(1013, 0, WM_COMMAND, IDOK, 0), 0) << "the engine closes the dialog";
    }
};

TEST_F(CustomSizeDialogs, UnitSwitchConvertsTheCustomSize) {
    // At the field's default: straight into hundredths of an inch, rounded up.
    Set(kId_qdmPaperFreeSizeLength, 14031);
    Set(kId_qdmPaperFreeSizeWidth, 9921);
    ChooseUnit(1);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 1170u);  // 1169.25
    EXPECT_EQ(Get(kId_qdmPaperINCHWidth), 827u);    // 826.75
    EXPECT_EQ(Get(kId_wdmDspUnit), 1u);
    ChooseUnit(0);
    EXPECT_EQ(Get(kId_qdmPaperFreeSizeLength), 14031u) << "twice switched, the default size is unchanged";
    EXPECT_EQ(Get(kId_qdmPaperFreeSizeWidth), 9921u);

    // Elsewhere through tenths of a millimetre (254.1 mm), the inch value truncated:
    // 10.004 inches, where the direct way would give 10.01.
    Set(kId_qdmPaperFreeSizeLength, 12001);
    ChooseUnit(1);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 1000u);
    ChooseUnit(0);
    EXPECT_EQ(Get(kId_qdmPaperFreeSizeLength), 12000u) << "10 inches back in metric";

    // The same unit again, or another kind of size, changes no size.
    Set(kId_qdmPaperINCHLength, 555);
    ChooseUnit(0);
    Set(kId_dmPaperSize, 9);
    ChooseUnit(1);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 555u);
    EXPECT_EQ(Get(kId_wdmDspUnit), 1u);
}

TEST_F(CustomSizeDialogs, UnitSwitchClampsToTheSizeFieldsLimits) {
    Set(kId_qdmPaperFreeSizeLength, 24000);  // 20 inches, beyond the field's 17.5
    ChooseUnit(1);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 1750u);
}

TEST_F(CustomSizeDialogs, SizeFieldLimitsComeFromTheTableThenTheItem) {
    LONG smallest = -1, largest = -1;
    Set(kId_qdmPaperFreeSizeTray, 3);
    Set(kId_qdmPaperFreeSizeOrient, 2);
    ASSERT_EQ(GetSizeFieldLimits(ctx_, 1041, 2682, &smallest, &largest), 1);
    EXPECT_EQ(largest, 3302);  // 15600 / 1200 inch in tenths of a millimetre
    EXPECT_EQ(smallest, 1397);
    LONG high = 0, low = 0;
    EXPECT_EQ(GetSizeFieldLimitSetting(ctx_, 1041, 2682, &high, &low), 1);
    EXPECT_EQ(high, 15600);
    EXPECT_EQ(GetSizeFieldLimitSetting(ctx_, 1006, 2682, &high, &low), 0) << "not a size dialog";

    Set(kId_qdmPaperFreeSizeTray, 999);
    ASSERT_EQ(GetSizeFieldLimits(ctx_, 1041, 2682, &smallest, &largest), 1);
    EXPECT_EQ(smallest, 254);   // the item's 1 inch
    EXPECT_EQ(largest, 4445);   // and 17.5 inches
    // The inch field of the same side has the same item; the tray list is no size field.
    smallest = largest = -1;
    ASSERT_EQ(GetSizeFieldLimits(ctx_, 1041, 2683, &smallest, &largest), 1);
    EXPECT_EQ(largest, 4445);
    smallest = largest = -1;
    EXPECT_EQ(GetSizeFieldLimits(ctx_, 1041, 2697, &smallest, &largest), 0) << "no numeric item, no limit row";
    EXPECT_EQ(smallest, -1);
}

TEST_F(CustomSizeDialogs, OrderingCommandMakesTheLengthTheLongerSide) {
    Set(kId_wdmFreeSizeLength, 5000);
    Set(kId_wdmFreeSizeWidth, 9000);
    Set(kId_qdmPaperFreeSizeLength, 6000);
    Set(kId_qdmPaperFreeSizeWidth, 7000);
    Set(kId_qdmPrintFreeSizeLength, 9000);
    Set(kId_qdmPrintFreeSizeWidth, 4000);
    GetInterfaceUiState(ctx_)->freeSizeCurrentRow = 2;
    DispatchModuleCommand(ctx_, 202);
    EXPECT_EQ(Get(kId_wdmFreeSizeLength), 9000u);
    EXPECT_EQ(Get(kId_wdmFreeSizeWidth), 5000u);
    EXPECT_EQ(Get(kId_qdmPaperFreeSizeLength), 7000u);
    EXPECT_EQ(Get(kId_qdmPrintFreeSizeLength), 9000u) << "already in order";
    PaperRow row{};
    ASSERT_TRUE(ReadPaperRow(ctx_, 2, &row));
    EXPECT_EQ(row.length, 9000) << "the work row goes into the current row";

    // In inches the inch size of the paper follows.
    SetUnit(1);
    Set(kId_qdmPaperINCHLength, 500);
    Set(kId_qdmPaperINCHWidth, 800);
    DispatchModuleCommand(ctx_, 202);
    EXPECT_EQ(Get(kId_qdmPaperINCHLength), 800u);
    EXPECT_EQ(Get(kId_qdmPaperINCHWidth), 500u);
}

TEST_F(CustomSizeDialogs, DefaultGivesEveryUserSizeTheShippedSize) {
    ctx_->currentDialogId = 1017;
    for (int i = 0; i < kFreeSizeSlotCount; ++i) {
        Set(kId_wdmFreeSizeWidth, 3000 + i);
        Set(kId_wdmFreeSizeLength, 5000 + i);
        StoreFreeSizeFieldsInPaperRow(ctx_, i);
    }
    GetInterfaceUiState(ctx_)->freeSizeCurrentRow = 5;
    EXPECT_EQ(Offer(1017, 2227, WM_COMMAND, MAKEWPARAM(2227, BN_CLICKED), 0), 1);
    for (int i = 0; i < kFreeSizeSlotCount; ++i) {
        PaperRow row{};
        ASSERT_TRUE(ReadPaperRow(ctx_, i, &row));
        EXPECT_EQ(row.width, kDefaultFreeSizeWidth) << i;
        EXPECT_EQ(row.length, kDefaultFreeSizeLength) << i;
    }
    EXPECT_EQ(GetInterfaceUiState(ctx_)->freeSizeCurrentRow, 0);
    EXPECT_EQ(Get(kId_wdmFreeSizeLength), static_cast<ULONGLONG>(kDefaultFreeSizeLength));
}

TEST_F(CustomSizeDialogs, BindingCommandsSwitchTheInputDialogBetweenPaperAndPrintSize) {
    DialogControlRow* length = Control(kIdd_DIALOG_FREESIZE_INPUT, kIdc_FREE_EDIT_LENGTH1);
    DialogControlRow* width = Control(kIdd_DIALOG_FREESIZE_INPUT, kIdc_FREE_EDIT_WIDTH1);
    ASSERT_TRUE(length != nullptr && width != nullptr);
    DispatchModuleCommand(ctx_, 201);
    EXPECT_EQ(GetControlBoundField(length)->id, kId_qdmPrintFreeSizeLength);
    EXPECT_EQ(GetControlBoundField(width)->id, kId_qdmPrintFreeSizeWidth);
    DispatchModuleCommand(ctx_, 200);
    EXPECT_EQ(GetControlBoundField(length)->id, kId_qdmPaperFreeSizeLength);
    EXPECT_EQ(GetControlBoundField(width)->id, kId_qdmPaperFreeSizeWidth);
}

TEST_F(CustomSizeDialogs, TheUnitButtonsShowAndSetTheDisplayUnit) {
    HWND unit = OpenPage(1013);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(unit, kIdc_UNIT_RADIO_UNIT_1), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(unit, kIdc_UNIT_RADIO_UNIT_2), static_cast<UINT>(BST_UNCHECKED));
    // A click on Inches checks it, then the page hears of it.
    CheckDlgButton(unit, kIdc_UNIT_RADIO_UNIT_1, BST_UNCHECKED);
    CheckDlgButton(unit, kIdc_UNIT_RADIO_UNIT_2, BST_CHECKED);
    SendMessageW(unit, WM_COMMAND, MAKEWPARAM(2183, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(unit, kIdc_UNIT_RADIO_UNIT_2)));
    EXPECT_EQ(Get(kId_qdmDspUnit), 1u);
}

TEST_F(CustomSizeDialogs, OnlyTheSizeFieldsOfTheUnitInUseAreShown) {
    struct {
        ULONGLONG unit;
        WORD shown, hidden[2];
    } cases[] = {{0, 2220, {2392, 2400}}, {1, 2392, {2220, 2400}}};
    for (const auto& c : cases) {
        SetUnit(c.unit);
        HWND sizes = OpenPage(1017);
        ASSERT_NE(sizes, nullptr);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(sizes, c.shown))) << c.unit;
        for (WORD hidden : c.hidden) EXPECT_FALSE(IsWindowVisible(GetDlgItem(sizes, hidden))) << c.unit << " " << hidden;
        DestroyWindow(sizes);
    }
}

// The text a range label shows: the resource text of `id` with its live range.
std::u16string RangeText(SettingsContext* ctx, UINT id) {
    WCHAR text[1025] = {};
    LoadMessageText(ctx, id, text, 1025, TRUE);
    return text;
}

std::u16string WindowText(HWND window, WORD id) {
    WCHAR text[1025] = {};
    GetDlgItemTextW(window, id, text, 1025);
    return text;
}

// Default of the user-size dialog: every size the shipped one (A4 from the bypass
// tray, portrait), the first one chosen.
void RestoreShippedSizes(HWND sizes) {
    SendMessageW(sizes, WM_COMMAND, MAKEWPARAM(2227, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(sizes, kIdc_FREESIZE_BUTTON_DEFAULT)));
}

// The user size's orientation buttons show the orientation of the size chosen in the
// list and set it (1 portrait, 2 landscape), and the size keeps it.
TEST_F(CustomSizeDialogs, TheOrientationButtonsShowAndSetTheUserSizesOrientation) {
    HWND sizes = OpenPage(1017);
    ASSERT_NE(sizes, nullptr);
    RestoreShippedSizes(sizes);
    Pump();
    constexpr WORD kPortrait = kIdc_FREESIZE_RADIO_ORIENT_1, kLandscape = kIdc_FREESIZE_RADIO_ORIENT_2;
    auto checked = [&](WORD id) { return IsDlgButtonChecked(sizes, id) == BST_CHECKED; };
    auto click = [&](WORD id) {
        CheckDlgButton(sizes, id == kPortrait ? kLandscape : kPortrait, BST_UNCHECKED);
        CheckDlgButton(sizes, id, BST_CHECKED);
        SendMessageW(sizes, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(sizes, id)));
        Pump();
    };
    auto choose = [&](WPARAM row) {
        HWND list = GetDlgItem(sizes, kIdc_FREESIZE_CHOICE_ENTRY);
        SendMessageW(list, CB_SETCURSEL, row, 0);
        SendMessageW(sizes, WM_COMMAND, MAKEWPARAM(2364, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        Pump();
    };
    click(kPortrait);
    ASSERT_EQ(Get(kId_wdmFreeSizeOrient), 1u);
    EXPECT_TRUE(checked(kPortrait));
    EXPECT_FALSE(checked(kLandscape));

    click(kLandscape);
    EXPECT_EQ(Get(kId_wdmFreeSizeOrient), 2u);
    EXPECT_TRUE(checked(kLandscape));
    EXPECT_FALSE(checked(kPortrait));

    // Another size shows its own orientation; a click that changes nothing (it is
    // portrait already) resets no size; back on the first, landscape was kept.
    choose(1);
    ASSERT_EQ(Get(kId_wdmFreeSizeOrient), 1u);
    click(kPortrait);
    EXPECT_EQ(SendMessageW(GetDlgItem(sizes, kIdc_FREESIZE_CHOICE_ENTRY), CB_GETCURSEL, 0, 0), 1) << "the click reset the user sizes";
    choose(0);
    EXPECT_EQ(Get(kId_wdmFreeSizeOrient), 2u);
    EXPECT_TRUE(checked(kLandscape)) << "the first size lost its orientation";
    choose(1);
    EXPECT_EQ(Get(kId_wdmFreeSizeOrient), 1u);
    EXPECT_TRUE(checked(kPortrait));
    EXPECT_FALSE(checked(kLandscape));
}

// The range texts of both size dialogs show the paper source's limits for the size
// being edited, in the unit in use, and follow the source and the unit.
TEST_F(CustomSizeDialogs, RangeTextsShowTheLiveLimitsInTheUserUnit) {
    struct {
        WORD dialog, length, width, tray;
    } dialogs[] = {{1017, 2222, 2226, kId_wdmFreeSizeTray}, {1041, 2710, 2711, kId_qdmPaperFreeSizeTray}};
    for (const auto& d : dialogs) {
        Set(kId_wdmFreeSizeTray, 3);
        Set(kId_qdmPaperFreeSizeTray, 3);
        Set(kId_wdmFreeSizeOrient, 1);
        Set(kId_qdmPaperFreeSizeOrient, 1);
        for (ULONGLONG unit : {0ull, 1ull}) {
            SetUnit(unit);
            HWND window = OpenPage(d.dialog);
            ASSERT_NE(window, nullptr) << d.dialog;
            if (d.dialog == 1017) RestoreShippedSizes(window);  // the sizes take their paper source
            const UINT lengthText = unit == 0 ? 13273 : 13274, widthText = unit == 0 ? 13275 : 13276;
            const std::u16string length = WindowText(window, d.length);
            EXPECT_EQ(length, RangeText(ctx_, lengthText)) << d.dialog << " unit " << unit;
            EXPECT_EQ(WindowText(window, d.width), RangeText(ctx_, widthText)) << d.dialog << " unit " << unit;
            EXPECT_NE(length.find(unit == 0 ? u" mm)" : u" inch)"), std::u16string::npos) << d.dialog;
            EXPECT_EQ(length.find(u"(0 "), std::u16string::npos) << d.dialog << ": no live range";
            EXPECT_EQ(length.find(u"(0.00 "), std::u16string::npos) << d.dialog << ": no live range";

            // Another paper source: the text follows on the next refresh.
            Set(d.tray, 2);
            RefreshDialogControls(ctx_, Page(d.dialog), 0);
            EXPECT_EQ(WindowText(window, d.length), RangeText(ctx_, lengthText)) << d.dialog << " from tray 2";
            Set(d.tray, 3);
            DestroyWindow(window);
        }
    }
}

}  // namespace
