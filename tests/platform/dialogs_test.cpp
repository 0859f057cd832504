// Dialogs from templates: the Windows creation order, the default dialog procedure's
// answer rules, modal loops answered by the responder, Enter and Escape, dialog
// units and items, message boxes and popup menus.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/menus.h"
#include "platform/wingdi.h"
#include "tests/platform/dialog_fixture.h"

namespace {

// Dialogs are built from the fixture's templates and driven without a user. RecordingDialogProc
// appends what it receives to the list behind Messages, and IndexOf turns that list into
// positions, so tests can compare the order of messages. A modal call returns only when its
// dialog, box or menu is finished, so answers and actions are queued before the call that uses
// them, and the recorded runs are read back afterwards.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// The list is a function static because the dialog procedure is a free function with no test
// object to store into. It therefore outlives a single test.
std::vector<Seen>& Messages() {
    static std::vector<Seen> seen;
    return seen;
}

// A wParam with all bits set means "any wParam". A message that was not recorded gives SIZE_MAX,
// which is larger than any real index, so a "less than" check alone can pass when its right side
// is missing.
size_t IndexOf(UINT message, WPARAM wParam = ~WPARAM(0)) {
    for (size_t i = 0; i < Messages().size(); ++i)
        if (Messages()[i].message == message && (wParam == ~WPARAM(0) || Messages()[i].wParam == wParam)) return i;
    return SIZE_MAX;
}

// Records every message; owner-drawn entries are 20 pixels high; any command ends
// a modal dialog with the command's id; WM_INITDIALOG asks for the focus.
INT_PTR RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Messages().push_back({dialog, message, wParam, lParam});
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_MEASUREITEM: reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20; return TRUE;
    case WM_COMMAND:
        // Edit controls also report through WM_COMMAND, with other codes in the high word. Without
        // this test, typing into edit 10 could end the dialog with 10 as its answer.
        if (HIWORD(wParam) == BN_CLICKED) EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

class Dialogs : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Drops what an earlier test in the same process recorded, or IndexOf would find stale
        // messages first.
        Messages().clear();
    }
    // Template 101 has four controls, so an owner accounts for five windows; the modal test counts
    // on that number.
    HWND MakeOwner() {
        return CreateDialogParamW(library_, MAKEINTRESOURCEW(101), nullptr, nullptr, 0);
    }
};

TEST_F(Dialogs, ControlsComeFirstThenTheFontThenInitDialogWithTheFocusOnTheFirstTabStop) {
    HWND dialog = CreateDialogParamW(library_, MAKEINTRESOURCEW(100), nullptr, RecordingDialogProc, 77);
    ASSERT_NE(dialog, nullptr);
    // WM_MEASUREITEM carries the control's id in wParam, which tells the list box (11) from the
    // combo box (12).
    size_t list = IndexOf(WM_MEASUREITEM, 11), combo = IndexOf(WM_MEASUREITEM, 12);
    size_t font = IndexOf(WM_SETFONT), init = IndexOf(WM_INITDIALOG);
    // Together with the three comparisons below, this proves that all four messages arrived: a
    // missing one would be SIZE_MAX and could not be less than the next.
    ASSERT_NE(init, SIZE_MAX);
    EXPECT_LT(list, combo);
    EXPECT_LT(combo, font);
    EXPECT_LT(font, init);
    EXPECT_EQ(Messages()[init].lParam, 77);
    // The 20 is the height RecordingDialogProc wrote into the MEASUREITEMSTRUCT, so the list box
    // kept the answer given while it was being created.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 11, LB_GETITEMHEIGHT, 0, 0), 20);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));  // the first control with WS_TABSTOP
    EXPECT_FALSE(IsWindowVisible(dialog));              // the template has no WS_VISIBLE
    EXPECT_TRUE(DestroyWindow(dialog));
}

// Sets DWLP_MSGRESULT 5 for WM_NOTIFY and answers a brush for WM_CTLCOLORSTATIC.
INT_PTR AnsweringProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_NOTIFY) {
        // TRUE says only that the message was handled. The sender's result is read from
        // DWLP_MSGRESULT, so it has to be stored before returning.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 5);
        return TRUE;
    }
    // For the colour messages the procedure's return value is itself the result, so DWLP_MSGRESULT
    // plays no part here.
    if (message == WM_CTLCOLORSTATIC) return 0x1234;
    return FALSE;
}

