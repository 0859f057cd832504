// The information marks the refresh places beside greyed or locked controls: a small
// picture that takes the focus, shows the hand, and on a click tells why its control
// cannot be changed (the lock note when an administrator locked it).
#pragma once

#include "platform/winuser.h"

// The window procedure of an information mark; unhandled messages go to the
// procedure of the "STATIC" class that the mark replaced (GetInfoMarkPreviousProc).
LRESULT InfoMarkWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
