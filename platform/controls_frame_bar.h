// The scroll bar a control keeps in its own frame, as the multi-line edit and the
// tree view keep a vertical one (WS_VSCROLL) and a multi-column list box a
// horizontal one (WS_HSCROLL): where it lies, how it is drawn, where a scroll
// request leaves the first row in view, and the tracking loop a press on it runs.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"

// What scrolls: `count` rows (or columns), of which `visible` fit, the first shown
// being `top`; along a vertical bar right of the client area, else a horizontal one
// below it.
struct FrameScroll {
    INT count = 0;
    INT visible = 1;
    INT top = 0;
    bool vertical = true;
};

// The first row a scroll to `top` may show: the last page stays full.
INT QvexFrameScrollClamp(const FrameScroll& scroll, INT top);
// The first row after WM_VSCROLL `request` (SB_LINEUP ... SB_BOTTOM, the thumb's
// position in the high word); the old top for a request that does not scroll.
INT QvexFrameScrollTop(const FrameScroll& scroll, WPARAM request);
// The first row after a WM_MOUSEWHEEL turn of `delta`: three rows a notch.
INT QvexFrameScrollWheel(const FrameScroll& scroll, INT delta);
// WM_NCPAINT of a control with a frame bar: the frame, then the bar beside the
// client area, with a thumb while some rows are out of view (grey arrows otherwise).
void QvexPaintFrameScrollBar(HWND window, const FrameScroll& scroll);
// WM_NCHITTEST: HTVSCROLL (HTHSCROLL) over the bar, else what the default answers.
LRESULT QvexFrameScrollHitTest(HWND window, const FrameScroll& scroll, WPARAM wParam, LPARAM lParam);
// The client area of `window` (into `client`) and where its top-left corner lies in
// window coordinates, which is where a frame's scroll bar is placed from.
POINT QvexClientOffsetInWindow(HWND window, RECT* client);
// The parts of a scroll bar from its top (left) end, and its lengths along it: the
// whole bar, each arrow, where the thumb starts and its size (0: no thumb). The
// scroll bar control and the frame bars measure and hit-test their bars alike.
enum class QvexBarPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };
struct QvexBarSpan {
    INT length = 0;
    INT arrow = 0, thumbStart = 0, thumb = 0;
};
// The part `along` pixels from the bar's top (left) edge.
QvexBarPart QvexBarPartAt(const QvexBarSpan& bar, INT along);
// The scroll request a press on an arrow or on the track sends.
UINT QvexBarPartCode(QvexBarPart part);
// The next message for `window` while it holds the capture, as the tracking loops of
// the scroll bars take their input: every other message of the thread is dispatched
// meanwhile. False once the capture is lost, the window is gone or the thread is
// asked to quit (the quit is posted again for the outer loop).
bool QvexNextCapturedInput(HWND window, MSG* input);

// What a control's frame bar scrolls at this moment. The tracking loop asks again
// after each request it sends, since the control moves its rows as it takes them.
using FrameScrollSource = FrameScroll (*)(HWND window);
// WM_NCLBUTTONDOWN on the bar (hit HTVSCROLL or HTHSCROLL, press at screen point
// `lParam`): the window system's tracking loop, which sends WM_VSCROLL (WM_HSCROLL)
// to the control itself with a null lParam until the button is released: an arrow
// a line and the track beside the thumb a page at once and again while held (while
// the pointer stays over that part); the thumb SB_THUMBTRACK with the row it is
// dragged to at each move that changes it, then SB_THUMBPOSITION at the release.
// Every press ends with SB_ENDSCROLL.
void QvexTrackFrameScroll(HWND window, WPARAM hit, LPARAM lParam, FrameScrollSource source);
