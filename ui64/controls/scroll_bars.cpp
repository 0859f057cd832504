// The horizontal scroll bars and sliders, and the trackbar: the item's range, the
// value as the position (mirrored for a slider that runs reversed), each step
// through the change path, and the pop-up over a slider's pressed arrow.

#include "core/settings/context_events.h"
#include "core/settings/field_access.h"
#include "platform/com.h"
#include "platform/commctrl.h"
#include "platform/modules.h"
#include "platform/wingdi.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"

namespace {

// The upper end, with 0 as the lower, for a scroll bar or trackbar whose numeric item can't be
// read.
constexpr LONG kPlainMaximum = 200;
constexpr INT kDefaultPage = 20;
// The size of SCROLLINFO, seven 4-byte fields; the control checks cbSize before it takes the rest.
constexpr UINT kScrollInfoSize = 28;

using SetWindowThemeFn = HRESULT (*)(HWND, LPCWSTR, LPCWSTR);

// The fill and show handlers return early on false, so past this test they use the window without
// a null check of their own.
bool HasSetting(const DialogControlRow* control) {
    return GetControlBoundField(control) != nullptr && GetControlWindow(control) != nullptr;
}

// Both ends are zeroed first, so a window that doesn't answer the message yields the range 0 to 0
// instead of leftover values.
void GetRange(HWND window, INT* minimum, INT* maximum) {
    *minimum = 0;
    *maximum = 0;
    SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
}

// The upper end is tested first, so it wins should the two ends ever cross.
LONG Clamp(LONG value, INT minimum, INT maximum) {
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return value;
}

// The slider's own look is drawn by the engine: the control's visual style goes,
// through the theme library when the system has one.
void TurnVisualStyleOff(HWND window) {
    HMODULE theme = LoadLibraryW(u"UxTheme.DLL");
    if (theme == nullptr) return;
    auto setTheme = reinterpret_cast<SetWindowThemeFn>(GetProcAddress(theme, "SetWindowTheme"));
    // A single space for both names matches no theme class, which is the usual way to take the
    // visual style off one window; null would bring the default style back.
    if (setTheme != nullptr) setTheme(window, u" ", u" ");
    FreeLibrary(theme);
}

// Position and value of a slider (or scroll bar) that may run reversed.
LONG PositionOfValue(LONG value, bool reversed, INT minimum, INT maximum) {
    // Mirrors around the maximum: in a range of 0 to 200, the value 30 sits at position 170 on a
    // reversed slider, and OnScrollBarMessage turns 170 back into 30 by the same subtraction.
    return reversed ? Clamp(maximum - value, minimum, maximum) : value;
}

void SetPosition(HWND window, LONG position) {
    // Sends the new position only when it differs, which spares a redraw at each refresh.
    if (SendMessageW(window, SBM_GETPOS, 0, 0) != position) SendMessageW(window, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
}

// This only disables; a control that is no longer greyed isn't enabled again here.
void DisableWhenGreyed(const DialogControlRow* control, HWND window) {
    if (IsControlGreyed(control) && IsWindowEnabled(window)) EnableWindow(window, FALSE);
}

// The pop-up over the pressed arrow; null for a press elsewhere.
HWND CreateArrowPopup(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, LPARAM point) {
    HWND slider = GetControlWindow(control);
    RECT client{}, screen{};
    if (!GetClientRect(slider, &client) || !GetWindowRect(slider, &screen)) return nullptr;
    const int arrow = GetScrollArrowWidth();
    // The coordinates are signed 16-bit client values, hence the cast through SHORT. With a client
    // width of 200 and an arrow width of 17, x from 0 to 16 is the left arrow and x from 183 on is
    // the right one.
    const int x = static_cast<SHORT>(LOWORD(point));
    const bool left = x < arrow;
    const bool right = x >= client.right - arrow;
    if (!left && !right) return nullptr;
    const bool reversed = AskControlReversed(ctx, control) != 0;
    // The pop-up is placed in screen coordinates, flush with the slider's outer edge and as tall
    // as its window.
    const int popupX = left ? screen.left : screen.right - arrow;
    HWND owner = dialog != nullptr ? dialog->window : GetParent(slider);
    HWND popup = CreateWindowExW(0, u"STATIC", nullptr, WS_POPUP, popupX, screen.top, arrow, screen.bottom - screen.top,
                                 owner, nullptr, nullptr, nullptr);
    if (popup == nullptr) return nullptr;
    // Shown without activation, so the dialog keeps the focus while the arrow is pressed.
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    HDC dc = GetDC(popup);
    // The right arrow increases unless the slider runs reversed.
    PaintArrowPopup(popup, dc, right != reversed ? 1 : 0);
    ReleaseDC(popup, dc);
    // Marks the whole pop-up as painted; otherwise a WM_PAINT would follow and the static control
    // would draw itself over the arrow.
    ValidateRect(popup, nullptr);
    // The pop-up stays open: its handle goes out as the result of the WM_LBUTTONDOWN, and nothing
    // here destroys it.
    return popup;
}

}  // namespace

// Has to run before ShowSliderValue and the WM_HSCROLL handling, since both read the range back
// from the window rather than from the item.
LRESULT FillScrollBar(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    SCROLLINFO info{};
    info.cbSize = kScrollInfoSize;
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    info.nMax = kPlainMaximum;
    info.nPage = kDefaultPage;
    NumericItemData item{};
    if (ReadNumericItem(ctx, control, &item)) {
        info.nMin = item.minimum;
        info.nMax = item.maximum;
    }
    SendMessageW(window, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    SendMessageW(window, SBM_ENABLE_ARROWS, ESB_ENABLE_BOTH, 0);
    if (GetControlKind(control) == kKindSlider) TurnVisualStyleOff(window);
    return 0;
}

// The value is the position as it stands; only ShowSliderValue and OnScrollBarMessage take a
// reversed direction into account.
LRESULT ShowScrollBarValue(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    SetPosition(window, static_cast<LONG>(GetControlValue(ctx, control)));
    DisableWhenGreyed(control, window);
    return 0;
}

LRESULT ShowSliderValue(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    const bool reversed = AskControlReversed(ctx, control) != 0;
    INT minimum = 0, maximum = 0;
    GetRange(window, &minimum, &maximum);
    SetPosition(window, PositionOfValue(static_cast<LONG>(GetControlValue(ctx, control)), reversed, minimum, maximum));
    DisableWhenGreyed(control, window);
    DrawSlider(ctx, dialog, control, reversed ? 1 : 0);
    return 0;
}

LRESULT OnScrollBarMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
    HWND window = GetControlWindow(control);
    if (control == nullptr || window == nullptr) return 0;
    ScrollExtra extra{};
    // The record's own step sizes count only when it also names a track bitmap; otherwise a line
    // is 1 and a page is 10.
    const bool steps = ReadScrollExtra(control, &extra) && extra.trackBitmapId != 0;
    if (message == WM_HSCROLL) {
        // lParam carries the handle of the bar that sent the message, so a scroll of another
        // control in the same dialog is left alone.
        if (reinterpret_cast<HWND>(lParam) != window || IsControlGreyed(control) || GetControlBoundField(control) == nullptr)
            return 0;
        const LONG line = steps ? extra.lineStep : 1;
        const LONG page = steps ? extra.pageStep : 10;
        LONG position = static_cast<LONG>(SendMessageW(window, SBM_GETPOS, 0, 0));
        switch (LOWORD(wParam)) {
        case SB_LINELEFT: position -= line; break;
        case SB_LINERIGHT: position += line; break;
        case SB_PAGELEFT: position -= page; break;
        case SB_PAGERIGHT: position += page; break;
        case SB_THUMBPOSITION:
        // The thumb position arrives in 16 bits; the cast through SHORT keeps a negative one
        // negative.
        case SB_THUMBTRACK: position = static_cast<SHORT>(HIWORD(wParam)); break;
        case SB_TOP: position -= 1; break;
        case SB_BOTTOM: position += 1; break;
        // Other codes, such as SB_ENDSCROLL, leave the position as it is but still pass through
        // the change below.
        default: break;
        }
        INT minimum = 0, maximum = 0;
        GetRange(window, &minimum, &maximum);
        position = Clamp(position, minimum, maximum);
        const bool reversed = AskControlReversed(ctx, control) != 0;
        // A scroll bar doesn't move its own thumb, and this handler doesn't either: it hands the
        // value to the change path and then has the dialog's controls refreshed. On a reversed
        // slider of 0 to 200, a step right from 170 gives position 171 and so the value 29.
        ApplyControlChange(ctx, dialog, control, static_cast<DWORD>(reversed ? maximum - position : position), 1);
        RefreshDialogControls(ctx, dialog, 0);
        return 1;
    }
    if (message == WM_CTLCOLORSCROLLBAR) {
        if (GetControlKind(control) != kKindSlider || reinterpret_cast<HWND>(lParam) != window || !steps) return 0;
        if (dialog != nullptr && dialog->window != nullptr)
            SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH)));
        return 1;
    }
    // The answer is the pop-up's handle, or 0 when the press missed both arrows.
    if (message == WM_LBUTTONDOWN && GetControlKind(control) == kKindSlider)
        return reinterpret_cast<LRESULT>(CreateArrowPopup(ctx, dialog, control, lParam));
    return 0;
}

