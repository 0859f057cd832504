// The refresh of one dialog: after any change every control is brought in line with
// the settings and the rules of its item (shown or hidden, enabled or greyed, with
// or without an information mark beside it). Controls that nothing written since the
// last refresh can affect cost one mark test each.

#include "ui64/dialog/control_refresh.h"

#include "core/model/node_queries.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/setting_id_ranges.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/controls/info_marks.h"
#include "ui64/controls/owner_drawn_entries.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/switched_choices.h"
#include "ui64/dialog/page_refills.h"
#include "ui64/features/preset_slots.h"

namespace {

// The "STATIC" class procedure the last mark replaced; the mark procedure passes
// what it does not handle to it.
WNDPROC gInfoMarkPreviousProc = nullptr;

constexpr int kMarkSize = 20;
constexpr DWORD kSheetPageFlags = 0x1 | 0x2;  // a page of the document or the device sheets

bool Changed(const FieldDescriptor* field) { return field != nullptr && (field->flags & kWriteStateMask) != 0; }
bool ChangedId(SettingsContext* ctx, WORD id) { return Changed(FindFieldDescriptor(ctx, id)); }

bool AnyChanged(SettingsContext* ctx, const WORD* ids, int count) {
    for (int i = 0; i < count; ++i)
        if (ids[i] != 0 && ChangedId(ctx, ids[i])) return true;
    return false;
}

// Step 2: a stored preset is given up when any other setting was changed.
void GiveUpPresetOnChange(SettingsContext* ctx, DialogPage* dialog) {
    if (dialog->dialogId == kIdd_MAINTENANCE) return;
    FieldDescriptor* preset = FindFieldDescriptor(ctx, kId_qdmPresetNo);
    const DWORD option = GetFieldOptionValue(ctx, preset);
    if (preset == nullptr || option < kFirstPresetOption || option - kFirstPresetOption >= 16) return;
    if (GetFieldValue(ctx, kId_qdmPresentUIMode) != 0 || Changed(preset)) return;
    if (dialog->dialogId == kIdd_DIALOG_OPTION) {
        HWND parent = dialog->window != nullptr ? GetParent(dialog->window) : nullptr;
        if (parent == nullptr || FindDialogByWindow(ctx, parent) == nullptr) return;
    }
    if (dialog->dialogId == kIdd_DIALOG_SAVE_PRESET) return;
    const FieldDescriptor* excluded = GetControlBoundField(FindControlById(ctx, nullptr, kIdc_MAINTENANCE_EDIT_HELP));
    for (SHORT i = 0; i < ctx->catalogue->count; ++i) {
        const FieldDescriptor* field = &ctx->catalogue->rows[i];
        if (!Changed(field) || field == excluded || field == preset) continue;
        const auto id = static_cast<WORD>(field->id);
        if (id == kId_wdmPresetName || id == kId_qdmUIModeChange || id == kId_qdmLogCode || id == kId_wdmChapterNum)
            continue;
        SetFieldOptionValue(ctx, preset, kNoPresetOption);
        RefreshPresetControls(ctx);
        qvexui::ApplyPresetByIndex(ctx, -1);
        return;
    }
}

// Step 6.4: whether a control whose own setting is unchanged depends on one that was.
bool DependsOnChangedSetting(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control) {
    // A list of a switched type shows Off while the switch is off: it follows the switch.
    if (FollowsChangedSwitch(ctx, GetControlBoundField(control))) return true;
    if (const WORD* extra = GetControlExtra(control, 1)) return AnyChanged(ctx, extra + 3, 6);
    if (const WORD* extra = GetControlExtra(control, 8))
        return ChangedId(ctx, kId_qdmFuncSelectWaterMark) ||
               (GetFieldValue(ctx, kId_qdmFuncSelectWaterMark) != 0 && AnyChanged(ctx, extra + 1, 14));
    if (GetFieldValue(ctx, kId_qdmFuncSelectCopyProtect) != 0) {
        for (WORD id = kIds_CopyProtect.first; id <= kIds_CopyProtect.last; ++id)
            if (id != kId_qdmCopyProtectFuncSelect7 && ChangedId(ctx, id)) return true;
    }
    if (dialog->dialogId == kIdd_DIALOG_FREESIZE || dialog->dialogId == kIdd_DIALOG_FREESIZE_INPUT) {
        static constexpr WORD kSizes[] = {
            kId_wdmFreeSizeTray,         kId_wdmFreeSizeOrient,       kId_qdmPaperFreeSizeTray,
            kId_qdmPaperFreeSizeOrient,  kId_qdmPrintFreeSizeTray,    kId_qdmPrintFreeSizeOrient,
            kId_wdmFreeSizeOrient2,      kId_wdmFreeSizeOrient3,      kId_wdmPaperFreeSizeOrient2,
            kId_wdmPaperFreeSizeOrient3, kId_wdmPrintFreeSizeOrient2, kId_wdmPrintFreeSizeOrient3};
        if (AnyChanged(ctx, kSizes, 12)) return true;
    }
    if (dialog->dialogId == kIdd_DIALOG_DENSITY) {
        static constexpr WORD kDensity[] = {kId_qdmTonerSaveDensityText, kId_qdmTonerSaveDensityLine,
                                            kId_qdmTonerSaveDensityImage};
        if (AnyChanged(ctx, kDensity, 3)) return true;
    }
    return IsFeatureCompiledIn(ctx, kFeatureAdminLocks) && dialog->dialogId == kIdd_DIALOG_LIMITATION &&
           ChangedId(ctx, kId_qdmLock000InfoBitNupKindAll);
}

// Step 6.6: a control listed on a tab page other than the shown one is hidden.
bool IsOnHiddenTabPage(DialogPage* dialog, const DialogControlRow* control) {
    DialogControlRow* tab = nullptr;
    for (SHORT c = 0; c < dialog->controlCount && tab == nullptr; ++c)
        if (GetControlKind(&dialog->controls[c]) == kKindTab) tab = &dialog->controls[c];
    const auto* record = reinterpret_cast<const TabExtraRecord*>(GetControlExtra(tab, 6));
    HWND tabWindow = GetControlWindow(tab);
    if (record == nullptr || tabWindow == nullptr || record->pages == nullptr) return false;
    const LRESULT current = SendMessageW(tabWindow, TCM_GETCURSEL, 0, 0);
    for (SHORT p = 0; p < record->pageCount; ++p) {
        if (p == current) continue;
        const TabPageRow& page = record->pages[p];
        for (SHORT i = 0; i < page.controlCount && page.controlIds != nullptr; ++i)
            if (page.controlIds[i] == static_cast<WORD>(control->controlId)) return true;
    }
    return false;
}

// A page of the sheets that the launcher also opens on its own keeps its closing
// buttons hidden unless it runs on its own: in a sheet, the sheet's buttons close it.
bool IsClosingButtonOfAPage(const DialogEngineState* state, const DialogPage* dialog, const DialogControlRow* control) {
    const auto id = static_cast<WORD>(control->controlId);
    return (id == IDOK || id == IDCANCEL || id == kIdc_BUTTON_HELP) && (dialog->flags & kSheetPageFlags) != 0 &&
           (state == nullptr || state->modalDialogId != static_cast<WORD>(dialog->dialogId));
}

bool IsOptionListKind(WORD kind) {
    return kind == kKindOptionList || kind == kKindCombo || kind == kKindPictureList || kind == kKindOptionCombo ||
           kind == kKindCheckList;
}

// Kinds that take a typed or slid value: edits, numeric edits, scroll bars and
// sliders.
bool IsTypedValueKind(WORD kind) {
    return kind == kKindTextEdit || kind == kKindFreeTextEdit || kind == kKindNumberEdit || kind == kKindScrollBar ||
           kind == kKindSlider || kind == kKindTrackbar;
}

// A radio button, check box, edit or slider of a stored setting (one of the
// settings record) whose item the model lacks: the printer has only the setting's
// current value (a unit it does not have, a feature it does not offer, a value it
// never receives), so the control shows it and cannot be changed. Controls of work
// values are left alone: their dialogs' modules decide what they offer.
bool IsValueControlOfAStoredSetting(const DialogControlRow* control) {
    const FieldDescriptor* field = GetControlBoundField(control);
    const WORD kind = GetControlKind(control);
    return (kind == kKindRadio || kind == kKindCheckBox || IsTypedValueKind(kind)) && field != nullptr &&
           GetPackedArea(field->packed) == 1;
}

// A label that shows the value of a setting (the tray a cover, slip sheet or chapter
// page comes from, beside its list) whose item the model description lacks: the model
// has no value for it to show. Such a label has no item of its own; its setting's
// item is the model's.
bool IsValueLabelOfAMissingItem(SettingsContext* ctx, const DialogControlRow* control) {
    const FieldDescriptor* field = GetControlBoundField(control);
    return GetControlKind(control) == kKindStaticText && field != nullptr && GetItemNode(static_cast<WORD>(field->id), ctx) == 0;
}

// A list, button, edit, slider or value label bound to a setting whose item the
// model description lacks: unless a feature module filled the list, the model offers
// nothing to choose or type there, and a label has no value of the model to show.
bool LacksItsItem(SettingsContext* ctx, const DialogControlRow* control) {
    return ctx->modelImage != nullptr && GetControlItemNode(control) == 0 && GetControlBoundField(control) != nullptr &&
           (IsOptionListKind(GetControlKind(control)) || IsValueControlOfAStoredSetting(control) ||
            IsValueLabelOfAMissingItem(ctx, control));
}

// True when `window` offers no choice: a list without entries, or a button, edit or
// slider (only called for one whose setting the model lacks).
bool OffersNothing(HWND window, WORD kind) {
    if (!IsOptionListKind(kind)) return true;
    const bool combo = kind == kKindCombo || kind == kKindOptionCombo;
    return SendMessageW(window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) <= 0;
}

// A list that offers nothing is greyed, and so is the label that names it (the
// label row directly before it), rather than showing an empty box; so is a radio
// button, check box, edit or slider of a setting the model lacks, with the label of
// an edit or slider. Without an item node the rules never touch either state, so the
// refresh keeps what is set here.
// A drop-down of a setting the model lacks that offers nothing shows, greyed, the
// value the setting holds, so that a user reads what the printer is given instead of
// an empty box. A held value that is none of the setting's values, or one without
// words (a model that lacks the item leaves the setting at 0), reads as the setting's
// first value that has words, as a preset number past the list reads as the first
// preset; the setting itself is not written. A setting without a value map keeps the
// box empty.
void ShowHeldValueOnly(SettingsContext* ctx, DialogControlRow* control, HWND window, bool combo) {
    const FieldDescriptor* field = GetControlBoundField(control);
    DWORD option = GetFieldOptionValue(ctx, field);
    WCHAR text[256] = {};
    if (option != 0) LoadMessageText(ctx, option, text, 256, TRUE);
    for (UINT i = 0; text[0] == 0; ++i) {
        option = GetMappedOptionAt(ctx, field, i);
        if (option == 0) return;
        LoadMessageText(ctx, option, text, 256, TRUE);
    }
    const LRESULT at = SendMessageW(window, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at < 0) return;
    SendMessageW(window, combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(option));
    SendMessageW(window, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SetControlInfoFlags(control, GetControlInfoFlags(control) | kControlInfoHeldValueOnly);
}

bool IsPlainLabel(const DialogControlRow* row) {
    return GetControlKind(row) == kKindStaticText && GetControlBoundField(row) == nullptr && GetControlItemNode(row) == 0;
}

HWND LabelWindow(DialogPage* dialog, DialogControlRow* label) {
    HWND window = GetControlWindow(label);
    if (window == nullptr && dialog->window != nullptr) window = GetDlgItem(dialog->window, label->controlId);
    return window;
}

void GreyLabel(DialogPage* dialog, DialogControlRow* label, bool greyed) {
    SetControlGreyState(label, greyed);
    HWND window = LabelWindow(dialog, label);
    if (window != nullptr && (IsWindowEnabled(window) != FALSE) == greyed) EnableWindow(window, greyed ? FALSE : TRUE);
}

// The top edge of a label's window on the screen; false without a window.
bool LabelTop(DialogPage* dialog, DialogControlRow* label, LONG* top) {
    HWND window = LabelWindow(dialog, label);
    RECT rect{};
    if (window == nullptr || !GetWindowRect(window, &rect)) return false;
    *top = rect.top;
    return true;
}

// The label that names a list, edit or slider (the label row directly before it, with
// no setting or item of its own) is greyed and opened with the control, so that what
// cannot be chosen never reads as if it could; so are the labels on the same line
// before it, the headings of a list's other columns. A button carries its own words:
// the row before it is not its label.
void GreyLabelWith(DialogPage* dialog, DialogControlRow* control, bool greyed) {
    const WORD kind = GetControlKind(control);
    if (control == dialog->controls || (!IsOptionListKind(kind) && !IsTypedValueKind(kind))) return;
    DialogControlRow* label = control - 1;
    if (!IsPlainLabel(label)) return;
    GreyLabel(dialog, label, greyed);
    LONG line = 0, top = 0;
    if (!LabelTop(dialog, label, &line)) return;
    for (DialogControlRow* heading = label - 1; heading >= dialog->controls && IsPlainLabel(heading) &&
                                                LabelTop(dialog, heading, &top) && top == line;
         --heading)
        GreyLabel(dialog, heading, greyed);
}

bool GreyListThatOffersNothing(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HWND window) {
    if (!LacksItsItem(ctx, control)) return false;
    const WORD kind = GetControlKind(control);
    bool empty = OffersNothing(window, kind);
    // Lists that show their entries: drop-downs, plain list boxes and picture lists
    // (a picture list draws the held value's picture, or its name).
    if (kind == kKindCombo || kind == kKindOptionCombo || kind == kKindOptionList || kind == kKindPictureList) {
        const bool combo = kind == kKindCombo || kind == kKindOptionCombo;
        const LRESULT count = SendMessageW(window, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        const bool heldOnly = (GetControlInfoFlags(control) & kControlInfoHeldValueOnly) != 0;
        if (heldOnly && count == 1) {
            empty = true;
        } else {
            if (heldOnly) SetControlInfoFlags(control, GetControlInfoFlags(control) & ~kControlInfoHeldValueOnly);
            if (count == 0) {
                ShowHeldValueOnly(ctx, control, window, combo);
                if (kind == kKindPictureList) FitPictureListItems(ctx, control);
            }
        }
    }
    SetControlGreyState(control, empty);
    GreyLabelWith(dialog, control, empty);
    // A value label's own words only stand in until a value is painted over them; with
    // no value of the model to show, the greyed label shows none rather than those words.
    if (empty && kind == kKindStaticText && GetWindowTextLengthW(window) != 0) SetWindowTextW(window, u"");
    return empty;
}

// The mark of a control: the dialog's child whose user data is the control row and
// whose id is not the control's.
HWND FindMark(HWND dialog, const DialogControlRow* control) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(control) &&
            GetWindowLongPtrW(child, GWLP_ID) != control->controlId)
            return child;
    return nullptr;
}

// A 20-pixel mark left of the control, directly after it in the z-order.
void MakeMark(SettingsContext* ctx, HWND dialog, HWND window, DialogControlRow* control) {
    if (FindMark(dialog, control) != nullptr) return;
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    int x = rect.left - kMarkSize;
    int y = rect.bottom - rect.top <= kMarkSize ? rect.bottom - kMarkSize : rect.top;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    HWND mark = CreateWindowExW(0, u"STATIC", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | SS_BITMAP, x,
                                y, kMarkSize, kMarkSize, dialog, nullptr, ctx->resourceLibrary, nullptr);
    if (mark == nullptr) return;
    SetWindowLongPtrW(mark, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    gInfoMarkPreviousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(mark, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InfoMarkWndProc)));
    SetWindowPos(mark, window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void RemoveMark(HWND dialog, const DialogControlRow* control) {
    if (HWND mark = FindMark(dialog, control)) DestroyWindow(mark);
}

// Step 6.10: the enabled state of the window and the control's mark.
// A list greyed because it offers nothing gets no mark: its note speaks of a rule.
void UpdateEnabledAndMark(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HWND window,
                          bool hidden, bool greyed, bool offersNothing) {
    const bool enabled = IsWindowEnabled(window) != FALSE;
    const WORD note = GetControlWord(control, kControlNoteOffset);
    const bool lockBit = (GetControlInfoFlags(control) & kControlInfoLocked) != 0;
    const WORD kind = GetControlKind(control);
    if (enabled == greyed) {
        if (!(greyed && control->controlId == kIdc_OPTION_CHOICE_OPTION)) EnableWindow(window, greyed ? FALSE : TRUE);
        if (kind == kKindLinkedNode) EnableScrollBar(window, SB_CTL, greyed ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
        if (kind == kKindPictureList || kind == kKindPresetIcons) InvalidateRect(window, nullptr, TRUE);
        if ((note != 0 || GetControlWord(control, kControlLockNoteOffset) != 0) && !hidden) {
            const ULONGLONG os = GetFieldValue(ctx, kId_qdmOSKind);
            if ((os == 1 || os == 2) && GetFieldValue(ctx, kId_qdmNoPermission) == 1 &&
                GetFieldValue(ctx, kId_qdmCallSrc) == 1) {
                // A context that may change nothing shows no notes.
                SetControlWord(control, kControlNoteOffset, 0);
                SetControlWord(control, kControlLockNoteOffset, 0);
                SetControlWord(control, kControlLockFieldOffset, 0);
            } else if ((greyed && !offersNothing && (note != 0 || lockBit)) || IsControlLocked(ctx, control)) {
                MakeMark(ctx, dialog->window, window, control);
            } else {
                RemoveMark(dialog->window, control);
            }
        }
        return;
    }
    if (IsControlLocked(ctx, control)) MakeMark(ctx, dialog->window, window, control);
    else if (!greyed || offersNothing || (note == 0 && !lockBit)) RemoveMark(dialog->window, control);
}

// Steps 6.5 to 6.12 for a control that is looked at.
void RefreshControl(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, HWND window,
                    const DialogEngineState* state) {
    SetControlInfoFlags(control, GetControlInfoFlags(control) & ~kControlInfoKeepFill);
    const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
    bool hidden = node != 0 && IsNodeValueDisabled(ctx, node, static_cast<WORD>(control->controlId)) != 0;
    if (!hidden) hidden = IsOnHiddenTabPage(dialog, control) || (GetControlInfoFlags(control) & kControlInfoNotOffered) != 0;
    if (IsBuildSwitchOn(kSwitchUiControlPlugins) && IsFeatureCompiledIn(ctx, kFeatureUiControlPlugins)) {
        SetControlState(control, static_cast<WORD>((GetControlState(control) & ~kControlUsabilityMask) | hidden));
        ControlRefreshEvent refresh{dialog, control};
        DispatchContextEvent(ctx, kEventControlRefresh, &refresh);
        hidden = (GetControlState(control) & kControlUsabilityMask) != 0;
    }
    if (state != nullptr && state->forcedOptions && dialog->dialogId == kIdd_DIALOG_OPTION && control->controlId == IDCANCEL)
        hidden = true;
    if (IsClosingButtonOfAPage(state, dialog, control)) hidden = true;
    const bool offersNothing = GreyListThatOffersNothing(ctx, dialog, control, window);
    bool greyed = hidden || EvaluateGreyState(ctx, dialog, control) != 0;
    // The pop-up prompts cannot be cancelled: their Cancel row stays hidden and greyed.
    if ((dialog->dialogId == kIdd_DIALOG_POP_BILLINGCODE || dialog->dialogId == kIdd_DIALOG_POP_AUTHENTICATION) && control->controlId == IDCANCEL)
        hidden = greyed = true;
    SetControlState(control, static_cast<WORD>((GetControlState(control) & ~(kControlUsabilityMask | kControlDisplayMask)) |
                                               (hidden ? 1 : 0) | (greyed ? 4 : 0)));
    UpdateEnabledAndMark(ctx, dialog, control, window, hidden, greyed, offersNothing && greyed);
    GreyLabelWith(dialog, control, greyed);
    const bool visible = IsWindowVisible(window) != FALSE;
    if (visible == hidden) ShowWindow(window, hidden ? SW_HIDE : SW_SHOW);
    if ((!hidden || (GetControlFlags(control) & kControlFlagDisplayLength) != 0) &&
        !(GetControlKind(control) == kKindLinkedNode && greyed))
        ShowControlValue(ctx, dialog, control);
}

// Step 9: when the focused window became disabled, the next enabled one in z-order.
void KeepFocusUsable(HWND focus) {
    if (focus == nullptr) return;
    HWND candidate = focus;
    for (int pass = 0; pass < 2 && candidate != nullptr; ++pass) {
        for (HWND w = candidate; w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
            if (!IsWindowEnabled(w)) continue;
            if (w != focus) SetFocus(w);
            return;
        }
        candidate = GetWindow(focus, GW_HWNDFIRST);
    }
}

}  // namespace

WNDPROC GetInfoMarkPreviousProc() { return gInfoMarkPreviousProc; }

void RefreshDialogControls(SettingsContext* ctx, DialogPage* dialog, int refreshAll) {
    DialogEngineState* state = GetDialogEngineState(ctx);
    if (ctx == nullptr || dialog == nullptr || ctx->catalogue == nullptr || (state != nullptr && state->setupRunning))
        return;
    HWND focus = GetFocus();
    if (state != nullptr) {
        if (state->refreshBusy) return;
        state->refreshBusy = 1;
    }
    GiveUpPresetOnChange(ctx, dialog);

    bool written = ctx->working->settingsChanged != 0;
    ctx->working->settingsChanged = 0;
    bool otherThanCopies = false;
    for (SHORT i = 0; i < ctx->catalogue->count && !otherThanCopies; ++i)
        otherThanCopies = ctx->catalogue->rows[i].id != kId_dmCopies && (ctx->catalogue->rows[i].flags & kWriteStateMask) == 1;
    if (!otherThanCopies) written = false;
    if (ChangedId(ctx, kId_dmOrientation)) ReinitEditTypeCombos(ctx);
    if (refreshAll)
        for (SHORT i = 0; i < ctx->catalogue->count; ++i)
            ctx->catalogue->rows[i].flags = (ctx->catalogue->rows[i].flags & ~kWriteStateMask) | 1;

    for (SHORT c = 0; c < dialog->controlCount && dialog->controls != nullptr; ++c) {
        DialogControlRow* control = &dialog->controls[c];
        HWND window = GetControlWindow(control);
        if (window == nullptr && dialog->window != nullptr) {
            window = GetDlgItem(dialog->window, control->controlId);
            SetControlWindow(control, window);
        }
        if (window == nullptr) continue;
        const WORD kind = GetControlKind(control);
        if ((refreshAll || written) && kind == kKindPresetIcons && IsWindowVisible(window))
            InvalidateRect(window, nullptr, FALSE);
        const DWORD flags = GetControlFlags(control);
        if (const DWORD refill = GetUpdateFlags(ctx) & flags & kRefreshClassMask; refill != 0) {
            InitControl(ctx, dialog, control);
            ClearUpdateFlags(ctx, refill);
        } else if (NeedsGreyUpdate(ctx, dialog, control) || NeedsHiddenUpdate(ctx, control)) {
            if (kind >= kKindOptionList && kind <= kKindCheckList && (flags & kControlFlagKeepListFill) == 0 &&
                (GetControlInfoFlags(control) & kControlInfoKeepFill) == 0)
                InitControl(ctx, dialog, control);
        } else if (!refreshAll && !Changed(GetControlBoundField(control)) &&
                   !DependsOnChangedSetting(ctx, dialog, control)) {
            RECT update{};
            if (!GetUpdateRect(window, &update, FALSE)) continue;
        }
        RefreshControl(ctx, dialog, control, window, state);
    }
    ClearChangeMarks(ctx);
    if (dialog->window != nullptr && dialog->controls != nullptr) {
        // Every mark of the dialog: a child whose user data is one of its control rows
        // and which is not that control's own window.
        const auto first = reinterpret_cast<LONG_PTR>(dialog->controls);
        const auto last = reinterpret_cast<LONG_PTR>(dialog->controls + dialog->controlCount);
        for (HWND child = GetWindow(dialog->window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            const LONG_PTR data = GetWindowLongPtrW(child, GWLP_USERDATA);
            if (data < first || data >= last) continue;
            if (GetControlWindow(reinterpret_cast<const DialogControlRow*>(data)) != child)
                InvalidateRect(child, nullptr, FALSE);
        }
    }
    KeepFocusUsable(focus);
    if (state != nullptr) state->refreshBusy = 0;
}
