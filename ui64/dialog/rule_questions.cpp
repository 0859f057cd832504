// The rule side of the change path: which alert of an item holds, the question its
// message asks in the model's own words, what an answer does, and the interface
// library's walk of a transact list, in which the pseudo-setting 1050 carries a
// change action instead of a value.

#include "ui64/dialog/rule_questions.h"

#include "core/model/condition_evaluator.h"
#include "core/model/model_image_access.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "core/store/printer_sections.h"
#include "platform/dialogs.h"
#include "ui64/dialog/change_path.h"

namespace {

constexpr int kCaptionChars = 260;
constexpr int kTextChars = 1025;

// An action of a holding transact rule: the pseudo-setting runs its change action,
// any other action writes its value.
void ApplyTransactAction(SettingsContext* ctx, const ActionEntry& action) {
    if (action.target == kChangeActionSetting) RunChangeAction(ctx, static_cast<WORD>(action.value));
    else SetFieldFromModelValue(ctx, action.target, static_cast<DWORD>(action.value));
}

}  // namespace

ModelOffset PickActiveAlertRule(ModelRef alerts, SettingsContext* ctx) {
    AlertRule rule;
    return FindInImageChain(ContextImage(ctx), RuleOffset(alerts), &rule, RuleNext<AlertRule>,
                            [ctx](const AlertRule& r) { return EvaluateCondition(r.condition, ctx) != 0; });
}

int AskRuleQuestion(SettingsContext* ctx, ModelOffset rule, HWND owner) {
    AlertRule alert;
    if (ctx == nullptr || ctx->working == nullptr || !ReadImageRecord(ContextImage(ctx), rule, &alert)) return 0;
    const MessageDefRow* message = FindMessageDef(ctx, alert.messageKey);
    if (message == nullptr) return 0;
    WCHAR caption[kCaptionChars] = {};
    if (message->captionStringId != 0) {
        LoadMessageText(ctx, message->captionStringId, caption, kCaptionChars, FALSE);
    } else if (LPCWSTR printer = GetPrinterSectionName(ctx); printer != nullptr) {
        for (int i = 0; i < kCaptionChars - 1 && printer[i] != 0; ++i) caption[i] = printer[i];
    }
    WCHAR* text = ctx->working->textScratch;
    LoadMessageText(ctx, message->textStringId, text, kTextChars, TRUE);
    // The owner is repainted first, so that the value just chosen shows behind the box.
    if (owner != nullptr) PostMessageW(owner, WM_PAINT, 0, 0);
    const UINT style = static_cast<UINT>(static_cast<WORD>(alert.buttonStyle)) |
                       static_cast<UINT>(static_cast<WORD>(alert.iconStyle));
    return MessageBoxW(owner, text, caption, style);
}

WORD RunTransactList(ModelRef first, SettingsContext* ctx) {
    return RunTransactChainWith(first, ctx, ApplyTransactAction);
}

WORD RunNodeTransact(ModelOffset node, SettingsContext* ctx) {
    ItemNode item;
    ItemConstraintRecord record;
    if (!ReadItemNode(ctx, node, &item) || !ReadImageRecord(ContextImage(ctx), PlainOffset(item.constraint), &record))
        return 0;
    return RunTransactList(record.transact, ctx);
}

WORD ApplyAlertAnswer(ModelOffset /*node*/, ModelOffset rule, int answer, SettingsContext* ctx) {
    const ModelImage* image = ContextImage(ctx);
    AlertRule alert;
    if (!ReadImageRecord(image, rule, &alert)) return 0;
    AlertActionRule action;
    if (FindInImageChain(image, RuleOffset(alert.alertAction), &action, RuleNext<AlertActionRule>,
                         [answer](const AlertActionRule& a) { return a.answerKey == static_cast<WORD>(answer); }) == 0)
        return 0;
    const WORD dialogId = RunTransactList(action.transact, ctx);
    if (DialogPage* page = FindDialogPage(ctx, action.dialogId); page != nullptr && page->window != nullptr) {
        HWND control = GetControlWindow(FindControlById(ctx, page, action.controlId));
        if (control == nullptr) control = GetDlgItem(page->window, action.controlId);
        if (control != nullptr) SetFocus(control);
    }
    return dialogId;
}
