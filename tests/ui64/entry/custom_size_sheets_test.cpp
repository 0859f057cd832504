// Custom paper sizes as a user meets them on the document sheets: choosing the custom
// size in the basic page's paper list opens the custom size dialog on the custom paper
// size, the size typed there reaches the returned record and the job's size lines, the
// Custom Print Size... button edits the output paper's size in the same dialog, and a
// user size named in the User Sizes... dialog is offered by its name in the paper list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/units.h"
#include "platform/responder.h"
#include "platform/user_script.h"
#include "platform/winuser.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tools/sheet_script.h"

namespace {

// The first three lines of ids below name raw control numbers. The lists and the three buttons are
// looked up on the basic page, while the length, width and tray controls are looked up in the size
// dialog, so each id only makes sense with its own window.
constexpr INT kPaperList = 2017, kPrintList = 2053;
constexpr INT kCustomButton = 4100, kCustomPrintButton = 4101, kUserSizesButton = 4102;
constexpr INT kLength = 2682, kWidth = 2689, kTray = 2697;
constexpr INT kUserSizeList = 2364, kUserSizeName = 2365;
constexpr UINT kSizeInputDialog = 1041, kUserSizesDialog = 1017;

bool Enabled(HWND page, INT control) { return IsWindowEnabled(GetDlgItem(page, control)) != FALSE; }

// The entry of drop-down `control` whose text begins with `start`; empty when none.
std::u16string EntryStartingWith(HWND page, INT control, const std::u16string& start) {
    // The first match in list order wins. An entry shorter than the prefix compares unequal, so it
    // is passed over without a length check.
    for (const std::u16string& text : ComboEntries(page, control))
        if (text.compare(0, start.size(), start) == 0) return text;
    return {};
}

// Drives the sheets by script and then reads the outcome back from the returned record rather than
// from the controls. Returned hands over a context that the calling test must dispose of, or null
// when creation or the merge fails.
class CustomSizeSheets : public ModelSheetsTest {
protected:
    // The record the sheets returned, as the next program to open the printer has it.
    SettingsContext* Returned() {
        // Flushing comes first so that the context below is built afresh and not taken from one
        // the sheets left parked.
        FlushContextCache(1);
        SettingsContext* ctx = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
        // Only 1 counts as a successful merge. Any other answer destroys the context here, because
        // the caller gets null and could not release it.
        if (ctx != nullptr && ApplyCallerDevmode(ctx, Output(), 0x2220000A) != 1) {
            DisposeSettingsContext(ctx, kReleaseDestroy);
            return nullptr;
        }
        return ctx;
    }
};

TEST_P(CustomSizeSheets, ChoosingTheCustomSizeOpensItsDialogAndTheTypedSizeReachesTheRecord) {
    // These are filled from inside the scripts, which run while Prompt is on, and are checked
    // after it returns.
    std::vector<UINT> opened;
    std::u16string sourceTray;
    bool lengthShown = false, widthShown = false;
    // The custom paper size, then (from the button) the custom print size.
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        // Visibility and the tray text have to be read before OK is pressed, while the dialog's
        // controls still exist.
        lengthShown = IsWindowVisible(GetDlgItem(dialog, kLength)) != FALSE;
        widthShown = IsWindowVisible(GetDlgItem(dialog, kWidth)) != FALSE;
        sourceTray = SelectedComboText(dialog, kTray);
        TypeIntoEdit(dialog, kLength, u"250");
        TypeIntoEdit(dialog, kWidth, u"180");
        QvexPressControl(dialog, IDOK);
    });
    // The second answer takes different numbers from the first, so a paper size and a print size
    // stored in each other's fields would show up in the record.
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        TypeIntoEdit(dialog, kLength, u"200");
        TypeIntoEdit(dialog, kWidth, u"150");
        QvexPressControl(dialog, IDOK);
    });
    // Each flag starts at the opposite of what is expected, so a script that never ran fails the
    // checks.
    bool customBefore = true, customAfter = false, printBefore = true, printAfter = false;
    std::u16string custom, chosenPaper, printEntry;
    // Remembers how many dialogs have already run, so that only those opened by this Prompt are
    // compared.
    const size_t before = QvexModalRunsOf(QvexModalKind::Dialog).size();
    const LONG answer = Prompt([&](HWND sheet) {
        HWND basic = ShowPageWithControl(sheet, kCustomButton);
        ChooseComboText(basic, kIdc_BASIC_CHOICE_SOURCE, u"Tray 2");  // tray 1 feeds no custom size
        // Both buttons are read before a list is touched, since the choices that follow are what
        // enable them.
        customBefore = Enabled(basic, kCustomButton);
        printBefore = Enabled(basic, kCustomPrintButton);
        custom = EntryStartingWith(basic, kPaperList, u"Custom Size");
        // Choosing the entry runs the first queued answer. If the entry is missing the choice is
        // skipped, and the check on the empty text reports it.
        if (!custom.empty()) ChooseComboText(basic, kPaperList, custom);
        customAfter = Enabled(basic, kCustomButton);
        chosenPaper = SelectedComboText(basic, kPaperList);
        // The text is taken before the entry is chosen, so it still shows 210.0 x 297.0 and not
        // the 200 and 150 typed afterwards.
        printEntry = EntryStartingWith(basic, kPrintList, u"Custom Print Size");
        // The script never presses the custom print button, so the second dialog comes from this
        // choice.
        if (!printEntry.empty()) ChooseComboText(basic, kPrintList, printEntry);
        printAfter = Enabled(basic, kCustomPrintButton);
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    const std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::Dialog);
    for (size_t i = before; i < runs.size(); ++i) opened.push_back(runs[i].templateId);
    // Comparing the whole list also catches a third dialog or a missing one, which checking single
    // entries could miss.
    EXPECT_EQ(opened, (std::vector<UINT>{kSizeInputDialog, kSizeInputDialog}));
    EXPECT_FALSE(custom.empty()) << "the paper list offers the custom size";
    EXPECT_FALSE(customBefore) << "greyed while a standard paper is chosen";
    EXPECT_FALSE(printBefore);
    EXPECT_TRUE(customAfter);
    EXPECT_TRUE(printAfter);
    EXPECT_TRUE(lengthShown && widthShown) << "the millimetre fields of a metric display";
    EXPECT_FALSE(sourceTray.empty());
    // Only the 11 characters of the name are compared, leaving the rest of the entry's text open.
    EXPECT_EQ(chosenPaper.compare(0, 11, u"Custom Size"), 0);
    EXPECT_EQ(printEntry, u"Custom Print Size(210.0 x 297.0mm)") << "A4 until the user sizes it";

    SettingsContext* ctx = Returned();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(GetFieldValue(ctx, kId_dmPaperSize), 256u);
    // The record holds tenths of a millimetre, so the typed 250 becomes 2500 and the 180 below
    // becomes 1800.
    EXPECT_EQ(GetFieldValue(ctx, kId_dmPaperLength), 2500u);
    EXPECT_EQ(GetFieldValue(ctx, kId_dmPaperWidth), 1800u);
    EXPECT_EQ(GetFieldValue(ctx, kId_qdmOutPaperSize), 448u);
    // The print size is read through the unit conversion, which also gives tenths here: 200 typed
    // reads as 2000.
    EXPECT_EQ(GetFieldInDisplayUnits(ctx, kId_qdmPrintFreeSizeLength, 0), 2000);
    EXPECT_EQ(GetFieldInDisplayUnits(ctx, kId_qdmPrintFreeSizeWidth, 0), 1500);
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

TEST_P(CustomSizeSheets, AUserSizeNamedInItsDialogIsOfferedByNameInThePaperList) {
    bool listed = false;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, kUserSizeList);
        listed = SendMessageW(list, CB_GETCOUNT, 0, 0) == 10;
        // The index counts from zero, so 2 picks the third size, the one the paper code 386 is
        // expected for at the end.
        QvexSelectComboEntry(list, 2);
        // Lets the dialog handle the change of selection before the name is typed, so the name
        // goes to the newly selected size.
        QvexPumpMessages();
        TypeIntoEdit(dialog, kUserSizeName, u"Poster");
        QvexPressControl(dialog, IDOK);
    });
    std::u16string poster;
    const LONG answer = Prompt([&](HWND sheet) {
        HWND basic = ShowPageWithControl(sheet, kUserSizesButton);
        ChooseComboText(basic, kIdc_BASIC_CHOICE_SOURCE, u"Tray 2");  // tray 1 feeds no user size
        QvexPressControl(basic, kUserSizesButton);
        // The bracket in the prefix requires the name to be followed directly by its size. The
        // list is read only after the modal dialog has closed.
        poster = EntryStartingWith(basic, kPaperList, u"Poster(");
        if (!poster.empty()) ChooseComboText(basic, kPaperList, poster);
        QvexPressControl(sheet, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    const std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::Dialog);
    // Guards the front() call below, which is undefined on an empty vector.
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().templateId, kUserSizesDialog);
    EXPECT_TRUE(listed) << "the ten user sizes";
    ASSERT_FALSE(poster.empty()) << "the paper list names the user size";

    SettingsContext* ctx = Returned();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(GetFieldValue(ctx, kId_dmPaperSize), 386u) << "the third user size";
    DisposeSettingsContext(ctx, kReleaseDestroy);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, CustomSizeSheets,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             // The suffix is the enumerator's numeric value. GoogleTest needs it
                             // to be unique for each model and made of letters, digits or
                             // underscores.
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
