// The one dialog procedure behind every engine dialog and property page, the page
// procedure every page passes through first, and the deferred end of a dialog's
// setup. The dialog procedure finds its context in the dialog's user data and its
// dialog row by window, and routes what it does not handle itself to the controls.

#include "ui64/dialog/dialog_procs.h"

#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_lookups.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/menus.h"
#include "platform/prsht.h"
#include "platform/system.h"
#include "platform/wingdi.h"
#include "ui64/base/accessors.h"
#include "ui64/base/printer_checks.h"
#include "ui64/base/ui_switches.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/dialog_commands.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/rule_questions.h"

namespace {

// Messages enter through GenericDialogProc, for sheet pages by way of PageDialogProc, which first
// turns the page structure into the context pointer. Module hooks see a message before the engine
// does and can consume it; after that come fixed handlers, and what remains is offered to the
// bound controls in row order. Setup has two halves: WM_INITDIALOG binds and fills the controls
// while the window is disabled, and a posted message then fits, shows and enables them. The row's
// window handle links the halves, since each later message finds its dialog by it.
constexpr WORD kStringContextHelp = 13775;
constexpr WORD kStringSaveAs = 372;
constexpr WORD kStringSave = 373;
constexpr int kSetupMargin = 3;

// The user data is null until WM_INITDIALOG stores the context. Messages that come earlier, such
// as WM_SETFONT, therefore get null here and are left to the default handling.
SettingsContext* ContextOf(HWND window) {
    return reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
}

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // A null source window means screen coordinates, and the count of 2 converts the rectangle as
    // its two corner points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The last control row, from the end, whose window contains the point and which is
// not hidden.
DialogControlRow* ControlUnderPoint(DialogPage* dialog, HWND window, LPARAM lParam) {
    // The coordinates are taken as signed values, since they can be negative while the mouse is
    // captured outside the window.
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (SHORT c = dialog->controlCount; c-- > 0;) {
        DialogControlRow* control = &dialog->controls[c];
        HWND child = GetControlWindow(control);
        if (child == nullptr || IsControlHidden(control)) continue;
        const RECT rect = ChildRect(window, child);
        if (PtInRect(&rect, point)) return control;
    }
    return nullptr;
}

// Rebuilds the sheet's OK button for the save-preset requests of bits 30 and 31:
// a new "save as" button left of OK, or OK itself turned into a save button.
void ReworkSheetOkButton(SettingsContext* ctx, HWND sheet) {
    HWND ok = GetDlgItem(sheet, IDOK);
    HWND cancel = GetDlgItem(sheet, IDCANCEL);
    if (ok == nullptr) return;
    RECT okRect = ChildRect(sheet, ok);
    const int height = okRect.bottom - okRect.top;
    // The button grows by a third to the left, its right edge staying in place to keep the gap to
    // Cancel: an OK from 200 to 275 becomes 100 wide and starts at 175.
    const int width = (okRect.right - okRect.left) * 4 / 3;
    okRect.left = okRect.right - width;
    MoveWindow(ok, okRect.left, okRect.top, width, height, TRUE);
    const RECT cancelRect = cancel != nullptr ? ChildRect(sheet, cancel) : okRect;
    // The distance from OK to Cancel is repeated on the left side. With OK now at 175 and Cancel
    // at 281 the new button starts at 69 and ends at 169, leaving the same gap of 6 as between OK
    // and Cancel.
    const int x = okRect.left - (cancelRect.left - okRect.left);
    const int y = cancelRect.top;
    WCHAR text[1025] = {};
    // With both requests the new button takes "save as" and its bit is cleared, so the tests below
    // fall to the overwrite branch and OK becomes the save button. With one request only OK itself
    // is changed.
    if ((GetUpdateFlags(ctx) & (kUpdateMayOverwritePreset | kUpdateMayAddPreset)) == (kUpdateMayOverwritePreset | kUpdateMayAddPreset)) {
        LoadMessageText(ctx, kStringSaveAs, text, 1025, FALSE);
        // The style is copied from OK, visibility included, but without the default-button bit, so
        // that Enter still belongs to OK alone.
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_STYLE)) & ~static_cast<DWORD>(BS_DEFPUSHBUTTON);
        const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_EXSTYLE));
        HWND button = CreateWindowExW(exStyle, u"BUTTON", text, style, x, y, width, height, sheet,
                                      reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kCmdSavePreset)),
                                      ctx->resourceLibrary, nullptr);
        if (button != nullptr) {
            // The window procedure and the user data are copied together, because a replaced
            // procedure may look for its own data there.
            SetWindowLongPtrW(button, GWLP_WNDPROC, GetWindowLongPtrW(ok, GWLP_WNDPROC));
            SetWindowLongPtrW(button, GWLP_USERDATA, GetWindowLongPtrW(ok, GWLP_USERDATA));
            SendMessageW(button, WM_SETFONT, static_cast<WPARAM>(SendMessageW(ok, WM_GETFONT, 0, 0)), FALSE);
        }
        ClearUpdateFlags(ctx, kUpdateMayAddPreset);
    }
    if ((GetUpdateFlags(ctx) & kUpdateMayAddPreset) != 0) {
        LoadMessageText(ctx, kStringSaveAs, text, 1025, FALSE);
        SetWindowTextW(ok, text);
        // With its id changed the button is no longer found as IDOK, so a second call for the same
        // sheet ends at the check for `ok`.
        SetWindowLongPtrW(ok, GWLP_ID, kCmdSavePreset);
        ClearUpdateFlags(ctx, kUpdateMayAddPreset);
    } else if ((GetUpdateFlags(ctx) & kUpdateMayOverwritePreset) != 0) {
        LoadMessageText(ctx, kStringSave, text, 1025, FALSE);
        SetWindowTextW(ok, text);
        SetWindowLongPtrW(ok, GWLP_ID, kCmdSaveNamedPreset);
        ClearUpdateFlags(ctx, kUpdateMayOverwritePreset);
    }
    AddUpdateFlags(ctx, kUpdateSavePresetPending);
    RestoreClassWindowProcs(ctx, sheet);
}

