// The option lists: combos and list boxes that offer the options of their item, the
// owner-drawn picture list and check list, and the preset list with pictures. Each
// entry carries its option code as item data; the code is also the string id of the
// entry's text and the bitmap id of its picture.

#include "core/model/node_queries.h"
#include "core/settings/context_events.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "platform/dialogs.h"
#include "platform/wingdi.h"
#include "ui64/controls/control_drawing.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/kind_support.h"
#include "ui64/controls/owner_drawn_entries.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/switched_choices.h"
#include "ui64/features/preset_slots.h"

namespace {

// The list-box and combo messages a handler family uses.
struct ListMessages {
    UINT reset, add, setData, getData, getSel, setSel, count;
    LRESULT error;
};
constexpr ListMessages kComboMessages = {CB_RESETCONTENT, CB_ADDSTRING,  CB_SETITEMDATA, CB_GETITEMDATA,
                                         CB_GETCURSEL,    CB_SETCURSEL,  CB_GETCOUNT,    CB_ERR};
constexpr ListMessages kListMessages = {LB_RESETCONTENT, LB_ADDSTRING,  LB_SETITEMDATA, LB_GETITEMDATA,
                                        LB_GETCURSEL,    LB_SETCURSEL,  LB_GETCOUNT,    LB_ERR};

// Adds one entry with `text` and the option code as item data; an entry the list
// refuses is skipped.
void AddEntry(HWND window, const ListMessages& m, const WCHAR* text, DWORD code) {
    const LRESULT index = SendMessageW(window, m.add, 0, reinterpret_cast<LPARAM>(text));
    if (index < 0) return;
    SendMessageW(window, m.setData, static_cast<WPARAM>(index), static_cast<LPARAM>(code));
}

// Empties the list and adds the offered options, with their texts when `texts`.
void FillEntries(SettingsContext* ctx, DialogControlRow* control, const ListMessages& m, bool texts) {
    HWND window = GetControlWindow(control);
    if (window == nullptr) return;
    SendMessageW(window, m.reset, 0, 0);
    // A refilled list shows the offered options, no longer a held value alone.
    SetControlInfoFlags(control, GetControlInfoFlags(control) & ~kControlInfoHeldValueOnly);
    WCHAR* scratch = GetScratchText(ctx);
    ForEachOfferedOption(ctx, GetControlItem(control), [&](DWORD code) {
        static const WCHAR kEmpty[1] = {0};
        if (texts && scratch != nullptr) LoadMessageText(ctx, code, scratch, kScratchChars, TRUE);
        AddEntry(window, m, texts && scratch != nullptr ? scratch : kEmpty, code);
        return true;
    });
}

// The first entry whose item data equals `code` (compared in `mask`), or -1.
LRESULT FindEntry(HWND window, const ListMessages& m, DWORD code, DWORD mask) {
    const LRESULT count = SendMessageW(window, m.count, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = static_cast<DWORD>(SendMessageW(window, m.getData, static_cast<WPARAM>(i), 0));
        if ((data & mask) == (code & mask)) return i;
    }
    return -1;
}

// Selects the entry of `code`; without one the selection is removed, or kept when
// `keepWhenMissing`. Nothing is sent when the selection already stands.
void SelectEntryOf(HWND window, const ListMessages& m, DWORD code, DWORD mask, bool keepWhenMissing) {
    const LRESULT index = FindEntry(window, m, code, mask);
    if (index < 0 && keepWhenMissing) return;
    if (SendMessageW(window, m.getSel, 0, 0) == index) return;
    SendMessageW(window, m.setSel, static_cast<WPARAM>(index), 0);
}

bool HasSetting(const DialogControlRow* control) {
    return control != nullptr && GetControlBoundField(control) != nullptr && GetControlWindow(control) != nullptr;
}

// A greyed list of a setting the model lacks holds one entry that stands for the
// setting's value (its words, or those of the setting's first value when the held
// value has none): that entry stays shown. True when the control is such a list.
bool KeepsHeldValueEntry(const DialogControlRow* control, const ListMessages& m) {
    if ((GetControlInfoFlags(control) & kControlInfoHeldValueOnly) == 0) return false;
    HWND window = GetControlWindow(control);
    if (SendMessageW(window, m.getSel, 0, 0) != 0) SendMessageW(window, m.setSel, 0, 0);
    return true;
}

// A restricted option of a list that marks them is refused with the control's
// note: the note is shown and the entry of `oldCode` selected again. True when refused.
bool RefuseRestrictedOption(SettingsContext* ctx, DialogControlRow* control, const ListMessages& m, DWORD newCode,
                            DWORD oldCode) {
    MarkExtra mark{};
    const WORD note = GetControlWord(control, kControlNoteOffset);
    if (!ReadMarkExtra(control, &mark) || mark.markFlag == 0 || note == 0) return false;
    if (IsOptionRestricted(GetControlItem(control), newCode, ctx) == 0) return false;
    HWND window = GetControlWindow(control);
    WCHAR* scratch = GetScratchText(ctx);
    if (scratch != nullptr) {
        LoadMessageText(ctx, note, scratch, kScratchChars, TRUE);
        MessageBoxW(window, scratch, u"Information", MB_ICONINFORMATION);
    }
    const LRESULT index = FindEntry(window, m, oldCode, 0xFFFFFFFFu);
    SendMessageW(window, m.setSel, static_cast<WPARAM>(index), 0);
    return true;
}

// The brush of an owner-drawn list's background: the greyed-background brush while
// greyed, else white; answered through the dialog's message result.
LRESULT AnswerListColour(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control) {
    HBRUSH brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (IsControlGreyed(control)) {
        DialogEngineState* state = GetDialogEngineState(ctx);
        brush = state != nullptr && state->faceBrush != nullptr ? state->faceBrush
                                                                : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    }
    if (dialog != nullptr && dialog->window != nullptr)
        SetWindowLongPtrW(dialog->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(brush));
    return 1;
}

bool FromOwnWindow(const DialogControlRow* control, LPARAM lParam) {
    return reinterpret_cast<HWND>(lParam) == GetControlWindow(control) && lParam != 0;
}

bool IsOwnDrawItem(const DialogControlRow* control, WPARAM wParam, LPARAM lParam) {
    return lParam != 0 && static_cast<WORD>(wParam) == static_cast<WORD>(control->controlId);
}

}  // namespace

