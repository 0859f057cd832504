// Presets on the dialog side: which maintenance buttons are grey, what moving and
// deleting rows does to the list, and the slot the save-preset dialog chooses.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/ini_files.h"
#include "core/store/preset_lists.h"
#include "platform/dialogs.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/features/preset_rows.h"

namespace {

class Presets : public DialogEngineTest {
protected:
    // The list holds `count` presets named "P0" ... in their own files.
    void MakePresets(int count) {
        ClearPresetList(ctx_);
        for (int i = 0; i < count; ++i) {
            const std::u16string n = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                                     (i >= 10 ? u"x" : u"");
            // No file yet: the first save gives the entry one, so every preset is writable.
            AppendPresetListEntry(ctx_, u"", n.c_str(), u"");
        }
    }
    std::u16string Name(int row) {
        WCHAR text[1025] = {};
        WCHAR key[32];
        ReadUserListText(ctx_, FormatPresetKey(key, row, 1), text);
        return text;
    }
    void Press(HWND page, WORD id) {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
};

TEST_F(Presets, MaintenanceButtonsGreyByTheSelectedRow) {
    MakePresets(4);
    BindDialogControls(ctx_, nullptr);
    struct {
        int row;
        DWORD back, next, del, save;
    } cases[] = {{0, 1, 1, 1, 0}, {1, 1, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 1, 0, 0}};
    for (const auto& c : cases) {
        SetFieldOptionValueById(ctx_, kId_Row1632, static_cast<DWORD>(119 + c.row));
        EXPECT_EQ(EvaluateGreyState(ctx_, Page(1007), Control(kIdd_MAINTENANCE, kIdc_MAINTENANCE_BUTTON_MOVEBACK)), c.back) << c.row;
        EXPECT_EQ(EvaluateGreyState(ctx_, Page(1007), Control(kIdd_MAINTENANCE, kIdc_MAINTENANCE_BUTTON_MOVENEXT)), c.next) << c.row;
        EXPECT_EQ(EvaluateGreyState(ctx_, Page(1007), Control(kIdd_MAINTENANCE, kIdc_MAINTENANCE_BUTTON_PRESET_DELETE)), c.del) << c.row;
        EXPECT_EQ(EvaluateGreyState(ctx_, Page(1007), Control(kIdd_MAINTENANCE, kIdc_MAINTENANCE_BUTTON_PRESET_SAVE)), c.save) << c.row;
    }
    EXPECT_EQ(EvaluateGreyState(ctx_, Page(1007), Control(kIdd_MAINTENANCE, kIdc_MAINTENANCE_BUTTON_PRESET_LOAD)), 0u);
    MakePresets(16);
    EXPECT_EQ(EvaluateGreyState(ctx_, Page(1007), Control(kIdd_MAINTENANCE, kIdc_MAINTENANCE_BUTTON_PRESET_LOAD)), 1u);
}

TEST_F(Presets, RowZeroNeverMovesAndDeletingKeepsOrEndsTheSelection) {
    MakePresets(4);
    HWND dialog = OpenPage(1007);
    ASSERT_NE(dialog, nullptr);
    auto select = [&](int row) { SetFieldOptionValueById(ctx_, kId_Row1632, static_cast<DWORD>(119 + row)); };
    select(1);
    Press(dialog, kIdc_MAINTENANCE_BUTTON_MOVEBACK);  // row 1 cannot move back onto row 0
    EXPECT_EQ(Name(0), u"P0");
    EXPECT_EQ(Name(1), u"P1");
    select(2);
    Press(dialog, kIdc_MAINTENANCE_BUTTON_MOVEBACK);
    EXPECT_EQ(Name(1), u"P2");
    EXPECT_EQ(Name(2), u"P1");
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_Row1632), 119u + 1);
    QvexAnswerMessageBox(IDOK);
    select(3);
    Press(dialog, kIdc_MAINTENANCE_BUTTON_PRESET_DELETE);  // the last row: the new last row is selected
    EXPECT_EQ(GetPresetCount(ctx_), 3);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_Row1632), 119u + 2);
    QvexAnswerMessageBox(IDOK);
    select(1);
    Press(dialog, kIdc_MAINTENANCE_BUTTON_PRESET_DELETE);  // another row: the same row number stays selected
    EXPECT_EQ(GetPresetCount(ctx_), 2);
    EXPECT_EQ(Name(1), u"P1");
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_Row1632), 119u + 1);
}

