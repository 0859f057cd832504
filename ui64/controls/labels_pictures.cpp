// Labels and pictures: a label bound to an item shows an option's text formatted
// with the setting's value; a value picture is composed when its window paints; an
// icon picture draws the icons of its options; and the control under a point.

#include "ui64/controls/labels_pictures.h"

#include <string_view>

#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/preview/preview.h"
#include "ui64/preview/preview_bitmaps.h"

DialogControlRow* FindControlAtPoint(DialogPage* dialog, int x, int y) {
    if (dialog == nullptr || dialog->controls == nullptr) return nullptr;
    for (int i = dialog->controlCount - 1; i >= 0; --i) {
        DialogControlRow* control = &dialog->controls[i];
        HWND window = GetControlWindow(control);
        if (window == nullptr || (GetControlState(control) & kControlUsabilityMask) != 0) continue;
        RECT rect{};
        if (!GetWindowRect(window, &rect)) continue;
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return control;
    }
    return nullptr;
}

LRESULT ShowFormattedLabel(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND window = GetControlWindow(control);
    WCHAR* scratch = GetScratchText(ctx);
    if (window == nullptr || scratch == nullptr || GetControlItem(control) == 0) return 0;
    const LONGLONG value = GetControlValue(ctx, control);
    WCHAR text[kScratchChars] = {};
    bool found = false;
    // Each offered option with a text replaces the one before: the last one stands.
    // The text is a resource string used as a format, so it goes through the
    // checked formatter, which never reads an argument it was not given.
    ForEachOfferedOption(ctx, GetControlItem(control), [&](DWORD code) {
        LoadMessageText(ctx, code, scratch, kScratchChars, TRUE);
        if (scratch[0] == 0) return true;
        FormatText(text, kScratchChars, scratch, {FormatArg{value, nullptr}});
        found = true;
        return true;
    });
    if (!found) return 0;
    WCHAR current[kScratchChars] = {};
    GetWindowTextW(window, current, kScratchChars);
    if (std::u16string_view(current) != std::u16string_view(text)) SetWindowTextW(window, text);
    return 0;
}

LRESULT RepaintValuePicture(SettingsContext*, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND window = GetControlWindow(control);
    if (window != nullptr) InvalidateRect(window, nullptr, TRUE);
    return 0;
}

LRESULT ShowValueIcons(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    HWND window = GetControlWindow(control);
    if (window == nullptr || GetControlItem(control) == 0) return 0;
    const bool pickOne = GetControlItemType(ctx, control) == kUiPickOne;
    const bool onlyCurrent = pickOne && GetControlLinked(control) == 0;
    const DWORD current = GetControlValue(ctx, control);
    ForEachOfferedOption(ctx, GetControlItem(control), [&](DWORD code) {
        if (onlyCurrent && code != current) return true;
        DrawIconOnWindow(ctx, window, code);
        return !pickOne;
    });
    return 0;
}

LRESULT OnLinkedPictureClick(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    return AdvanceToNextOption(ctx, control);
}
