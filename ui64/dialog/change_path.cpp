// The change path: a control's new value is written into its setting at once and
// then checked against its item's alert rules; the user's answer keeps the value or
// puts the old one back, and an accepted change runs the item's follow-ups, which
// may open a follow-up dialog once until the next apply or close.

#include "core/model/condition_evaluator.h"
#include "core/model/model_image_access.h"
#include "core/settings/bit_word_names.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "platform/dialogs.h"
#include "platform/prsht.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/base/ui_state.h"
#include "ui64/dialog/change_path.h"
#include "ui64/dialog/control_dispatch.h"
#include "ui64/dialog/control_help.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/control_tooltips.h"
#include "ui64/dialog/control_values.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_launcher.h"
#include "ui64/dialog/engine_internal.h"
#include "ui64/dialog/engine_state.h"
#include "ui64/dialog/switched_choices.h"
#include "ui64/dialog/rule_questions.h"
#include "ui64/features/preset_slots.h"

namespace {

constexpr SHORT kButtonsOk = 0;         // MB_OK
constexpr SHORT kButtonsOkCancel = 1;   // MB_OKCANCEL
constexpr SHORT kIconInformation = 0x40;
constexpr int kRefreshAll = 1;

// The print methods whose questions only inform: the new value stays whatever the
// answer, and no event follows.
struct PrintMethodException {
    ULONGLONG method;
    DWORD textId;
};
constexpr PrintMethodException kPrintMethodExceptions[] = {{56, 10011}, {56, 10012}, {13360, 12061}};

// The item node's bytes in the image, for the records of the context events; null
// when the node does not lie inside the image.
const void* NodeBytes(const SettingsContext* ctx, ModelOffset node) {
    ItemNode probe;
    if (ctx == nullptr || !ReadImageRecord(ctx->modelImage, node, &probe)) return nullptr;
    return ImageBytes(ctx->modelImage) + node;
}

bool ReadNodeConstraint(SettingsContext* ctx, ModelOffset node, ItemConstraintRecord* record) {
    ItemNode item;
    return ReadItemNode(ctx, node, &item) &&
           ReadImageRecord(ctx->modelImage, PlainOffset(item.constraint), record);
}

bool IsPrintMethodException(SettingsContext* ctx, const AlertRule& rule) {
    const MessageDefRow* message = FindMessageDef(ctx, rule.messageKey);
    if (message == nullptr) return false;
    const ULONGLONG method = GetFieldValue(ctx, kId_qdmPrnMethod);
    for (const PrintMethodException& e : kPrintMethodExceptions)
        if (method == e.method && message->textStringId == e.textId) return true;
    return false;
}

// An answer that lets the change stand: OK to an OK/Cancel question, or any answer
// to a notice (OK with the information icon).
bool IsAcceptedAnswer(const AlertRule& rule, int answer) {
    if (rule.buttonStyle == kButtonsOkCancel && answer == IDOK) return true;
    return rule.buttonStyle == kButtonsOk && (rule.iconStyle & kIconInformation) == kIconInformation;
}

// When a rule's actions moved the preset number, the new preset is applied and
// shown selected in the preset list.
void FollowPresetChange(SettingsContext* ctx, DialogPage* dialog, WORD remembered) {
    const auto now = static_cast<WORD>(GetFieldOptionValueById(ctx, kId_qdmPresetNo));
    if (now == remembered) return;
    const auto index = static_cast<WORD>(now - kFirstPresetOption);
    qvexui::ApplyPresetByIndex(ctx, index);
    SetFieldOptionValueById(ctx, kId_qdmPresetNo, static_cast<WORD>(index + kFirstPresetOption));
    HWND list = GetControlWindow(FindControlById(ctx, dialog, kIdc_PRESET_ICONLIST));
    if (list == nullptr) return;
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(static_cast<INT>(static_cast<SHORT>(index))), 0);
    RefreshDialogControls(ctx, dialog, kRefreshAll);
}

