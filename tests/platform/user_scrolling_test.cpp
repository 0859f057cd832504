// The scroll bar's tracking loop and the trackbar: what the parent hears while
// the user holds an arrow or drags a thumb, and when the loop returns. And the
// controls that scroll their own rows, the multi-line edit and the tree view: what
// moves their first row in view, and that what they draw stays in their box.

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "platform/commctrl.h"
#include "platform/wingdi.h"
#include "tests/platform/user_fixture.h"

namespace {

class UserScrolling : public UserTest {
protected:
    // A plain window in the button face, 400 x 300, holding nothing but the control
    // under test, so that any pixel the control draws outside its box shows.
    HWND MakeBackdrop() {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = Instance();
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
        windowClass.lpszClassName = u"Backdrop";
        RegisterClassExW(&windowClass);
        return CreateWindowExW(0, u"Backdrop", u"", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr,
                               Instance(), nullptr);
    }
    // The backdrop rendered; `look` gets each pixel, in the backdrop's coordinates.
    static void Render(HWND backdrop, const std::function<void(INT x, INT y, COLORREF pixel)>& look) {
        HBITMAP picture = QvexRenderWindow(backdrop);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, picture);
        for (INT y = 0; y < 300; ++y)
            for (INT x = 0; x < 400; ++x) look(x, y, GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(picture);
    }
    // Pixels outside `control`'s window rectangle that are not the backdrop's face.
    static INT StrayPixels(HWND backdrop, HWND control) {
        RECT box;
        GetWindowRect(control, &box);
        RECT whole;
        GetWindowRect(backdrop, &whole);
        OffsetRect(&box, -whole.left, -whole.top);
        INT stray = 0;
        Render(backdrop, [&](INT x, INT y, COLORREF pixel) {
            POINT at{x, y};
            if (!PtInRect(&box, at) && pixel != GetSysColor(COLOR_BTNFACE)) ++stray;
        });
        return stray;
    }
    // The colour of the bar's middle column at `y` pixels below the control's top.
    static COLORREF BarPixel(HWND backdrop, HWND control, INT y) {
        RECT box, whole;
        GetWindowRect(control, &box);
        GetWindowRect(backdrop, &whole);
        COLORREF found = 0;
        const INT x = box.right - whole.left - 9, at = box.top - whole.top + y;
        Render(backdrop, [&](INT px, INT py, COLORREF pixel) {
            if (px == x && py == at) found = pixel;
        });
        return found;
    }
    // The ink (black pixels) of the control's client area, row by row, as a text.
    static std::string Ink(HWND backdrop, HWND control) {
        RECT client, whole;
        GetClientRect(control, &client);
        POINT origin{0, 0};
        ClientToScreen(control, &origin);
        GetWindowRect(backdrop, &whole);
        OffsetRect(&client, origin.x - whole.left, origin.y - whole.top);
        std::string ink;
        Render(backdrop, [&](INT x, INT y, COLORREF pixel) {
            POINT at{x, y};
            if (PtInRect(&client, at)) ink += pixel == RGB(0, 0, 0) ? '#' : '.';
        });
        return ink;
    }
};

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

// A read-only summary box with more lines than fit: the scroll bar, the wheel, the
// page keys and the scroll messages move its first line in view as Windows' edit
// moves it, a new text starts again at the top, and the text never leaves the box,
// not even a word wider than it.
TEST_F(UserScrolling, AMultiLineEditScrollsItsLinesAndDrawsOnlyInsideItsBox) {
    HWND backdrop = MakeBackdrop();
    HWND edit = MakeControl(backdrop, u"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER, 30,
                            {20, 20, 220, 120});
    std::u16string text = u"Paper_size_and_tray_and_output_bin_all_in_one_unbroken_word\r\n";
    for (char c = 'A'; c <= 'S'; ++c) text += std::u16string(u"Setting ") + static_cast<char16_t>(c) + u": value\r\n";
    SetWindowTextW(edit, text.c_str());
    const auto first = [&] { return static_cast<INT>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); };
    const INT lines = static_cast<INT>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(lines, 21) << "twenty lines and the empty one after the last line end";
    EXPECT_EQ(first(), 0);
    SendMessageW(edit, WM_VSCROLL, SB_PAGEDOWN, 0);
    const INT page = first();
    ASSERT_GT(page, 2);
    ASSERT_LT(page, lines);

