// Page-specific work of the dialog engine that is not a table row: the texts the
// interface module's page hook puts on some pages when they open, and the refills of
// lists whose source another part of the library just changed (trays, paper sizes,
// edit types, presets, stamp types).

#include "ui64/dialog/page_refills.h"

#include <vector>

#include "core/settings/build_switches.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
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
    WCHAR text[1025] = {};
    LoadMessageText(ctx, stringId, text, 1025, FALSE);
    SetDlgItemTextW(dialog, item, text);
}

}  // namespace

// Sets `window`'s text to the text of setting `id`, read into a zeroed buffer of
// twice the setting's size in bytes.
void ShowSettingTextIn(SettingsContext* ctx, HWND window, WORD id) {
    FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (window == nullptr || field == nullptr) return;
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
    case 1003:
        if (DialogControlRow* names = FindControlById(ctx, dialog, 2407);
            names != nullptr && IsNodeValueDisabled(ctx, static_cast<ModelOffset>(GetControlItemNode(names)), 2407) == 0)
            SetItemResourceText(ctx, window, 2088, 563);
        if (IsBuildSwitchOn(kSwitchMarginDialogLayout)) SetItemResourceText(ctx, window, 2082, 13500);
        break;
    case 1011: {
        const bool feedZero = GetFieldValue(ctx, kId_qdmMachineTypeFeed) == 0;
        SetItemResourceText(ctx, window, 2173, feedZero ? 13725 : 13724);
        SetItemResourceText(ctx, window, 2175, feedZero ? 13724 : 13725);
        break;
    }
    case 1001: ShowSettingTextIn(ctx, GetDlgItem(window, 3240), kId_wdmBillingCode); break;
    case 1002: ShowSettingTextIn(ctx, GetDlgItem(window, 3238), kId_wdmBillingCode); break;
    case 1004:
        if (IsBuildSwitchOn(kSwitchLayoutDialogText)) SetItemResourceText(ctx, window, 2101, 13814);
        if (IsBuildSwitchOn(kSwitchLayoutDialogNote)) SetItemResourceText(ctx, window, 2894, 14133);
        break;
    default: break;
    }
    return 0;
}

void RefillControls(SettingsContext* ctx, const RefillPair* pairs) {
    if (ctx == nullptr || pairs == nullptr) return;
    for (; pairs->dialogId != 0; ++pairs) {
        DialogPage* dialog = FindDialogPage(ctx, pairs->dialogId);
        if (dialog == nullptr || dialog->window == nullptr) continue;
        DialogControlRow* control = FindControlById(ctx, dialog, pairs->controlId);
        if (control == nullptr || GetDlgItem(dialog->window, pairs->controlId) == nullptr) continue;
        InitControl(ctx, dialog, control);
    }
}

void ReinitSourceTrayCombos(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {{1001, 2007}, {1002, 2007}, {0, 0}};
    RefillControls(ctx, kPairs);
}

void ReinitPaperSizeCombos(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {{1001, 2017}, {1001, 2023}, {1002, 2017}, {1002, 2053}, {0, 0}};
    RefillControls(ctx, kPairs);
}

void ReinitOutputTrayCombos(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {{1001, 2011}, {1002, 2066}, {0, 0}};
    RefillControls(ctx, kPairs);
}

void ReinitEditTypeCombos(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {{1003, 2085}, {1003, 2087}, {0, 0}};
    RefillControls(ctx, kPairs);
}

void RefreshPresetControls(SettingsContext* ctx) {
    static constexpr RefillPair kPairs[] = {
        {1007, 2139}, {1001, 2001}, {1002, 2036}, {1002, 2388}, {1003, 2078}, {1003, 2389},
        {1004, 2095}, {1004, 2390}, {4016, 2921}, {4016, 2924}, {4030, 3112}, {4030, 3113},
        {1005, 2109}, {1005, 2391}, {1042, 2713}, {1042, 2733}, {0, 0}};
    static_assert(sizeof(kPairs) / sizeof(kPairs[0]) == 17);
    if (ctx == nullptr) return;
    // The two preset icon lists show the first preset when their value points past
    // the last one (a preset was deleted behind them).
    const int count = GetPresetCount(ctx);
    for (int i = 0; i < 2; ++i) {
        DialogPage* dialog = FindDialogPage(ctx, kPairs[i].dialogId);
        DialogControlRow* control = FindControlById(ctx, dialog, kPairs[i].controlId);
        FieldDescriptor* field = GetControlBoundField(control);
        if (field == nullptr) continue;
        const DWORD option = GetFieldOptionValue(ctx, field);
        if (option >= kFirstPresetOption && static_cast<int>(option - kFirstPresetOption) >= count)
            SetFieldOptionValue(ctx, field, kFirstPresetOption);
    }
    RefillControls(ctx, kPairs);
}

void RefillStampTypeList(SettingsContext* ctx) {
    if (ctx == nullptr || GetActiveWatermarkId(ctx) == -1) return;
    DialogPage* dialog = FindDialogPage(ctx, 1003);
    if (dialog == nullptr || dialog->window == nullptr) return;
    if (HWND combo = GetDlgItem(dialog->window, 2089)) SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    static constexpr RefillPair kPairs[] = {{1003, 2089}, {0, 0}};
    RefillControls(ctx, kPairs);
}
