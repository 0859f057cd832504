// The window procedures of the engine's controls: the subclass procedures of the
// controls and buttons, and the procedure of the information marks the refresh places
// beside greyed or locked controls.
#pragma once

#include "platform/winuser.h"

// The window procedure of an information mark; unhandled messages go to the
// procedure of the "STATIC" class that the mark replaced (GetInfoMarkPreviousProc).
LRESULT InfoMarkWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The "STATIC" class procedure a mark replaced, kept from the last subclassing.
WNDPROC GetInfoMarkPreviousProc();
// The subclass procedure of the engine's controls (pictures, edits, lists, sliders).
LRESULT ControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The subclass procedure of the engine's push buttons (auto-repeat, hand cursor).
LRESULT ButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// Adds each step row's step to the numeric value of the control it names in
// `dialog`, clamped to that item's range; always 1.
int StepLinkedValues(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
