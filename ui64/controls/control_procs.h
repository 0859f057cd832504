// The subclass window procedure of the engine's controls: what the standard window
// classes lack. The hand over clickable pictures and lists, clicks on the trays and
// bins of the paper-path pictures, pictures that advance their linked control, arrow
// keys stepping number edits, characters a setting cannot hold refused, pictures and
// sliders painted by the engine, and where a control's tooltip shows.
#pragma once

#include "platform/winuser.h"

// The subclass procedure of the engine's controls (pictures, edits, lists, sliders).
LRESULT ControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