LRESULT FillTrackbar(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    NumericItemData item{};
    LONG minimum = 0, maximum = kPlainMaximum;
    if (ReadNumericItem(ctx, control, &item)) {
        minimum = item.minimum;
        maximum = item.maximum;
    }
    // The message packs both ends into one LPARAM, so each must fit in 16 bits. The range goes
    // first because a trackbar confines its position to the current range; the redraw is left to
    // the position message.
    SendMessageW(window, TBM_SETRANGE, FALSE, MAKELPARAM(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
    SendMessageW(window, TBM_SETPOS, TRUE, static_cast<LPARAM>(GetControlValue(ctx, control)));
    return 0;
}

LRESULT ShowTrackbarValue(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    // The step through LONG keeps the sign when widening to 64 bits, so the bits 0xFFFFFFFF
    // compare as -1 and not as 4294967295.
    const auto value = static_cast<LRESULT>(static_cast<LONG>(GetControlValue(ctx, control)));
    if (SendMessageW(window, TBM_GETPOS, 0, 0) != value) SendMessageW(window, TBM_SETPOS, TRUE, value);
    return 0;
}

LRESULT OnTrackbarMessage(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT message, WPARAM,
                          LPARAM lParam) {
    HWND window = GetControlWindow(control);
    FieldDescriptor* field = GetControlBoundField(control);
    if (message != WM_HSCROLL || window == nullptr || field == nullptr || reinterpret_cast<HWND>(lParam) != window)
        return 0;
    // Unlike a scroll bar, a trackbar has already moved its thumb when it notifies, so the
    // position is read back whatever the scroll code. It is stored straight into the field,
    // without ApplyControlChange or a refresh of the dialog's other controls.
    SetFieldOptionValue(ctx, field, static_cast<DWORD>(SendMessageW(window, TBM_GETPOS, 0, 0)));
    return 1;
}
