// The scroll bar in a control's own frame, worked with the mouse: dragging its
// thumb, pressing the track beside the thumb and the arrows, as the window system's
// tracking loop does, with the requests the control hears and where its rows end.

#include <string>
#include <utility>
#include <vector>

#include "tests/platform/user_fixture.h"

namespace {

// The scroll requests the control itself was sent: code and position.
std::vector<std::pair<WORD, WORD>>& Requests() {
    static std::vector<std::pair<WORD, WORD>> requests;
    return requests;
}
WNDPROC gControlProc = nullptr;

LRESULT Listening(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL || message == WM_HSCROLL) Requests().push_back({LOWORD(wParam), HIWORD(wParam)});
    return CallWindowProcW(gControlProc, window, message, wParam, lParam);
}

std::vector<WORD> Codes() {
    std::vector<WORD> codes;
    for (const auto& request : Requests()) codes.push_back(request.first);
    return codes;
}

class FrameBarDrag : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        Requests().clear();
    }
    // The screen point `along` pixels down the vertical bar of `control`.
    static POINT OnBar(HWND control, INT along) {
        RECT client;
        GetClientRect(control, &client);
        POINT point{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2, along};
        ClientToScreen(control, &point);
        return point;
    }
    // Presses at `from`, moves through `moves` and releases at the last point.
    static void Drag(POINT from, const std::vector<POINT>& moves) {
        DWORD at = 0;
        QvexQueueMouse(QvexInputKind::Move, from.x, from.y, at);
        QvexQueueMouse(QvexInputKind::LeftDown, from.x, from.y, at);
        POINT last = from;
        for (POINT move : moves) {
            at += 20;
            QvexQueueMouse(QvexInputKind::Move, move.x, move.y, at);
            last = move;
        }
        QvexQueueMouse(QvexInputKind::LeftUp, last.x, last.y, at + 20);
        QvexAdvanceClock(0);
    }
};

// A summary box of 30 lines: the thumb dragged down tracks line by line and the
// release sets the line it was left at; the track and the arrows page and step.
TEST_F(FrameBarDrag, DraggingTheThumbOfAMultiLineEditScrollsItsLinesAsTheWindowSystemDoes) {
    HWND dialog = MakeDialog();
    HWND edit = MakeControl(dialog, u"EDIT", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER, 40, {20, 20, 220, 140});
    std::u16string text;
    for (int line = 1; line <= 30; ++line) text += u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) + u"\r\n";
    text.resize(text.size() - 2);
    SetWindowTextW(edit, text.c_str());
    gControlProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Listening)));
    QvexPumpMessages();
    const auto first = [&] { return static_cast<INT>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); };
    const INT lines = static_cast<INT>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    ASSERT_EQ(lines, 30);
    SendMessageW(edit, WM_VSCROLL, SB_PAGEDOWN, 0);
    const INT page = first();
    SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
    ASSERT_GT(page, 3);
    const INT last = lines - page;  // the first line in view at the bottom
    RECT client;
    GetClientRect(edit, &client);
    const INT arrow = GetSystemMetrics(SM_CYVSCROLL);
    Requests().clear();

    // The thumb starts just below the up arrow: grabbed there, moved half-way and
    // then past the bar's end, it is released over the bottom.
    Drag(OnBar(edit, arrow + 2), {OnBar(edit, client.bottom / 2), OnBar(edit, client.bottom + 40)});
    std::vector<WORD> codes = Codes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], SB_THUMBTRACK);
    EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
    const WORD halfWay = Requests()[0].second;
    EXPECT_GT(halfWay, last / 4) << "half-way down the track shows lines from the middle";
    EXPECT_LT(halfWay, last);
    EXPECT_EQ(Requests()[codes.size() - 3].second, last) << "the last track position is the bottom";
    EXPECT_EQ(Requests()[codes.size() - 2].second, last);
    EXPECT_EQ(first(), last);
    EXPECT_EQ(GetCapture(), nullptr);

    struct Step {
        INT along;  // where the bar is pressed
        std::vector<WORD> codes;
        INT first;
    } steps[] = {
        {arrow + 2, {SB_PAGEUP, SB_ENDSCROLL}, last - page},             // the track above the thumb
        {client.bottom - arrow / 2, {SB_LINEDOWN, SB_ENDSCROLL}, last - page + 1},  // the down arrow
        {arrow / 2, {SB_LINEUP, SB_ENDSCROLL}, last - page},               // the up arrow
        {client.bottom - arrow - 2, {SB_PAGEDOWN, SB_ENDSCROLL}, last},    // the track below the thumb
    };
    for (const Step& step : steps) {
        Requests().clear();
        Drag(OnBar(edit, step.along), {});
        EXPECT_EQ(Codes(), step.codes) << "pressed at " << step.along;
        EXPECT_EQ(first(), step.first) << "pressed at " << step.along;
    }

    // Held on the up arrow, the line steps repeat until the release.
    Requests().clear();
    const POINT up = OnBar(edit, arrow / 2);
    QvexQueueMouse(QvexInputKind::LeftDown, up.x, up.y, 0);
    QvexQueueMouse(QvexInputKind::LeftUp, up.x, up.y, 650);
    QvexAdvanceClock(0);
    EXPECT_EQ(Codes(), (std::vector<WORD>{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(first(), last - 4);
}

// A list box's own bar takes a drag the same way: the entries follow the thumb.
TEST_F(FrameBarDrag, DraggingTheThumbOfAListBoxShowsTheLastEntries) {
    HWND dialog = MakeDialog();
    HWND list = MakeControl(dialog, u"LISTBOX", WS_VSCROLL | WS_BORDER, 41, {20, 20, 220, 120});
    for (int i = 0; i < 40; ++i) {
        std::u16string entry = u"Entry " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    gControlProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Listening)));
    QvexPumpMessages();
    RECT client;
    GetClientRect(list, &client);
    const INT height = static_cast<INT>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(height, 0);
    const INT visible = client.bottom / height;
    Drag(OnBar(list, GetSystemMetrics(SM_CYVSCROLL) + 2), {OnBar(list, client.bottom + 40)});
    EXPECT_EQ(Codes(), (std::vector<WORD>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 40 - visible);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR) << "dragging the bar selects nothing";
}

}  // namespace
