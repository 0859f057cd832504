// The choice buttons: a radio button stands for the option code equal to its
// control id (or the one its radio-value record names), a check box for the values 0, 1 and 2 (indeterminate). A click on a
// picture linked to either runs the change path as a click on the button would.

#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_values.h"

namespace {

HWND ButtonDialog(const DialogPage* dialog, const DialogControlRow* control) {
    if (dialog != nullptr && dialog->window != nullptr) return dialog->window;
    return GetParent(GetControlWindow(control));
}

// Sets the button's check state unless it already is `state`.
void SetCheckState(const DialogPage* dialog, const DialogControlRow* control, UINT state) {
    HWND owner = ButtonDialog(dialog, control);
    if (owner == nullptr || IsDlgButtonChecked(owner, control->controlId) == state) return;
    CheckDlgButton(owner, control->controlId, state);
}

UINT GetCheckState(const DialogPage* dialog, const DialogControlRow* control) {
    HWND owner = ButtonDialog(dialog, control);
    return owner != nullptr ? IsDlgButtonChecked(owner, control->controlId) : BST_UNCHECKED;
}

DWORD ButtonCode(const DialogControlRow* control) { return GetRadioButtonCode(control); }

}  // namespace

LRESULT ShowRadioButton(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (control == nullptr) return 0;
    SetCheckState(dialog, control, GetControlValue(ctx, control) == ButtonCode(control) ? BST_CHECKED : BST_UNCHECKED);
    return 0;
}

LRESULT OnRadioButtonCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM,
                             LPARAM) {
    if (control == nullptr) return 0;
    const bool checked = GetCheckState(dialog, control) == BST_CHECKED;
    const bool isValue = GetControlValue(ctx, control) == ButtonCode(control);
    if (checked == isValue) return 0;
    ApplyControlChange(ctx, dialog, control, ButtonCode(control), 1);
    return 1;
}

LRESULT SelectRadioButton(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (control == nullptr) return 0;
    ApplyControlChange(ctx, dialog, control, ButtonCode(control), 1);
    return 1;
}

LRESULT ShowCheckBox(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (control == nullptr) return 0;
    SetCheckState(dialog, control, GetControlValue(ctx, control));
    return 0;
}

LRESULT OnCheckBoxCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (control == nullptr) return 0;
    const UINT state = GetCheckState(dialog, control);
    const DWORD value = GetControlValue(ctx, control);
    if (!((state == BST_UNCHECKED && value == 1) || (state == BST_CHECKED && value == 0))) return 0;
    ApplyControlChange(ctx, dialog, control, value == 0 ? 1 : 0, 1);
    return 1;
}

LRESULT ToggleCheckBox(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (control == nullptr) return 0;
    ApplyControlChange(ctx, dialog, control, GetControlValue(ctx, control) == 0 ? 1 : 0, 1);
    return 1;
}
