// The BUTTON class: push, default push, check boxes (two- and three-state, plain
// and automatic), radio buttons (automatic ones grouped by WS_GROUP), group boxes
// and owner-drawn buttons, keeping their check and pushed state. A click by the
// scripted user (release inside, or the space bar) notifies BN_CLICKED;
// programmatic state changes never notify. Looks are the drawing area's.

#include "platform/allocation_scope.h"
#include "platform/window_table.h"

namespace {

struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    // Follows the pointer during a mouse press: dragging off the button clears it while tracking
    // stays set, so dragging back pushes the button again.
    bool pushed = false;
    bool focused = false;
    bool tracking = false;  // the left button went down on this button
    // Held for the caller and not freed here; BM_SETIMAGE hands the previous handle back.
    HANDLE image = nullptr;
};

// The type is a number in the low style bits, not a set of flags, so compare the result with ==.
DWORD TypeOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsRadio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Types outside this list ignore BM_SETCHECK and read as unchecked.
bool HasCheck(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           IsRadio(type);
}

// Guards CheckInGroup's style test: the low style bits of a sibling of another class mean
// something else.
bool IsButton(HWND window) {
    return QvexControlState<ButtonState>(window) != nullptr;
}

// Checks `window` and unchecks every other radio button of its WS_GROUP group.
void CheckInGroup(HWND window) {
    // Walks back to the sibling that opens the group, or to the first sibling when none has
    // WS_GROUP. With A (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at A, unchecks A and
    // B, and stops at D.
    HWND first = window;
    while (!(GetWindowLongPtrW(first, GWL_STYLE) & WS_GROUP)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (previous == nullptr) break;
        first = previous;
    }
    for (HWND each = first; each != nullptr; each = GetWindow(each, GW_HWNDNEXT)) {
        // The starting button may carry WS_GROUP itself, so just a later one ends the group.
        if (each != first && (GetWindowLongPtrW(each, GWL_STYLE) & WS_GROUP)) break;
        if (each != window && IsButton(each) && IsRadio(TypeOf(each))) SendMessageW(each, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
}

// What a completed click does: the automatic styles change their check, then
// the parent hears BN_CLICKED.
void Click(HWND window) {
    DWORD type = TypeOf(window);
    ButtonState* state = QvexControlState<ButtonState>(window);
    if (state == nullptr) return;
    // Two-state boxes flip; three-state ones step 0, 1, 2 and back, as (2 + 1) % 3 is 0. The plain
    // styles match no branch and leave the change to the parent.
    if (type == BS_AUTOCHECKBOX) SendMessageW(window, BM_SETCHECK, state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (type == BS_AUTO3STATE) SendMessageW(window, BM_SETCHECK, (state->check + 1) % 3, 0);
    else if (type == BS_AUTORADIOBUTTON) CheckInGroup(window);
    // Comes after the check change, so a handler that asks for the check reads the new value. The
    // handler may destroy the button, which is why both callers return right after Click without
    // touching state.
    QvexNotifyParent(window, BN_CLICKED);
}

void SetPushed(HWND window, ButtonState* state, bool pushed) {
    // Mouse moves call this repeatedly; repainting on a real change alone avoids flicker.
    if (state->pushed == pushed) return;
    state->pushed = pushed;
    InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

LRESULT QvexButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const QvexPlatformScope platformScope;
    if (message == WM_NCCREATE) {
        // Attached before the default handling; messages that arrive earlier find no state and
        // take the default path below.
        QvexAttachControl<ButtonState>(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ButtonState* state = QvexControlState<ButtonState>(window);
    if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    DWORD type = TypeOf(window);
    switch (message) {
    case BM_GETCHECK: return HasCheck(type) ? state->check : UINT{BST_UNCHECKED};
    case BM_SETCHECK: {
        UINT check = static_cast<UINT>(wParam);
        if (!HasCheck(type)) return 0;
        // A type without a third state turns indeterminate into checked, and the next line does so
        // for out-of-range values: 7 is stored as 1. Click's arithmetic thus starts from 0 to 2.
        if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
        if (check > BST_INDETERMINATE) check = BST_CHECKED;
        if (state->check != check) {
            state->check = check;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The parts use separate bits: checked, pushed and focused together give 1 | 4 | 8 = 13.
        return (HasCheck(type) ? state->check : 0u) | (state->pushed ? UINT{BST_PUSHED} : 0u) |
               (state->focused ? UINT{BST_FOCUS} : 0u);
    case BM_SETSTATE: SetPushed(window, state, wParam != 0); return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
        // Replaces the type bits alone. The stored check survives, but reads as unchecked while
        // the new type has none.
        SetWindowLongPtrW(window, GWL_STYLE, (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK));
        if (LOWORD(static_cast<ULONG_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // A click made by a program is still a click: the button sees the press and
        // the release, and the parent BN_CLICKED.
        if (!IsWindowEnabled(window)) return 0;
        // An lParam of 0 is the client point (0, 0), which lies inside a client area that is not
        // empty, so the release below counts as a click.
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageW(window, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(state->image);
    case BM_SETIMAGE: {
        HANDLE old = state->image;
        state->image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(window, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_NCHITTEST:
        // Group boxes let the mouse through to what lies below them.
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a press, so quick clicking on a check box
    // toggles it each time.
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX) return 0;
        QvexTakeFocus(window);
        SetCapture(window);
        // Taking focus and capture sends messages whose handlers may destroy this button, so the
        // state is looked up again before it is written.
        state = QvexControlState<ButtonState>(window);
        if (state == nullptr) return 0;
        state->tracking = true;
        SetPushed(window, state, true);
        return 0;
    case WM_MOUSEMOVE:
        // The capture keeps moves coming from outside the button, so it can pop up and sink again
        // as the pointer crosses its edge.
        if (state->tracking) {
            RECT client;
            GetClientRect(window, &client);
            SetPushed(window, state, PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != 0);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!state->tracking) return 0;
        RECT client;
        GetClientRect(window, &client);
        // Where the release happens decides the click; letting go outside cancels it.
        bool inside = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != 0;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here; that case then
        // finds nothing to cancel.
        state->tracking = false;
        SetPushed(window, state, false);
        if (GetCapture() == window) ReleaseCapture();
        if (inside) Click(window);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture in mid-press: the press ends without a click.
        if (state->tracking && reinterpret_cast<HWND>(lParam) != window) {
            state->tracking = false;
            SetPushed(window, state, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            SetPushed(window, state, true);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_KEYUP:
        // Losing the focus clears pushed, so a space bar released afterwards clicks nothing.
        // During a mouse press the space bar does not complete the click.
        if (wParam == VK_SPACE && state->pushed && !state->tracking) {
            SetPushed(window, state, false);
            Click(window);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        // Cancels a space bar press; a mouse press is left to the release or to WM_CAPTURECHANGED.
        if (!state->tracking) SetPushed(window, state, false);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    default:
        // WM_PAINT included: the drawing area paints the button's look there.
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Goes through BM_SETCHECK, so its value rules apply and the parent is not notified. Checking a
// radio button this way leaves the others of its group as they are.
BOOL CheckDlgButton(HWND dialog, INT id, UINT check) {
    const QvexPlatformScope platformScope;
    HWND button = GetDlgItem(dialog, id);
    if (button == nullptr) return FALSE;
    SendMessageW(button, BM_SETCHECK, check, 0);
    return TRUE;
}

// Answers 0 both for an unchecked button and for an id the dialog lacks; a three-state box can
// answer 2.
UINT IsDlgButtonChecked(HWND dialog, INT id) {
    const QvexPlatformScope platformScope;
    HWND button = GetDlgItem(dialog, id);
    return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}
