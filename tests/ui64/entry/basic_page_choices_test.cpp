// The preset, basic and edit pages as a user meets them on each shipped printer:
// every drop-down bound to a setting is filled and shows the current value, and the
// everyday choices (paper size, paper source, two-sided printing, pages per sheet)
// made by clicks on the pages come back in the returned record.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "platform/heap.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "tests/support/machine_fixture.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tools/sheet_script.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/entry/entry_bodies.h"

namespace {

// A control that only its page holds, to show the page by.
struct PageProbe {
    WORD dialog;
    INT control;
};
constexpr PageProbe kPages[] = {{1001, 2001}, {1002, 2036}, {1003, 2078}};

class BasicPageChoices : public ModelSheetsTest {
protected:
    // A setting of the returned record, read through a context of the printer.
    ULONGLONG Returned(WORD id) {
        SettingsContext* probe = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
        if (probe == nullptr) return ~0ULL;
        std::memcpy(probe->settings, output_.data(), kSettingsRecordSize);
        const ULONGLONG value = GetFieldValue(probe, id);
        DisposeSettingsContext(probe, kReleaseDestroy);
        return value;
    }
};

TEST_P(BasicPageChoices, EveryBoundDropDownIsFilledAndShowsItsValue) {
    std::vector<std::string> faults;
    int checked = 0;
    const LONG answer = Prompt([&](HWND sheet) {
        for (const PageProbe& probe : kPages) {
            HWND page = ShowPageWithControl(sheet, probe.control);
            if (page == nullptr) {
                faults.push_back("page " + std::to_string(probe.dialog) + " is not shown");
                continue;
            }
            SettingsContext* ctx = PageContext(page);
            DialogPage* dialog = FindDialogPage(ctx, probe.dialog);
            if (dialog == nullptr) continue;
            for (SHORT c = 0; c < dialog->controlCount; ++c) {
                DialogControlRow* row = &dialog->controls[c];
                const WORD kind = GetControlKind(row);
                // A list whose setting the model lacks (its list of what it lacks says
                // why) has no options to show; the preset lists show the user's stored
                // presets, and a new printer has none.
                const FieldDescriptor* field = GetControlBoundField(row);
                if ((kind != 43 && kind != 48) || field == nullptr || GetControlItemNode(row) == 0 ||
                    field->id == kId_qdmPresetNo)
                    continue;
                HWND combo = GetDlgItem(page, static_cast<INT>(row->controlId));
                const std::string where = std::to_string(probe.dialog) + "/" + std::to_string(row->controlId);
                if (combo == nullptr) {
                    faults.push_back(where + " has no window");
                    continue;
                }
                ++checked;
                if (SendMessageW(combo, CB_GETCOUNT, 0, 0) <= 0) faults.push_back(where + " is empty");
                else if (SelectedComboText(page, static_cast<INT>(row->controlId)).empty())
                    faults.push_back(where + " shows no value");
            }
        }
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_GE(checked, 15);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, BasicPageChoices,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

using BasicPageChoicesOn520 = BasicPageChoices;

// A3 from tray 2, on both sides, two pages per sheet: chosen by clicks on the basic
// and edit pages, accepted with OK, and found in the record the application gets.
TEST_P(BasicPageChoicesOn520, ChoicesMadeOnThePagesComeBackInTheRecord) {
    bool paper = false, source = false, nup = false, duplex = false;
    const LONG answer = Prompt([&](HWND sheet) {
        // The tray first, as a user must: tray 1, the default, feeds no A3.
        HWND basic = ShowPageWithControl(sheet, 2036);
        source = ChooseComboText(basic, kIdc_BASIC_CHOICE_SOURCE, u"Tray 2");
        paper = ChooseComboText(ShowPageWithControl(sheet, 2017), kIdc_PRESET_CHOICE_PAPERSIZE, u"A3");
        if (HWND box = GetDlgItem(basic, kIdc_BASIC_CHECK_DUPLEX)) {
            QvexPressControl(basic, kIdc_BASIC_CHECK_DUPLEX);
            duplex = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
        }
        nup = ChooseComboText(ShowPageWithControl(sheet, 2078), kIdc_EDIT_CHOICE_NUPTYPE, u"2 in 1");
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    EXPECT_TRUE(paper);
    EXPECT_TRUE(source);
    EXPECT_TRUE(duplex);
    EXPECT_TRUE(nup);
    EXPECT_EQ(Output()->dmPaperSize, 8) << "A3";
    EXPECT_EQ(Output()->dmDefaultSource, 3) << "tray 2";
    EXPECT_NE(Output()->dmDuplex, 1) << "printed on both sides";
    EXPECT_EQ(Returned(kId_qdmFuncSelectDuplex), 1u);
    EXPECT_EQ(Returned(kId_qdmNUPType), 1u) << "2 in 1";
    EXPECT_EQ(Returned(kId_qdmFuncSelectNup), 1u);
}

// The buttons and lists that lead on: the maintenance button opens the preset
// maintenance dialog, choosing to zoom the pages opens the scale dialog.
TEST_P(BasicPageChoicesOn520, TheBasicPageLeadsToItsDialogs) {
    bool zoom = false;
    const LONG answer = Prompt([&](HWND sheet) {
        HWND basic = ShowPageWithControl(sheet, 2036);
        QvexAnswerWith(QvexModalKind::Dialog, [](HWND dialog) { QvexPressControl(dialog, IDCANCEL); });
        QvexPressControl(basic, kIdc_BASIC_BUTTON_MAINTENANCE);
        QvexAnswerWith(QvexModalKind::Dialog, [](HWND dialog) { QvexPressControl(dialog, IDOK); });
        zoom = ChooseComboText(basic, kIdc_BASIC_CHOICE_SCALETYPE, u"Zoom");
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(zoom);
    std::vector<UINT> opened;
    for (const QvexModalRun& run : QvexModalRunsOf(QvexModalKind::Dialog)) opened.push_back(run.templateId);
    EXPECT_EQ(opened, (std::vector<UINT>{1007, 1018}));
}

INSTANTIATE_TEST_SUITE_P(Lineo520, BasicPageChoicesOn520, testing::Values(LineoModel::Lineo520),
                         [](const testing::TestParamInfo<LineoModel>&) { return std::string("Lineo520"); });

}  // namespace
