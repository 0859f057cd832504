// Stamps and font lists on the dialog side: the face a font list falls back to, the
// stamps that can be deleted or made, and what a deletion leaves selected.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/bit_word_names.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/store/user_lists.h"
#include "platform/dialogs.h"
#include "platform/wingdi.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/dialog/control_states.h"

namespace {

// Drives the stamp controls of pages 1003 and 1022 by window messages and checks three views of
// the result: the combo box, the grey rules and the settings in ctx_. The settings hold one stamp
// at a time; LoadStamp and SaveStamp move it from and to a numbered place in the store, so a test
// loads another stamp before it reads one back. Settings a page must show are put in place before
// OpenPage. Answers to message boxes and modal dialogs are registered before the press that raises
// them, because the press returns only after they close.
class Stamps : public DialogEngineTest {
protected:
    std::u16string Text(WORD id) {
        // The zeroed buffer makes a read that writes nothing come back as an empty string.
        WCHAR text[1100] = {};
        GetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text);
        return text;
    }
    void SetText(WORD id, const char16_t* text) { SetFieldText(ctx_, FindFieldDescriptor(ctx_, id), text); }
    static std::u16string Selected(HWND combo) {
        // With no selection CB_GETCURSEL gives CB_ERR, which names no entry, so the text stays
        // empty.
        WCHAR text[1100] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageW(combo, CB_GETCURSEL, 0, 0)),
                     reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Stores text stamps until the printer has `count`.
    void MakeStamps(int count) {
        // Starts at the present count, so a second call adds only what is lacking: after
        // MakeStamps(6), MakeStamps(32) stores places 6 to 31.
        for (int i = GetStampCount(ctx_); i < count; ++i) {
            SetFieldValue(ctx_, kId_qdmWmKind, 1);
            // The letter follows the index, so place 5 becomes "Stamp F". Past Z the characters
            // run on, and the names still differ.
            SetText(kId_wdmWmCharName, (u"Stamp " + std::u16string(1, static_cast<char16_t>(u'A' + i))).c_str());
            SaveStamp(ctx_, i);
        }
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_EQ(GetStampCount(ctx_), count);
    }
    void Press(HWND page, WORD id) {
        // The message goes straight to the page, so it arrives even when the button is disabled,
        // and it leaves a check box's mark as it was.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    DWORD Grey(WORD id) { return EvaluateGreyState(ctx_, Page(1003), Control(kIdd_EDIT, id)); }
};

TEST_F(Stamps, FontListFallsBackToTheDefaultFaceThenToTheFirstEntry) {
    struct {
        const char16_t* face;
        bool removeArial;
        const char16_t* chosen;
    } cases[] = {{u"Qvex Serif", false, u"Qvex Serif"}, {u"Gone", false, u"Arial"}, {u"Gone", true, nullptr}};
    ASSERT_TRUE(QvexAddFontFamily(u"Qvex Serif", TRUE, ANSI_CHARSET));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face, c.face + std::char_traits<char16_t>::length(c.face)));
        // The removal lasts for the rest of the loop, so this case has to stay the last one.
        if (c.removeArial) QvexRemoveFontFamily(u"Arial");
        SetText(kId_wdmWmFontName, c.face);
        HWND dialog = OpenPage(1022);
        ASSERT_NE(dialog, nullptr);
        HWND fonts = GetDlgItem(dialog, kIdc_STAMP_CHAR_CHOICE_FONT);
        WCHAR first[64] = {};
        SendMessageW(fonts, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
        // Without a named face the expectation is whatever the list holds at index 0.
        const std::u16string expected = c.chosen != nullptr ? c.chosen : first;
        EXPECT_EQ(Selected(fonts), expected);
        // The face setting holds ANSI text: only a Latin face comes back whole.
        if (c.chosen != nullptr) {
            EXPECT_EQ(Text(kId_wdmWmFontName), expected);
        }
        for (LRESULT i = 0; i < SendMessageW(fonts, CB_GETCOUNT, 0, 0); ++i) {
            WCHAR face[64] = {};
            SendMessageW(fonts, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(face));
            // Windows puts @ before the names of vertical faces; none of them may be offered.
            EXPECT_NE(face[0], u'@');
            EXPECT_EQ(SendMessageW(fonts, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), i);
        }
        DestroyWindow(dialog);
    }
}

TEST_F(Stamps, FixedStampsStayAndAFullListTakesNoNewStamp) {
    MakeStamps(6);
    HWND page = OpenPage(1003);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kIdc_EDIT_CHOICE_STAMP_TYPE);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 6);
    // Place 4 is the last fixed stamp and place 5 the first that can be deleted. The grey rule
    // reads the selection itself, so no change message is needed here.
    SendMessageW(list, CB_SETCURSEL, 4, 0);
    EXPECT_EQ(Grey(2406), 1u);
    EXPECT_EQ(Grey(2091), 0u);
    Press(page, kIdc_EDIT_BUTTON_STAMP_DEL);  // a fixed stamp: warned, nothing deleted
    EXPECT_EQ(GetStampCount(ctx_), 6);
    SendMessageW(list, CB_SETCURSEL, 5, 0);
    EXPECT_EQ(Grey(2406), 0u);
    MakeStamps(32);
    // The new stamps went to the store behind the open page's back, so the list is brought from 6
    // to 32 entries by hand.
    for (int i = 6; i < 32; ++i) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"more"));
    for (WORD id : {2091, 2092, 2407}) EXPECT_EQ(Grey(id), 1u) << id;
}

