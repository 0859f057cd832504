// TEMPORARY: the control painting, still to come. Until then there is no shared
// paint DC and every control paints on its own window's DC.

#include "platform/wingdi.h"
#include "ui64/controls/control_paint.h"

HDC GetControlPaintDC(SettingsContext* /*ctx*/, HWND window) { return window == nullptr ? nullptr : GetDC(window); }

void ReleaseControlPaintDC(SettingsContext* /*ctx*/, HWND window, HDC dc) {
    if (dc != nullptr) ReleaseDC(window, dc);
}
