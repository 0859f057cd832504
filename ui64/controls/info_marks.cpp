// The information marks the refresh places beside greyed or locked controls: a small
// picture that takes the focus, shows the hand, and on a click tells why its control
// cannot be changed (the lock note when an administrator locked it).

#include "ui64/controls/info_marks.h"

#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "core/store/printer_sections.h"
#include "platform/dialogs.h"
#include "platform/wingdi.h"
#include "ui64/controls/control_internal.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_layers.h"

namespace {

constexpr UINT kInfoPicture = 7006;
constexpr int kNoteChars = 1025;

// The mark that has just taken the focus and still has its focus rectangle to draw.
// Every mark is a "STATIC" of the dialog's thread, so one variable serves them all.
HWND gFocusMark = nullptr;

LRESULT CallPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = GetInfoMarkPreviousProc();
    return previous != nullptr ? CallWindowProcW(previous, window, message, wParam, lParam)
                               : DefWindowProcW(window, message, wParam, lParam);
}

SettingsContext* ContextOfMark(HWND window) {
    HWND dialog = GetParent(window);
    return dialog != nullptr ? reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(dialog, DWLP_USER)) : nullptr;
}

DialogControlRow* ControlOfMark(HWND window) {
    return reinterpret_cast<DialogControlRow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Repaints the dialog under the mark, so that an old focus rectangle goes.
void InvalidateUnderMark(HWND window) {
    HWND dialog = GetParent(window);
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    InvalidateRect(dialog, &rect, TRUE);
}

void OnPaint(HWND window) {
    SettingsContext* ctx = ContextOfMark(window);
    DialogControlRow* control = ControlOfMark(window);
    DialogPage* dialog = ctx != nullptr ? FindDialogByWindow(ctx, GetParent(window)) : nullptr;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dialog != nullptr && control != nullptr) {
        SharedPaintScope shared(ctx, dc);
        DrawPreviewLayer(ctx, dialog, control, window, nullptr, kInfoPicture, kPreviewTransparent, FALSE);
    }
    if (gFocusMark == window && GetFocus() == window) {
        RECT client{};
        GetClientRect(window, &client);
        DrawFocusRect(dc, &client);
        gFocusMark = nullptr;
    }
    EndPaint(window, &paint);
}

// The note of the mark's control: why it is greyed, or that it is locked.
void ShowNote(HWND window) {
    SettingsContext* ctx = ContextOfMark(window);
    DialogControlRow* control = ControlOfMark(window);
    if (ctx == nullptr || control == nullptr) return;
    const bool locked = IsFeatureCompiledIn(ctx, kFeatureAdminLocks) &&
                        ((GetControlInfoFlags(control) & kControlInfoLocked) != 0 || IsControlLocked(ctx, control) != 0);
    WCHAR note[kNoteChars] = {};
    LoadMessageText(ctx, GetControlWord(control, locked ? kControlLockNoteOffset : kControlNoteOffset), note, kNoteChars,
                    FALSE);
    MessageBoxW(window, note, GetPrinterSectionName(ctx), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

LRESULT InfoMarkWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SettingsContext* ctx = ContextOfMark(window);
    switch (message) {
    case WM_NCPAINT: return 0;
    case WM_SETFOCUS:
        gFocusMark = window;
        InvalidateUnderMark(window);
        break;
    case WM_KILLFOCUS: InvalidateUnderMark(window); break;
    case WM_PAINT:
        if (ctx != nullptr && ctx->currentDialogId != 0 && ControlOfMark(window) != nullptr) {
            OnPaint(window);
            return 0;
        }
        break;
    case WM_NCHITTEST: {
        RECT rect{};
        GetWindowRect(window, &rect);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (point.x < rect.left || point.x >= rect.right || point.y < rect.top || point.y >= rect.bottom) break;
        if (!IsHandShowing(ctx)) {
            ShowHandCursor(ctx);
            SetCapture(window);
        }
        return HTCLIENT;
    }
    case WM_MOUSEMOVE: {
        RECT client{};
        GetClientRect(window, &client);
        const INT x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) {
            if (GetCapture() == window) ReleaseCapture();
            break;
        }
        return 1;
    }
    case WM_LBUTTONDOWN:
        if (IsCursorShowing(HandCursor(ctx, false))) SetCursor(HandCursor(ctx, true));
        break;
    case WM_KEYUP:
        if (wParam != VK_SPACE) break;
        [[fallthrough]];
    case WM_LBUTTONUP:
        if (IsCursorShowing(HandCursor(ctx, true))) SetCursor(HandCursor(ctx, false));
        ShowNote(window);
        break;
    default: break;
    }
    return CallPrevious(window, message, wParam, lParam);
}
