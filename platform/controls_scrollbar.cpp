// The SCROLLBAR class, horizontal and vertical: range, page, position and
// disabled arrows, and the standard tracking loop that a press runs. The loop
// sends WM_HSCROLL or WM_VSCROLL to the parent (line codes on the arrows, page
// codes on the track, SB_THUMBTRACK then SB_THUMBPOSITION on the thumb), repeats
// while the button is held, and returns at the release with SB_ENDSCROLL. The
// parent moves the position; the scroll bar never moves it on its own.

#include <algorithm>

#include "platform/allocation_scope.h"
#include "platform/controls_frame_bar.h"
#include "platform/controls_paint.h"
#include "platform/window_table.h"

namespace {

// Keeps a scroll bar's range and position, works out where its arrows and thumb lie, and turns
// presses into scroll notifications. LayoutOf computes the geometry afresh from the client size,
// range, page and trackPos, and both painting and hit testing build on it. A press enters Track, a
// nested message loop that returns when the press ends. The parent's handlers run inside that loop
// and may change or destroy the control, so the state is fetched again after them.
constexpr UINT_PTR kRepeatTimer = 0xFFFE;  // the tracking loop's own timer
constexpr UINT kFirstRepeat = 400;
constexpr UINT kRepeat = 100;
constexpr INT kMinimumThumb = 8;

// pos changes only through the SBM_ messages, while trackPos follows the dragged thumb, so a drag
// can report positions the program has not yet accepted.
struct ScrollState : ControlState {
    INT min = 0;
    INT max = 100;
    UINT page = 0;
    INT pos = 0;
    INT trackPos = 0;
    UINT disabledArrows = ESB_ENABLE_BOTH;
    bool tracking = false;
};

using Part = QvexBarPart;

// The largest position the page leaves reachable.
INT MaxPos(const ScrollState& state) {
    // The page fills the last positions of the range: max 100 with page 10 gives 91, as 91 to 100
    // are then in view. Pages 0 and 1 both leave max itself reachable.
    INT reach = state.max - std::max<INT>(static_cast<INT>(state.page) - 1, 0);
    // A max below min, which SBM_SETRANGE stores as given, would put the limit under min, and
    // std::clamp needs ordered bounds.
    return std::max(reach, state.min);
}

void Clamp(ScrollState* state) {
    state->pos = std::clamp(state->pos, state->min, MaxPos(*state));
}

bool IsVertical(HWND window) {
    return (GetWindowLongPtrW(window, GWL_STYLE) & SBS_VERT) != 0;
}

using Layout = QvexBarSpan;

// Places the thumb by trackPos, not pos, so a caller first sets trackPos to the position it wants
// laid out.
Layout LayoutOf(HWND window, const ScrollState& state) {
    RECT client;
    GetClientRect(window, &client);
    bool vertical = IsVertical(window);
    Layout layout{};
    layout.length = vertical ? client.bottom : client.right;
    // Half the length at most, so that the arrows cannot overlap and the track cannot become
    // negative.
    layout.arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), layout.length / 2);
    INT track = layout.length - 2 * layout.arrow;
    INT span = state.max - state.min + 1;
    // The thumb takes the share of the track that the page takes of the range. With length 200,
    // arrows of 17, range 0 to 100 and page 10, the track is 166 and the thumb 166 * 10 / 101 =
    // 16.
    INT thumb = state.page ? static_cast<INT>(static_cast<LONGLONG>(track) * state.page / std::max(span, 1))
                           : layout.arrow;
    thumb = std::max(thumb, kMinimumThumb);
    // No thumb when the track is too short or there is nowhere to scroll; the second test also
    // keeps the divisor below from being zero.
    if (thumb > track || MaxPos(state) <= state.min) return layout;
    layout.thumb = thumb;
    // Scaled over the track less the thumb, so the last position touches the far arrow: in the
    // same example trackPos 91 gives 17 + 150 * 91 / 91 = 167, and 167 + 16 = 200 - 17.
    layout.thumbStart =
        layout.arrow + static_cast<INT>(static_cast<LONGLONG>(track - thumb) * (state.trackPos - state.min) /
                                        (MaxPos(state) - state.min));
    return layout;
}

INT OffsetOf(HWND window, LPARAM lParam) {
    return IsVertical(window) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
}

// The position a thumb dragged to `offset` (grabbed `grab` pixels into it) shows.
INT PosAt(const ScrollState& state, const Layout& layout, INT offset, INT grab) {
    INT room = layout.length - 2 * layout.arrow - layout.thumb;
    if (room <= 0) return state.trackPos;
    INT moved = std::clamp(offset - grab - layout.arrow, 0, room);
    LONGLONG span = MaxPos(state) - state.min;
    // The inverse of thumbStart in LayoutOf, rounded to the nearest position: with room 150 and
    // span 91, a thumb moved 75 pixels gives (6825 + 75) / 150 = 46.
    return state.min + static_cast<INT>((moved * span + room / 2) / room);
}

void Notify(HWND window, UINT code, INT pos) {
    QvexNotifyScroll(window, IsVertical(window), code, pos);
}

bool ArrowDisabled(const ScrollState& state, Part part) {
    return (part == Part::LineUp && (state.disabledArrows & ESB_DISABLE_LTUP)) ||
           (part == Part::LineDown && (state.disabledArrows & ESB_DISABLE_RTDN));
}

