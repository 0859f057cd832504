// Message boxes of the printer interface: requests refused or shown, their text
// assembled from the resource library's template and the caller's arguments, the
// caption, the shortcuts' styles, the system's text for an error code, the
// progress window, and no box when memory runs out.

#include <gtest/gtest.h>

#include "core/settings/dialog_id_names.h"
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "platform/winuser.h"
#include "tests/support/failure_loop.h"
#include "tests/ui64/messages/messages_fixture.h"
#include "ui64/messages/message_boxes.h"

namespace {

using MessageBoxes = MessagesTest;

TEST_F(MessageBoxes, MalformedRequestsShowNothing) {
    const WORD numbers[1] = {5};
    // A text is given although the kind is 0. The request after it has the reverse fault: kind 2
    // announces numbers, but their count is 0.
    MessageBoxRequest textWithoutKind = {60003, 0, MB_ICONWARNING, 0, nullptr, 0, 0, u"x", nullptr};
    MessageBoxRequest noNumbers = {60004, 0, MB_ICONWARNING, 0, nullptr, 2, 0, numbers, nullptr};
    // 0 is not the id of a button, so a caller can tell a refused request from an answered box.
    EXPECT_EQ(ShowMessageBox(ctx_, &textWithoutKind, nullptr), 0);
    EXPECT_EQ(ShowMessageBox(ctx_, &noNumbers, nullptr), 0);
    EXPECT_EQ(ShowMessageBox(ctx_, nullptr, nullptr), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MessageBoxes, TemplateTakesTheCallersArguments) {
    const WORD numbers[9] = {1, 2, 3, 4, 5, 6, 7, 8, 65535};
    // Kind 1 passes one text and kind 2 an array of WORDs with its count. With three numbers the
    // nine conversions of 60004 give 1|2|3 and six empty places; with eight just the last place is
    // empty.
    struct {
        WORD id;
        WORD kind;
        WORD count;
        const void* args;
        std::u16string text;
    } cases[] = {
        {60004, 2, 3, numbers, u"1|2|3||||||"},
        {60004, 2, 8, numbers, u"1|2|3|4|5|6|7|8|"},
        {60004, 2, 9, numbers, u"1||||||||"},  // more than eight: the first number only
        {60003, 1, 0, u"C:\\a.qst", u"Cannot open C:\\a.qst."},
        {60003, 0, 0, nullptr, u"Cannot open %s."},  // no arguments: the template itself
        // A conversion without its argument gives nothing; one no caller gives stays.
        {60005, 1, 0, u"name", u"name  %x"},
    };
    for (const auto& c : cases) {
        MessageBoxRequest request = {c.id, 0, MB_ICONWARNING, 0, nullptr, c.kind, c.count, c.args, nullptr};
        // No answer was set beforehand, so the box returns IDOK.
        EXPECT_EQ(ShowMessageBox(ctx_, &request, nullptr), IDOK);
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back().text, c.text) << c.id << " kind " << c.kind << " count " << c.count;
    }
}

TEST_F(MessageBoxes, LeadingAndTrailingTextsAndTheCaption) {
    // Text A leads, string 60001 (B) stands in the middle and C trails. Each part brings its own
    // blank line, so leaving one out, as the second call does with A, leaves no gap.
    MessageBoxRequest request = {60001, 0, MB_ICONINFORMATION, MB_YESNO, u"A", 0, 0, nullptr, u"C"};
    QvexAnswerMessageBox(IDNO);
    EXPECT_EQ(ShowMessageBox(ctx_, &request, nullptr), IDNO);
    // With caption id 0 the first box was titled with the printer name; an id of its own takes the
    // caption from the string table.
    request.captionId = 60002;
    request.leadingText = nullptr;
    ShowMessageBox(ctx_, &request, nullptr);
    const std::vector<QvexModalRun> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"A\r\n\r\nB\r\n\r\nC\r\n\r\n");
    EXPECT_EQ(boxes[0].caption, printerName_);
    EXPECT_EQ(boxes[0].style, MB_ICONINFORMATION | MB_YESNO);
    EXPECT_EQ(boxes[1].text, u"B\r\n\r\nC\r\n\r\n");
    EXPECT_EQ(boxes[1].caption, u"Caption Two");
}

