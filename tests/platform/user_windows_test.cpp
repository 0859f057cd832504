// Windows and classes: creation and destruction messages, handles that are never
// reused, z-order, window longs and dialog slots, subclassing, geometry and reset.

#include "tests/platform/user_fixture.h"

namespace {

using UserWindows = UserTest;

// These two are globals because a window procedure is a plain function and can't capture a test's
// locals. ASubclassPassesOnWhatItDoesNotHandle fills savedProc and clears subclassSaw before it
// checks anything.
WNDPROC savedProc = nullptr;
std::vector<UINT> subclassSaw;

// A subclass that answers WM_USER itself and passes everything else on.
LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the choice below, so an answered WM_USER shows up in the list as well as the
    // messages passed on.
    subclassSaw.push_back(message);
    if (message == WM_USER) return 42;
    return CallWindowProcW(savedProc, window, message, wParam, lParam);
}

TEST_F(UserWindows, CreationAndDestructionSendTheirMessagesInOrder) {
    HWND dialog = MakeDialog();
    ASSERT_NE(dialog, nullptr);
    HWND child = MakeControl(dialog, u"Recorder", 0, 7, {10, 10, 50, 30});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), dialog);
    EXPECT_EQ(GetDlgItem(dialog, 7), child);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    std::vector<std::pair<HWND, UINT>> order;
    // Seen() holds other messages too, so only the creation pair is kept and the comparison
    // depends on nothing but its order.
    for (const SeenMessage& m : Seen())
        if (m.message == WM_NCCREATE || m.message == WM_CREATE) order.push_back({m.window, m.message});
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                         {dialog, WM_NCCREATE}, {dialog, WM_CREATE}, {child, WM_NCCREATE}, {child, WM_CREATE}}));

    // Drops the creation messages so that the second list starts with the destruction.
    Seen().clear();
    ASSERT_TRUE(DestroyWindow(dialog));
    order.clear();
    for (const SeenMessage& m : Seen())
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.push_back({m.window, m.message});
    // WM_DESTROY runs from the parent down, while WM_NCDESTROY comes back up: the child's is
    // finished before the dialog's.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                         {dialog, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {dialog, WM_NCDESTROY}}));
    EXPECT_FALSE(IsWindow(child));
    // Zero is also a valid window long, so the last error is cleared first and then tells a
    // failure from a stored 0.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(dialog, GWL_STYLE), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // A new window must not take the value of either destroyed handle, or a stale handle would
    // quietly name the wrong window.
    HWND again = MakeDialog();
    EXPECT_NE(again, dialog);
    EXPECT_NE(again, child);
}

TEST_F(UserWindows, CreationFailuresAnswerNullWithTheReason) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, Instance(), nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // WS_CHILD needs a parent and none is given, so the known class BUTTON fails for a different
    // reason than the unknown class above.
    EXPECT_EQ(CreateWindowExW(0, u"BUTTON", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, Instance(), nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    // A parent that did exist but is already destroyed counts as an invalid handle, not as no
    // parent.
    HWND gone = MakeDialog();
    DestroyWindow(gone);
    EXPECT_EQ(MakeControl(gone, u"BUTTON", 0, 1, {0, 0, 1, 1}), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The one window that was created is destroyed again, and the refused creations must not leave
    // a half-made window in the count.
    EXPECT_EQ(QvexWindowCount(), 0u);
}

TEST_F(UserWindows, ChildrenKeepZOrderAndMoveAfterAGivenWindow) {
    HWND dialog = MakeDialog();
    HWND a = MakeControl(dialog, u"STATIC", 0, 1, {0, 0, 10, 10});
    HWND b = MakeControl(dialog, u"STATIC", 0, 2, {0, 0, 10, 10});
    HWND c = MakeControl(dialog, u"STATIC", 0, 3, {0, 0, 10, 10});
    // GW_CHILD answers the top child. The first one created is on top and later ones go below it,
    // giving a, b, c.
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    // The second argument is the window to be placed behind, so a, b, c becomes b, c, a.
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros count for nothing.
    ASSERT_TRUE(SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
    // For a WS_POPUP window the parent argument names an owner. GetParent answers that owner too,
    // although the popup is not among the dialog's children.
    HWND popup = CreateWindowExW(0, u"Recorder", u"Owned", WS_POPUP, 0, 0, 10, 10, dialog, nullptr, Instance(), nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), dialog);
    EXPECT_EQ(GetParent(popup), dialog);
    // The class was given as Recorder, so this lookup also shows that class names match without
    // regard to case.
    EXPECT_EQ(FindWindowW(u"recorder", u"Owned"), popup);
    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(popup));  // owned windows go with their owner
}

TEST_F(UserWindows, WindowLongsAndDialogSlots) {
    HWND dialog = MakeDialog();
    // SetWindowLongPtrW answers the previous value, so 0 here means the slot started empty and not
    // that the call failed.
    EXPECT_EQ(SetWindowLongPtrW(dialog, DWLP_USER, 0x1234), 0);
    EXPECT_EQ(SetWindowLongPtrW(dialog, DWLP_MSGRESULT, -7), 0);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 0x1234);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_MSGRESULT), -7);
    // GWLP_USERDATA is a slot apart from DWLP_USER: it still reads 0 before this write, although
    // DWLP_USER already holds 0x1234.
    EXPECT_EQ(SetWindowLongPtrW(dialog, GWLP_USERDATA, 99), 0);
    EXPECT_EQ(GetWindowLongPtrW(dialog, GWLP_USERDATA), 99);
    HWND button = MakeControl(dialog, u"BUTTON", BS_PUSHBUTTON, 5, {0, 0, 10, 10});
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(button, DWLP_USER), 0);  // a control has no dialog slots
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(GetWindowLongPtrW(button, GWLP_ID), 5);
    EXPECT_TRUE(GetWindowLongPtrW(button, GWL_STYLE) & WS_CHILD);
}

