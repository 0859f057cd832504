// Whether a control is hidden, greyed or locked, from its item's rules in the model
// description, and whether a refresh must look at it again: a control is looked at
// only when one of its rule programs reads a setting written since the last refresh.

#include "ui64/dialog/control_states.h"

#include "core/model/condition_compiler.h"
#include "core/model/condition_evaluator.h"
#include "core/model/model_image_access.h"
#include "core/settings/build_switches.h"
#include "core/settings/context_events.h"
#include "core/settings/control_fields.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "ui64/dialog/dialog_engine.h"

namespace {

// IsNodeValueDisabled answers 1 for this id before any rule is read, so no disable program can
// bring the control back.
constexpr WORD kControlAlwaysHidden = 2478;

// Only the low byte of uiType tells the type, so the upper bits are masked off before comparing.
// For the two choice types a rule may concern a single option, which is why callers ask a second
// time with the control's id.
bool IsChoiceItem(const ItemNode& node) {
    const BYTE type = static_cast<BYTE>(node.uiType & 0xFF);
    return type == kUiPickOne || type == kUiPickMany;
}

// Shifted right by two, the 4 that SetControlGreyState stores reads as 1, so the result compares
// directly with the answer of EvaluateGreyState.
DWORD PresentGreyState(const DialogControlRow* control) { return (GetControlState(control) & kControlDisplayMask) >> 2; }
// Not shifted, unlike the grey bits: NeedsHiddenUpdate compares these bits as they stand with the
// answer of IsNodeValueDisabled.
DWORD PresentHiddenState(const DialogControlRow* control) { return GetControlState(control) & kControlUsabilityMask; }

// The item's rule record, or false.
bool ReadConstraint(const SettingsContext* ctx, const ItemNode& node, ItemConstraintRecord* record) {
    return ReadImageRecord(ctx->modelImage, PlainOffset(node.constraint), record);
}

// Walks the option rules of a rule record; `visit` answers true to stop.
template <typename Visit>
bool AnyOptionRule(const SettingsContext* ctx, const ItemConstraintRecord& record, Visit visit) {
    ModelOffset at = RuleOffset(record.optionRules);
    // Offset 0 ends the list. The guard stops the walk after 65536 rules, so a list that links
    // back to itself still ends.
    for (int guard = 0; at != 0 && guard < 65536; ++guard) {
        OptionRule rule;
        if (!ReadImageRecord(ctx->modelImage, at, &rule)) return false;
        if (visit(rule)) return true;
        at = RuleOffset(rule.next);
    }
    return false;
}

// Whether the item's program chosen by `program` (item level and every option rule)
// reads a changed setting.
template <typename Pick>
int ReadsChangedRule(const SettingsContext* ctx, const ItemConstraintRecord& record, ModelRef itemProgram, Pick program) {
    // The item's own program is scanned first; the option rules are walked only when it reads no
    // changed setting.
    if (ReadsChangedSetting(ctx, itemProgram)) return 1;
    return AnyOptionRule(ctx, record, [&](const OptionRule& rule) { return ReadsChangedSetting(ctx, program(rule)) != 0; })
               ? 1
               : 0;
}

}  // namespace

// Counts a mark of any nonzero value, while ReadsChangedSetting accepts only the value 1.
int HasChangedSettings(const SettingsContext* ctx) {
    if (ctx == nullptr || ctx->catalogue == nullptr) return 0;
    for (SHORT i = 0; i < ctx->catalogue->count; ++i)
        if ((ctx->catalogue->rows[i].flags & kWriteStateMask) != 0) return 1;
    return 0;
}

void ClearChangeMarks(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->catalogue == nullptr) return;
    // Only the mark bits go; the other flags of the descriptor stay. Once cleared,
    // ReadsChangedSetting answers 0 for every program until a setting is marked again, so controls
    // must be checked before this runs.
    for (SHORT i = 0; i < ctx->catalogue->count; ++i) ctx->catalogue->rows[i].flags &= ~kWriteStateMask;
}

DWORD IsNodeValueDisabled(SettingsContext* ctx, ModelOffset node, WORD controlId) {
    if (ctx == nullptr || node == 0) return 0;
    if (controlId == kControlAlwaysHidden) return 1;
    // Id 0 asks about the item as a whole.
    DWORD disabled = IsOptionDisabled(node, 0, ctx);
    ItemNode item;
    // A usable item can still have a disabled option: if the item answers 0 and the option with
    // this control's id answers 1, the control is hidden.
    if (disabled == 0 && ReadItemNode(ctx, node, &item) && IsChoiceItem(item))
        disabled = IsOptionDisabled(node, controlId, ctx);
    return disabled;
}

DWORD EvaluateGreyState(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control) {
    if (control == nullptr) return 0;
    ControlStateQueryEvent query{control, dialog, 0};
    DispatchContextEvent(ctx, kEventControlStateQuery, &query);
    const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
    // A module's answer outranks the restrict rules: the result is then read back from the state
    // word, which is also the fallback for a control without an item.
    if (query.answer != 0 || node == 0) return PresentGreyState(control);
    DWORD greyed = IsOptionRestricted(node, 0, ctx);
    ItemNode item;
    if (greyed == 0 && ReadItemNode(ctx, node, &item) && IsChoiceItem(item))
        greyed = IsOptionRestricted(node, static_cast<WORD>(control->controlId), ctx);
    return greyed;
}