TEST_F(MessageBoxes, ShortcutsShowWarningsWithTheirButtons) {
    // The answer set here serves one box. The first call returns IDCANCEL, the second falls back
    // to IDOK, and the third gives IDNO, the default button that MB_DEFBUTTON2 selects.
    QvexAnswerMessageBox(IDCANCEL);
    EXPECT_EQ(ShowWarningOkCancel(ctx_, nullptr, 60001), IDCANCEL);
    EXPECT_EQ(ShowWarningBox(ctx_, nullptr, 60001), IDOK);
    EXPECT_EQ(ShowWarningWithButtons(ctx_, nullptr, 60001, MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowWarningWithText(ctx_, nullptr, 60003, u"x.qst"), IDOK);
    EXPECT_EQ(ShowMessageWithStyle(ctx_, nullptr, 60001, MB_ICONINFORMATION, 0), IDOK);
    const std::vector<QvexModalRun> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 5u);
    // The four warning shortcuts add MB_ICONWARNING to their buttons themselves, while
    // ShowMessageWithStyle shows the icon it is given.
    const UINT styles[] = {MB_ICONWARNING | MB_OKCANCEL, MB_ICONWARNING, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2,
                           MB_ICONWARNING, MB_ICONINFORMATION};
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].style, styles[i]) << i;
        EXPECT_EQ(boxes[i].caption, printerName_) << i;
    }
    EXPECT_EQ(boxes[3].text, u"Cannot open x.qst.");
}

TEST_F(MessageBoxes, MissingLibraryStillShowsTheBox) {
    SetFieldValue(ctx_, kId_qdmLanguageID, 6);  // no French library is installed
    // A library that is already loaded would go on serving the old language. Freeing it forces a
    // new load, which then finds no library for language 6.
    FreeContextLibraries(ctx_);
    MessageBoxRequest request = {60001, 0, MB_ICONWARNING, 0, u"A", 0, 0, nullptr, nullptr};
    EXPECT_EQ(ShowMessageBox(ctx_, &request, nullptr), IDOK);
    ASSERT_EQ(Boxes().size(), 1u);
    // String B is missing together with its blank line, while the caller's own text is still
    // shown.
    EXPECT_EQ(Boxes()[0].text, u"A\r\n\r\n");
    EXPECT_EQ(Boxes()[0].caption, printerName_);
}

TEST_F(MessageBoxes, NoMemoryNoBox) {
    MessageBoxRequest request = {60001, 0, MB_ICONWARNING, 0, u"A", 0, 0, nullptr, u"C"};
    ShowMessageBox(ctx_, &request, nullptr);  // loads what stays loaded
    // Taken after the first box, so that what stays loaded counts as part of the baseline and not
    // as a leak.
    const size_t live = QvexLiveAllocations();
    size_t shown = Boxes().size();
    // Runs the same box again and again, each time with another allocation failing. After each run
    // the number of live allocations must be back at the baseline, whether a box appeared or not.
    const int failedRuns = ForEachFailedAllocation(
        [] {}, [&] { return ShowMessageBox(ctx_, &request, nullptr); },
        [&](unsigned n, int answer, bool fired) {
            // Answer 0 has to mean that no box was shown. The opposite case is left open, since a
            // run may get over a failed allocation and show its box.
            if (answer == 0) {
                EXPECT_EQ(Boxes().size(), shown) << n;
            }
            if (!fired) {
                EXPECT_NE(answer, 0);
            }
            // Runs that do show a box add to the list, so the count to compare with moves along.
            shown = Boxes().size();
            EXPECT_EQ(QvexLiveAllocations(), live) << n;
        });
    EXPECT_GE(failedRuns, 2);
}

TEST_F(MessageBoxes, SystemErrorTextOrNothing) {
    EXPECT_EQ(ShowSystemErrorBox(ctx_, ERROR_FILE_NOT_FOUND, nullptr), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    // The wording is the system's own, so the test asks merely that there is some.
    EXPECT_FALSE(Boxes()[0].text.empty());
    EXPECT_EQ(Boxes()[0].caption, printerName_);
    EXPECT_EQ(Boxes()[0].style, MB_ICONWARNING);
    // The system has no text for this code. The answer is 1 all the same, and the unchanged number
    // of boxes is what shows that nothing appeared.
    EXPECT_EQ(ShowSystemErrorBox(ctx_, 0x2BADBEEF, nullptr), 1);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MessageBoxes, ProgressWindowIsTitledWithThePrinterName) {
    // One pass without an owner and one with a made-up handle.
    for (HWND owner : {static_cast<HWND>(nullptr), reinterpret_cast<HWND>(0x1234)}) {
        HWND window = CreateProgressWindow(ctx_, owner, 60001);
        ASSERT_NE(window, nullptr);
        WCHAR text[128] = {};
        GetWindowTextW(window, text, 128);
        EXPECT_EQ(std::u16string(text), printerName_);
        // The string id given to CreateProgressWindow ends up in the status control, not in the
        // title: 60001 reads B.
        GetDlgItemTextW(window, kIdc_DLG_STATUS_STATIC_5005, text, 128);
        EXPECT_EQ(std::u16string(text), u"B");
        EXPECT_TRUE(DestroyProgressWindow(owner, window));
        EXPECT_FALSE(IsWindow(window));
    }
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
