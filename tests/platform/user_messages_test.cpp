// Message queues and the virtual clock: posted order and filters, WM_PAINT and
// WM_TIMER after posted messages, repeating timers as the clock advances, waits
// that move the clock to scripted input, and a wait with nothing due failing.

#include "tests/platform/user_fixture.h"

namespace {

using UserMessages = UserTest;

// Posts one message to each of two dialogs in turn, a, b, a, so that a range filter, a window
// filter and the order across windows can be told apart.
TEST_F(UserMessages, PostedMessagesComeInOrderAndFiltersFindAWaitingOne) {
    HWND a = MakeDialog();
    HWND b = MakeDialog();
    PostMessageW(a, WM_USER + 1, 1, 0);
    PostMessageW(b, WM_USER + 2, 2, 0);
    PostMessageW(a, WM_USER + 3, 3, 0);
    MSG message;
    // A range that skips the first message finds the later one and leaves it there.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 2u);
    // WM_USER + 2 is still in range but was posted to b, so the window filter alone makes a's
    // WM_USER + 3 the answer.
    ASSERT_TRUE(PeekMessageW(&message, a, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 3u);
    std::vector<UINT> order;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) order.push_back(message.message);
    // All three must still be there, so neither peek above may have taken one. The list is exact,
    // so making the dialogs must leave nothing else in the queue.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
}

TEST_F(UserMessages, PaintComesOnlyWhenNoPostedMessageWaits) {
    HWND dialog = MakeDialog();
    // Empties the queue so that the paint seen below is the one asked for by InvalidateRect.
    QvexPumpMessages();
    InvalidateRect(dialog, nullptr, TRUE);
    // Posted after the invalidation and still delivered first: the paint gives way whatever the
    // order of the calls.
    PostMessageW(dialog, WM_USER, 0, 0);
    MSG message;
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_USER);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
    DispatchMessageW(&message);  // the default procedure validates
    RECT update;
    EXPECT_FALSE(GetUpdateRect(dialog, &update, FALSE));
    // WM_PAINT stands for a region that is still invalid, so removing the message does not end it.
    // Without the dispatch above this peek would find another one.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserMessages, ARepeatingTimerTicksAsTheClockAdvances) {
    HWND dialog = MakeDialog();
    ASSERT_EQ(SetTimer(dialog, 2, 100, nullptr), 2u);
    MSG message;
    // The filter leaves only the timer, whose first tick is due at 10100, while the clock still
    // reads 10000.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));  // peeking never moves the clock
    EXPECT_EQ(GetTickCount(), 10000u);
    QvexAdvanceClock(350);
    // Ticks fall at 100, 200 and 300 of the 350 milliseconds. The count comes from what the window
    // recorded, so advancing the clock also delivers the messages.
    EXPECT_EQ(CountSeen(dialog, WM_TIMER), 3u);
    EXPECT_EQ(GetTickCount(), 10350u);
    // Posted messages go before a due timer; GetMessageW waits for the next tick.
    PostMessageW(dialog, WM_USER, 0, 0);
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_USER);
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 2u);
    // The fourth tick is due 400 after the start, so the wait moves the clock only the missing 50,
    // from 10350 to 10400.
    EXPECT_EQ(GetTickCount(), 10400u);
    KillTimer(dialog, 2);
    // Drops the three ticks counted earlier; after the kill a further 1000 milliseconds must add
    // none.
    Seen().clear();
    QvexAdvanceClock(1000);
    EXPECT_EQ(CountSeen(dialog, WM_TIMER), 0u);
}

TEST_F(UserMessages, WaitingMovesTheClockToAScriptedRelease) {
    HWND dialog = MakeDialog();
    QvexPumpMessages();
    POINT inside{50, 50};
    // Scripted mouse input takes screen coordinates, while the message carries client ones, so the
    // x of 50 must come back in lParam at the end.
    ClientToScreen(dialog, &inside);
    QvexQueueMouse(QvexInputKind::LeftDown, inside.x, inside.y, 0);
    QvexQueueMouse(QvexInputKind::LeftUp, inside.x, inside.y, 250);
    MSG message;
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_LBUTTONDOWN);
    EXPECT_EQ(message.wParam, WPARAM{MK_LBUTTON});
    // WaitMessage moves the clock to the release at 250 but leaves the message in the queue, for
    // the GetMessageW below to take.
    ASSERT_TRUE(WaitMessage());
    EXPECT_EQ(GetTickCount(), 10250u);
    ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_LBUTTONUP);
    EXPECT_EQ(GET_X_LPARAM(message.lParam), 50);
}

TEST_F(UserMessages, KeysAreTranslatedIntoCharacters) {
    HWND dialog = MakeDialog();
    SetFocus(dialog);
    QvexPumpMessages();
    // Forgets what focusing and pumping recorded, since the last check counts from the start of
    // the record.
    Seen().clear();
    QvexPressKey('A');
    QvexPressKey(VK_F4);  // no character
    std::vector<UINT> keys;
    for (const SeenMessage& m : Seen())
        if (m.message == WM_KEYDOWN || m.message == WM_CHAR || m.message == WM_KEYUP) keys.push_back(m.message);
    EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    // This indexes the whole record, not the filtered keys, so nothing may be recorded between the
    // press and its character. The key code 'A' gives a small 'a' because Shift is not down.
    EXPECT_EQ(Seen()[1].wParam, WPARAM{'a'});
}

TEST_F(UserMessages, QuitEndsTheMessageLoop) {
    MakeDialog();
    PostQuitMessage(3);
    MSG message;
    // GetMessageW returns FALSE for WM_QUIT, which ends a usual loop, and wParam carries the exit
    // code.
    EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.wParam, 3u);
}

// A responder for an idle loop: context points to the caller's call counter. The first call posts
// a quit and returns TRUE, as something now waits; a later call returns FALSE, having nothing to
// offer.
BOOL PostCloseOnce(void* context) {
    auto* count = static_cast<int*>(context);
    if (++*count > 1) return FALSE;
    PostQuitMessage(0);
    return TRUE;
}

TEST_F(UserMessages, AnIdleLoopAsksItsResponder) {
    int calls = 0;
    QvexEnterModalLoop("the test dialog", PostCloseOnce, &calls);
    MSG message;
    EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
    // One call is enough: the quit it posted ends the wait, so the loop has no reason to ask
    // again.
    EXPECT_EQ(calls, 1);
    QvexLeaveModalLoop();
}

using UserMessagesDeathTest = UserTest;

TEST_F(UserMessagesDeathTest, ALoopThatWouldWaitForeverFailsNamingIt) {
    // The threadsafe style starts the test binary afresh for each death check and runs this test
    // up to that statement, which avoids forking a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MakeDialog();
    QvexPumpMessages();
    // With no responder, timer or scripted input, nothing can ever end the wait.
    QvexEnterModalLoop("the settings dialog", nullptr, nullptr);
    MSG message;
    EXPECT_DEATH(GetMessageW(&message, nullptr, 0, 0), "GetMessageW in the settings dialog would wait forever");
    QvexLeaveModalLoop();
    // After leaving the modal loop the failure names the thread's own loop, so the dialog's name
    // must not linger.
    EXPECT_DEATH(WaitMessage(), "WaitMessage in the thread's message loop would wait forever");
}

}  // namespace
