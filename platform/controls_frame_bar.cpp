// The scroll bar in a control's frame, shared by the controls that scroll rows of
// their own (the multi-line edit's lines, the tree view's items, the list box's
// entries or columns). The bar lies beside the client area, which WS_VSCROLL or
// WS_HSCROLL has already narrowed; the control keeps its first row in view and
// moves it on the scroll requests the tracking loop here sends it.

#include "platform/controls_frame_bar.h"

#include <algorithm>

#include "platform/allocation_scope.h"
#include "platform/controls_paint.h"
#include "platform/window_table.h"

namespace {

constexpr INT kMinimumThumb = 8;
constexpr INT kWheelRows = 3;  // rows a notch of the wheel scrolls, as Windows' default
constexpr UINT_PTR kRepeatTimer = 0xFFFE;  // the tracking loop's own timer
constexpr UINT kFirstRepeat = 400;
constexpr UINT kRepeat = 100;

struct BarLayout : QvexBarSpan {
    RECT area{};  // window coordinates
};

bool LayoutOf(HWND window, const FrameScroll& scroll, BarLayout* bar) {
    if ((GetWindowLongPtrW(window, GWL_STYLE) & (scroll.vertical ? WS_VSCROLL : WS_HSCROLL)) == 0) return false;
    RECT client;
    const POINT offset = QvexClientOffsetInWindow(window, &client);
    const INT x = offset.x, y = offset.y;
    if (scroll.vertical) {
        bar->area = RECT{x + client.right, y, x + client.right + GetSystemMetrics(SM_CXVSCROLL), y + client.bottom};
        bar->length = client.bottom;
    } else {
        bar->area = RECT{x, y + client.bottom, x + client.right, y + client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
        bar->length = client.right;
    }
    bar->arrow = std::min(GetSystemMetrics(scroll.vertical ? SM_CYVSCROLL : SM_CXHSCROLL), bar->length / 2);
    const INT track = bar->length - 2 * bar->arrow;
    bar->thumb = bar->thumbStart = 0;
    if (scroll.count > scroll.visible && track >= kMinimumThumb) {
        const INT hidden = scroll.count - scroll.visible;
        bar->thumb = std::max(kMinimumThumb, track * scroll.visible / scroll.count);
        bar->thumbStart = bar->arrow + (track - bar->thumb) * std::clamp(scroll.top, 0, hidden) / hidden;
    }
    return true;
}

using Part = QvexBarPart;

// How far along the bar a point in window coordinates lies.
INT AlongOf(const FrameScroll& scroll, const BarLayout& bar, POINT at) {
    return scroll.vertical ? at.y - bar.area.top : at.x - bar.area.left;
}

// The first row a thumb dragged to `along` (grabbed `grab` pixels into it) shows,
// measured on the bar as it lay at the press.
INT RowAt(const FrameScroll& scroll, const BarLayout& bar, INT along, INT grab) {
    const INT room = bar.length - 2 * bar.arrow - bar.thumb;
    const INT hidden = scroll.count - scroll.visible;
    if (room <= 0 || hidden <= 0) return scroll.top;
    const INT moved = std::clamp(along - grab - bar.arrow, 0, room);
    return static_cast<INT>((static_cast<LONGLONG>(moved) * hidden + room / 2) / room);
}

}  // namespace

INT QvexFrameScrollClamp(const FrameScroll& scroll, INT top) {
    const QvexPlatformScope platformScope;
    return std::clamp(top, 0, std::max(scroll.count - scroll.visible, 0));
}

INT QvexFrameScrollTop(const FrameScroll& scroll, WPARAM request) {
    const QvexPlatformScope platformScope;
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
    const QvexPlatformScope platformScope;
    // Turning away from the user shows earlier rows.
    return QvexFrameScrollClamp(scroll, scroll.top - delta * kWheelRows / WHEEL_DELTA);
}

void QvexPaintFrameScrollBar(HWND window, const FrameScroll& scroll) {
    const QvexPlatformScope platformScope;
    DefWindowProcW(window, WM_NCPAINT, 1, 0);
    BarLayout bar;
    if (!LayoutOf(window, scroll, &bar)) return;
    HDC dc = GetWindowDC(window);
    QvexDrawScrollBar(dc, bar.area, GetSysColorBrush(COLOR_SCROLLBAR), scroll.vertical, bar.arrow, bar.thumbStart, bar.thumb,
                      bar.thumb > 0 && IsWindowEnabled(window));
    ReleaseDC(window, dc);
}

LRESULT QvexFrameScrollHitTest(HWND window, const FrameScroll& scroll, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    BarLayout bar;
    RECT whole;
    GetWindowRect(window, &whole);
    POINT at{GET_X_LPARAM(lParam) - whole.left, GET_Y_LPARAM(lParam) - whole.top};
    if (LayoutOf(window, scroll, &bar) && PtInRect(&bar.area, at)) return scroll.vertical ? HTVSCROLL : HTHSCROLL;
    return DefWindowProcW(window, WM_NCHITTEST, wParam, lParam);
}

QvexBarPart QvexBarPartAt(const QvexBarSpan& bar, INT along) {
    const QvexPlatformScope platformScope;
    if (along < 0 || along >= bar.length) return QvexBarPart::None;
    if (along < bar.arrow) return QvexBarPart::LineUp;
    if (along >= bar.length - bar.arrow) return QvexBarPart::LineDown;
    if (bar.thumb == 0) return QvexBarPart::None;
    if (along < bar.thumbStart) return QvexBarPart::PageUp;
    if (along >= bar.thumbStart + bar.thumb) return QvexBarPart::PageDown;
    return QvexBarPart::Thumb;
}

UINT QvexBarPartCode(QvexBarPart part) {
    const QvexPlatformScope platformScope;
    switch (part) {
    case QvexBarPart::LineUp: return SB_LINEUP;
    case QvexBarPart::LineDown: return SB_LINEDOWN;
    case QvexBarPart::PageUp: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
    }
}

bool QvexNextCapturedInput(HWND window, MSG* input) {
    const QvexPlatformScope platformScope;
    for (;;) {
        if (GetCapture() != window || !IsWindow(window)) return false;
        const BOOL got = GetMessageW(input, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<INT>(input->wParam));  // the outer loop ends too
            return false;
        }
        if (got < 0) return false;
        if (input->hwnd == window) return true;
        TranslateMessage(input);
        DispatchMessageW(input);
    }
}

