// The vertical scroll bar in a control's frame, shared by the controls that scroll
// rows of their own (the multi-line edit's lines, the tree view's items). The bar
// lies right of the client area, which WS_VSCROLL has already narrowed; the control
// keeps its first row in view and moves it on the WM_VSCROLL requests made here.

#include "platform/controls_frame_bar.h"

#include <algorithm>

#include "platform/controls_paint.h"
#include "platform/window_table.h"

namespace {

constexpr INT kMinimumThumb = 8;
constexpr INT kWheelRows = 3;  // rows a notch of the wheel scrolls, as Windows' default

struct BarLayout {
    RECT area{};  // window coordinates
    INT arrow = 0, thumbStart = 0, thumb = 0;
};

bool LayoutOf(HWND window, const FrameScroll& scroll, BarLayout* bar) {
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_VSCROLL) == 0) return false;
    RECT client;
    const POINT offset = QvexClientOffsetInWindow(window, &client);
    const INT x = offset.x, y = offset.y;
    bar->area = RECT{x + client.right, y, x + client.right + GetSystemMetrics(SM_CXVSCROLL), y + client.bottom};
    const INT length = client.bottom;
    bar->arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), length / 2);
    const INT track = length - 2 * bar->arrow;
    if (scroll.count > scroll.visible && track >= kMinimumThumb) {
        const INT hidden = scroll.count - scroll.visible;
        bar->thumb = std::max(kMinimumThumb, track * scroll.visible / scroll.count);
        bar->thumbStart = bar->arrow + (track - bar->thumb) * std::clamp(scroll.top, 0, hidden) / hidden;
    }
    return true;
}

}  // namespace

INT QvexFrameScrollClamp(const FrameScroll& scroll, INT top) {
    return std::clamp(top, 0, std::max(scroll.count - scroll.visible, 0));
}

INT QvexFrameScrollTop(const FrameScroll& scroll, WPARAM request) {
    const INT page = std::max(scroll.visible, 1);
    INT top = scroll.top;
    switch (LOWORD(request)) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = static_cast<INT>(HIWORD(request)); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = scroll.count; break;
    default: return scroll.top;
    }
    return QvexFrameScrollClamp(scroll, top);
}

INT QvexFrameScrollWheel(const FrameScroll& scroll, INT delta) {
    // Turning away from the user shows earlier rows.
    return QvexFrameScrollClamp(scroll, scroll.top - delta * kWheelRows / WHEEL_DELTA);
}

void QvexPaintFrameScrollBar(HWND window, const FrameScroll& scroll) {
    DefWindowProcW(window, WM_NCPAINT, 1, 0);
    BarLayout bar;
    if (!LayoutOf(window, scroll, &bar)) return;
    HDC dc = GetWindowDC(window);
    QvexDrawScrollBar(dc, bar.area, GetSysColorBrush(COLOR_SCROLLBAR), true, bar.arrow, bar.thumbStart, bar.thumb,
                      bar.thumb > 0 && IsWindowEnabled(window));
    ReleaseDC(window, dc);
}

LRESULT QvexFrameScrollHitTest(HWND window, WPARAM wParam, LPARAM lParam) {
    BarLayout bar;
    RECT whole;
    GetWindowRect(window, &whole);
    POINT at{GET_X_LPARAM(lParam) - whole.left, GET_Y_LPARAM(lParam) - whole.top};
    if (LayoutOf(window, FrameScroll{}, &bar) && PtInRect(&bar.area, at)) return HTVSCROLL;
    return DefWindowProcW(window, WM_NCHITTEST, wParam, lParam);
}

UINT QvexFrameScrollPress(HWND window, const FrameScroll& scroll, WPARAM hit, LPARAM lParam) {
    BarLayout bar;
    if (hit != static_cast<WPARAM>(HTVSCROLL) || !LayoutOf(window, scroll, &bar) || bar.thumb == 0)
        return SB_ENDSCROLL;
    RECT whole;
    GetWindowRect(window, &whole);
    const INT along = GET_Y_LPARAM(lParam) - whole.top - bar.area.top;
    const INT length = bar.area.bottom - bar.area.top;
    if (along < 0 || along >= length) return SB_ENDSCROLL;
    if (along < bar.arrow) return SB_LINEUP;
    if (along >= length - bar.arrow) return SB_LINEDOWN;
    if (along < bar.thumbStart) return SB_PAGEUP;
    if (along >= bar.thumbStart + bar.thumb) return SB_PAGEDOWN;
    return SB_ENDSCROLL;  // the thumb itself: dragging it is not stood in
}

POINT QvexClientOffsetInWindow(HWND window, RECT* client) {
    RECT whole;
    GetWindowRect(window, &whole);
    GetClientRect(window, client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return POINT{origin.x - whole.left, origin.y - whole.top};
}
