// The scroll bar's tracking loop and the trackbar: what the parent hears while
// the user holds an arrow or drags a thumb, and when the loop returns.

#include "platform/commctrl.h"
#include "tests/platform/user_fixture.h"

namespace {

using UserScrolling = UserTest;

std::vector<WORD> ScrollCodes(HWND parent, UINT message) {
    std::vector<WORD> codes;
    for (const SeenMessage& m : Seen())
        if (m.window == parent && m.message == message) codes.push_back(LOWORD(m.wParam));
    return codes;
}

TEST_F(UserScrolling, HoldingAnArrowRepeatsUntilTheReleaseEndsTheLoop) {
    HWND dialog = MakeDialog();
    HWND bar = MakeControl(dialog, u"SCROLLBAR", SBS_HORZ, 20, {10, 10, 210, 27});
    SendMessageW(bar, SBM_SETRANGE, 0, 10);
    QvexPumpMessages();
    Seen().clear();
    POINT arrow{195, 8};  // on the right arrow
    ClientToScreen(bar, &arrow);
    QvexQueueMouse(QvexInputKind::LeftDown, arrow.x, arrow.y, 0);
    QvexQueueMouse(QvexInputKind::LeftUp, arrow.x, arrow.y, 650);
    QvexAdvanceClock(0);  // the press runs the loop, which returns at the release
    EXPECT_EQ(GetTickCount(), 10650u);
    EXPECT_EQ(ScrollCodes(dialog, WM_HSCROLL),
              (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetCapture(), nullptr);

    // A disabled arrow takes no press.
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_RIGHT);
    Seen().clear();
    QvexClick(bar, 195, 8);
    EXPECT_TRUE(ScrollCodes(dialog, WM_HSCROLL).empty());
}

TEST_F(UserScrolling, DraggingTheThumbTracksThenSetsThePosition) {
    HWND dialog = MakeDialog();
    HWND bar = MakeControl(dialog, u"SCROLLBAR", SBS_VERT, 21, {10, 10, 27, 144});  // 100-pixel track
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    info = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    SendMessageW(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.nMax, 99);
    EXPECT_EQ(info.nPage, 10u);
    EXPECT_EQ(SendMessageW(bar, SBM_SETPOS, 500, TRUE), 0);
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 90);  // the page leaves 90 as the last position
    SendMessageW(bar, SBM_SETPOS, 0, TRUE);
    QvexPumpMessages();
    Seen().clear();
    POINT thumb{8, 20};
    ClientToScreen(bar, &thumb);
    QvexQueueMouse(QvexInputKind::LeftDown, thumb.x, thumb.y, 0);
    QvexQueueMouse(QvexInputKind::Move, thumb.x, thumb.y + 45, 50);
    QvexQueueMouse(QvexInputKind::LeftUp, thumb.x, thumb.y + 45, 100);
    QvexAdvanceClock(0);
    std::vector<WORD> codes = ScrollCodes(dialog, WM_VSCROLL);
    EXPECT_EQ(codes, (std::vector<WORD>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    for (const SeenMessage& m : Seen()) {
        if (m.message == WM_VSCROLL && LOWORD(m.wParam) == SB_THUMBPOSITION) {
            EXPECT_EQ(HIWORD(m.wParam), 45);  // 45 of 90 track pixels: half way
            EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), bar);
        }
    }
    EXPECT_EQ(SendMessageW(bar, SBM_GETPOS, 0, 0), 0);  // the parent moves it, not the bar
}

TEST_F(UserScrolling, ATrackbarMovesAndTellsItsParent) {
    HWND dialog = MakeDialog();
    HWND slider = MakeControl(dialog, TRACKBAR_CLASSW, TBS_HORZ, 22, {10, 10, 210, 40});
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageW(slider, TBM_SETPOS, TRUE, 4);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 4);
    SendMessageW(slider, TBM_SETPOS, TRUE, 40);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 10);
    SendMessageW(slider, TBM_SETPOS, TRUE, 4);
    EXPECT_TRUE(ScrollCodes(dialog, WM_HSCROLL).empty());
    SetFocus(slider);
    QvexPressKey(VK_RIGHT);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 5);
    QvexClick(slider, 195, 15);  // the channel right of the thumb: a page up the range
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 7);
    EXPECT_EQ(ScrollCodes(dialog, WM_HSCROLL), (std::vector<WORD>{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK}));
}

}  // namespace
