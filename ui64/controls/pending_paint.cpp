// TEMPORARY: the control painting and the controls' subclass procedures, still to
// come. Until then there is no shared paint DC, every control paints on its own
// window's DC, the owner-drawn controls draw nothing and a subclassed control
// behaves as its class does.

#include <string_view>

#include "core/settings/control_fields.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/control_paint.h"
#include "ui64/controls/control_windows.h"

HDC GetControlPaintDC(SettingsContext* /*ctx*/, HWND window) { return window == nullptr ? nullptr : GetDC(window); }

void ReleaseControlPaintDC(SettingsContext* /*ctx*/, HWND window, HDC dc) {
    if (dc != nullptr) ReleaseDC(window, dc);
}

// --- Painting of the engine's own controls: nothing drawn, the standard looks stay.
int DrawButtonFace(SettingsContext*, DialogPage*, DialogControlRow*, HWND, HDC, const RECT*, DWORD, int, int) { return 0; }
void FillSolidRect(HDC, const RECT*, COLORREF) {}
void MeasureText(HDC dc, const WCHAR* text, SIZE* size) {
    if (size == nullptr) return;
    *size = SIZE{0, 0};
    if (dc != nullptr && text != nullptr) GetTextExtentPoint32W(dc, text, static_cast<int>(std::u16string_view(text).size()), size);
}
int GetScrollArrowWidth() { return GetSystemMetrics(SM_CXHSCROLL); }
void DrawSlider(SettingsContext*, DialogPage*, DialogControlRow*, int) {}
void PaintArrowPopup(HWND, HDC, int) {}
LRESULT PaintOptionListEntry(SettingsContext*, DialogPage*, DialogControlRow*, const DRAWITEMSTRUCT*) { return 0; }
LRESULT PaintPictureListEntry(SettingsContext*, DialogPage*, DialogControlRow*, const DRAWITEMSTRUCT*) { return 0; }
LRESULT PaintCheckListEntry(SettingsContext*, DialogPage*, DialogControlRow*, const DRAWITEMSTRUCT*) { return 0; }
LRESULT PaintPresetListEntry(SettingsContext*, DialogPage*, DialogControlRow*, const DRAWITEMSTRUCT*) { return 0; }
LRESULT PaintOwnerButton(SettingsContext*, DialogPage*, DialogControlRow*, const DRAWITEMSTRUCT*) { return 0; }


// --- Subclass procedures: the control's saved procedure answers every message.
namespace {

LRESULT CallSavedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* control = reinterpret_cast<const DialogControlRow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto saved = control != nullptr ? reinterpret_cast<WNDPROC>(GetControlSlot(control, kControlSavedProcOffset)) : nullptr;
    return saved != nullptr ? CallWindowProcW(saved, window, message, wParam, lParam)
                            : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

LRESULT ControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallSavedProcedure(window, message, wParam, lParam);
}
LRESULT ButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallSavedProcedure(window, message, wParam, lParam);
}