// The follow-up dialog `id` of `node`, opened once: while it is pending the same
// item does not open it again.
void OpenFollowUpDialog(SettingsContext* ctx, DialogPage* dialog, ModelOffset node, WORD id) {
    if (DialogAidState* aids = GetDialogAidState(ctx)) {
        aids->followUpPending = 1;
        aids->followUpNode = node;
    }
    if (OpenSubDialog(ctx, kOpenSubDialog, id, dialog->window) == IDCANCEL) RefreshDialogControls(ctx, dialog, kRefreshAll);
}

// The item's alert check; while a sheet applies it runs on a copy of the descriptors'
// change marks, so that the apply sees the marks it had.
WORD CheckItemAlert(SettingsContext* ctx, ModelOffset node) {
    if (!IsApplyingSheet(ctx)) return GetActiveAlertId(node, ctx);
    FieldTableState* saved = SaveFieldTableState(ctx);
    const WORD alert = GetActiveAlertId(node, ctx);
    if (saved != nullptr) RestoreFieldTableState(ctx, saved);
    return alert;
}

}  // namespace

DialogAidState* GetDialogAidState(SettingsContext* ctx) {
    InterfaceUiState* state = GetInterfaceUiState(ctx);
    return state != nullptr ? &state->dialogAids : nullptr;
}

int ChangeControlValue(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, DWORD value) {
    return ApplyControlChange(ctx, dialog, control, value, 1);
}

int ApplyControlChange(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, DWORD value, int write) {
    if (ctx == nullptr || dialog == nullptr || control == nullptr) return 0;
    UpdateControlTooltip(ctx, nullptr, dialog->window, 0, 0);
    // The lists' choices before the change: what its follow-ups move is told.
    HeldChoices before;
    TakeHeldChoices(ctx, &before);
    DWORD old = 0;
    if (write == 1) {
        old = GetControlValue(ctx, control);
        SetControlValue(ctx, control, value);
    }
    const auto node = static_cast<ModelOffset>(GetControlItemNode(control));
    if (node == 0) return 0;
    const auto preset = static_cast<WORD>(GetFieldOptionValueById(ctx, kId_qdmPresetNo));

    // A number edit changes with each key typed: the lists its follow-ups move are not
    // announced key by key (its rule question waits for the typing to end, too).
    const HeldChoices* announced = GetControlKind(control) == kKindNumberEdit ? nullptr : &before;
    if (CheckItemAlert(ctx, node) == 0) {
        ApplyNodeFollowUps(ctx, dialog, node, GetControlAction(control));
        // A choice the change leaves refused by its rules is turned off, and said so,
        // rather than kept in the record while the job carries Off.
        DropRefusedChoices(ctx, dialog, control, announced);
        FollowPresetChange(ctx, dialog, preset);
        return 0;
    }
    ItemConstraintRecord record;
    if (!ReadNodeConstraint(ctx, node, &record) || record.alerts == 0) return 0;
    const ModelOffset at = PickActiveAlertRule(record.alerts, ctx);
    AlertRule rule;
    if (at == 0 || !ReadImageRecord(ctx->modelImage, at, &rule)) return 0;

    int answer;
    if (GetControlKind(control) == kKindNumberEdit) {
        // The edit keeps its new value while the user types; the question follows when
        // the dialog handles the posted message.
        PostMessageW(dialog->window, kMsgAskRuleLater, static_cast<WPARAM>(static_cast<WORD>(control->controlId)),
                     static_cast<LPARAM>(at));
        answer = IDOK;
    } else {
        answer = AskRuleQuestion(ctx, at, dialog->window);
    }
    if (IsPrintMethodException(ctx, rule)) {
        ApplyAlertAnswer(node, at, answer, ctx);
        return 0;
    }
    if (IsAcceptedAnswer(rule, answer)) {
        ApplyAlertAnswer(node, at, answer, ctx);
        DropRefusedChoices(ctx, dialog, control, announced);
        FollowPresetChange(ctx, dialog, preset);
        return 0;
    }
    if (write == 1) SetControlValue(ctx, control, old);
    ApplyAlertAnswer(node, at, answer, ctx);
    ControlValueEvent refused{control, 0};
    DispatchContextEvent(ctx, kEventControlChangedSetting, &refused);
    FollowPresetChange(ctx, dialog, preset);
    DispatchDialogHooks(ctx, dialog, nullptr, kMsgRuleAnswered, rule.messageKey, 0);
    return 1;
}