// The first part of WM_INITDIALOG's own work: the dialog disabled while its controls
// are bound, subclassed and filled; the rest follows with the posted 0x8006.
INT_PTR SetUpDialog(SettingsContext* ctx, DialogPage* dialog, HWND window) {
    if (DialogEngineState* state = GetDialogEngineState(ctx); state != nullptr && UsesHtmlHelp(ctx)) {
        // The menu is shared by the context's dialogs through the engine state, so the one made
        // for the previous dialog is destroyed before its handle is overwritten.
        if (state->contextHelpMenu != nullptr) DestroyMenu(state->contextHelpMenu);
        state->contextHelpMenu = CreatePopupMenu();
        WCHAR* text = ctx->working->textScratch;
        LoadMessageText(ctx, kStringContextHelp, text, 1025, FALSE);
        if (state->contextHelpMenu != nullptr) AppendMenuW(state->contextHelpMenu, MF_STRING, kCmdContextHelp, text);
    }
    if (dialog != nullptr) {
        // The mark stays set until FinishDialogSetup clears it, so code that runs while the
        // controls are filled can tell this from the user's input.
        if (DialogEngineState* state = GetDialogEngineState(ctx)) state->setupRunning = 1;
        EnableWindow(window, FALSE);
        if (IsOsMajorAbove5())
            SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
        // Only a template without a caption gets the printer's name as its title.
        if (GetWindowTextLengthW(window) == 0) SetWindowTextW(window, ctx->working->printerName);
        BindDialogControls(ctx, dialog);
        RestoreClassWindowProcs(ctx, window);
        for (SHORT c = 0; c < dialog->controlCount && dialog->controls != nullptr; ++c) {
            DialogControlRow* control = &dialog->controls[c];
            // The window handle is stored before InitControl needs it. A row whose control is not
            // in the template gets null, which routing and hit tests skip.
            SetControlWindow(control, GetDlgItem(window, control->controlId));
            SetControlSlot(control, kControlSavedProcOffset, 0);
            InitControl(ctx, dialog, control);
        }
    }
    // Posted rather than called, so that the rest runs after WM_INITDIALOG has returned.
    PostMessageW(window, kMsgFinishSetup, 0, 0);
    return 1;
}

