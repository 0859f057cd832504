// The push buttons of the engine and their auto-repeat: a stepping button (the
// colour-balance buttons) steps its linked values once at the press, then, after a
// pause of three timer ticks, every 100 ms while it is held and the pointer stays on
// it. A nested message loop runs on the dialog's thread until the release.
#pragma once

#include "platform/wintypes.h"
#include "platform/winuser.h"

struct DialogControlRow;

struct SettingsContext;
struct DialogPage;

// Steps the button's linked values until the release: a nested message loop.
LRESULT RunAutoRepeat(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HWND window,
                      WPARAM startMessage);

// The subclass procedure of the engine's push buttons (auto-repeat, hand cursor).
LRESULT ButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Adds each step row's step to the numeric value of the control it names in
// `dialog`, clamped to that item's range; always 1.
int StepLinkedValues(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
