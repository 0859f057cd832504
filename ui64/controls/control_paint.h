// Where the owner-drawn controls of the printer interface paint: the shared paint
// device context of the working record when one is set, else the window's own.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The shared paint DC when set, else the window's DC clipped to its client area;
// null on failure.
HDC GetControlPaintDC(SettingsContext* ctx, HWND window);
// Releases a DC from GetControlPaintDC unless it is the shared paint DC.
void ReleaseControlPaintDC(SettingsContext* ctx, HWND window, HDC dc);