// Serves the sheet's notifications first and offers any other code to the hooks for the control
// that sent it. Only PSN_APPLY passes an answer back; the final 0 lets a page activation or a
// reset go ahead.
INT_PTR HandleNotify(SettingsContext* ctx, DialogPage* dialog, HWND window, LPARAM lParam) {
    UpdateControlTooltip(ctx, nullptr, window, 0, 0);
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr) return 0;
    switch (header->code) {
    case PSN_HELP: ShowDialogHelp(ctx, dialog, window); break;
    // Cancelling the sheet clears the accepted mark, which makes OpenSubDialog restore its
    // snapshot.
    case PSN_RESET: SetDialogAccepted(ctx, 0); break;
    case PSN_APPLY:
        if (dialog != nullptr) return HandlePageApply(ctx, dialog, window);
        break;
    case PSN_SETACTIVE:
        if (dialog != nullptr) {
            // The active page becomes the current dialog, and the launcher reads this id after
            // closing to find the row for its closing event. The refresh brings in what other
            // pages changed meanwhile.
            ctx->currentDialogId = static_cast<WORD>(dialog->dialogId);
            RefreshDialogControls(ctx, dialog, 1);
        }
        break;
    default:
        // A control's own notifications (a list view's selection) go to the module hooks.
        if (DialogControlRow* control = FindControlById(ctx, dialog, static_cast<WORD>(header->idFrom)))
            DispatchDialogHooks(ctx, dialog, control, WM_NOTIFY, header->idFrom, lParam);
        break;
    }
    return 0;
}

// Picks one control for a mouse message: the one holding the capture, so that a drag stays with it
// outside its rectangle, or else the one under the point. A capture window without a row counts as
// no capture.
INT_PTR HandleMouse(SettingsContext* ctx, DialogPage* dialog, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (dialog != nullptr) {
        HWND capture = GetCapture();
        DialogControlRow* control = capture != nullptr ? FindControlByWindow(ctx, dialog, capture) : nullptr;
        if (control == nullptr) control = ControlUnderPoint(dialog, window, lParam);
        // Leaving here skips the tooltip reset below, so the tooltip stays while the mouse moves
        // over a control that handled the message or has a tooltip of its own.
        if (control != nullptr &&
            (RouteControlMessage(ctx, dialog, control, message, wParam, lParam) == 1 || IsTooltipControl(ctx, control)))
            return 0;
    }
    if (message == WM_MOUSEMOVE) UpdateControlTooltip(ctx, nullptr, window, 0, 0);
    return 0;
}

// Offers a message to the controls in row order and stops at the first that answers 1. For
// measuring and drawing, wParam holds a control id, so only the row with that id is asked.
INT_PTR RouteToControls(SettingsContext* ctx, DialogPage* dialog, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (dialog == nullptr) return 0;
    const bool byItem = message == WM_MEASUREITEM || message == WM_DRAWITEM;
    for (SHORT c = 0; c < dialog->controlCount && dialog->controls != nullptr; ++c) {
        DialogControlRow* control = &dialog->controls[c];
        // WM_MEASUREITEM is let through without a window, because an owner-drawn control asks for
        // its size while it is being created, before its handle is stored.
        if (GetControlWindow(control) == nullptr && message != WM_MEASUREITEM) continue;
        if (byItem && static_cast<WORD>(control->controlId) != LOWORD(wParam)) continue;
        if (RouteControlMessage(ctx, dialog, control, message, wParam, lParam) != 1) continue;
        // For the colour messages the dialog procedure must return the brush itself, not 1, so the
        // brush is taken from the message result, where the control's handler has to put it.
        if (message == WM_CTLCOLORSCROLLBAR || message == WM_CTLCOLORLISTBOX)
            return static_cast<INT_PTR>(GetWindowLongPtrW(window, DWLP_MSGRESULT));
        return 1;
    }
    return 0;
}

}  // namespace

