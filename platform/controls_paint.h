// The looks of the standard controls: what their WM_PAINT draws, plain and
// readable, with the colours their parent gives through the WM_CTLCOLOR
// messages and the owner-draw protocol for owner-drawn buttons, lists and combos.
#pragma once

#include "platform/wingdi.h"

// Paints a window of a standard control class (BeginPaint to EndPaint); false
// when `window` is not one, so that the default painting runs instead.
bool QvexPaintStandardControl(HWND window);
// Paints a scroll bar from its layout along the bar: arrows, track and thumb
// (thumb 0: none).
void QvexPaintScrollBar(HWND window, bool vertical, INT arrow, INT thumbStart, INT thumb);
// Draws a scroll bar into `area` of `dc` on `ground`: arrows at both ends (grey when
// not `enabled`) and the thumb along the bar from `thumbStart` (thumb 0: none).
void QvexDrawScrollBar(HDC dc, const RECT& area, HBRUSH ground, bool vertical, INT arrow, INT thumbStart, INT thumb,
                       bool enabled);
// Paints a trackbar: the channel from `start` over `length` and the thumb at `centre`.
void QvexPaintTrackbar(HWND window, bool vertical, INT start, INT length, INT centre);
// Draws the raised (or pressed) face of a button in `rect`.
void QvexDrawButtonFace(HDC dc, const RECT& rect, bool pressed);
// The brush a control's parent answers to WM_CTLCOLOR `message` for `dc`, else
// the system brush of `fallback`.
HBRUSH QvexControlBrush(HWND window, UINT message, HDC dc, INT fallback);