POINT QvexClientOffsetInWindow(HWND window, RECT* client) {
    const QvexPlatformScope platformScope;
    RECT whole;
    GetWindowRect(window, &whole);
    GetClientRect(window, client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return POINT{origin.x - whole.left, origin.y - whole.top};
}

void QvexTrackFrameScroll(HWND window, WPARAM hit, LPARAM lParam, FrameScrollSource source) {
    const QvexPlatformScope platformScope;
    FrameScroll scroll = source(window);
    BarLayout bar;
    if (hit != static_cast<WPARAM>(scroll.vertical ? HTVSCROLL : HTHSCROLL) || !LayoutOf(window, scroll, &bar) ||
        bar.thumb == 0 || GetCapture() == window)
        return;
    RECT whole;
    GetWindowRect(window, &whole);
    POINT pointer{GET_X_LPARAM(lParam) - whole.left, GET_Y_LPARAM(lParam) - whole.top};  // window coordinates
    const INT pressed = AlongOf(scroll, bar, pointer);
    const Part part = QvexBarPartAt(bar, pressed);
    if (part == Part::None) return;
    const UINT message = scroll.vertical ? WM_VSCROLL : WM_HSCROLL;
    const INT grab = pressed - bar.thumbStart;
    INT tracked = scroll.top;  // the row the dragged thumb stands for
    SetCapture(window);
    if (part != Part::Thumb) {
        SendMessageW(window, message, QvexBarPartCode(part), 0);
        SetTimer(window, kRepeatTimer, kFirstRepeat, nullptr);
    }
    MSG input;
    while (QvexNextCapturedInput(window, &input)) {
        if (input.message == WM_LBUTTONUP) break;
        if (input.message == WM_MOUSEMOVE) {
            // Moves come in client coordinates while the window holds the capture.
            RECT client;
            const POINT offset = QvexClientOffsetInWindow(window, &client);
            pointer = POINT{GET_X_LPARAM(input.lParam) + offset.x, GET_Y_LPARAM(input.lParam) + offset.y};
            if (part != Part::Thumb) continue;
            const INT row = RowAt(scroll, bar, AlongOf(scroll, bar, pointer), grab);
            if (row != tracked) {
                tracked = row;
                SendMessageW(window, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(row)), 0);
            }
            continue;
        }
        if (input.message == WM_TIMER && input.wParam == kRepeatTimer) {
            // Repeats only while the pointer is over the pressed part: paging stops
            // once the thumb has come under it.
            BarLayout now;
            if (LayoutOf(window, source(window), &now) && QvexBarPartAt(now, AlongOf(scroll, now, pointer)) == part)
                SendMessageW(window, message, QvexBarPartCode(part), 0);
            SetTimer(window, kRepeatTimer, kRepeat, nullptr);
            continue;
        }
        TranslateMessage(&input);
        DispatchMessageW(&input);
    }
    if (!IsWindow(window)) return;
    KillTimer(window, kRepeatTimer);
    if (part == Part::Thumb) SendMessageW(window, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(tracked)), 0);
    if (IsWindow(window)) SendMessageW(window, message, SB_ENDSCROLL, 0);
    if (GetCapture() == window) ReleaseCapture();
}