// Shrinks the children to fit the client area, shows those without a row and only then enables the
// dialog. Change marks are cleared before the final refresh, so values set during the filling do
// not count as the user's edits.
void FinishDialogSetup(SettingsContext* ctx, HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const LONG targetX = client.right - kSetupMargin, targetY = client.bottom - kSetupMargin;
    LONG extentX = targetX, extentY = targetY;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const RECT rect = ChildRect(window, child);
        if (rect.right > extentX) extentX = rect.right;
        if (rect.bottom > extentY) extentY = rect.bottom;
    }
    // The extent starts from the target, so children only ever move closer together.
    if (extentX != targetX || extentY != targetY) {
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            const RECT rect = ChildRect(window, child);
            // With a client width of 400 the target is 397. If the widest child reaches 420, a
            // child from 42 to 420 moves to 40 to 397. Both edges are scaled, not the width, so
            // neighbours that shared an edge still do. An axis without overflow has equal extent
            // and target and stays as it was.
            const int left = MulDiv(rect.left, targetX, extentX), right = MulDiv(rect.right, targetX, extentX);
            const int top = MulDiv(rect.top, targetY, extentY), bottom = MulDiv(rect.bottom, targetY, extentY);
            MoveWindow(child, left, top, right - left, bottom - top, FALSE);
        }
    }
    DialogPage* dialog = FindDialogByWindow(ctx, window);
    // PageDialogProc hid each child. Those without a row, such as plain labels, are shown here
    // because the refresh works on rows only; without a dialog row all are shown.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (dialog == nullptr || FindControlById(ctx, dialog, static_cast<WORD>(GetDlgCtrlID(child))) == nullptr)
            ShowWindow(child, SW_SHOW);
    EnableWindow(window, TRUE);
    if (DialogEngineState* state = GetDialogEngineState(ctx)) state->setupRunning = 0;
    ClearChangeMarks(ctx);
    RefreshDialogControls(ctx, dialog, 1);
}

// At WM_INITDIALOG a page gets its PROPSHEETPAGEW in lParam, whose own lParam is the context the
// launcher put there. It is unwrapped so that the common procedure receives the same value as from
// DialogBoxParamW.
INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return GenericDialogProc(window, message, wParam, lParam);
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* ctx = page != nullptr ? reinterpret_cast<SettingsContext*>(page->lParam) : nullptr;
    if (ctx != nullptr) {
        // The sheet creates pages as they are first visited, so the id comes from the page's
        // template. Without it the common procedure would look up the row of the page opened
        // before.
        ctx->currentDialogId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(page->pszTemplate));
        // Values above 0x3FFFFFFF are those with bit 30 or 31 set; the smallest is 0x40000000.
        if (GetUpdateFlags(ctx) > 0x3FFFFFFF) ReworkSheetOkButton(ctx, GetParent(window));
    }
    // The children stay hidden while they are bound, filled and moved, and FinishDialogSetup
    // brings them back.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        ShowWindow(child, SW_HIDE);
    return GenericDialogProc(window, message, wParam, reinterpret_cast<LPARAM>(ctx));
}