LRESULT FillOptionCombo(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    FillEntries(ctx, control, kComboMessages, true);
    return ShowComboOption(ctx, dialog, control, WM_PAINT, 0, 0);
}

LRESULT ShowComboOption(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    if (KeepsHeldValueEntry(control, kComboMessages)) return 0;
    const DWORD mask = IsSixteenBitType(GetFieldValueType(GetControlBoundField(control))) ? 0xFFFFu : 0xFFFFFFFFu;
    SelectEntryOf(GetControlWindow(control), kComboMessages, GetShownControlValue(ctx, control), mask, false);
    return 0;
}

LRESULT ShowDrawnComboOption(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    if (GetFieldWriteState(GetControlBoundField(control)) == 0 && !FollowsChangedSwitch(ctx, GetControlBoundField(control)))
        return 0;
    if (KeepsHeldValueEntry(control, kComboMessages)) return 0;
    const DWORD mask = IsSixteenBitType(GetFieldValueType(GetControlBoundField(control))) ? 0xFFFFu : 0xFFFFFFFFu;
    SelectEntryOf(GetControlWindow(control), kComboMessages, GetShownControlValue(ctx, control), mask, true);
    return 0;
}

LRESULT OnOptionComboCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM wParam,
                             LPARAM) {
    if (HIWORD(wParam) != CBN_SELCHANGE || !HasSetting(control) || dialog == nullptr ||
        ctx->currentDialogId != static_cast<WORD>(dialog->dialogId))
        return 0;
    HWND window = GetControlWindow(control);
    const DWORD oldCode = GetControlValue(ctx, control);
    const LRESULT selected = SendMessageW(window, CB_GETCURSEL, 0, 0);
    if (selected < 0) return 0;
    const auto newCode = static_cast<DWORD>(SendMessageW(window, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    if (RefuseRestrictedOption(ctx, control, kComboMessages, newCode, oldCode)) return 1;
    if (newCode == oldCode) {
        // The same option again: its rules are checked once more, as they may have
        // come to hold since it was chosen.
        ApplyControlChange(ctx, dialog, control, newCode, 0);
        return 1;
    }
    ApplyControlChange(ctx, dialog, control, newCode, 1);
    if (GetControlValue(ctx, control) != oldCode) RaiseControlValueEvent(ctx, kEventChoiceChanged, control, 0);
    return 1;
}

LRESULT DrawOptionComboItem(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                            WPARAM wParam, LPARAM lParam) {
    if (message != WM_DRAWITEM || control == nullptr || !IsOwnDrawItem(control, wParam, lParam)) return 0;
    PaintOptionListEntry(ctx, dialog, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return 1;
}

LRESULT FillOptionListBox(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (HasSetting(control)) FillEntries(ctx, control, kListMessages, true);
    return 0;
}

LRESULT ShowListBoxOption(SettingsContext* ctx, DialogPage*, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    if (KeepsHeldValueEntry(control, kListMessages)) return 0;
    SelectEntryOf(GetControlWindow(control), kListMessages, GetShownControlValue(ctx, control), 0xFFFFFFFFu, false);
    return 0;
}

LRESULT OnOptionListCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM wParam,
                            LPARAM) {
    if (HIWORD(wParam) != LBN_SELCHANGE || !HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    const LRESULT selected = SendMessageW(window, LB_GETCURSEL, 0, 0);
    if (selected < 0) return 0;
    const DWORD oldCode = GetControlValue(ctx, control);
    const auto newCode = static_cast<DWORD>(SendMessageW(window, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    if (newCode == GetShownControlValue(ctx, control)) return 0;
    if (RefuseRestrictedOption(ctx, control, kListMessages, newCode, oldCode)) return 1;
    // A type shown Off while its switch is off, chosen again: unchanged, its follow-ups
    // switch it on.
    ApplyControlChange(ctx, dialog, control, newCode, newCode == oldCode ? 0 : 1);
    return 1;
}

LRESULT FillOwnerListBox(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    FillEntries(ctx, control, kListMessages, false);
    FitPictureListItems(ctx, control);
    return ShowListBoxOption(ctx, dialog, control, WM_PAINT, 0, 0);
}

LRESULT OnPictureListMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                             WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) return 0;
    if (message == WM_CTLCOLORLISTBOX && FromOwnWindow(control, lParam)) return AnswerListColour(ctx, dialog, control);
    if (message == WM_DRAWITEM && IsOwnDrawItem(control, wParam, lParam)) {
        PaintPictureListEntry(ctx, dialog, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    }
    return 0;
}

LRESULT OnCheckListMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
    if (control == nullptr) return 0;
    if ((message == WM_CHAR && wParam == u' ') || message == WM_LBUTTONUP) {
        HWND window = GetControlWindow(control);
        const LRESULT row = window != nullptr ? SendMessageW(window, LB_GETCURSEL, 0, 0) : -1;
        const WORD id = row >= 0 ? GetCheckListSettingId(control, static_cast<int>(row)) : WORD{0};
        if (id != 0 && !IsControlGreyed(control)) {
            SetFieldOptionValueById(ctx, id, GetFieldOptionValueById(ctx, id) == 0 ? 1 : 0);
            InvalidateRect(window, nullptr, TRUE);
        }
        // A reserved service row switches nothing, so the sheet stays unchanged.
        if (id != 0 || row < 0 || GetControlExtraRecord(control) == nullptr) MarkSheetChanged(dialog);
        return 1;
    }
    if (message == WM_DRAWITEM && IsOwnDrawItem(control, wParam, lParam)) {
        PaintCheckListEntry(ctx, dialog, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    }
    if (message == WM_CTLCOLORLISTBOX && FromOwnWindow(control, lParam)) return AnswerListColour(ctx, dialog, control);
    return 0;
}

LRESULT FillPresetIconList(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT, WPARAM, LPARAM) {
    if (!HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    SendMessageW(window, LB_RESETCONTENT, 0, 0);
    const int presets = GetPresetCount(ctx);
    WCHAR* scratch = GetScratchText(ctx);
    ForEachOfferedOption(ctx, GetControlItem(control), [&](DWORD code) {
        if (scratch == nullptr || SendMessageW(window, LB_GETCOUNT, 0, 0) >= presets) return false;
        LoadMessageText(ctx, code, scratch, kScratchChars, TRUE);
        AddEntry(window, kListMessages, scratch, code);
        return true;
    });
    return ShowListBoxOption(ctx, dialog, control, WM_PAINT, 0, 0);
}

LRESULT OnPresetIconListCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT,
                                WPARAM wParam, LPARAM) {
    if (HIWORD(wParam) != LBN_SELCHANGE || !HasSetting(control)) return 0;
    HWND window = GetControlWindow(control);
    const LRESULT selected = SendMessageW(window, LB_GETCURSEL, 0, 0);
    WCHAR* key = GetScratchText(ctx);
    if (selected < 0 || key == nullptr) return 0;
    // The key is copied out of the scratch buffer: applying a preset loads texts.
    WCHAR presetKey[kScratchChars] = {};
    const LRESULT length = SendMessageW(window, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length < 0 || length >= kScratchChars) return 0;
    SendMessageW(window, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(presetKey));
    UpdatePresetCache(ctx, nullptr, kPresetCacheFree);
    PushSettingsSnapshot(ctx);
    qvexui::ApplyPresetByKey(ctx, presetKey);
    SetControlValue(ctx, control, static_cast<DWORD>(SendMessageW(window, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0)));
    if (ApplyControlChange(ctx, dialog, control, GetControlValue(ctx, control), 0) != 0) {
        PopSettingsSnapshot(ctx, TRUE);
        MessageBeep(0xFFFFFFFFu);
        WCHAR firstKey[kScratchChars] = {};
        const LRESULT firstLength = SendMessageW(window, LB_GETTEXTLEN, 0, 0);
        if (firstLength >= 0 && firstLength < kScratchChars) {
            SendMessageW(window, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(firstKey));
            qvexui::ApplyPresetByKey(ctx, firstKey);
            SetControlValue(ctx, control, static_cast<DWORD>(SendMessageW(window, LB_GETITEMDATA, 0, 0)));
        }
        if (GetFieldValue(ctx, kId_qdmHiddenFunc13) != 0 || GetFieldValue(ctx, kId_qdmHiddenFunc14) != 0)
            ApplyNodeFollowUps(ctx, dialog, GetControlItem(control), GetControlAction(control));
        ShowListBoxOption(ctx, dialog, control, WM_PAINT, 0, 0);
    } else {
        PopSettingsSnapshot(ctx, FALSE);
    }
    RefreshDialogControls(ctx, dialog, 1);
    return 1;
}

LRESULT DrawPresetIconItem(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                           WPARAM wParam, LPARAM lParam) {
    if (message != WM_DRAWITEM || control == nullptr || !IsOwnDrawItem(control, wParam, lParam)) return 0;
    PaintPresetListEntry(ctx, dialog, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return 1;
}