TEST_F(UserWindows, ASubclassPassesOnWhatItDoesNotHandle) {
    HWND dialog = MakeDialog();
    HWND edit = MakeControl(dialog, u"EDIT", 0, 3, {0, 0, 80, 20}, u"abc");
    // The swap returns the procedure that was in force. It has to be kept, because SubclassProc
    // hands every message except WM_USER to it.
    savedProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    subclassSaw.clear();
    EXPECT_EQ(SendMessageW(edit, WM_USER, 0, 0), 42);
    EXPECT_EQ(GetWindowTextLengthW(edit), 3);  // through the saved procedure
    EXPECT_EQ(subclassSaw, (std::vector<UINT>{WM_USER, WM_GETTEXTLENGTH}));
    // The class keeps the original procedure, for putting subclassed windows back.
    WNDCLASSEXW info{};
    // Subclassing changes one window only, so the class must still report the procedure that the
    // swap returned. The lookup by Edit finds the class that GetClassNameW below reports as EDIT.
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"Edit", &info));
    EXPECT_EQ(info.lpfnWndProc, savedProc);
    WCHAR name[16];
    EXPECT_EQ(GetClassNameW(edit, name, 16), 4);
    EXPECT_EQ(std::u16string(name), u"EDIT");
}

TEST_F(UserWindows, TextsAndVisibilityAndEnabling) {
    HWND dialog = MakeDialog();
    HWND child = MakeControl(dialog, u"Recorder", 0, 1, {0, 0, 10, 10}, u"Hello");
    // Room for three characters and the terminator, so Hello is cut to Hel and the answer is 3,
    // the count without the terminator.
    WCHAR text[4];
    EXPECT_EQ(GetWindowTextW(child, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"Hel");
    ShowWindow(dialog, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child));  // hidden with its parent
    // ShowWindow answers the child's own earlier visible state. That is still set although the
    // hidden parent keeps the child from being seen, so the result is true.
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    ShowWindow(dialog, SW_SHOW);
    // Showing the parent doesn't bring back a child that was hidden by its own call.
    EXPECT_FALSE(IsWindowVisible(child));
    Seen().clear();
    // EnableWindow answers whether the window was disabled before: false on the first call, true
    // on the second.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_TRUE(EnableWindow(child, FALSE));  // already disabled: no second WM_ENABLE
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(CountSeen(child, WM_ENABLE), 1u);
}

TEST_F(UserWindows, GeometryFollowsFramesAndParents) {
    HWND dialog = MakeDialog();  // caption: frame 3, caption 23
    RECT client;
    GetClientRect(dialog, &client);
    // The sizes imply a 400 by 300 dialog: 400 less a frame of 3 on both sides is 394, and 300
    // less 6 of frame and 23 of caption is 271.
    EXPECT_EQ(client.right, 394);
    EXPECT_EQ(client.bottom, 271);
    HWND child = MakeControl(dialog, u"STATIC", 0, 1, {10, 20, 60, 40});
    RECT rect;
    GetWindowRect(child, &rect);
    // Screen position is dialog origin plus frame plus child offset: 100 + 3 + 10 = 113 across,
    // and 100 + 3 + 23 + 20 = 146 down.
    EXPECT_EQ(rect.left, 113);
    EXPECT_EQ(rect.top, 146);
    POINT point{5, 5};
    MapWindowPoints(child, dialog, &point, 1);
    // Mapping between two client areas adds only the child's offset: 5 + 10 = 15 and 5 + 20 = 25.
    // The dialog's frame and caption play no part.
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 25);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXHSCROLL), 17);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_WINDOW));
}

TEST_F(UserWindows, ResetLeavesNoWindowBehind) {
    HWND dialog = MakeDialog();
    MakeControl(dialog, u"EDIT", 0, 1, {0, 0, 10, 10});
    // A timer and a posted message are left pending on purpose, so that the reset has more than
    // windows to clear.
    SetTimer(dialog, 1, 100, nullptr);
    PostMessageW(dialog, WM_USER, 0, 0);
    EXPECT_EQ(QvexWindowCount(), 2u);
    QvexResetPlatform();
    EXPECT_EQ(QvexWindowCount(), 0u);
    EXPECT_FALSE(IsWindow(dialog));
    MSG message;
    // With no window filter the peek would find the posted WM_USER if the queue had outlived the
    // reset.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
