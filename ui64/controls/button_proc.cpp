// The push buttons of the engine and their auto-repeat: a stepping button (the
// colour-balance buttons) steps its linked values once at the press, then, after a
// pause of three timer ticks, every 100 ms while it is held and the pointer stays on
// it. A nested message loop runs on the dialog's thread until the release.

#include "ui64/controls/button_proc.h"

#include "core/model/model_image.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "ui64/controls/control_internal.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_procs.h"
#include "ui64/controls/labels_pictures.h"
#include "ui64/dialog/control_values.h"

namespace {

constexpr UINT_PTR kRepeatTimer = 2;
constexpr UINT kRepeatPeriod = 100;
constexpr int kTicksBeforeRepeat = 3;

void StepAndRepaint(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control) {
    StepLinkedValues(ctx, dialog, control);
    if (dialog != nullptr && dialog->window != nullptr) PostMessageW(dialog->window, WM_PAINT, 0, 0);
}

}  // namespace

int StepLinkedValues(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control) {
    const auto* record = reinterpret_cast<const StepExtraRecord*>(GetControlExtra(control, 5));
    if (record == nullptr || record->rows == nullptr) return 1;
    for (SHORT i = 0; i < record->count; ++i) {
        const StepRow& row = record->rows[i];
        DialogControlRow* target = FindControlById(ctx, dialog, row.controlId);
        NumericItemValue range{};
        if (GetControlBoundField(target) == nullptr || !ReadNumericItem(ctx, target, &range)) continue;
        LONGLONG value = static_cast<LONG>(GetControlValue(ctx, target));
        value += row.step;
        if (value < range.minimum) value = range.minimum;
        if (value > range.maximum) value = range.maximum;
        SetControlValue(ctx, target, static_cast<DWORD>(value));
    }
    return 1;
}

LRESULT RunAutoRepeat(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HWND window,
                      WPARAM startMessage) {
    StepAndRepaint(ctx, dialog, control);
    SetTimer(window, kRepeatTimer, kRepeatPeriod, nullptr);
    const bool bySpace = startMessage == WM_KEYDOWN || startMessage == WM_KEYUP;
    int countdown = kTicksBeforeRepeat;
    bool pressed = true;
    for (;;) {
        MSG message{};
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Nothing ready: wait for the next message instead of spinning.
            WaitMessage();
            continue;
        }
        if (message.message == WM_QUIT) {
            // The thread is ending: give the quit back to the outer loop.
            KillTimer(window, kRepeatTimer);
            PostQuitMessage(static_cast<INT>(message.wParam));
            break;
        }
        if (message.message == WM_MOUSEMOVE && !bySpace) {
            pressed = FindControlAtPoint(dialog, message.pt.x, message.pt.y) == control;
        } else if (message.message == WM_TIMER) {
            if (countdown > 0) --countdown;
            else if (pressed) StepAndRepaint(ctx, dialog, control);
        } else if (message.message == kMsgAutoRepeat) {
            KillTimer(window, kRepeatTimer);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
        // A button destroyed while held gets no release: the loop ends with it.
        if (!IsWindow(window)) break;
    }
    return 0;
}

LRESULT ButtonWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GetWindowLongPtrW(window, GWLP_USERDATA) == 0) return 0;
    return ControlWndProc(window, message, wParam, lParam);
}