int ResolveNodeConflict(SettingsContext* ctx, DialogPage* dialog, ModelOffset node) {
    if (ctx == nullptr || node == 0 || GetActiveAlertId(node, ctx) == 0) return 0;
    ItemConstraintRecord record;
    if (!ReadNodeConstraint(ctx, node, &record) || record.alerts == 0) return 0;
    const ModelOffset rule = PickActiveAlertRule(record.alerts, ctx);
    if (rule == 0) return 0;
    const int answer = AskRuleQuestion(ctx, rule, dialog != nullptr ? dialog->window : nullptr);
    const WORD followUp = ApplyAlertAnswer(node, rule, answer, ctx);
    if (followUp != 0 && dialog != nullptr) OpenFollowUpDialog(ctx, dialog, node, followUp);
    return answer;
}

int ApplyNodeFollowUps(SettingsContext* ctx, DialogPage* dialog, ModelOffset node, WORD action) {
    if (ctx == nullptr || node == 0) return 0;
    if (const DialogAidState* aids = GetDialogAidState(ctx);
        aids != nullptr && aids->followUpPending != 0 && aids->followUpNode == node)
        return 0;
    SettingFollowUpEvent followUp{dialog, NodeBytes(ctx, node)};
    DispatchContextEvent(ctx, kEventSettingFollowUp, &followUp);
    const WORD id = RunNodeTransact(node, ctx);
    RunChangeAction(ctx, action);
    if (id == 0 || dialog == nullptr) return 0;
    OpenFollowUpDialog(ctx, dialog, node, id);
    return 1;
}

void RunChangeAction(SettingsContext* ctx, WORD code) {
    if (ctx == nullptr) return;
    if (code == 1 || code == 3 || code == 4) RecomputePaperLayout(ctx, code);
    else if (code == 2) AddUpdateFlags(ctx, kUpdateNewEntry);
    else DispatchModuleCommand(ctx, code);
}

void ClearPendingFollowUp(SettingsContext* ctx, UINT message, WPARAM wParam, LPARAM lParam, int force) {
    bool clear = force == 1;
    if (message == WM_NOTIFY && lParam != 0) {
        const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        clear = clear || code == PSN_APPLY || code == PSN_RESET;
    } else if (message == WM_COMMAND) {
        const WORD id = LOWORD(wParam);
        clear = clear || id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO || id == IDCLOSE;
    }
    if (!clear) return;
    if (DialogAidState* aids = GetDialogAidState(ctx)) {
        aids->followUpPending = 0;
        aids->followUpNode = 0;
    }
}

DWORD IsOptionLocked(ModelOffset node, DWORD option, SettingsContext* ctx) {
    ItemConstraintRecord record;
    if (ctx == nullptr || !ReadNodeConstraint(ctx, node, &record)) return 0;
    if (option == 0) return record.lockProgram != 0 ? EvaluateCondition(record.lockProgram, ctx) : 0;
    ItemNode item;
    ReadItemNode(ctx, node, &item);
    const ModelOffset rule = FindOptionRule(ctx, PlainOffset(item.constraint), option);
    if (rule == 0) return 0;
    const ModelRef lock = ImageRecord<OptionRule>(ctx->modelImage, rule).lockProgram;
    return lock != 0 ? EvaluateCondition(lock, ctx) : 0;
}
