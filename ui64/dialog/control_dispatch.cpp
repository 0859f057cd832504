// The dispatchers between the dialog procedure and the control kinds: every message
// for a control is offered to the dialog hooks first (the page hook, then the
// feature modules' hooks) and only then to the handler of the control's kind.

#include "ui64/dialog/control_dispatch.h"

#include <cstring>

#include "core/model/model_image_access.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/controls/control_types.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/page_refills.h"

namespace {


// Callers test the result for null, since a kind may have no row, and then test the handler they
// need, since a row may leave it out.
const ControlTypeRow* KindOf(const DialogControlRow* control) { return FindControlType(GetControlKind(control)); }

HWND DialogWindow(const DialogPage* dialog) { return dialog != nullptr ? dialog->window : nullptr; }

}  // namespace

// Asks in a fixed order and stops at the first nonzero answer, which goes back unchanged. The page
// hook gets the message without its parameters, while the modules also get the dialog's window
// (null without a dialog) and their own private data.
LRESULT DispatchDialogHooks(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                            WPARAM wParam, LPARAM lParam) {
    if (LRESULT answer = UiPageInitHook(ctx, dialog, control, message); answer != 0) return answer;
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->moduleList == nullptr) return 0;
    // The list and its count are read again at every step: a hook may open a dialog
    // that raises events on the same context.
    for (LONG i = 0; ctx->working->moduleList != nullptr && i < ctx->working->moduleList->count; ++i) {
        // The reference serves one step only: it is not read again once the hook has run, because
        // the list may have changed by then.
        FeatureModule& row = ctx->working->moduleList->rows[i];
        if (row.dialog == nullptr) continue;
        if (int answer = row.dialog(ctx, DialogWindow(dialog), control, message, wParam, lParam, row.privateData))
            return answer;
    }
    return 0;
}

// Only a hook answer of exactly 1 replaces the set-up. With an answer of 2 the later modules are
// not asked, yet the kind still fills the control. The refresh calls this again to refill lists,
// so it has to be repeatable.
LRESULT InitControl(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control) {
    if (control == nullptr) return 0;
    if (DispatchDialogHooks(ctx, dialog, control, WM_INITDIALOG, 0, 0) == 1) return 1;
    const ControlTypeRow* kind = KindOf(control);
    if (kind == nullptr) return 0;
    HWND window = GetControlWindow(control);
    // The saved-procedure slot doubles as the "already subclassed" mark. Without this test a
    // second call would store the subclass procedure as its own predecessor.
    if (kind->subclassProc != nullptr && window != nullptr && GetControlSlot(control, kControlSavedProcOffset) == 0) {
        const LONG_PTR previous =
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kind->subclassProc));
        SetControlSlot(control, kControlSavedProcOffset, static_cast<ULONG_PTR>(previous));
        // Leads from the window back to its row. The refresh also compares children's user data
        // with row addresses, so the rows must not move while their windows live.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    return kind->fill != nullptr ? kind->fill(ctx, dialog, control, WM_INITDIALOG, 0, 0) : 0;
}

// WM_PAINT with zero parameters is only the code for "show the value" here; no real paint message
// is being handled. As in InitControl, only a hook answer of 1 keeps the kind's handler from
// running.
LRESULT ShowControlValue(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control) {
    if (control == nullptr) return 0;
    if (DispatchDialogHooks(ctx, dialog, control, WM_PAINT, 0, 0) == 1) return 1;
    const ControlTypeRow* kind = KindOf(control);
    return kind != nullptr && kind->showValue != nullptr ? kind->showValue(ctx, dialog, control, WM_PAINT, 0, 0) : 0;
}

// Goes straight to the kind's handler: the hooks are not asked and no repaint is posted.
// RouteControlCommand adds both.
LRESULT DispatchControlCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, WPARAM wParam,
                               LPARAM lParam) {
    const ControlTypeRow* kind = KindOf(control);
    if (control == nullptr || kind == nullptr || kind->command == nullptr) return 0;
    return kind->command(ctx, dialog, control, WM_COMMAND, wParam, lParam);
}

LRESULT RouteControlCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, WPARAM wParam,
                            LPARAM lParam) {
    if (control == nullptr) return 0;
    LRESULT answer = DispatchDialogHooks(ctx, dialog, control, WM_COMMAND, wParam, lParam);
    // The hooks see the command even when it names another control; the kind's handler runs only
    // for its own id.
    if (answer == 0 && LOWORD(wParam) == static_cast<WORD>(control->controlId))
        answer = DispatchControlCommand(ctx, dialog, control, wParam, lParam);
    // Posted, not sent, so the dialog gets it after this command has returned.
    if (answer != 0 && DialogWindow(dialog) != nullptr) PostMessageW(dialog->window, WM_PAINT, 0, 0);
    return answer;
}