TEST_F(Dialogs, DefaultProcedureAnswersWithMsgResultOrTheBrushItself) {
    HWND dialog = CreateDialogParamW(library_, MAKEINTRESOURCEW(101), nullptr, AnsweringProc, 0);
    ASSERT_NE(dialog, nullptr);
    NMHDR header{dialog, 0, 0};
    EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 5);
    EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORSTATIC, 0, 0), 0x1234);
    // AnsweringProc returns FALSE for this message, so the default procedure supplies the brush.
    EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORDLG, 0, 0), reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)));
    // The low word is the id of the template's BS_DEFPUSHBUTTON control, the high word the flag
    // that there is one.
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));

    // Items, and a dialog without any procedure.
    HWND bare = CreateDialogParamW(library_, MAKEINTRESOURCEW(101), dialog, nullptr, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(SetDlgItemTextW(bare, 10, u"typed"));
    WCHAR text[8];
    EXPECT_EQ(GetDlgItemTextW(bare, 10, text, 8), 5u);
    EXPECT_EQ(std::u16string(text), u"typed");
    EXPECT_EQ(GetDlgItemTextW(bare, 99, text, 8), 0u);
    // The buffer still held "typed", so this shows that asking for a missing item empties it as
    // well as answering 0.
    EXPECT_EQ(text[0], 0);
    // Template 101 is a WS_POPUP, so the window passed as its parent becomes its owner.
    EXPECT_EQ(GetWindow(bare, GW_OWNER), dialog);
    DestroyWindow(bare);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, DialogUnitsFollowTheBuiltInFont) {
    // The base units describe the System font, 8 by 16, not the font of any one dialog.
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
    HWND dialog = CreateDialogParamW(library_, MAKEINTRESOURCEW(100), nullptr, nullptr, 0);
    // Four horizontal units make one character width and eight vertical units one character
    // height: 4 * 6 / 4 = 6 and 8 * 6 / 4 = 12 across, 8 * 11 / 8 = 11 and 16 * 11 / 8 = 22 down.
    RECT rect{4, 8, 8, 16};
    ASSERT_TRUE(MapDialogRect(dialog, &rect));
    // An 8-point font is 11 pixels high and 6 wide here.
    EXPECT_EQ(rect.left, 6);
    EXPECT_EQ(rect.top, 11);
    EXPECT_EQ(rect.right, 12);
    EXPECT_EQ(rect.bottom, 22);
    DestroyWindow(dialog);
}

// The ink of `text` drawn through `dc` at (0, 0): its rightmost and lowest pixels.
POINT InkReach(HDC dc, const char16_t* text) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT area{0, 0, 200, 40};
    // Wipes the text of an earlier call, so that each measurement sees only its own ink. The area
    // matches the 200 x 40 bitmap the caller selects.
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOutW(dc, 0, 0, text, static_cast<INT>(std::u16string(text).size()));
    // Stays at -1, -1 when no black pixel is found, so blank output would pass the upper limits
    // but fail the System font's lower one.
    POINT reach{-1, -1};
    for (INT y = 0; y < 40; ++y)
        for (INT x = 0; x < 200; ++x)
            if (GetPixel(dc, x, y) == RGB(0, 0, 0)) reach = {std::max<LONG>(reach.x, x), std::max<LONG>(reach.y, y)};
    return reach;
}

