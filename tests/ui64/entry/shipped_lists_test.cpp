// What a newly installed printer offers on its sheets before the user has stored
// anything: the shipped presets with the default settings selected, and the fixed
// stamps. The printer is set up as the spooler sets up a new printer, which installs
// the driver's default package.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "platform/responder.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tools/sheet_script.h"

namespace {

// The option ids of the shipped presets' choices.
constexpr DWORD kTwoUpOption = 20264;  // qdmNUPType 2IN1P1

class ShippedLists : public ModelSheetsTest {
protected:
    PrinterSetup Setup() const override { return PrinterSetup::Initialise; }
};

TEST_P(ShippedLists, ANewPrinterStartsOnItsDefaultPresetAndAShippedPresetSetsWhatItHolds) {
    const std::vector<std::u16string> shipped = {u"Default Settings", u"Two-sided", u"2 pages per sheet, two-sided"};
    struct Seen {
        std::vector<std::u16string> entries;
        std::u16string selected;
    } basic, edit;
    ULONGLONG duplexOn = 0, nupOn = 0, duplexBack = 1, nupBack = 1;
    DWORD nupType = 0;
    int iconRows = 0, iconSelected = -1;
    const LONG answer = Prompt([&](HWND sheet) {
        HWND presets = ShowPageWithControl(sheet, 2001);
        if (HWND icons = GetDlgItem(presets, kIdc_PRESET_ICONLIST)) {
            iconRows = static_cast<int>(SendMessageW(icons, LB_GETCOUNT, 0, 0));
            iconSelected = static_cast<int>(SendMessageW(icons, LB_GETCURSEL, 0, 0));
        }
        HWND page = ShowPageWithControl(sheet, 2078);
        edit = {ComboEntries(page, kIdc_EDIT_CHOICE_PRESETNAME), SelectedComboText(page, kIdc_EDIT_CHOICE_PRESETNAME)};
        page = ShowPageWithControl(sheet, 2036);
        basic = {ComboEntries(page, kIdc_BASIC_CHOICE_PRESETNAME), SelectedComboText(page, kIdc_BASIC_CHOICE_PRESETNAME)};
        SettingsContext* ctx = PageContext(page);
        ChooseComboText(page, kIdc_BASIC_CHOICE_PRESETNAME, shipped[1]);
        duplexOn = GetFieldValue(ctx, kId_qdmFuncSelectDuplex);
        ChooseComboText(page, kIdc_BASIC_CHOICE_PRESETNAME, shipped[2]);
        nupOn = GetFieldValue(ctx, kId_qdmFuncSelectNup);
        nupType = GetFieldOptionValueById(ctx, kId_qdmNUPType);
        ChooseComboText(page, kIdc_BASIC_CHOICE_PRESETNAME, shipped[0]);
        duplexBack = GetFieldValue(ctx, kId_qdmFuncSelectDuplex);
        nupBack = GetFieldValue(ctx, kId_qdmFuncSelectNup);
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(basic.entries, shipped);
    EXPECT_EQ(edit.entries, shipped);
    EXPECT_EQ(basic.selected, shipped[0]);
    EXPECT_EQ(edit.selected, shipped[0]);
    EXPECT_EQ(iconRows, 3);
    EXPECT_EQ(iconSelected, 0);
    EXPECT_EQ(duplexOn, 1u) << "the two-sided preset";
    EXPECT_EQ(nupOn, 1u) << "the 2-up preset";
    EXPECT_EQ(nupType, kTwoUpOption);
    EXPECT_EQ(duplexBack, 0u) << "back on the default settings";
    EXPECT_EQ(nupBack, 0u);
}

// The preset drop-downs of the basic, layout, finishing, covers and others pages:
// each lists the presets, enabled, with the one in use shown; a preset chosen on one
// page shows on every page, and a setting changed by hand gives the preset up on all
// of them (the presets still listed, and after them an entry that names the changed
// settings, shown).
TEST_P(ShippedLists, EveryPagesPresetListShowsThePresetInUse) {
    const std::vector<std::u16string> shipped = {u"Default Settings", u"Two-sided", u"2 pages per sheet, two-sided"};
    const INT lists[] = {2036, 2078, 2095, 2713, 2109};
    struct Seen {
        std::vector<std::u16string> entries;
        std::u16string selected;
        bool enabled = false;
    };
    std::vector<Seen> atStart, afterChoice, afterHandChange;
    auto look = [&](HWND sheet, std::vector<Seen>* seen) {
        for (INT id : lists) {
            HWND page = ShowPageWithControl(sheet, id);
            seen->push_back({ComboEntries(page, id), SelectedComboText(page, id), IsWindowEnabled(GetDlgItem(page, id)) != 0});
        }
    };
    Prompt([&](HWND sheet) {
        look(sheet, &atStart);
        ChooseComboText(ShowPageWithControl(sheet, 2095), kIdc_FINISH_CHOICE_PRESETNAME, shipped[1]);
        look(sheet, &afterChoice);
        TickCheckBox(ShowPageWithControl(sheet, 2088), kIdc_EDIT_CHOICE_STAMP);  // a stamp on the layout page
        look(sheet, &afterHandChange);
        QvexPressControl(sheet, IDCANCEL);
    });
    ASSERT_EQ(atStart.size(), std::size(lists));
    ASSERT_EQ(afterChoice.size(), std::size(lists));
    ASSERT_EQ(afterHandChange.size(), std::size(lists));
    for (size_t i = 0; i < std::size(lists); ++i) {
        EXPECT_EQ(atStart[i].entries, shipped) << lists[i];
        EXPECT_TRUE(atStart[i].enabled) << lists[i];
        EXPECT_EQ(atStart[i].selected, shipped[0]) << lists[i];
        EXPECT_EQ(afterChoice[i].selected, shipped[1]) << lists[i];
        std::vector<std::u16string> changed = shipped;
        changed.push_back(u"Changed settings");
        EXPECT_EQ(afterHandChange[i].entries, changed) << lists[i];
        EXPECT_EQ(afterHandChange[i].selected, u"Changed settings") << lists[i];
    }
}

// A preset chosen on any page's drop-down is applied: its settings are set, and the
// default preset puts them back.
TEST_P(ShippedLists, APresetChosenOnAnyPageIsApplied) {
    const INT lists[] = {2036, 2078, 2095, 2713, 2109};
    std::vector<ULONGLONG> duplexOn, duplexBack;
    Prompt([&](HWND sheet) {
        for (INT id : lists) {
            HWND page = ShowPageWithControl(sheet, id);
            SettingsContext* ctx = PageContext(page);
            ChooseComboText(page, id, u"Two-sided");
            duplexOn.push_back(GetFieldValue(ctx, kId_qdmFuncSelectDuplex));
            ChooseComboText(page, id, u"Default Settings");
            duplexBack.push_back(GetFieldValue(ctx, kId_qdmFuncSelectDuplex));
        }
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_EQ(duplexOn, std::vector<ULONGLONG>(std::size(lists), 1u));
    EXPECT_EQ(duplexBack, std::vector<ULONGLONG>(std::size(lists), 0u));
}

TEST_P(ShippedLists, TheStampListOffersTheFixedStamps) {
    std::vector<std::u16string> stamps;
    Prompt([&](HWND sheet) {
        stamps = ComboEntries(ShowPageWithControl(sheet, 2089), kIdc_EDIT_CHOICE_STAMP_TYPE);
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_EQ(stamps, (std::vector<std::u16string>{u"Confidential", u"Draft", u"Copy", u"Urgent", u"Sample"}));
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, ShippedLists,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