TEST_F(Presets, SaveDialogChoosesTheSlotOrWarns) {
    struct {
        int presets;
        DWORD option;  // qdmPresetNo before OK
        const char16_t* name;
        DWORD after;   // qdmPresetNo after OK
        size_t boxes;  // message boxes shown
    } cases[] = {
        {16, 118, u"New", 118, 1},  // list full
        {4, 121, u"New", 121, 0},   // the selected preset takes the new name
        {4, 118, u"P2", 118, 1},    // overwrite question, answered No
        {4, 120, u"P3", 120, 1},    // another preset's name
        {4, 118, u"New", 118, 0},   // a new entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presets * 1000 + c.option);
        MakePresets(c.presets);
        HWND dialog = OpenPage(1032);
        ASSERT_NE(dialog, nullptr);
        SetFieldOptionValueById(ctx_, kId_qdmPresetNo, c.option);
        SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetName), c.name);
        const size_t before = QvexModalRunsOf(QvexModalKind::MessageBox).size();
        QvexAnswerMessageBox(IDNO);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_qdmPresetNo), c.after);
        EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).size() - before, c.boxes);
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
}

// Saving with a stored preset selected proposes a copy of it; a copy of row 0 (the
// printer's defaults) does not take row 0's comment, which would label the user's
// preset as the printer's defaults. A comment the user typed, and the comment of a
// copy of another preset, stay; the stored rows keep theirs.
TEST_F(Presets, ACopyOfTheDefaultsDoesNotTakeTheirComment) {
    const char16_t* defaults = u"The printer's default settings.";
    struct {
        DWORD option;
        const char16_t* name;
        const char16_t* comment;    // the working comment when Save is pressed
        const char16_t* proposed;   // the comment the dialog proposes
    } cases[] = {
        {119, u"Default Settings", defaults, u""},
        {119, u"Default Settings", u"For the letters", u"For the letters"},
        {120, u"Letters", u"Letterhead paper", u"Letterhead paper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        ClearPresetList(ctx_);
        AppendPresetListEntry(ctx_, u"", u"Default Settings", defaults);
        AppendPresetListEntry(ctx_, u"", u"Letters", u"Letterhead paper");
        SetFieldOptionValueById(ctx_, kId_qdmPresetNo, c.option);
        SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetName), c.name);
        SetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment), c.comment);
        HWND dialog = OpenPage(1032);
        ASSERT_NE(dialog, nullptr);
        WCHAR text[1025] = {};
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetName), text);
        EXPECT_TRUE(std::u16string(text).ends_with(c.name)) << "a copy's proposed name";
        EXPECT_NE(std::u16string(text), c.name);
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, kId_wdmPresetComment), text);
        EXPECT_EQ(std::u16string(text), c.proposed);
        GetDlgItemTextW(dialog, kIdc_SAVE_PRESET_EDIT_COMMENT, text, 1025);
        EXPECT_EQ(std::u16string(text), c.proposed) << "the comment box";
        WCHAR key[32];
        ReadUserListText(ctx_, FormatPresetKey(key, 0, 2), text);
        EXPECT_EQ(std::u16string(text), defaults) << "row 0's stored comment";
        DestroyWindow(dialog);
    }
}



TEST_F(Presets, IconListMenuOffersWhatTheButtonsAllow) {
    MakePresets(3);
    for (bool changeGreyed : {false, true}) {
        SCOPED_TRACE(changeGreyed);
        gProbe.greyed.clear();
        if (changeGreyed) gProbe.greyed.insert(2003);
        HWND page = OpenPage(1001);
        ASSERT_NE(page, nullptr);
        RefreshDialogControls(ctx_, Page(1001), 1);
        const size_t menus = QvexModalRunsOf(QvexModalKind::Menu).size();
        const size_t sheets = QvexModalRunsOf(QvexModalKind::PropertySheet).size();
        QvexAnswerMenu(20002);
        QvexAnswerSheet(IDCANCEL);
        SendMessageW(GetDlgItem(page, kIdc_PRESET_ICONLIST), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
        Pump();
        EXPECT_EQ(QvexModalRunsOf(QvexModalKind::Menu).size() - menus, 1u);
        // The change command opens the editing sheet only while its button is usable.
        EXPECT_EQ(QvexModalRunsOf(QvexModalKind::PropertySheet).size() - sheets, changeGreyed ? 0u : 1u);
        DestroyWindow(page);
    }
}


TEST_F(Presets, ADuplicateNameSelectsTheLaterRowWithAWarning) {
    MakePresets(4);
    WCHAR key[32];
    WriteIniString(GetPrinterListSection(ctx_), FormatPresetKey(key, 3, 1), u"P1", GetUserIniPath(ctx_));
    EXPECT_EQ(qvexui::FindDuplicatePresetName(ctx_, nullptr, -1), 3);
    EXPECT_EQ(qvexui::FindPresetIndexByName(ctx_, u"P1", 3), 3);
    EXPECT_EQ(qvexui::FindPresetIndexByName(ctx_, u"P1", 0), 1);
    HWND dialog = OpenPage(1007);
    ASSERT_NE(dialog, nullptr);
    const size_t boxes = QvexModalRunsOf(QvexModalKind::MessageBox).size();
    EXPECT_EQ(qvexui::PostDuplicatePresetName(ctx_, Page(1007)->window, -1), 3);
    Pump();
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).size() - boxes, 1u);
    EXPECT_EQ(GetFieldOptionValueById(ctx_, kId_Row1632), 119u + 3);
}

}  // namespace
