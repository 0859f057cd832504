// ANSI text on the clipboard: movable blocks locked and counted, CF_TEXT put and
// read as Unicode (and back) in the system code page, double-byte text included.

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/heap.h"
#include "tests/platform/user_fixture.h"

namespace {

using ClipboardText = UserTest;

// A movable block holding `bytes` and a terminator.
HGLOBAL MovableText(const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    char* at = static_cast<char*>(GlobalLock(block));
    std::memcpy(at, bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(block);
    return block;
}

TEST(MovableMemory, LocksAreCountedAndTheHandleIsNotTheAddress) {
    HGLOBAL block = GlobalAlloc(GHND, 10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 10u);
    auto* first = static_cast<BYTE*>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(static_cast<void*>(first), block);
    EXPECT_EQ(first[9], 0);  // zero-filled
    EXPECT_EQ(GlobalLock(block), first);
    EXPECT_TRUE(GlobalUnlock(block));  // still locked once
    SetLastError(123);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFree(block), nullptr);
    // A freed handle is refused, never followed.
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), block);
}

TEST_F(ClipboardText, AnsiTextIsPastedAndUnicodeTextIsReadAsAnsi) {
    struct {
        UINT codePage;
        std::string ansi;
        std::u16string wide;
    } cases[] = {
        {1252, "Caf\xE9 \x80", u"Caf\u00E9 \u20AC"},
        // Lead bytes 0x83 and 0x88: katakana and a kanji, then an ASCII letter.
        {932, "\x83\x65\x83\x58\x88\x9F" "A", u"\u30C6\u30B9\u4E9C" "A"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QvexSetAnsiCodePage(c.codePage));
        HWND dialog = MakeDialog();
        HWND edit = MakeControl(dialog, u"EDIT", 0, 1, {10, 10, 200, 30});
        ASSERT_TRUE(OpenClipboard(dialog));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_NE(SetClipboardData(CF_TEXT, MovableText(c.ansi)), nullptr);
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        ASSERT_TRUE(CloseClipboard());
        SendMessageW(edit, WM_PASTE, 0, 0);
        WCHAR text[32];
        GetWindowTextW(edit, text, 32);
        EXPECT_EQ(std::u16string(text), c.wide) << c.codePage;

        // The other way: Unicode text copied from the box, read back as ANSI bytes.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, WM_COPY, 0, 0);
        ASSERT_TRUE(OpenClipboard(dialog));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        HANDLE ansi = GetClipboardData(CF_TEXT);
        ASSERT_NE(ansi, nullptr);
        auto* bytes = static_cast<const char*>(GlobalLock(ansi));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(bytes), c.ansi) << c.codePage;
        GlobalUnlock(ansi);
        ASSERT_TRUE(CloseClipboard());
        DestroyWindow(dialog);
    }
}

TEST_F(ClipboardText, NoTextOnTheClipboardAnswersNoBlock) {
    HWND dialog = MakeDialog();
    ASSERT_TRUE(OpenClipboard(dialog));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(GlobalLock(GetClipboardData(CF_TEXT)), nullptr);
    ASSERT_TRUE(CloseClipboard());
}

}  // namespace