LRESULT DispatchControlMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                               WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) return 0;
    if (message == WM_LBUTTONDOWN && GetControlKind(control) == kKindSlider) return 0;
    const ControlTypeRow* kind = KindOf(control);
    if (kind == nullptr || kind->otherMessages == nullptr) return 0;
    return kind->otherMessages(ctx, dialog, control, message, wParam, lParam);
}

// The early returns come before the hooks, so modules do not see messages for hidden controls
// either. Unlike in InitControl, any nonzero hook answer keeps the kind's handler out.
LRESULT RouteControlMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                            WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) return 0;
    if (message == WM_RBUTTONDOWN && control->controlId == kIdc_PRESET_ICONLIST) return 0;
    if (IsControlHidden(control)) return 0;
    LRESULT answer = DispatchDialogHooks(ctx, dialog, control, message, wParam, lParam);
    if (answer == 0) answer = DispatchControlMessage(ctx, dialog, control, message, wParam, lParam);
    // A nonzero answer to these drawing messages is normal (a colour message returns a brush) and
    // does not mean that a value changed. Posting a repaint for them could keep the dialog
    // redrawing without end.
    if (answer != 0 && message != WM_DRAWITEM && message != WM_CTLCOLORLISTBOX && message != WM_CTLCOLORSCROLLBAR &&
        DialogWindow(dialog) != nullptr)
        PostMessageW(dialog->window, WM_PAINT, 0, 0);
    return answer;
}

LRESULT SelectComboItemByData(SettingsContext* ctx, DialogPage* dialog, WORD controlId, LRESULT data) {
    DialogControlRow* control = FindControlById(ctx, dialog, controlId);
    if (control == nullptr) return 0;
    HWND window = GetControlWindow(control);
    // A row that has no window stored yet is looked up by its id in the dialog.
    if (window == nullptr && dialog != nullptr && dialog->window != nullptr) window = GetDlgItem(dialog->window, controlId);
    const LRESULT count = window != nullptr ? SendMessageW(window, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(window, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != data) continue;
        SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // CB_SETCURSEL raises no notification, so the handler is called by hand. 0x10000 holds 1
        // (CBN_SELCHANGE) in the high word and 0 as the id, so the handler must rely on the row.
        return DispatchControlCommand(ctx, dialog, control, 0x10000, 0);
    }
    return count < 0 ? 0 : count;
}

// Finds the entry holding the current value, then tries the ones after it. With options 10, 0, 20
// (disabled) and 30, a current 10 moves to 30, and a current 30 wraps to 10.
int AdvanceToNextOption(SettingsContext* ctx, DialogControlRow* control) {
    const ModelOffset item = static_cast<ModelOffset>(GetControlItemNode(control));
    FieldDescriptor* field = GetControlBoundField(control);
    ItemNode node;
    if (ctx == nullptr || item == 0 || field == nullptr || !ReadItemNode(ctx, item, &node)) return 0;
    const DWORD current = GetFieldOptionValue(ctx, field);
    // An entry that cannot be read ends the chain just as a real end does.
    auto next = [&](ModelOffset entry) {
        OptionEntry option;
        return ReadImageRecord(ctx->modelImage, entry, &option) ? PlainOffset(option.next) : ModelOffset{0};
    };
    const ModelOffset first = PlainOffset(node.data);
    ModelOffset found = 0;
    // The list is walked with a step limit: a damaged chain must not hang the dialog.
    int guard = 0;
    for (ModelOffset entry = first; entry != 0 && guard < 65536; entry = next(entry), ++guard)
        if (GetNodeOptionValue(ctx, item, entry, nullptr) == current) {
            found = entry;
            break;
        }
    // A current value that is not in the list gives no starting point, so nothing is written.
    if (found == 0) return 0;
    ModelOffset entry = next(found);
    bool wrapped = false;
    for (guard = 0; guard < 65536; ++guard) {
        // The first end of the chain restarts at the head; a second one gives up.
        if (entry == 0) {
            if (wrapped) return 0;
            wrapped = true;
            entry = first;
            continue;
        }
        const DWORD code = GetNodeOptionValue(ctx, item, entry, nullptr);
        // Tested before the full-round check below, so a sole usable option is written again and
        // still answers 1.
        if (code != 0 && IsOptionDisabled(item, code, ctx) == 0) {
            SetFieldOptionValue(ctx, field, code);
            return 1;
        }
        if (entry == found && wrapped) return 0;
        entry = next(entry);
    }
    return 0;
}
