// Scripted mouse and keyboard: hit testing through transparent statics, HTERROR
// presses that beep and go nowhere, capture, double clicks inside and outside the
// double-click time, context menus, help on F1, and focus changes.

#include "tests/platform/user_fixture.h"

namespace {

using UserInput = UserTest;

// Plays scripted mouse and key input into windows whose procedure records what they receive, then
// checks which window got each message. A press is routed by hit testing unless a window holds the
// capture, and the tests tell the cases apart by counting messages at both the child and its
// parent. Pending messages are pumped and Seen is cleared before the input that is judged, so that
// what creation sent is not counted. HitTestAnswer is shared by all windows using RecordingProc;
// the fixture resets it before each test.
TEST_F(UserInput, APlainStaticLetsTheClickThroughToTheDialog) {
    HWND dialog = MakeDialog();
    HWND label = MakeControl(dialog, u"STATIC", SS_LEFT, 10, {10, 10, 110, 30}, u"Label");
    HWND notifying = MakeControl(dialog, u"STATIC", SS_NOTIFY, 11, {10, 40, 110, 60}, u"Link");
    QvexPumpMessages();
    Seen().clear();
    QvexClick(label);
    EXPECT_EQ(CountSeen(dialog, WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(CountSeen(dialog, WM_LBUTTONUP), 1u);
    // WindowFromPoint must agree with the click: a point inside the label's rectangle belongs to
    // the dialog behind it.
    POINT screen{15, 15};
    ClientToScreen(label, &screen);
    EXPECT_EQ(WindowFromPoint(screen), dialog);

    Seen().clear();
    // SS_NOTIFY makes the static take the press itself, so the dialog sees no button message and
    // gets STN_CLICKED instead.
    QvexClick(notifying);
    EXPECT_EQ(CountSeen(dialog, WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(Notifications(dialog, 11), (std::vector<WORD>{STN_CLICKED}));
}

TEST_F(UserInput, AHitTestErrorBeepsAndDropsThePress) {
    HWND dialog = MakeDialog();
    HWND blocked = MakeControl(dialog, u"Recorder", 0, 1, {10, 10, 60, 60});
    QvexPumpMessages();
    HitTestAnswer() = HTERROR;
    Seen().clear();
    QvexClick(blocked);
    EXPECT_EQ(QvexBeeps().size(), 1u);
    EXPECT_EQ(CountSeen(blocked, WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(CountSeen(dialog, WM_LBUTTONDOWN), 0u);
    // With an ordinary answer the same click arrives, and the beep count stays at 1, so the beep
    // came from HTERROR alone.
    HitTestAnswer() = HTCLIENT;
    QvexClick(blocked);
    EXPECT_EQ(CountSeen(blocked, WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(QvexBeeps().size(), 1u);
}

TEST_F(UserInput, DisabledWindowsGetNoMouseMessages) {
    HWND dialog = MakeDialog();
    HWND child = MakeControl(dialog, u"Recorder", WS_DISABLED, 1, {10, 10, 60, 60});
    QvexPumpMessages();
    Seen().clear();
    QvexClick(child);
    EXPECT_EQ(CountSeen(child, WM_LBUTTONDOWN), 0u);
    // The press is not handed on to the enabled parent either; it is lost altogether.
    EXPECT_EQ(CountSeen(dialog, WM_LBUTTONDOWN), 0u);
}

TEST_F(UserInput, TheCaptureTakesEveryMouseMessage) {
    HWND dialog = MakeDialog();
    HWND left = MakeControl(dialog, u"Recorder", 0, 1, {0, 0, 50, 50});
    HWND right = MakeControl(dialog, u"Recorder", 0, 2, {100, 0, 150, 50});
    QvexPumpMessages();
    SetCapture(left);
    EXPECT_EQ(GetCapture(), left);
    Seen().clear();
    // The point is 10 into the right window, which starts at 100, so the left window, starting at
    // 0, is told x = 110. A captured position may lie outside the window that receives it.
    QvexClick(right, 10, 10);
    EXPECT_EQ(CountSeen(right, WM_LBUTTONDOWN), 0u);
    ASSERT_EQ(CountSeen(left, WM_LBUTTONDOWN), 1u);
    for (const SeenMessage& m : Seen()) {
        if (m.window == left && m.message == WM_LBUTTONDOWN) {
            EXPECT_EQ(GET_X_LPARAM(m.lParam), 110);  // left's coordinates
        }
    }
    EXPECT_EQ(CountSeen(left, WM_SETCURSOR), 0u);
    // The window that loses the capture is told once, and from then on the position under the
    // mouse decides again.
    ReleaseCapture();
    EXPECT_EQ(CountSeen(left, WM_CAPTURECHANGED), 1u);
    QvexClick(right);
    EXPECT_EQ(CountSeen(right, WM_LBUTTONDOWN), 1u);
}

TEST_F(UserInput, DoubleClicksComeOnlyWithinTheDoubleClickTime) {
    HWND dialog = MakeDialog();
    QvexPumpMessages();
    // The two gaps lie on either side of the double-click time.
    struct {
        DWORD gap;
        size_t doubles;
    } cases[] = {{400, 1}, {600, 0}};
    for (auto c : cases) {
        Seen().clear();
        QvexClick(dialog);
        QvexAdvanceClock(c.gap);
        QvexClick(dialog);
        EXPECT_EQ(CountSeen(dialog, WM_LBUTTONDBLCLK), c.doubles) << c.gap;
        // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of
        // WM_LBUTTONDOWN: 2 - 1 = 1 plain press for the short gap, two for the long one.
        EXPECT_EQ(CountSeen(dialog, WM_LBUTTONDOWN), 2 - c.doubles) << c.gap;
        // Keeps the next case's first click from pairing with this one's last.
        QvexAdvanceClock(1000);
    }
}

TEST_F(UserInput, ARightClickAsksForTheContextMenuThroughTheParent) {
    HWND dialog = MakeDialog();
    HWND child = MakeControl(dialog, u"Recorder", 0, 1, {10, 10, 60, 60});
    QvexPumpMessages();
    Seen().clear();
    QvexRightClick(child);
    EXPECT_EQ(CountSeen(child, WM_RBUTTONUP), 1u);
    // The child's default handling turns the button's release into WM_CONTEXTMENU and passes that
    // up to the parent. wParam still names the child, so the parent can tell where the click was.
    EXPECT_EQ(CountSeen(child, WM_CONTEXTMENU), 1u);
    ASSERT_EQ(CountSeen(dialog, WM_CONTEXTMENU), 1u);
    for (const SeenMessage& m : Seen()) {
        if (m.window == dialog && m.message == WM_CONTEXTMENU) {
            EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), child);
        }
    }
}

HELPINFO helpSeen;
// Copies the structure while the message is being handled, since the pointer in lParam need not
// stay valid afterwards, and then records the message as usual.
LRESULT HelpRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HELP) helpSeen = *reinterpret_cast<HELPINFO*>(lParam);
    return RecordingProc(window, message, wParam, lParam);
}

TEST_F(UserInput, F1AsksTheDialogForHelpOnTheFocusControl) {
    HWND dialog = MakeDialog();
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HelpRecorder));
    HWND edit = MakeControl(dialog, u"EDIT", 0, 1234, {10, 10, 100, 30});
    SetFocus(edit);
    // Clears the shared record so that an earlier result cannot satisfy the checks.
    helpSeen = {};
    QvexPressKey(VK_F1);
    EXPECT_EQ(helpSeen.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(helpSeen.iCtrlId, 1234);
    EXPECT_EQ(helpSeen.hItemHandle, edit);
}

TEST_F(UserInput, FocusMovesWithKillAndSetFocusMessages) {
    HWND dialog = MakeDialog();
    HWND first = MakeControl(dialog, u"EDIT", 0, 1, {10, 10, 100, 30});
    HWND second = MakeControl(dialog, u"BUTTON", BS_PUSHBUTTON, 2, {10, 40, 100, 60});
    SetFocus(first);
    EXPECT_EQ(GetFocus(), first);
    // Giving a child the focus makes its top-level window the active one.
    EXPECT_EQ(GetActiveWindow(), dialog);
    Seen().clear();
    QvexClick(second);  // a button takes the focus when pressed
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(Notifications(dialog, 1), (std::vector<WORD>{EN_KILLFOCUS}));
    EXPECT_EQ(Notifications(dialog, 2), (std::vector<WORD>{BN_CLICKED}));
    // The click has ended with a release, so the button must not read as held, and the cursor
    // stays where the click was made.
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    POINT cursor;
    GetCursorPos(&cursor);
    RECT rect;
    GetWindowRect(second, &rect);
    EXPECT_TRUE(PtInRect(&rect, cursor));
}

TEST_F(UserInput, TheClassCursorIsSetOverTheClientArea) {
    HWND dialog = MakeDialog();
    HWND edit = MakeControl(dialog, u"EDIT", 0, 1, {10, 10, 100, 30});
    QvexClick(edit);
    // System cursors are shared, so loading one again gives the same handle and the two can be
    // compared.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
    // This point lies clear of the edit, so the arrow registered with the dialog's class must
    // replace the I-beam.
    QvexClick(dialog, 300, 200);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_NE(LoadCursorW(nullptr, IDC_WAIT), nullptr);
}

}  // namespace
