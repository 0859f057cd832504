// The trackbar common control: a range, a position, line and page sizes. The
// user moves it with the keys, a press on the channel (a page towards the
// pointer) or a drag of the thumb; the trackbar moves first and then tells its
// parent with WM_HSCROLL (WM_VSCROLL when vertical), ending with TB_ENDTRACK.

#include <algorithm>

#include "platform/allocation_scope.h"
#include "platform/commctrl.h"
#include "platform/controls_paint.h"
#include "platform/window_table.h"

namespace {

// Keeps a trackbar's range and position, converts between positions and pixels, and turns keys and
// mouse input into moves. Channel gives the extent that ThumbCentre and PosAt both scale by, so
// painting, hit testing and dragging agree. User input goes through UserMove, which stores the
// position before the parent is told; the TBM_ setters change it without a notification. A mouse
// press is spread over separate messages, from button down to button up or loss of capture, and
// the dragging and pressed flags carry it between them.
constexpr INT kChannelInset = 8;
constexpr INT kThumbHalf = 5;

struct TrackbarState : ControlState {
    INT min = 0;
    INT max = 100;
    INT pos = 0;
    INT line = 1;
    INT page = -1;  // -1: a fifth of the range
    // Set only for a press that hit the thumb, whereas pressed covers a press on the channel too;
    // both are cleared together.
    bool dragging = false;
    bool pressed = false;
};

bool IsVertical(HWND window) {
    return (GetWindowLongPtrW(window, GWL_STYLE) & TBS_VERT) != 0;
}

INT PageOf(const TrackbarState& state) {
    // The default follows the range as it changes: 0 to 100 pages by 20, and 0 to 3 by the minimum
    // of 1. Any negative page size selects it again.
    return state.page >= 0 ? state.page : std::max((state.max - state.min) / 5, 1);
}

void Notify(HWND window, UINT code, INT pos) {
    QvexNotifyScroll(window, IsVertical(window), code, pos);
}

// The channel's extent along the bar, in client coordinates.
void Channel(HWND window, INT* start, INT* length) {
    RECT client;
    GetClientRect(window, &client);
    INT size = IsVertical(window) ? client.bottom : client.right;
    *start = kChannelInset;
    *length = std::max(size - 2 * kChannelInset, 1);
}

INT ThumbCentre(HWND window, const TrackbarState& state) {
    INT start, length;
    Channel(window, &start, &length);
    // At least 1, so that an empty range (min equal to max) does not divide by zero. With a
    // channel from 8 over 200 pixels and range 0 to 100, pos 25 lies at 8 + 25 * 200 / 100 = 58.
    INT range = std::max(state.max - state.min, 1);
    return start + static_cast<INT>(static_cast<LONGLONG>(state.pos - state.min) * length / range);
}

INT PosAt(HWND window, const TrackbarState& state, INT offset) {
    INT start, length;
    Channel(window, &start, &length);
    INT range = state.max - state.min;
    // A pointer beyond the channel counts as at its nearer end, so a drag past it stops at min or
    // max.
    LONGLONG moved = std::clamp(offset - start, 0, length);
    // Adding half the length rounds to the nearest position: on that same channel, offset 59 gives
    // (51 * 100 + 100) / 200 = 26.
    return state.min + static_cast<INT>((moved * range + length / 2) / length);
}

// Moves to `pos` for the user and tells the parent `code`.
void UserMove(HWND window, TrackbarState* state, INT pos, UINT code) {
    // Callers may pass a position beyond the range: 95 plus a page of 20 stops at 100. The parent
    // is told even if nothing moved, and as its handler may destroy the window, callers do not use
    // the state afterwards.
    state->pos = std::clamp(pos, state->min, state->max);
    InvalidateRect(window, nullptr, FALSE);
    Notify(window, code, state->pos);
}

}  // namespace

