// The vertical scroll bar a control keeps in its own frame (WS_VSCROLL), as the
// multi-line edit and the tree view do: where it lies, how it is drawn, what a press
// on it asks for and where a scroll request leaves the first row in view.
#pragma once

#include "platform/wingdi.h"
#include "platform/winuser.h"

// What scrolls: `count` rows, of which `visible` fit, the first shown being `top`.
struct FrameScroll {
    INT count = 0;
    INT visible = 1;
    INT top = 0;
};

// The first row a scroll to `top` may show: the last page stays full.
INT QvexFrameScrollClamp(const FrameScroll& scroll, INT top);
// The first row after WM_VSCROLL `request` (SB_LINEUP ... SB_BOTTOM, the thumb's
// position in the high word); the old top for a request that does not scroll.
INT QvexFrameScrollTop(const FrameScroll& scroll, WPARAM request);
// The first row after a WM_MOUSEWHEEL turn of `delta`: three rows a notch.
INT QvexFrameScrollWheel(const FrameScroll& scroll, INT delta);
// WM_NCPAINT of a control with WS_VSCROLL: the frame, then the bar beside the client
// area, with a thumb while some rows are out of view (grey arrows otherwise).
void QvexPaintFrameScrollBar(HWND window, const FrameScroll& scroll);
// WM_NCHITTEST: HTVSCROLL over the bar, else what the default answers.
LRESULT QvexFrameScrollHitTest(HWND window, WPARAM wParam, LPARAM lParam);
// WM_NCLBUTTONDOWN on the bar: the WM_VSCROLL request a press at screen point
// `lParam` makes (an arrow a line, the track beside the thumb a page), or
// SB_ENDSCROLL when it asks for none.
UINT QvexFrameScrollPress(HWND window, const FrameScroll& scroll, WPARAM hit, LPARAM lParam);
// The client area of `window` (into `client`) and where its top-left corner lies in
// window coordinates, which is where a frame's scroll bar is placed from.
POINT QvexClientOffsetInWindow(HWND window, RECT* client);
