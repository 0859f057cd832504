// Threads and the clipboard: windows belong to the thread that made them and
// their posted messages wait in that thread's queue; text moves between edits
// through the clipboard, but never out of a password edit.

#include <cstring>
#include <thread>

#include "platform/heap.h"
#include "tests/platform/user_fixture.h"

namespace {

using UserThreadsAndClipboard = UserTest;

TEST_F(UserThreadsAndClipboard, EachThreadHasItsOwnQueue) {
    HWND mine = MakeDialog();
    HWND theirs = nullptr;
    std::vector<UINT> theySaw;
    // The worker makes its window and drains its queue on its own thread. It writes to this test's
    // variables by reference, so they may be read only after the join.
    std::thread worker([&] {
        theirs = CreateWindowExW(0, u"Recorder", u"Worker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, Instance(), nullptr);
        PostMessageW(theirs, WM_USER + 7, 0, 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) theySaw.push_back(message.message);
    });
    worker.join();
    EXPECT_EQ(theySaw, (std::vector<UINT>{WM_USER + 7}));
    // The window outlives the thread that made it here, so it can still be posted to and asked
    // about.
    ASSERT_TRUE(IsWindow(theirs));
    PostMessageW(theirs, WM_USER + 8, 0, 0);
    PostMessageW(mine, WM_USER + 9, 0, 0);
    MSG message;
    std::vector<UINT> iSaw;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) iSaw.push_back(message.message);
    EXPECT_EQ(iSaw, (std::vector<UINT>{WM_USER + 9}));  // the worker's message waits in its own queue
    // Clears the error so that the code checked below can only come from the refused SetTimer.
    SetLastError(0);
    EXPECT_EQ(SetTimer(theirs, 1, 100, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_WINDOW_OF_OTHER_THREAD);
    // Only the owning thread may destroy a window, so this call fails as the timer did.
    EXPECT_FALSE(DestroyWindow(theirs));
}

TEST_F(UserThreadsAndClipboard, TextMovesBetweenEditsButNotOutOfAPasswordEdit) {
    HWND dialog = MakeDialog();
    HWND from = MakeControl(dialog, u"EDIT", 0, 1, {10, 10, 200, 30}, u"Tray 2");
    HWND to = MakeControl(dialog, u"EDIT", 0, 2, {10, 40, 200, 60});
    HWND secret = MakeControl(dialog, u"EDIT", ES_PASSWORD, 3, {10, 70, 200, 90}, u"pin");
    // The range 0 to -1 selects the whole text, and WM_COPY takes the selection.
    SendMessageW(from, EM_SETSEL, 0, -1);
    SendMessageW(from, WM_COPY, 0, 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    SendMessageW(to, WM_PASTE, 0, 0);
    WCHAR text[16];
    GetWindowTextW(to, text, 16);
    EXPECT_EQ(std::u16string(text), u"Tray 2");
    // One paste sends each notification once, EN_UPDATE before EN_CHANGE.
    EXPECT_EQ(Notifications(dialog, 2), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));

    SendMessageW(secret, EM_SETSEL, 0, -1);
    SendMessageW(secret, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(dialog));
    auto* block = static_cast<const WCHAR*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)));
    ASSERT_NE(block, nullptr);
    // The copy from the password edit must leave the clipboard alone, so the earlier text is still
    // there rather than "pin".
    EXPECT_EQ(std::u16string(block), u"Tray 2");
    EXPECT_FALSE(OpenClipboard(dialog));  // already open
    // Emptying is allowed because this test holds the clipboard open. The block read above must
    // not be used after this.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    CloseClipboard();
    SetLastError(0);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    // The clipboard is empty as well as closed, so the null alone proves little; the error code
    // shows that closing is the reason.
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
}

TEST_F(UserThreadsAndClipboard, PictureStaticsKeepTheirImage) {
    HWND dialog = MakeDialog();
    HWND picture = MakeControl(dialog, u"STATIC", SS_BITMAP, 4, {0, 0, 32, 32}, u"#7006");
    EXPECT_EQ(GetWindowTextLengthW(picture), 0);  // the name names a resource, not a text
    // A made-up handle is enough, since the control is only asked to store it and give it back.
    HANDLE image = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x5000));
    // The result is the image held before, and 0 means there was none.
    EXPECT_EQ(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)), 0);
    EXPECT_EQ(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(image));
}

}  // namespace
