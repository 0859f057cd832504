// The spin buttons (vertical scroll bars): the range of the item or of a feature
// module, the setting's value as the position, and each step stored straight into
// the setting while the linked edit shows it.

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/units.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/control_values.h"

namespace {

// Drives a vertical scroll bar as the spin button of a bound setting. FillSpin puts the range on
// the window and lets ShowSpinValue move the position to the setting's value. OnSpinMessage turns
// a scroll message into a new position, clamps it to the range held by the window, stores it and
// asks the linked edit to repaint. For a length control, the range and position are in display
// units while the setting is not, so both directions convert.
constexpr LONG kPlainMinimum = -100;
constexpr LONG kPlainMaximum = 100;

// The range the spin runs over: the item's (in display units for a length), a
// module's answer to event 46 replacing it.
void GetSpinRange(SettingsContext* ctx, DialogControlRow* control, LONG* minimum, LONG* maximum) {
    *minimum = kPlainMinimum;
    *maximum = kPlainMaximum;
    // A length control whose range lookup fails keeps -100 to 100; the numeric item is not tried
    // for it.
    NumericItemData item{};
    if (IsLengthControl(control)) {
        LONG low = 0, high = 0;
        if (GetItemSizeRangeInDisplayUnits(ctx, GetControlItem(control), &low, &high)) {
            *minimum = low;
            *maximum = high;
        }
    } else if (ReadNumericItem(ctx, control, &item)) {
        *minimum = item.minimum;
        *maximum = item.maximum;
    }
    // The query starts with found at 0, so the range chosen above stands unless a handler sets it
    // to 1.
    SizeRangeQueryEvent query{control, 0, 0, 0};
    DispatchContextEvent(ctx, kEventSizeRangeQuery, &query);
    if (query.found == 1) {
        *maximum = static_cast<LONG>(query.maximum);
        *minimum = static_cast<LONG>(query.minimum);
    }
}

// Shared guard of FillSpin and ShowSpinValue: without both a bound setting and a window they do
// nothing.
bool HasSetting(const DialogControlRow* control) {
    return GetControlBoundField(control) != nullptr && GetControlWindow(control) != nullptr;
}

}  // namespace

LRESULT FillSpin(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    LONG minimum = 0, maximum = 0;
    GetSpinRange(ctx, control, &minimum, &maximum);
    SendMessageW(GetControlWindow(control), SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
    // The message argument is a placeholder; ShowSpinValue does not look at it.
    return ShowSpinValue(ctx, dialog, control, WM_PAINT, 0, 0);
}

LRESULT ShowSpinValue(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    auto position = static_cast<LONG>(GetControlValue(ctx, control));
    // A length range depends on the display unit, so it is computed again at each showing and sent
    // only when it differs from the window's. This has to come before the position is set, since
    // the scroll bar confines a position to its current range.
    if (IsLengthControl(control)) {
        LONG minimum = 0, maximum = 0, shownMin = 0, shownMax = 0;
        GetSpinRange(ctx, control, &minimum, &maximum);
        SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&shownMin), reinterpret_cast<LPARAM>(&shownMax));
        if (shownMin != minimum || shownMax != maximum)
            SendMessageW(window, SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
        position = GetFieldInDisplayUnits(ctx, 0, position);
    }
    // Moving the bar only on a difference avoids a needless redraw.
    if (SendMessageW(window, SBM_GETPOS, 0, 0) != position) SendMessageW(window, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
    if (IsControlGreyed(control) && IsWindowEnabled(window)) EnableWindow(window, FALSE);
    return 0;
}

LRESULT OnSpinMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message, WPARAM wParam,
                      LPARAM lParam) {
    HWND window = GetControlWindow(control);
    FieldDescriptor* field = GetControlBoundField(control);
    // For WM_VSCROLL, lParam is the handle of the scroll bar control, so scrolling from another
    // bar is ignored here.
    if (message != WM_VSCROLL || window == nullptr || field == nullptr || reinterpret_cast<HWND>(lParam) != window ||
        IsControlGreyed(control))
        return 0;
    ScrollExtra extra{};
    // Without a usable extra record the page step is 0, and a page click leaves the position where
    // it was.
    const LONG page = ReadScrollExtra(control, &extra) && extra.trackBitmapId != 0 ? extra.pageStep : 0;
    LONG position = static_cast<LONG>(SendMessageW(window, SBM_GETPOS, 0, 0));
    switch (LOWORD(wParam)) {
    // Up raises the value, the reverse of ordinary scrolling: from 5, SB_LINEUP gives 6 and
    // SB_LINEDOWN gives 4.
    case SB_LINEUP: position += 1; break;
    case SB_LINEDOWN: position -= 1; break;
    case SB_PAGEUP: position += page; break;
    case SB_PAGEDOWN: position -= page; break;
    case SB_THUMBPOSITION:
    // The thumb position is a signed 16-bit value: 0xFFF6 must become -10, not 65526, for negative
    // ranges to work.
    case SB_THUMBTRACK: position = static_cast<SHORT>(HIWORD(wParam)); break;
    default: break;
    }
    INT minimum = 0, maximum = 0;
    SendMessageW(window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
    // With a maximum of 100, a step up from 100 gives 101 and is brought back to 100.
    if (position > maximum) position = maximum;
    if (position < minimum) position = minimum;
    if (IsLengthControl(control)) {
        // The event carries the position while it is still in display units, so it must be raised
        // before the conversion. Widening through LONGLONG keeps the sign of a negative position.
        RaiseControlValueEvent(ctx, kEventStepStore, control, static_cast<ULONGLONG>(static_cast<LONGLONG>(position)));
        position = SetFieldFromDisplayUnits(ctx, 0, position);
    }
    SetFieldOptionValue(ctx, field, static_cast<DWORD>(position));
    const WORD linked = GetControlLinked(control);
    if (linked != 0 && dialog != nullptr && dialog->window != nullptr) {
        // The linked control's own row is preferred; if it has no row or window, the id is looked
        // up in the dialog.
        DialogControlRow* edit = FindControlById(ctx, dialog, linked);
        HWND target = edit != nullptr && GetControlWindow(edit) != nullptr ? GetControlWindow(edit)
                                                                            : GetDlgItem(dialog->window, linked);
        // Posted rather than sent, so the edit handles it after this handler has finished.
        if (target != nullptr) PostMessageW(target, WM_PAINT, 0, 0);
    }
    MarkSheetChanged(dialog);
    return 1;
}
