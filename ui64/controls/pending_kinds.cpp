// TEMPORARY: the control kinds' handlers that the control procedures call, still to
// come with the kind handlers. The control under a point is found by its one-line
// rule; the scroll-bar handler makes no pressed-arrow pop-up.

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "ui64/controls/control_kinds.h"

DialogControlRow* FindControlAtPoint(DialogPage* dialog, int x, int y) {
    if (dialog == nullptr || dialog->controls == nullptr) return nullptr;
    DialogControlRow* found = nullptr;
    for (SHORT c = 0; c < dialog->controlCount; ++c) {
        DialogControlRow* row = &dialog->controls[c];
        HWND window = GetControlWindow(row);
        RECT rect{};
        if (window == nullptr || !IsWindowVisible(window) || !GetWindowRect(window, &rect)) continue;
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) found = row;
    }
    return found;
}

LRESULT OnScrollBarMessage(SettingsContext*, DialogPage*, DialogControlRow*, UINT, WPARAM, LPARAM) { return 0; }
