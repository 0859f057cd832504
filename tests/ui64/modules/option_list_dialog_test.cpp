// The installed-options dialog on the engine: a click in the unit list toggles the
// selected unit, the tray list's selection loads the detail controls only when
// another tray was chosen, and the selected tray's lists show and change its paper.

#include <gtest/gtest.h>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "platform/commctrl.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/modules/option_list_module.h"

namespace {

using OptionDialog = DialogEngineTest;

TEST_F(OptionDialog, AClickTogglesTheSelectedUnitUnlessTheListIsGrey) {
    HWND dialog = OpenPage(1011);
    ASSERT_NE(dialog, nullptr);
    HWND units = GetDlgItem(dialog, kIdc_OPTION_CHOICE_OPTION);
    ASSERT_NE(units, nullptr);
    SendMessageW(units, LB_RESETCONTENT, 0, 0);
    SendMessageW(units, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
    SendMessageW(units, LB_SETITEMDATA, 0, 274);
    SendMessageW(units, LB_SETCURSEL, 0, 0);
    SetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT1, 0);
    SetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT2, 1);
    DialogControlRow* list = Control(kIdd_DIALOG_OPTION, kIdc_OPTION_CHOICE_OPTION);
    ASSERT_NE(list, nullptr);

    EXPECT_EQ(HandleOptionDialogMessage(ctx_, dialog, list, WM_LBUTTONUP, 0, 0), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT1), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT2), 0u);
    // A space toggles too; other keys do not.
    EXPECT_EQ(HandleOptionDialogMessage(ctx_, dialog, list, WM_CHAR, u'x', 0), 0);
    EXPECT_EQ(HandleOptionDialogMessage(ctx_, dialog, list, WM_CHAR, u' ', 0), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT1), 0u);

    // A grey list takes the click but toggles nothing.
    SetControlState(list, static_cast<WORD>(GetControlState(list) | 0x4));
    EXPECT_EQ(HandleOptionDialogMessage(ctx_, dialog, list, WM_LBUTTONUP, 0, 0), 1);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmSourceOptionTypeLCT1), 0u);
    // Other dialogs are not the hook's.
    HWND chapters = OpenPage(1044);
    EXPECT_EQ(OptionListDialogHook(ctx_, chapters, Control(kIdd_DIALOG_CHAPTER, kIdc_CHAPTER_CHOICE_CHAPTER), WM_LBUTTONUP, 0, 0, nullptr), 0);
}

TEST_F(OptionDialog, SelectingTheSelectedTrayDoesNotReloadTheDetails) {
    HWND dialog = OpenPage(1011);
    ASSERT_NE(dialog, nullptr);
    DialogControlRow* trays = Control(kIdd_DIALOG_OPTION, kIdc_OPTION_CHOICE_SOURCE);
    ASSERT_NE(trays, nullptr);
    // Trays of option 2 (bit 0) and option 3 (bit 1) with their own papers.
    SetFieldValue(ctx_, 10175, 11);
    SetFieldValue(ctx_, 10176, 9);
    SetFieldValue(ctx_, 10144, 1);
    SetFieldValue(ctx_, 1634, 2);
    SetFieldValue(ctx_, 1635, 5);

    NMLISTVIEW change{};
    change.hdr.idFrom = 2166;
    change.hdr.code = static_cast<UINT>(LVN_ITEMCHANGED);
    change.uNewState = LVIS_SELECTED;
    change.lParam = 2;
    EXPECT_EQ(HandleOptionDialogMessage(ctx_, dialog, trays, WM_NOTIFY, 2166, reinterpret_cast<LPARAM>(&change)), 1);
    EXPECT_EQ(GetFieldValue(ctx_, 1635), 5u);

    change.lParam = 3;
    HandleOptionDialogMessage(ctx_, dialog, trays, WM_NOTIFY, 2166, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(GetFieldValue(ctx_, 1634), 3u);
    EXPECT_EQ(GetFieldValue(ctx_, 1635), 41u);  // A4's option
    EXPECT_EQ(GetFieldValue(ctx_, 1637), 2175u);  // tray 1 lies landscape
}

// The selected tray's paper-size and media lists show the tray's paper and media
// among the description's options, and a choice in them changes that tray.
TEST_F(OptionDialog, TheSelectedTraysPaperAndMediaShowAndChangeThroughTheLists) {
    SetFieldValue(ctx_, 10176, 8);    // tray 2 (option 3, bit 1): A3
    SetFieldValue(ctx_, 10208, 260);  // recycled paper
    HWND dialog = OpenPage(1011);
    ASSERT_NE(dialog, nullptr);
    NMLISTVIEW change{};
    change.hdr.idFrom = 2166;
    change.hdr.code = static_cast<UINT>(LVN_ITEMCHANGED);
    change.uNewState = LVIS_SELECTED;
    DialogControlRow* trays = Control(kIdd_DIALOG_OPTION, kIdc_OPTION_CHOICE_SOURCE);
    ASSERT_NE(trays, nullptr);
    auto select = [&](DWORD tray) {
        change.lParam = static_cast<LPARAM>(tray);
        HandleOptionDialogMessage(ctx_, dialog, trays, WM_NOTIFY, 2166, reinterpret_cast<LPARAM>(&change));
    };
    select(3);
    ASSERT_EQ(GetFieldValue(ctx_, 1634), 3u);
    const ULONGLONG firstTrayPaper = GetFieldValue(ctx_, 10175);

    // The entry each list shows, and the one with the given option.
    auto shown = [&](WORD id) {
        HWND list = GetDlgItem(dialog, id);
        const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
        return at < 0 ? DWORD(0) : static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    };
    auto choose = [&](WORD id, DWORD option) {
        HWND list = GetDlgItem(dialog, id);
        const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (static_cast<DWORD>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != option) continue;
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            return true;
        }
        return false;
    };
    EXPECT_EQ(shown(2168), 40u);     // A3
    EXPECT_EQ(shown(2170), 20188u);  // RECYCLED

    ASSERT_TRUE(choose(2168, 41));     // A4
    ASSERT_TRUE(choose(2170, 20185));  // THICK
    EXPECT_EQ(GetFieldValue(ctx_, 10176), 9u);
    EXPECT_EQ(GetFieldValue(ctx_, 10208), 257u);
    EXPECT_EQ(GetFieldValue(ctx_, 10175), firstTrayPaper) << "another tray changed";

    // Back on tray 2 after another tray, the lists show its new values.
    select(2);
    select(3);
    EXPECT_EQ(shown(2168), 41u);
    EXPECT_EQ(shown(2170), 20185u);
}

TEST_F(OptionDialog, TheTrayLockIsACheckBoxThatLocksTheSelectedTray) {
    HWND dialog = OpenPage(1011);
    ASSERT_NE(dialog, nullptr);
    SetFieldValue(ctx_, 1634, 2);   // tray option 2: bit 0
    SetFieldValue(ctx_, 10239, 0);  // its lock
    SetFieldValue(ctx_, 1640, 0);
    HWND lock = GetDlgItem(dialog, kIdc_OPTION_CHOICE_TRAYLOCK);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(lock, GWL_STYLE)) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    CheckDlgButton(dialog, kIdc_OPTION_CHOICE_TRAYLOCK, BST_CHECKED);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(2551, BN_CLICKED), reinterpret_cast<LPARAM>(lock));
    EXPECT_EQ(GetFieldValue(ctx_, 1640), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, 10239), 1u);
}

}  // namespace
