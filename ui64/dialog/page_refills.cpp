// Page-specific work of the dialog engine that is not a table row: the texts the
// interface module's page hook puts on some pages when they open, and the refills of
// lists whose source another part of the library just changed (trays, paper sizes,
// edit types, presets, stamp types).

#include "ui64/dialog/page_refills.h"

#include <vector>

#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "core/store/preset_lists.h"
#include "platform/dialogs.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_states.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/engine_internal.h"

namespace {

// Sets the dialog item's text to resource string `stringId`.
void SetItemResourceText(SettingsContext* ctx, HWND dialog, int item, UINT stringId) {
    // Zeroed, so the item is blanked rather than given stray characters if the load writes
    // nothing.
    WCHAR text[1025] = {};
    LoadMessageText(ctx, stringId, text, 1025, FALSE);
    SetDlgItemTextW(dialog, item, text);
}

}  // namespace

// Sets `window`'s text to the text of setting `id`, read into a zeroed buffer of
// twice the setting's size in bytes.
void ShowSettingTextIn(SettingsContext* ctx, HWND window, WORD id) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    // Callers pass GetDlgItem's result straight in, so a page without the control arrives here as
    // a null window.
    if (window == nullptr || field == nullptr) return;
    // GetFieldText is given no capacity, so this size is the only bound on what it writes. The 8
    // extra characters keep the buffer usable for a setting of size 0; one of 100 bytes gets 208
    // characters.
    std::vector<WCHAR> text(2 * GetPackedSize(field->packed) + 8, 0);
    GetFieldText(ctx, field, text.data());
    SetWindowTextW(window, text.data());
}

LRESULT UiPageInitHook(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message) {
    // The page's own WM_INITDIALOG comes without a control; the per-control offers of
    // the same message during setup are not the page opening.
    if (message != WM_INITDIALOG || ctx == nullptr || dialog == nullptr || control != nullptr ||
        dialog->window == nullptr)
        return 0;
    HWND window = dialog->window;
    switch (dialog->dialogId) {
    case kIdd_EDIT:
        // The stamp caption is replaced only when the page has the overlay button and the button's
        // node is not disabled; otherwise the template's text stays.
        if (DialogControlRow* names = FindControlById(ctx, dialog, kIdc_EDIT_BUTTON_OVERLAY);
            names != nullptr &&
            IsNodeValueDisabled(ctx, static_cast<ModelOffset>(GetControlItemNode(names)), kIdc_EDIT_BUTTON_OVERLAY) == 0)
            SetItemResourceText(ctx, window, kIdc_EDIT_CHOICE_STAMP, 563);
        if (IsBuildSwitchOn(kSwitchMarginDialogLayout)) SetItemResourceText(ctx, window, kIdc_EDIT_CHECK_BOOKLET, 13500);
        break;
    case kIdd_DIALOG_OPTION: {
        // The two radio buttons swap captions with the feed setting: at 0 the first shows 13725
        // and the second 13724, at any other value the reverse. Both are written each time, so
        // they cannot show the same text.
        const bool feedZero = GetFieldValue(ctx, kId_qdmMachineTypeFeed) == 0;
        SetItemResourceText(ctx, window, kIdc_RADIOLIST_5_1, feedZero ? 13725 : 13724);
        SetItemResourceText(ctx, window, kIdc_RADIOLIST_5_2, feedZero ? 13724 : 13725);
        break;
    }
    case kIdd_PRESET: ShowSettingTextIn(ctx, GetDlgItem(window, kIdc_PRESET_STATIC_BILLINGCODE), kId_wdmBillingCode); break;
    case kIdd_BASIC: ShowSettingTextIn(ctx, GetDlgItem(window, kIdc_BASIC_STATIC_BILLINGCODE), kId_wdmBillingCode); break;
    case kIdd_FINISH:
        // The two switches are independent, so either caption may change without the other.
        if (IsBuildSwitchOn(kSwitchLayoutDialogText)) SetItemResourceText(ctx, window, kIdc_FINISH_CHOICE_PUNCH, 13814);
        if (IsBuildSwitchOn(kSwitchLayoutDialogNote)) SetItemResourceText(ctx, window, kIdc_FINISH_CHOICE_FOLD, 14133);
        break;
    default: break;
    }
    return 0;
}

void RefillControls(SettingsContext* ctx, const RefillPair* pairs) {
    if (ctx == nullptr || pairs == nullptr) return;
    // A dialog id of 0 ends the list, so every table passed in must close with {0, 0}; without it
    // the loop runs past the array.
    for (; pairs->dialogId != 0; ++pairs) {
        DialogPage* dialog = FindDialogPage(ctx, pairs->dialogId);
        // A page that is not open has no control windows to fill, so its pairs are skipped and the
        // rest of the list goes on.
        if (dialog == nullptr || dialog->window == nullptr) continue;
        DialogControlRow* control = FindControlById(ctx, dialog, pairs->controlId);
        // Both are needed: the row in the control table and the window on the page. Either can be
        // absent without stopping the others.
        if (control == nullptr || GetDlgItem(dialog->window, pairs->controlId) == nullptr) continue;
        InitControl(ctx, dialog, control);
    }
}

// The same choice appears on two pages, so both copies are refilled; RefillControls leaves out the
// page that is not open.
void ReinitSourceTrayCombos(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {
        {kIdd_PRESET, kIdc_PRESET_CHOICE_SOURCE}, {kIdd_BASIC, kIdc_BASIC_CHOICE_SOURCE}, {0, 0}};
    RefillControls(ctx, kPairs);
}