    const COLORREF face = GetSysColor(COLOR_BTNFACE), track = GetSysColor(COLOR_SCROLLBAR);
    SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(StrayPixels(backdrop, edit), 0);
    const std::string top = Ink(backdrop, edit);
    EXPECT_NE(top.find('#'), std::string::npos);
    EXPECT_EQ(BarPixel(backdrop, edit, 24), face) << "the thumb at the top of the track";
    EXPECT_EQ(BarPixel(backdrop, edit, 80), track);
    {
        // Only whole lines show, as in Windows' edit: the box's height holds no cut
        // line below the last one in view.
        RECT format{}, client{}, whole{};
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        GetClientRect(edit, &client);
        ASSERT_LT(format.bottom, client.bottom) << "the box holds whole lines by chance: the check sees nothing";
        POINT origin{0, 0};
        ClientToScreen(edit, &origin);
        GetWindowRect(backdrop, &whole);
        INT cut = 0;
        Render(backdrop, [&](INT x, INT y, COLORREF pixel) {
            const INT cx = x - (origin.x - whole.left), cy = y - (origin.y - whole.top);
            if (cx >= format.left && cx < format.right && cy >= format.bottom && cy < client.bottom &&
                pixel == RGB(0, 0, 0))
                ++cut;
        });
        EXPECT_EQ(cut, 0) << "a line is cut at the bottom";
    }

    struct Step {
        std::function<void()> act;
        INT first;
    } steps[] = {
        {[&] { SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0); }, 1},
        {[&] { SendMessageW(edit, WM_VSCROLL, SB_PAGEDOWN, 0); }, 1 + page},
        {[&] { SendMessageW(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }, page - 2},
        {[&] { SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), 0); }, 4},
        {[&] { SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0); }, lines - page},
        {[&] { SendMessageW(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0); }, lines - page},
        {[&] { SendMessageW(edit, EM_LINESCROLL, 0, 100); }, lines - 1},  // the last line may reach the top
        {[&] { SendMessageW(edit, EM_LINESCROLL, 0, -100); }, 0},
        {[&] { EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_LINEDOWN, 0), MAKELONG(1, TRUE)); }, 1},
        {[&] { EXPECT_EQ(SendMessageW(edit, EM_SCROLL, SB_TOP, 0), FALSE); }, 1},
        {[&] { SendMessageW(edit, WM_KEYDOWN, VK_NEXT, 0); }, 1 + page},
        {[&] { SendMessageW(edit, WM_KEYDOWN, VK_PRIOR, 0); }, 1},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(first(), steps[i].first) << "step " << i;
    }

    // At the bottom other lines show, the thumb has gone down, and still nothing
    // is drawn outside the box.
    SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_NE(Ink(backdrop, edit), top);
    EXPECT_EQ(BarPixel(backdrop, edit, 24), track);
    EXPECT_EQ(BarPixel(backdrop, edit, 72), face) << "the thumb at the bottom";
    EXPECT_EQ(StrayPixels(backdrop, edit), 0);

    // A press on the bar's up arrow scrolls a line back, as the user's click does.
    RECT box;
    GetWindowRect(edit, &box);
    QvexQueueMouse(QvexInputKind::LeftDown, box.right - 9, box.top + 5);
    QvexQueueMouse(QvexInputKind::LeftUp, box.right - 9, box.top + 5);
    QvexAdvanceClock(0);
    EXPECT_EQ(first(), lines - page - 1);

    SetWindowTextW(edit, u"Short");
    EXPECT_EQ(first(), 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1);
    SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(first(), 0) << "nothing to scroll";

    // A single-line edit scrolls no lines.
    HWND field = MakeControl(backdrop, u"EDIT", WS_BORDER, 31, {20, 150, 220, 170}, u"Name");
    EXPECT_EQ(SendMessageW(field, EM_LINESCROLL, 0, 3), FALSE);
    EXPECT_EQ(SendMessageW(field, EM_GETLINECOUNT, 0, 0), 1);
}