// The standard tracking loop: runs until the left button is released or the
// capture is lost, dispatching every other message of the thread meanwhile.
void Track(HWND window, LPARAM press) {
    ScrollState* state = QvexControlState<ScrollState>(window);
    // A message dispatched by the loop can be another press; the flag keeps it from starting a
    // second loop for this control.
    if (state == nullptr || state->tracking) return;
    state->trackPos = state->pos;
    Layout layout = LayoutOf(window, *state);
    Part part = QvexBarPartAt(layout, OffsetOf(window, press));
    if (part == Part::None || ArrowDisabled(*state, part)) return;
    INT grab = OffsetOf(window, press) - layout.thumbStart;
    state->tracking = true;
    SetCapture(window);
    bool over = true;  // the pointer is still over the pressed part
    // An arrow or track press acts at once and then repeats by timer; the thumb reports only when
    // a move changes its position.
    if (part != Part::Thumb) {
        Notify(window, QvexBarPartCode(part), 0);
        SetTimer(window, kRepeatTimer, kFirstRepeat, nullptr);
    }
    MSG message;
    while (QvexNextCapturedInput(window, &message)) {
        // Fetched on each turn, because a handler run by Notify or DispatchMessageW may have
        // destroyed the window.
        if ((state = QvexControlState<ScrollState>(window)) == nullptr) break;
        if (message.message == WM_LBUTTONUP) break;
        if (message.message == WM_MOUSEMOVE) {
            INT offset = OffsetOf(window, message.lParam);
            if (part == Part::Thumb) {
                INT pos = PosAt(*state, layout, offset, grab);
                if (pos != state->trackPos) {
                    state->trackPos = pos;
                    Notify(window, SB_THUMBTRACK, pos);
                }
            } else {
                // The parent may have moved the position since the press, which shifts the thumb
                // and the track parts beside it, so the hit test needs the current pos.
                state->trackPos = state->pos;
                over = QvexBarPartAt(LayoutOf(window, *state), offset) == part;
            }
            continue;
        }
        if (message.message == WM_TIMER && message.wParam == kRepeatTimer) {
            // Off the pressed part the timer keeps running silently, so repeating resumes when the
            // pointer returns.
            if (over) Notify(window, QvexBarPartCode(part), 0);
            SetTimer(window, kRepeatTimer, kRepeat, nullptr);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (!IsWindow(window)) return;
    KillTimer(window, kRepeatTimer);
    if ((state = QvexControlState<ScrollState>(window)) != nullptr) {
        if (part == Part::Thumb) Notify(window, SB_THUMBPOSITION, state->trackPos);
        Notify(window, SB_ENDSCROLL, 0);
        // Cleared only after both closing messages, so that SBM_GETSCROLLINFO still answers the
        // dragged position to a parent that asks while handling them.
        if ((state = QvexControlState<ScrollState>(window)) != nullptr) state->tracking = false;
    }
    // A handler may have passed the capture to another window, which must keep it.
    if (GetCapture() == window) ReleaseCapture();
}

}  // namespace

LRESULT QvexScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        QvexAttachControl<ScrollState>(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ScrollState* state = QvexControlState<ScrollState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case SBM_SETPOS: {
        INT old = state->pos;
        state->pos = static_cast<INT>(wParam);
        Clamp(state);
        if (lParam) InvalidateRect(window, nullptr, FALSE);
        return old;
    }
    case SBM_GETPOS: return state->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        INT old = state->pos;
        state->min = static_cast<INT>(wParam);
        state->max = static_cast<INT>(lParam);
        Clamp(state);
        if (message == SBM_SETRANGEREDRAW) InvalidateRect(window, nullptr, FALSE);
        // The former position is returned only if the new limits moved it: with page 10, pos 91
        // and a new range 0 to 50, pos becomes 41 and the answer is 91.
        return state->pos != old ? old : 0;
    }
    case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<INT*>(wParam) = state->min;
        if (lParam) *reinterpret_cast<INT*>(lParam) = state->max;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return state->pos;
        // The order matters: the page is capped by the new range (101 for 0 to 100), and Clamp
        // needs range and page settled before it limits the position.
        if (info->fMask & SIF_RANGE) {
            state->min = info->nMin;
            state->max = std::max(info->nMax, info->nMin);
        }
        if (info->fMask & SIF_PAGE) state->page = std::min<UINT>(info->nPage, static_cast<UINT>(state->max - state->min + 1));
        if (info->fMask & SIF_POS) state->pos = info->nPos;
        Clamp(state);
        if (wParam) InvalidateRect(window, nullptr, FALSE);
        return state->pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
        if (info->fMask & SIF_RANGE) {
            info->nMin = state->min;
            info->nMax = state->max;
        }
        if (info->fMask & SIF_PAGE) info->nPage = state->page;
        if (info->fMask & SIF_POS) info->nPos = state->pos;
        // Gives the parent the full 32-bit drag position, as WM_HSCROLL and WM_VSCROLL have only
        // 16 bits for it.
        if (info->fMask & SIF_TRACKPOS) info->nTrackPos = state->tracking ? state->trackPos : state->pos;
        return TRUE;
    }
    case SBM_ENABLE_ARROWS:
        state->disabledArrows = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Track(window, lParam); return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    case WM_PAINT: {
        // The thumb shows the tracking position only while the user drags it.
        ScrollState shown = *state;
        if (!shown.tracking) shown.trackPos = shown.pos;
        Layout layout = LayoutOf(window, shown);
        QvexPaintScrollBar(window, IsVertical(window), layout.arrow, layout.thumbStart, layout.thumb);
        return 0;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
    const QvexPlatformScope platformScope;
    if (!QvexCheckWindow(window)) return FALSE;
    if (bar != SB_CTL || QvexControlState<ScrollState>(window) == nullptr) {
        // Scroll bars drawn in a window's frame are not stood in.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The window's own procedure stores the flags, so the call also works from a thread that does
    // not own the window.
    return SendMessageW(window, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
}