void ReinitPaperSizeCombos(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {
        {kIdd_PRESET, kIdc_PRESET_CHOICE_PAPERSIZE}, {kIdd_PRESET, kIdc_PRESET_CHOICE_PRINTSIZE},
        {kIdd_BASIC, kIdc_PRESET_CHOICE_PAPERSIZE},  {kIdd_BASIC, kIdc_BASIC_CHOICE_PRINTSIZE},
        {0, 0}};
    RefillControls(ctx, kPairs);
}

void ReinitOutputTrayCombos(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {
        {kIdd_PRESET, kIdc_PRESET_CHOICE_OUTPUTTRAY}, {kIdd_BASIC, kIdc_BASIC_CHOICE_OUTPUTTRAY}, {0, 0}};
    RefillControls(ctx, kPairs);
}

void ReinitEditTypeCombos(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {
        {kIdd_EDIT, kIdc_EDIT_CHOICE_NUPLAYOUT}, {kIdd_EDIT, kIdc_EDIT_CHOICE_BOOKLAYOUT}, {0, 0}};
    RefillControls(ctx, kPairs);
}

void RefreshPresetControls(SettingsContext* ctx) {
    // The two icon lists must stay first: the loop below reaches them by index 0 and 1. The order
    // of the other pairs only sets the order of refilling.
    static constexpr RefillPair kPairs[] = {
        {kIdd_MAINTENANCE, kIdc_MAINTENANCE_ICONLIST},
        {kIdd_PRESET, kIdc_PRESET_ICONLIST},
        {kIdd_BASIC, kIdc_BASIC_CHOICE_PRESETNAME},
        {kIdd_BASIC, kIdc_BASIC_EDIT_NAME},
        {kIdd_EDIT, kIdc_EDIT_CHOICE_PRESETNAME},
        {kIdd_EDIT, kIdc_EDIT_EDIT_NAME},
        {kIdd_FINISH, kIdc_FINISH_CHOICE_PRESETNAME},
        {kIdd_FINISH, kIdc_FINISH_EDIT_NAME},
        {kIdd_MASTERPRINT, kIdc_MASTERPRINT_CHOICE_PRESETNAME},
        {kIdd_MASTERPRINT, kIdc_MASTERPRINT_EDIT_NAME},
        {kIdd_MASTERPRINT2, kIdc_MASTERPRINT2_CHOICE_PRESETNAME},
        {kIdd_MASTERPRINT2, kIdc_MASTERPRINT2_EDIT_NAME},
        {kIdd_OTHERS, kIdc_OTHERS_CHOICE_PRESETNAME},
        {kIdd_OTHERS, kIdc_OTHERS_EDIT_NAME},
        {kIdd_CVRMARK, kIdc_CVRMARK_CHOICE_PRESETNAME},
        {kIdd_CVRMARK, kIdc_CVRMARK_EDIT_NAME},
        {0, 0}};
    // 16 controls and the closing pair; adding or removing a control has to change this number
    // too.
    static_assert(sizeof(kPairs) / sizeof(kPairs[0]) == 17);
    // RefillControls checks for null as well, but the preset count and the loop below use the
    // context before it is called.
    if (ctx == nullptr) return;
    // The two preset icon lists show the first preset when their value points past
    // the last one (a preset was deleted behind them).
    const int count = GetPresetCount(ctx);
    for (int i = 0; i < 2; ++i) {
        DialogPage* dialog = FindDialogPage(ctx, kPairs[i].dialogId);
        DialogControlRow* control = FindControlById(ctx, dialog, kPairs[i].controlId);
        FieldDescriptor* field = GetControlBoundField(control);
        // Without a bound setting there is no value to correct; the other icon list is still
        // handled.
        if (field == nullptr) continue;
        const DWORD option = GetFieldOptionValue(ctx, field);
        // With 3 presets the valid options are kFirstPresetOption to kFirstPresetOption + 2; one
        // higher gives 3 >= 3 and is reset. The first test also keeps the unsigned subtraction
        // from wrapping, and leaves options below the first preset as they are.
        if (option >= kFirstPresetOption && static_cast<int>(option - kFirstPresetOption) >= count)
            SetFieldOptionValue(ctx, field, kFirstPresetOption);
    }
    // Runs after the correction, so the controls are set up from a value that names an existing
    // preset. The correction itself does not depend on a page being open.
    RefillControls(ctx, kPairs);
}

void RefillStampTypeList(SettingsContext* ctx) {
    // An id of -1 stands for no active watermark, and the list is then left as it is.
    if (ctx == nullptr || GetActiveWatermarkId(ctx) == -1) return;
    DialogPage* dialog = FindDialogPage(ctx, kIdd_EDIT);
    if (dialog == nullptr || dialog->window == nullptr) return;
    // SendMessageW returns only when the combo is empty, so the old entries are gone before the
    // refill starts. A missing combo is passed over here and again in RefillControls.
    if (HWND combo = GetDlgItem(dialog->window, kIdc_EDIT_CHOICE_STAMP_TYPE)) SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    static constexpr RefillPair kPairs[] = {{kIdd_EDIT, kIdc_EDIT_CHOICE_STAMP_TYPE}, {0, 0}};
    RefillControls(ctx, kPairs);
}
