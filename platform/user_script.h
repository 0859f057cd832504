// Test hooks of the user-interface area: the virtual clock's advance and message
// pump, named modal loops with their responders, the scripted mouse and keyboard
// with "act as the user would" calls, recorded beeps and the screen size.
#pragma once

#include <string>
#include <vector>

#include "platform/winuser.h"

// Dispatches every message ready now on the calling thread (translated first);
// answers how many were dispatched.
int QvexPumpMessages();
// Moves the tick count on by `milliseconds`, stopping at each due timer and
// scripted input event on the way to deliver and dispatch what falls due.
void QvexAdvanceClock(DWORD milliseconds);

// A modal loop's responder: called when the loop would wait with nothing due;
// answers TRUE when it acted (posted, scripted or closed something).
using QvexResponder = BOOL (*)(void* context);
// Names the loop the calling code is about to run (a dialog, a tracking loop)
// and its responder (may be null). Loops nest; the innermost one answers.
void QvexEnterModalLoop(const char* name, QvexResponder responder, void* context);
void QvexLeaveModalLoop();

// Scripted input. Events are delivered in time order when the tick count reaches
// `at` (GetTickCount64 value) and a message call of the thread looks for input.
enum class QvexInputKind {
    Move,
    LeftDown,
    LeftUp,
    RightDown,
    RightUp,
    KeyDown,
    KeyUp,
    Char,
};
struct QvexInputEvent {
    QvexInputKind kind;
    ULONGLONG at;
    POINT point;      // screen coordinates, for the mouse events
    UINT virtualKey;  // for KeyDown and KeyUp
    WCHAR character;  // for Char
};
void QvexQueueInput(const QvexInputEvent& event);
// A mouse event at screen point (x, y), `delay` ms from now.
void QvexQueueMouse(QvexInputKind kind, INT x, INT y, DWORD delay = 0);
// A key event or typed character, `delay` ms from now.
void QvexQueueKey(QvexInputKind kind, UINT virtualKey, DWORD delay = 0);
void QvexQueueChar(WCHAR character, DWORD delay = 0);
// Number of scripted events not yet delivered.
size_t QvexPendingInput();

// "Act as the user would": each queues the events at the current time and pumps
// until they are delivered and dispatched.
// Clicks the client point (x, y) of `window` (the centre when x or y is negative).
void QvexClick(HWND window, INT x = -1, INT y = -1);
void QvexRightClick(HWND window, INT x = -1, INT y = -1);
// Presses and releases a key.
void QvexPressKey(UINT virtualKey);
// Types each character of `text` into the focus window.
void QvexTypeText(LPCWSTR text);
// Clicks entry `index` of a list box.
void QvexSelectListEntry(HWND listBox, INT index);
// Opens a drop-down list and clicks entry `index`.
void QvexSelectComboEntry(HWND comboBox, INT index);
// Clicks tab `index` of a tab control.
void QvexPickTab(HWND tabControl, INT index);

// The beeps recorded since the last reset, by type.
std::vector<UINT> QvexBeeps();
// The screen size (default 1024 x 768).
void QvexSetScreenSize(INT width, INT height);
// Number of live windows, the desktop not counted.
size_t QvexWindowCount();

// Empties windows, classes of callers, queues, timers, input script and clipboard.
void QvexResetUser();