// Works in a fixed order: measuring, finding the context and row, the hooks, then the engine's own
// handling. A message without a context or working settings is answered with 0.
INT_PTR GenericDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        // It can come before WM_INITDIALOG, so without a context: only the page hook.
        if (DispatchDialogHooks(nullptr, nullptr, nullptr, message, wParam, lParam) == 1) return 1;
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (const ItemSizeRow* size = FindItemSize(static_cast<WORD>(wParam)); size != nullptr && item != nullptr) {
            // A size of 0 leaves that dimension as the system proposed it. An id without a size
            // row falls through to the normal routing.
            if (size->width > 0) item->itemWidth = size->width;
            if (size->height > 0) item->itemHeight = size->height;
            return 1;
        }
    }
    SettingsContext* ctx = nullptr;
    DialogPage* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        ctx = reinterpret_cast<SettingsContext*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        if (ctx != nullptr) {
            dialog = FindDialogPage(ctx, ctx->currentDialogId);
            if (dialog != nullptr) {
                // Storing the handle is what lets FindDialogByWindow find this row for later
                // messages, so it has to happen before the hooks and the setup run.
                dialog->window = window;
                if (DialogEngineState* state = GetDialogEngineState(ctx); state != nullptr && state->topDialogId == 0)
                    state->topDialogId = static_cast<WORD>(dialog->dialogId);
            }
            // The controls are bound ahead of the hooks below, which see WM_INITDIALOG before
            // SetUpDialog does.
            BindDialogControls(ctx, dialog);
        }
    } else {
        ctx = ContextOf(window);
        dialog = FindDialogByWindow(ctx, window);
    }
    if (ctx == nullptr || ctx->working == nullptr) return 0;
    DialogEngineState* state = GetDialogEngineState(ctx);
    // Noted before the hooks, so the id is recorded even when a hook consumes the command.
    if (message == WM_COMMAND && state != nullptr) state->lastCommandId = LOWORD(wParam);

    ClearPendingFollowUp(ctx, message, wParam, lParam, 0);
    // A hook answering 1 ends the handling, for WM_INITDIALOG including SetUpDialog. WM_PAINT is
    // still answered with 0, so that the default handling validates the window; otherwise the
    // system would keep sending it.
    if (DispatchDialogHooks(ctx, dialog, nullptr, message, wParam, lParam) == 1) {
        RefreshDialogControls(ctx, dialog, 0);
        return message == WM_PAINT ? 0 : 1;
    }

    switch (message) {
    case WM_TIMER: OnTooltipTimer(ctx, window, wParam); return 0;
    case WM_NCPAINT: return 0;
    case WM_INITDIALOG: return SetUpDialog(ctx, dialog, window);
    case kMsgFinishSetup: FinishDialogSetup(ctx, window); return 0;
    case WM_COMMAND: return HandleDialogCommand(ctx, dialog, window, wParam, lParam);
    case WM_CONTEXTMENU: return ShowContextMenuHelp(ctx, dialog, window, wParam, lParam);
    case WM_HELP: {
        UpdateControlTooltip(ctx, nullptr, window, 0, 0);
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        ShowControlHelp(window, info != nullptr ? static_cast<HWND>(info->hItemHandle) : nullptr, WM_HELP);
        return 1;
    }
    case WM_PAINT:
        if (dialog != nullptr && dialog->window != nullptr) {
            // With changed settings the controls are refreshed whatever the update region is.
            // Otherwise BeginPaint supplies the region, and an empty one needs no refresh.
            if (HasChangedSettings(ctx)) {
                RefreshDialogControls(ctx, dialog, 0);
            } else {
                PAINTSTRUCT paint{};
                BeginPaint(window, &paint);
                if (!IsRectEmpty(&paint.rcPaint)) RefreshDialogControls(ctx, dialog, 0);
                EndPaint(window, &paint);
            }
        }
        return 0;
    case WM_ERASEBKGND:
        UpdateControlTooltip(ctx, nullptr, window, 0, 0);
        if (dialog != nullptr && dialog->window != nullptr) RefreshDialogControls(ctx, dialog, 0);
        return 0;
    case WM_NOTIFY: return HandleNotify(ctx, dialog, window, lParam);
    case WM_RBUTTONDBLCLK:
        // The hidden function needs a right double click with Ctrl and Shift held, on a control
        // whose row carries the flag.
        if (dialog != nullptr && (wParam & MK_CONTROL) != 0 && (wParam & MK_SHIFT) != 0) {
            DialogControlRow* control = ControlUnderPoint(dialog, window, lParam);
            if (control != nullptr && (GetControlFlags(control) & kControlFlagHiddenFunction) != 0) {
                HiddenFunctionEvent hidden{dialog, control};
                DispatchContextEvent(ctx, kEventSubDialog14, &hidden);
            }
        }
        return 0;
    case kMsgAskRuleLater:
        // A control that is no longer found or a zero rule is ignored. The focus goes back to the
        // control after the question, so the user can correct the value there.
        if (DialogControlRow* control = FindControlById(ctx, dialog, LOWORD(wParam)); control != nullptr && lParam != 0) {
            AskRuleQuestion(ctx, static_cast<ModelOffset>(lParam), window);
            SetFocus(GetControlWindow(control));
        }
        return 0;
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return HandleMouse(ctx, dialog, window, message, wParam, lParam);
    case WM_LBUTTONDBLCLK: return 0;
    // Whatever has no case of its own, drawing and colour messages among them, goes to the
    // controls.
    default: return RouteToControls(ctx, dialog, window, message, wParam, lParam);
    }
}