// The page's Delete button is live only while a stamp of the user's own is chosen, and
// follows each choice in the list.
TEST_F(Stamps, TheDeleteButtonFollowsTheChosenStamp) {
    MakeStamps(6);
    HWND page = OpenPage(1003);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kIdc_EDIT_CHOICE_STAMP_TYPE), button = GetDlgItem(page, kIdc_EDIT_BUTTON_STAMP_DEL);
    // Coming back to 5 after 4 shows that the button is enabled again, not merely left enabled
    // from the start.
    for (const int chosen : {5, 4, 5, 0}) {
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        // CB_SETCURSEL sends no notification of its own, so the test sends the one a user's choice
        // would cause.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kIdc_EDIT_CHOICE_STAMP_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        Pump();
        EXPECT_EQ(IsWindowEnabled(button) != FALSE, chosen == 5) << "stamp " << chosen;
    }
}

TEST_F(Stamps, DeletingTheLastSelectedStampSelectsStampZeroAndSwitchesStampsOff) {
    MakeStamps(6);
    // Stamp 0 is loaded just to note its name, which the deletion must bring back into the
    // settings.
    LoadStamp(ctx_, 0);
    const std::u16string first = Text(kId_wdmWmCharName);
    SetFieldValue(ctx_, kId_qdmFuncSelectWaterMark, 1);
    LoadStamp(ctx_, 5);
    SetFieldValue(ctx_, kId_qdmWmID, 5);
    HWND page = OpenPage(1003);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kIdc_EDIT_CHOICE_STAMP_TYPE);
    ASSERT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 5);
    QvexAnswerMessageBox(IDOK);
    Press(page, kIdc_EDIT_BUTTON_STAMP_DEL);
    EXPECT_EQ(GetStampCount(ctx_), 5);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 5);
    // With five stamps left index 5 no longer exists, so list, setting and loaded text must all
    // move to stamp 0 together.
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmWmID), 0u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFuncSelectWaterMark), 0u);
    EXPECT_EQ(Text(kId_wdmWmCharName), first);
}

TEST_F(Stamps, TickingTheSwitchLoadsTheStampShown) {
    MakeStamps(6);
    LoadStamp(ctx_, 3);
    const std::u16string shown = Text(kId_wdmWmCharName);
    // Puts stamp 0 back into the settings, so stamp 3's text can return only through the page.
    LoadStamp(ctx_, 0);
    SetFieldValue(ctx_, kId_qdmFuncSelectWaterMark, 0);
    HWND page = OpenPage(1003);
    ASSERT_NE(page, nullptr);
    SendDlgItemMessageW(page, kIdc_EDIT_CHOICE_STAMP_TYPE, CB_SETCURSEL, 3, 0);
    // Press sends the click without ticking the box, so the mark is set first.
    CheckDlgButton(page, kIdc_EDIT_CHOICE_STAMP, BST_CHECKED);
    Press(page, kIdc_EDIT_CHOICE_STAMP);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmWmID), 3u);
    EXPECT_EQ(Text(kId_wdmWmCharName), shown);
}

TEST_F(Stamps, ANewTextStampStartsEmptyWithTheDialogsFace) {
    MakeStamps(6);
    // A name left over in the settings, so an empty field shows that the press cleared it.
    SetText(kId_wdmWmCharName, u"Old name");
    HWND page = OpenPage(1003);
    ASSERT_NE(page, nullptr);
    std::u16string shownName, shownFace;
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, kIdc_STAMP_CHAR_EDIT_NAME, text, 64);
        shownName = text;
        shownFace = Text(kId_wdmWmFontName);
        // Cancelling ends the modal loop; the strings captured by reference are filled by the time
        // Press returns.
        EndDialog(dialog, IDCANCEL);
    });
    Press(page, kIdc_EDIT_BUTTON_CHARSTAMP);
    EXPECT_EQ(shownName, u"");
    EXPECT_FALSE(shownFace.empty());
    // Not accepted: the list is as it was, and no request waits for the next dialog.
    EXPECT_EQ(SendDlgItemMessageW(page, kIdc_EDIT_CHOICE_STAMP_TYPE, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(GetUpdateFlags(ctx_) & (kUpdateNewStamp | kUpdateStampTitle), 0u);
}

TEST_F(Stamps, TheCoreStillStoresTheStampInUse) {
    MakeStamps(6);
    SetFieldValue(ctx_, kId_qdmFuncSelectWaterMark, 1);
    LoadStamp(ctx_, 5);
    SetText(kId_wdmWmCharName, u"Renamed");
    DispatchModuleCommand(ctx_, 327);
    // Loading another stamp overwrites the text in the settings, so what the next load brings back
    // must have come from the store.
    LoadStamp(ctx_, 0);
    LoadStamp(ctx_, 5);
    EXPECT_EQ(Text(kId_wdmWmCharName), u"Renamed");
}

}  // namespace