// A template's font is a font object: the dialog and its controls share it, it
// answers GetObject with the template's face and size, and a painter that selects
// it measures and draws in it rather than in the context's System font.
TEST_F(Dialogs, TheTemplateFontIsAFontThatPaintersDrawIn) {
    HWND dialog = CreateDialogParamW(library_, MAKEINTRESOURCEW(100), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    LOGFONTW record{};
    ASSERT_EQ(GetObjectW(font, sizeof(record), &record), static_cast<INT>(sizeof(LOGFONTW)));
    // A negative height means character height without internal leading: 8 * 96 / 72 = 10.67,
    // rounded to 11.
    EXPECT_EQ(record.lfHeight, -11) << "8 points at 96 dots per inch";
    EXPECT_EQ(std::u16string(record.lfFaceName), u"MS Shell Dlg");
    EXPECT_EQ(SendDlgItemMessageW(dialog, 10, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));

    HDC canvas = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateBitmap(200, 40, 1, 32, nullptr);
    // A new memory context holds only a 1 x 1 monochrome bitmap, so a real surface must be
    // selected before the drawn pixels can be read back.
    HGDIOBJ oldBitmap = SelectObject(canvas, surface);
    const char16_t* label = u"Bypass tray:";
    SIZE system{}, chosen{};
    GetTextExtentPoint32W(canvas, label, 12, &system);
    const POINT systemInk = InkReach(canvas, label);
    HGDIOBJ oldFont = SelectObject(canvas, font);
    EXPECT_EQ(oldFont, GetStockObject(SYSTEM_FONT)) << "a new context starts with the System font";
    GetTextExtentPoint32W(canvas, label, 12, &chosen);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(canvas, &metrics));
    const POINT chosenInk = InkReach(canvas, label);
    // The label has 12 characters: 96 pixels at the System font's width of 8, and 72 at the dialog
    // font's width of 6.
    EXPECT_EQ(system.cx, 12 * 8);
    EXPECT_EQ(system.cy, 16);
    EXPECT_EQ(chosen.cx, 12 * 6);
    EXPECT_EQ(chosen.cy, 11);
    EXPECT_EQ(metrics.tmHeight, 11);
    EXPECT_LT(chosenInk.x, chosen.cx);
    EXPECT_LT(chosenInk.y, chosen.cy);
    // Ink at or beyond pixel 72 shows that selecting the font changed the drawing too, not just
    // the measured extent.
    EXPECT_GE(systemInk.x, chosen.cx) << "the System font's ink reaches past the dialog font's extent";
    // The old objects go back first, because a bitmap still selected into a context cannot be
    // deleted.
    SelectObject(canvas, oldFont);
    SelectObject(canvas, oldBitmap);
    DeleteObject(surface);
    DeleteDC(canvas);

    // The system owns the font: another dialog of the same template font shares it,
    // and a caller's DeleteObject leaves it for the windows using it.
    HWND second = CreateDialogParamW(library_, MAKEINTRESOURCEW(100), nullptr, nullptr, 0);
    EXPECT_EQ(SendMessageW(second, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    DeleteObject(font);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    DestroyWindow(second);
    DestroyWindow(dialog);
    // A template without a FONT line leaves the font null: the System font.
    HWND plain = CreateDialogParamW(library_, MAKEINTRESOURCEW(101), nullptr, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(SendMessageW(plain, WM_GETFONT, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(plain, 10, WM_GETFONT, 0, 0), 0);
    DestroyWindow(plain);
}

TEST_F(Dialogs, ModalDialogEndsWithTheRespondersClickOrWithOk) {
    HWND owner = MakeOwner();
    // One answer is queued for two dialogs. The first takes it, and the second finds none and ends
    // with OK.
    QvexAnswerDialog(IDYES);
    EXPECT_EQ(DialogBoxParamW(library_, MAKEINTRESOURCEW(101), owner, RecordingDialogProc, 0), IDYES);
    EXPECT_EQ(DialogBoxParamW(library_, MAKEINTRESOURCEW(101), owner, RecordingDialogProc, 0), IDOK);
    // An action types like a user and clicks Cancel; the owner is disabled meanwhile.
    bool ownerDisabled = false;
    std::u16string typed;
    // The action runs inside the DialogBoxParamW call below, so capturing these locals by
    // reference is valid. It copies the text out because the dialog no longer exists when the
    // checks run.
    QvexAnswerWith(QvexModalKind::Dialog, [&](HWND dialog) {
        ownerDisabled = !IsWindowEnabled(owner);
        SetFocus(GetDlgItem(dialog, 10));
        QvexTypeText(u"abc");
        WCHAR text[8];
        GetDlgItemTextW(dialog, 10, text, 8);
        typed = text;
        // The click reaches RecordingDialogProc as a BN_CLICKED command, which ends the dialog
        // with IDCANCEL.
        QvexClick(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(DialogBoxParamW(library_, MAKEINTRESOURCEW(101), owner, RecordingDialogProc, 0), IDCANCEL);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(typed, u"abc");
    EXPECT_TRUE(IsWindowEnabled(owner));
    std::vector<QvexModalRun> runs = QvexModalRunsOf(QvexModalKind::Dialog);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].templateId, 101u);
    EXPECT_EQ(runs[0].caption, u"Question");
    EXPECT_EQ(runs[0].owner, owner);
    EXPECT_EQ(runs[0].answer, IDYES);
    EXPECT_EQ(runs[1].answer, IDOK);
    EXPECT_EQ(QvexWindowCount(), 5u);  // the owner and its controls only
    // The library has no template 999, so the call fails with -1 instead of running a dialog. It
    // comes after the runs were read, and so does not affect their count.
    EXPECT_EQ(DialogBoxParamW(library_, MAKEINTRESOURCEW(999), owner, RecordingDialogProc, 0), -1);
}

TEST_F(Dialogs, EnterAndEscapeGiveTheDefaultButtonAndCancel) {
    // Queued actions are used in order: Enter goes to the first dialog and Escape to the second.
    QvexAnswerWith(QvexModalKind::Dialog, [](HWND) { QvexPressKey(VK_RETURN); });
    QvexAnswerWith(QvexModalKind::Dialog, [](HWND) { QvexPressKey(VK_ESCAPE); });
    EXPECT_EQ(DialogBoxParamW(library_, MAKEINTRESOURCEW(101), nullptr, RecordingDialogProc, 0), IDOK);
    EXPECT_EQ(DialogBoxParamW(library_, MAKEINTRESOURCEW(101), nullptr, RecordingDialogProc, 0), IDCANCEL);
}

TEST_F(Dialogs, MessageBoxesAreRecordedAndAnsweredWithTheirDefaultButton) {
    struct {
        UINT style;
        INT answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_OKCANCEL | MB_ICONWARNING, IDOK},
                 {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                 {MB_YESNO, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}};
    HWND owner = MakeOwner();
    // Nothing is queued here, so each box answers with the button its style makes the default.
    // With MB_YESNO, for example, MB_DEFBUTTON2 picks the second button, No.
    for (const auto& c : cases) EXPECT_EQ(MessageBoxW(owner, u"Text", u"Caption", c.style), c.answer) << c.style;
    QvexAnswerMessageBox(IDNO);
    EXPECT_EQ(MessageBoxW(owner, u"Really?", u"Printer", MB_YESNO | MB_ICONWARNING), IDNO);
    std::vector<QvexModalRun> boxes = QvexModalRunsOf(QvexModalKind::MessageBox);
    ASSERT_EQ(boxes.size(), std::size(cases) + 1);
    EXPECT_EQ(boxes.back().text, u"Really?");
    EXPECT_EQ(boxes.back().caption, u"Printer");
    EXPECT_EQ(boxes.back().style, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(boxes.back().owner, owner);
    EXPECT_EQ(boxes.back().answer, IDNO);
    // Without an owner the active window owns the box.
    SetActiveWindow(owner);
    MessageBoxW(nullptr, u"x", nullptr, MB_OK);
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).back().owner, owner);
    // A null caption is recorded as "Error".
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::MessageBox).back().caption, u"Error");
}

TEST_F(Dialogs, MessagesPostedBeforeABoxAreDispatchedBeforeItAnswers) {
    HWND window = CreateDialogParamW(library_, MAKEINTRESOURCEW(101), nullptr, RecordingDialogProc, 0);
    // Removes the messages of the dialog's own creation, leaving only what arrives from here on.
    Messages().clear();
    PostMessageW(window, WM_APP + 1, 0, 0);
    bool seenFirst = false;
    // The check runs while the box is open, so it tells dispatch before the answer from dispatch
    // after it. It presses nothing, and the box still ends with its default, OK.
    QvexAnswerWith(QvexModalKind::MessageBox, [&](HWND) { seenFirst = IndexOf(WM_APP + 1) != SIZE_MAX; });
    EXPECT_EQ(MessageBoxW(window, u"Question", u"Printer", MB_OKCANCEL), IDOK);
    EXPECT_TRUE(seenFirst);
}

TEST_F(Dialogs, PopupMenuCommandIsPostedOrReturned) {
    HWND owner = MakeOwner();
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 20004, u"What's This?"));
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, 20005, u"Greyed"));
    QvexAnswerMenu(20004);
    // Without TPM_RETURNCMD the result says only that the call succeeded, and the chosen id
    // arrives as a posted WM_COMMAND. With the flag, the id is the return value.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr));
    MSG message;
    // PM_REMOVE empties the queue of this command, so the later failing peek proves that none of
    // the three following calls posted one.
    ASSERT_TRUE(PeekMessageW(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(message.wParam), 20004);
    QvexAnswerMenu(20004);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 20004);
    QvexAnswerMenu(20005);  // greyed: nothing is chosen
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 10, 10, 0, owner, nullptr));  // unanswered: nothing
    EXPECT_FALSE(PeekMessageW(&message, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    std::vector<QvexModalRun> menus = QvexModalRunsOf(QvexModalKind::Menu);
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[0].answer, 20004);
    EXPECT_EQ(menus[2].answer, 0);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
}

}  // namespace