LRESULT QvexTrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        QvexAttachControl<TrackbarState>(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TrackbarState* state = QvexControlState<TrackbarState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Holds a pointer position only for the mouse messages; for the others lParam means something
    // else and this value goes unused.
    INT offset = IsVertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
    switch (message) {
    case TBM_GETPOS: return state->pos;
    case TBM_GETRANGEMIN: return state->min;
    case TBM_GETRANGEMAX: return state->max;
    case TBM_SETPOS:
        state->pos = std::clamp(static_cast<INT>(lParam), state->min, state->max);
        if (wParam) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case TBM_SETRANGE:
        // Both ends are packed into one lParam as signed 16-bit words, so a low word of 0xFFF6 is
        // a minimum of -10. Wider ranges need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
        state->min = static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(lParam)));
        state->max = std::max<INT>(static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(lParam))), state->min);
        state->pos = std::clamp(state->pos, state->min, state->max);
        if (wParam) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        if (message == TBM_SETRANGEMIN) state->min = static_cast<INT>(lParam);
        else state->max = static_cast<INT>(lParam);
        // The minimum wins whichever end was set: with min 0, a new max of -5 becomes 0. This
        // keeps the bounds ordered for the clamp below.
        state->max = std::max(state->max, state->min);
        state->pos = std::clamp(state->pos, state->min, state->max);
        if (wParam) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case TBM_SETPAGESIZE: {
        INT old = PageOf(*state);
        state->page = static_cast<INT>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE: return PageOf(*state);
    case TBM_SETLINESIZE: {
        INT old = state->line;
        state->line = static_cast<INT>(lParam);
        return old;
    }
    case TBM_GETLINESIZE: return state->line;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP: UserMove(window, state, state->pos - state->line, TB_LINEUP); return 0;
        case VK_RIGHT:
        case VK_DOWN: UserMove(window, state, state->pos + state->line, TB_LINEDOWN); return 0;
        case VK_PRIOR: UserMove(window, state, state->pos - PageOf(*state), TB_PAGEUP); return 0;
        case VK_NEXT: UserMove(window, state, state->pos + PageOf(*state), TB_PAGEDOWN); return 0;
        case VK_HOME: UserMove(window, state, state->min, TB_TOP); return 0;
        case VK_END: UserMove(window, state, state->max, TB_BOTTOM); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
        }
    case WM_KEYUP:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: Notify(window, TB_ENDTRACK, state->pos); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
        }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        QvexTakeFocus(window);
        // Taking the focus can run other handlers, which may destroy the window.
        if ((state = QvexControlState<TrackbarState>(window)) == nullptr) return 0;
        INT centre = ThumbCentre(window, *state);
        state->pressed = true;
        SetCapture(window);
        // Both ends count, so the thumb is 11 pixels wide to the pointer: 53 to 63 for a centre of
        // 58.
        if (offset >= centre - kThumbHalf && offset <= centre + kThumbHalf) {
            state->dragging = true;
        } else if (offset < centre) {
            UserMove(window, state, state->pos - PageOf(*state), TB_PAGEUP);
        } else {
            UserMove(window, state, state->pos + PageOf(*state), TB_PAGEDOWN);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state->dragging) {
            INT pos = PosAt(window, *state, offset);
            // Several pixels can map to one position, so the parent hears only of real changes.
            if (pos != state->pos) UserMove(window, state, pos, TB_THUMBTRACK);
        }
        return 0;
    case WM_LBUTTONUP:
        if (!state->pressed) return 0;
        if (state->dragging) Notify(window, TB_THUMBPOSITION, state->pos);
        if ((state = QvexControlState<TrackbarState>(window)) == nullptr) return 0;
        // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to this
        // procedure; with pressed still set, that case would send a TB_ENDTRACK of its own.
        state->dragging = state->pressed = false;
        if (GetCapture() == window) ReleaseCapture();
        Notify(window, TB_ENDTRACK, state->pos);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so no button-up will arrive here and the press ends
        // now. The trackbar capturing the mouse again itself does not count as a loss.
        if (state->pressed && reinterpret_cast<HWND>(lParam) != window) {
            state->dragging = state->pressed = false;
            Notify(window, TB_ENDTRACK, state->pos);
        }
        return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    case WM_PAINT: {
        INT start, length;
        Channel(window, &start, &length);
        QvexPaintTrackbar(window, IsVertical(window), start, length, ThumbCentre(window, *state));
        return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}