// Typing in a multi-line edit with ES_AUTOVSCROLL keeps the caret's line in view.
TEST_F(UserScrolling, TypingPastTheLastLineInViewScrollsToTheCaret) {
    HWND backdrop = MakeBackdrop();
    HWND edit = MakeControl(backdrop, u"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 32,
                            {20, 20, 220, 80});
    SetFocus(edit);
    for (int line = 0; line < 12; ++line) {
        SendMessageW(edit, WM_CHAR, u'x', 0);
        SendMessageW(edit, WM_CHAR, VK_RETURN, 0);
    }
    const INT lines = static_cast<INT>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(lines, 13);
    const INT first = static_cast<INT>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 0);
    SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), first) << "the caret's line is the last in view";
}

// A tree with more items than fit shows its own scroll bar, scrolls by it, by the
// wheel and to the item it selects, and draws only inside its box.
TEST_F(UserScrolling, ATreeViewScrollsItsRowsAndDrawsOnlyInsideItsBox) {
    HWND backdrop = MakeBackdrop();
    HWND tree = MakeControl(backdrop, WC_TREEVIEWW, WS_BORDER, 33, {20, 20, 220, 120});
    std::vector<HTREEITEM> rows;
    for (char c = 'A'; c <= 'H'; ++c) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        std::u16string group = std::u16string(u"Group ") + static_cast<char16_t>(c) + u" with a label wider than the tree";
        insert.item.pszText = group.data();
        HTREEITEM parent = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        rows.push_back(parent);
        for (int k = 1; k <= 2; ++k) {
            std::u16string child = std::u16string(u"Item ") + static_cast<char16_t>('0' + k);
            insert.hParent = parent;
            insert.item.pszText = child.data();
            rows.push_back(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert))));
        }
    }
    const INT count = static_cast<INT>(rows.size());
    const INT visible = static_cast<INT>(SendMessageW(tree, TVM_GETVISIBLECOUNT, 0, 0));
    ASSERT_GT(visible, 2);
    ASSERT_LT(visible, count);
    EXPECT_NE(GetWindowLongPtrW(tree, GWL_STYLE) & WS_VSCROLL, 0) << "the tree shows its scroll bar";
    const auto firstRow = [&] {
        HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
        return static_cast<INT>(std::find(rows.begin(), rows.end(), item) - rows.begin());
    };
    EXPECT_EQ(firstRow(), 0);
    EXPECT_EQ(StrayPixels(backdrop, tree), 0);
    const std::string top = Ink(backdrop, tree);
    EXPECT_EQ(BarPixel(backdrop, tree, 24), GetSysColor(COLOR_BTNFACE)) << "the thumb at the top of the track";

    struct Step {
        std::function<void()> act;
        INT first;
    } steps[] = {
        {[&] { SendMessageW(tree, WM_VSCROLL, SB_LINEDOWN, 0); }, 1},
        {[&] { SendMessageW(tree, WM_VSCROLL, SB_PAGEDOWN, 0); }, 1 + visible},
        {[&] { SendMessageW(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }, visible - 2},
        {[&] { SendMessageW(tree, WM_VSCROLL, SB_BOTTOM, 0); }, count - visible},
        {[&] { SendMessageW(tree, WM_VSCROLL, SB_TOP, 0); }, 0},
        // Selecting the last item brings it into view, as the least scroll that shows it.
        {[&] { SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(rows.back())); }, count - visible},
        {[&] { SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(rows[1])); }, 1},
        {[&] { SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(rows[5])); }, 5},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(firstRow(), steps[i].first) << "step " << i;
    }
    EXPECT_NE(Ink(backdrop, tree), top);
    EXPECT_EQ(StrayPixels(backdrop, tree), 0);

    // With only a few items left all fit: the bar goes and the first row comes back.
    for (size_t i = 3; i < rows.size(); i += 3) SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(rows[i]));
    rows.resize(3);
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(GetWindowLongPtrW(tree, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_EQ(firstRow(), 0);
}

}  // namespace
