// The caret keys of the edit as the user presses them: line by line through a
// multi-line edit at the same column, to the line's and the text's ends, Shift
// extending the selection, the view following the caret; and the lines the keys
// move through are the lines the edit draws.

#include <string>
#include <vector>

#include "platform/controls_edit_lines.h"
#include "platform/wingdi.h"
#include "tests/platform/user_fixture.h"

namespace {

using EditCaretKeys = UserTest;

// Presses `key` with Shift and Ctrl held as asked, as the user does.
void Press(UINT key, bool shift, bool control) {
    if (shift) QvexQueueKey(QvexInputKind::KeyDown, VK_SHIFT);
    if (control) QvexQueueKey(QvexInputKind::KeyDown, VK_CONTROL);
    QvexPressKey(key);
    if (control) QvexQueueKey(QvexInputKind::KeyUp, VK_CONTROL);
    if (shift) QvexQueueKey(QvexInputKind::KeyUp, VK_SHIFT);
    QvexAdvanceClock(0);
}

// Lines: "First line of text" 0-18, "Short" 20-25, "" 27, "The fourth line is
// longest" 29-55, "End" 57-60.
constexpr const char16_t* kText = u"First line of text\r\nShort\r\n\r\nThe fourth line is longest\r\nEnd";

TEST_F(EditCaretKeys, CaretKeysMoveThroughTheLinesAndShiftExtendsTheSelection) {
    HWND dialog = MakeDialog();
    HWND edit = MakeControl(dialog, u"EDIT", ES_MULTILINE | WS_VSCROLL | WS_BORDER, 50, {10, 10, 370, 200}, kText);
    SetFocus(edit);
    struct {
        DWORD caret;
        UINT key;
        bool shift, control;
        DWORD selStart, selEnd;
    } cases[] = {
        {7, VK_DOWN, false, false, 25, 25},     // "Short" is shorter: its end
        {25, VK_UP, false, false, 5, 5},        // the same column above
        {33, VK_UP, false, false, 27, 27},      // onto the empty line
        {27, VK_DOWN, false, false, 29, 29},    // from the empty line: the next line's start
        {3, VK_UP, false, false, 3, 3},         // nothing above the first line
        {58, VK_DOWN, false, false, 58, 58},    // nothing below the last
        {33, VK_HOME, false, false, 29, 29},
        {33, VK_END, false, false, 55, 55},
        {33, VK_HOME, false, true, 0, 0},       // Ctrl+Home: the text's start
        {33, VK_END, false, true, 60, 60},      // Ctrl+End: its end
        {18, VK_RIGHT, false, false, 20, 20},   // a line end is stepped over whole
        {20, VK_LEFT, false, false, 18, 18},
        {33, VK_DOWN, true, false, 33, 60},     // Shift+Down: selected to "End"'s end
        {33, VK_UP, true, false, 27, 33},
        {33, VK_HOME, true, true, 0, 33},       // Shift+Ctrl+Home: selected to the start
        {40, VK_LEFT, true, false, 39, 40},
    };
    for (const auto& c : cases) {
        SendMessageW(edit, EM_SETSEL, c.caret, c.caret);
        Press(c.key, c.shift, c.control);
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, c.selStart) << "caret " << c.caret << " key " << c.key << (c.shift ? " shift" : "")
                                     << (c.control ? " ctrl" : "");
        EXPECT_EQ(end, c.selEnd) << "caret " << c.caret << " key " << c.key << (c.shift ? " shift" : "")
                                 << (c.control ? " ctrl" : "");
    }

    // A second Shift+Down from the selection's caret end extends it further.
    SendMessageW(edit, EM_SETSEL, 3, 3);
    Press(VK_DOWN, true, false);
    Press(VK_DOWN, true, false);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 3u);
    EXPECT_EQ(end, 27u);
}

// In a box that shows a few of forty lines, the caret keys keep the caret's line
// in view, scrolling the least that shows it.
TEST_F(EditCaretKeys, TheViewFollowsTheCaret) {
    HWND dialog = MakeDialog();
    std::u16string text;
    for (int line = 0; line < 40; ++line) text += u"Setting line\r\n";
    HWND edit = MakeControl(dialog, u"EDIT", ES_MULTILINE | WS_VSCROLL | WS_BORDER, 51, {10, 10, 210, 80}, text.c_str());
    SetFocus(edit);
    const auto first = [&] { return static_cast<INT>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); };
    SendMessageW(edit, EM_SETSEL, 0, 0);
    Press(VK_END, false, true);
    const INT bottom = first();
    EXPECT_GT(bottom, 30) << "Ctrl+End shows the last line";
    Press(VK_UP, false, false);
    EXPECT_EQ(first(), bottom) << "the line above is still in view";
    for (int i = 0; i < 10; ++i) Press(VK_UP, false, false);
    EXPECT_EQ(first(), 40 - 11) << "the caret's line is the first in view";
    Press(VK_HOME, false, true);
    EXPECT_EQ(first(), 0);
    Press(VK_DOWN, false, false);
    EXPECT_EQ(first(), 0);
}

// The lines the caret moves through break where the drawing breaks the text:
// after the last space that fits, a longer word whole, tabs and line ends kept.
TEST_F(EditCaretKeys, LinesBreakAsTheDrawingBreaksThem) {
    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    struct {
        const char16_t* text;
        INT fit;
        std::vector<size_t> starts;
    } cases[] = {
        {u"alpha beta gamma", 11, {0, 11}},
        {u"alpha beta gamma", 5, {0, 6, 11}},
        {u"an_unbroken_word here", 6, {0, 17}},
        {u"tab\there and more", 10, {0, 4, 13}},
        {u"one\r\ntwo\nthree\r\n", 20, {0, 5, 9, 16}},
        {u"", 5, {0}},
        {u"spaces      ", 6, {0, 12}},
    };
    for (const auto& c : cases) {
        const std::u16string text(c.text);
        std::vector<size_t> starts;
        for (const EditLine& line : QvexEditLines(text, c.fit)) starts.push_back(line.start);
        EXPECT_EQ(starts, c.starts) << std::string(text.begin(), text.end()) << " at " << c.fit;
        RECT box{0, 0, c.fit * metrics.tmAveCharWidth, 1000};
        DrawTextW(dc, text.c_str(), static_cast<INT>(text.size()), &box,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        EXPECT_EQ(static_cast<size_t>(box.bottom / metrics.tmHeight), c.starts.size())
            << std::string(text.begin(), text.end()) << " at " << c.fit;
    }
    DeleteDC(dc);
}

}  // namespace
