// Font-substitution module (row 6 of the feature-module table): its one event keeps
// the device-font list greyed where a device font may not be chosen.

#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/modules/module_rows.h"
#include "core/settings/modules/module_rows_pending.h"
#include "core/settings/setting_id_names.h"

namespace {

// Row 6, event 3: the device-font list is greyed unless an application opened the
// settings, and always in the user font dialog.
int FontSubstEvent(SettingsContext* ctx, DWORD event, void* record, void*) {
    if (event != kEventControlStateQuery || record == nullptr) return 0;
    auto* query = static_cast<ControlStateQueryEvent*>(record);
    auto* control = static_cast<DialogControlRow*>(query->control);
    if (control == nullptr || control->controlId != kIdc_TTF_CHOICE_DEVICEFONT) return 0;
    const auto* page = static_cast<const DialogPage*>(query->dialog);
    if (GetFieldValue(ctx, kId_qdmCallSrc) == 0 || (page != nullptr && page->dialogId == kIdd_DIALOG_USER_TTF)) {
        SetControlState(control, static_cast<WORD>((GetControlState(control) & ~kControlDisplayMask) | (1 << 2)));
        query->answer = 1;
    }
    return 1;
}

}  // namespace

constinit const FeatureModule kFontSubstModuleRow = {0, nullptr, ModuleCommandNotAnswered, ModuleDialogNotAnswered,
                                                     FontSubstEvent};