void SetControlGreyState(DialogControlRow* control, bool greyed) {
    SetControlState(control, static_cast<WORD>((GetControlState(control) & ~kControlDisplayMask) | (greyed ? 4 : 0)));
}

// Scans the program's elements in order without evaluating them, so a changed setting counts even
// where it would not alter the result. A missing image or program offset 0 gives 0.
int ReadsChangedSetting(const SettingsContext* ctx, ModelRef program) {
    const DWORD start = RuleOffset(program);
    if (ctx == nullptr || ctx->modelImage == nullptr || start == 0) return 0;
    const ULONGLONG end = ctx->modelImage->header.totalSize;
    // The 64-bit offset cannot wrap near the top of the 32-bit range, and an element is read only
    // if it fits wholly inside the image.
    for (ULONGLONG at = start; at + sizeof(ConditionElement) <= end; at += sizeof(ConditionElement)) {
        const auto element = ImageRecord<ConditionElement>(ctx->modelImage, static_cast<DWORD>(at));
        // The end may be marked by the element's kind itself or by an operator element whose
        // operand is the end code.
        if (element.kind == kOperatorEnd || (element.kind == kConditionOperator && element.operand == kOperatorEnd))
            return 0;
        if (element.kind != kConditionSetting) continue;
        const FieldDescriptor* field = FindFieldDescriptor(ctx, element.operand);
        if (field != nullptr && (field->flags & kWriteStateMask) == 1) return 1;
    }
    return 0;
}

int NeedsGreyUpdate(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control) {
    if (ctx == nullptr || control == nullptr) return 0;
    // The modules answer event 3 by writing into the state word that records what the
    // control shows, so what it shows is read before they are asked. A hidden control
    // shows no grey state for an answer to change.
    const DWORD shown = PresentGreyState(control);
    const DWORD greyed = EvaluateGreyState(ctx, dialog, control);
    if (PresentGreyState(control) != shown && PresentHiddenState(control) == 0) return 1;
    const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
    ItemNode item;
    ItemConstraintRecord record;
    if (node == 0 || !ReadItemNode(ctx, node, &item) || !ReadConstraint(ctx, item, &record)) return 0;
    // The state is read again because the modules may just have rewritten it. With a state of 0
    // and a restrict rule answering 1, the control needs an update; after a module's answer both
    // sides are equal and only the changed settings below decide.
    if (greyed != PresentGreyState(control)) return 1;
    return ReadsChangedRule(ctx, record, record.restrictProgram, [](const OptionRule& r) { return r.restrictProgram; });
}

int NeedsHiddenUpdate(SettingsContext* ctx, DialogControlRow* control) {
    const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
    ItemNode item;
    ItemConstraintRecord record;
    if (ctx == nullptr || node == 0 || !ReadItemNode(ctx, node, &item) || !ReadConstraint(ctx, item, &record)) return 0;
    // A difference between rule and display is enough, even when no setting is marked.
    if (IsNodeValueDisabled(ctx, node, static_cast<WORD>(control->controlId)) != PresentHiddenState(control)) return 1;
    return ReadsChangedRule(ctx, record, record.disableProgram, [](const OptionRule& r) { return r.disableProgram; });
}

int IsControlLocked(SettingsContext* ctx, DialogControlRow* control) {
    if (ctx == nullptr || control == nullptr || !IsFeatureCompiledIn(ctx, kFeatureAdminLocks)) return 0;
    if (GetControlWord(control, kControlLockNoteOffset) == 0) return 0;
    const ModelOffset node = static_cast<ModelOffset>(GetControlItemNode(control));
    ItemNode item;
    ItemConstraintRecord record;
    if (node != 0 && ReadItemNode(ctx, node, &item) && ReadConstraint(ctx, item, &record)) {
        ModelRef lock = 0;
        const SHORT id = control->controlId;
        AnyOptionRule(ctx, record, [&](const OptionRule& rule) {
            // The first rule with this id ends the walk even if it has no lock program; the item's
            // own program is then tried.
            if (rule.optionId != id) return false;
            lock = rule.lockProgram;
            return true;
        });
        // The first program found decides alone: if the option's program answers 0, the control is
        // unlocked, whatever the item's program or the lock field would say.
        if (lock != 0) return EvaluateCondition(lock, ctx) != 0 ? 1 : 0;
        if (record.lockProgram != 0) return EvaluateCondition(record.lockProgram, ctx) != 0 ? 1 : 0;
    }
    // Reached only when neither the option nor the item has a lock program. Field 0 means no lock
    // field; otherwise a nonzero snapshot value locks the control.
    const WORD lockField = GetControlWord(control, kControlLockFieldOffset);
    return lockField != 0 && GetSnapshotFieldValue(ctx, lockField) != 0 ? 1 : 0;
}
