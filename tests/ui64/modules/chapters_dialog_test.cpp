// The chapter dialog on the engine: the row list's lines, the Delete button's state,
// Delete and Delete all with their confirmation, and the tray notes of the sheet
// dialogs' tray choices.

#include <gtest/gtest.h>

#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "platform/files.h"
#include "tests/support/dialog_engine_fixture.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/control_values.h"
#include "ui64/modules/chapter_pages.h"
#include "ui64/modules/chapters_dialog.h"
#include "ui64/modules/module_rows.h"

namespace {

class ChapterDialog : public DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        if (HasFatalFailure()) return;
        CreateDirectoryW(u"C:\\_qvex", nullptr);
        SetFieldValue(ctx_, kId_wdmChapterMax, 10);
        SetFieldValue(ctx_, kId_wdmChapterTrayMax, 8);
        SetFieldValue(ctx_, kId_wdmChapterKind, 0);
        SetFieldValue(ctx_, kId_wdmChapterTray, 1);
        ClearChapterRows(ctx_);
    }
    int Command(WORD code) { return kUiChaptersModuleRow.command(ctx_, code, nullptr); }
    LRESULT Selected() { return SendMessageW(list_, LB_GETCURSEL, 0, 0); }
    void Select(int row) { SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0); }
    bool DeleteGrey() {
        return EvaluateGreyState(ctx_, Page(1044), Control(kIdd_DIALOG_CHAPTER, kIdc_CHAPTER_BUTTON_DELL)) != 0 ||
               (GetControlState(Control(kIdd_DIALOG_CHAPTER, kIdc_CHAPTER_BUTTON_DELL)) & kControlDisplayMask) != 0;
    }
    HWND OpenChapters() {
        HWND dialog = OpenPage(1044);
        list_ = GetDlgItem(dialog, kIdc_CHAPTER_CHOICE_CHAPTER);
        return dialog;
    }

    HWND list_ = nullptr;
};

TEST_F(ChapterDialog, ButtonsDoNothingWhileTheDialogIsClosed) {
    ASSERT_EQ(AddChapterPageText(ctx_, u"2"), 0);
    QvexAnswerMessageBox(IDOK);
    EXPECT_EQ(Command(302), 1);
    EXPECT_EQ(GetChapterCount(ctx_), 1);
    while (QvexPendingAnswers(QvexModalKind::MessageBox) > 0) MessageBoxW(nullptr, u"", u"", MB_OK);
}

TEST_F(ChapterDialog, DeleteFollowsTheSelectedUsedRow) {
    ASSERT_EQ(AddChapterPageText(ctx_, u"2,4,6"), 0);
    ASSERT_NE(OpenChapters(), nullptr);
    ASSERT_NE(list_, nullptr);
    // One line per chapter, the first selected.
    EXPECT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Selected(), 0);

    Select(-1);
    EXPECT_TRUE(DeleteGrey());
    Select(2);
    EXPECT_FALSE(DeleteGrey());

    // Cancel keeps the row; OK on the last used row moves the selection up.
    QvexAnswerMessageBox(IDCANCEL);
    EXPECT_EQ(Command(301), 1);
    EXPECT_EQ(GetChapterCount(ctx_), 3);
    QvexAnswerMessageBox(IDOK);
    EXPECT_EQ(Command(301), 1);
    EXPECT_EQ(GetChapterCount(ctx_), 2);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(GetChapterRow(ctx_, 1)->page, 4);

    Select(0);
    QvexAnswerMessageBox(IDOK);
    Command(301);
    EXPECT_EQ(GetChapterRow(ctx_, 0)->page, 4);
    EXPECT_EQ(Selected(), 0);
    // The last chapter gone, the list holds no line and selects nothing.
    QvexAnswerMessageBox(IDOK);
    Command(301);
    EXPECT_EQ(GetChapterCount(ctx_), 0);
    EXPECT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Selected(), LB_ERR);
    EXPECT_TRUE(DeleteGrey());
}

// An empty chapter list reads as empty: no line, none selected, so no blank row that
// looks chosen and no scroll bar to scroll nothing; Add gives it its first line.
TEST_F(ChapterDialog, AnEmptyListHoldsNoLineUntilAChapterIsAdded) {
    HWND dialog = OpenChapters();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Selected(), LB_ERR);
    EXPECT_TRUE(DeleteGrey());
    SetControlText(ctx_, 2776, u"3-4");
    EXPECT_EQ(Command(300), 1);
    EXPECT_EQ(GetChapterCount(ctx_), 2);
    EXPECT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(Selected(), 1);
    QvexAnswerMessageBox(IDOK);
    EXPECT_EQ(Command(302), 1);
    EXPECT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Selected(), LB_ERR);
}

TEST_F(ChapterDialog, AddRefusalShowsItsMessageAndDeleteAllEmptiesTheTable) {
    ASSERT_EQ(AddChapterPageText(ctx_, u"2,4"), 0);
    HWND dialog = OpenChapters();
    ASSERT_NE(dialog, nullptr);
    SetControlText(ctx_, 2776, u"1--3");
    const size_t boxes = QvexModalRunsOf(QvexModalKind::MessageBox).size();
    EXPECT_EQ(Command(300), 1);
    ASSERT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).size(), boxes + 1);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kIdc_CHAPTER_PAGE));
    EXPECT_EQ(GetChapterCount(ctx_), 2);

    SetControlText(ctx_, 2776, u"9");
    EXPECT_EQ(Command(300), 1);
    EXPECT_EQ(GetChapterCount(ctx_), 3);
    EXPECT_EQ(Selected(), 2);  // the last row

    QvexAnswerMessageBox(IDOK);
    EXPECT_EQ(Command(302), 1);
    EXPECT_EQ(GetChapterCount(ctx_), 0);
    EXPECT_EQ(ctx_->working->chapters.previousCount, 3u);
}

}  // namespace
