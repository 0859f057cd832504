// The condition evaluator of rule conditions: its per-context stack and the run of a
// program. Programs carry no length, so every element is read through the image's
// bounds and a program that runs off the image is malformed; the stack is bounded on
// both sides, below by the top the evaluation started from.

#include "core/model/condition_evaluator.h"

#include "core/model/computed_items.h"
#include "core/model/model_image_access.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/advanced_module.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/setting_id_ranges.h"
#include "core/settings/settings_context.h"
#include "platform/heap.h"

int CreateConditionStack(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return -1;
    void* stack = GlobalAlloc(GPTR, kConditionStackEntries * sizeof(DWORD));
    if (stack == nullptr) return -1;
    ctx->working->conditions.entries = static_cast<DWORD*>(stack);
    ctx->working->conditions.top = 0;
    return 0;
}

void FreeConditionStack(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->conditions.entries == nullptr) return;
    GlobalFree(ctx->working->conditions.entries);
    ctx->working->conditions.entries = nullptr;
    ctx->working->conditions.top = 0;
}

namespace {

// Value types whose operand is the length of their text (9 and 12, the raw blocks,
// are read as numbers).
bool IsTextOperandType(UINT type) {
    return type == 7 || type == 8 || type == 10 || type == 11 || type == 13 || type == 14 || type == 15;
}

// The number of characters of a text setting, read into a buffer of twice its size
// in bytes (never below what GetFieldText needs); 0 when the buffer cannot be had.
DWORD TextOperand(SettingsContext* ctx, const FieldDescriptor* field) {
    const UINT size = GetPackedSize(field->packed);
    const UINT units = (size < 8 ? 8 : size) + 1;
    auto* text = static_cast<WCHAR*>(GlobalAlloc(GPTR, units * sizeof(WCHAR)));
    if (text == nullptr) return 0;
    DWORD length = 0;
    if (GetFieldText(ctx, field, text) != nullptr)
        while (length < units - 1 && text[length] != 0) ++length;
    GlobalFree(text);
    return length;
}

// The value a setting operand pushes; false when the setting does not exist.
bool SettingOperand(SettingsContext* ctx, WORD id, DWORD* value) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, id);
    if (field == nullptr) return false;
    if (kIds_JudgeHooks.Holds(id))
        *value = GetJudgeHookValue(ctx, id);
    else if (id >= kId_wdmJudgeHookUcf00 && id <= kId_wdmJudgeHookUcf915)
        *value = EvalModuleConditionItem(ctx, id);
    else if (id >= kId_wdmJudgeHookCore00 && id <= kId_wdmJudgeHookCore031)
        *value = EvalCoreJudgeHook(ctx, id);
    else if (IsTextOperandType(GetPackedType(field->packed)))
        *value = TextOperand(ctx, field);
    else
        *value = GetFieldOptionValue(ctx, field);
    return true;
}

}  // namespace

DWORD EvaluateCondition(ModelRef program, SettingsContext* ctx) {
    const DWORD start = RuleOffset(program);
    if (start == 0 || ctx == nullptr || ctx->modelImage == nullptr || ctx->working == nullptr ||
        ctx->working->conditions.entries == nullptr)
        return 0;
    const ModelImage* image = ctx->modelImage;
    WorkingRecord* w = ctx->working;
    // The entries below `base` belong to an evaluation that is still running.
    const SHORT base = w->conditions.top < 0 || w->conditions.top > kConditionStackEntries ? 0 : w->conditions.top;
    const SHORT entry = w->conditions.top;
    DWORD* stack = w->conditions.entries;
    int top = base;
    DWORD result = 0;
    bool remembered = false;
    WORD lastId = 0;
    DWORD lastValue = 0;

    const ULONGLONG end = image->header.totalSize;
    for (ULONGLONG at = start; at + sizeof(ConditionElement) <= end; at += sizeof(ConditionElement)) {
        ConditionElement element = ImageRecord<ConditionElement>(image, static_cast<DWORD>(at));
        if (element.kind == kConditionSetting || element.kind == kConditionLiteral) {
            DWORD value = element.operand;
            if (element.kind == kConditionSetting) {
                if (remembered && element.operand == lastId) {
                    value = lastValue;
                } else {
                    // A setting operand may run a nested evaluation on this stack.
                    w->conditions.top = static_cast<SHORT>(top);
                    if (!SettingOperand(ctx, element.operand, &value)) break;
                    remembered = true;
                    lastId = element.operand;
                    lastValue = value;
                }
            }
            if (top >= kConditionStackEntries) break;
            stack[top++] = value;
            continue;
        }
        if (element.kind != kConditionOperator || element.operand < kOperatorEqual || element.operand > kOperatorEnd)
            continue;
        const WORD code = element.operand;
        const int operands = code == kOperatorNot || code == kOperatorEnd ? 1 : 2;
        if (top - base < operands) break;
        const DWORD right = stack[--top];
        if (code == kOperatorEnd) {
            result = right;
            break;
        }
        if (code == kOperatorNot) {
            stack[top++] = right == 0;
            continue;
        }
        const DWORD left = stack[--top];
        DWORD value = 0;
        switch (code) {
            case kOperatorEqual: value = left == right; break;
            case kOperatorNotEqual: value = left != right; break;
            case kOperatorAnd: value = left != 0 && right != 0; break;
            case kOperatorOr: value = left != 0 || right != 0; break;
            case kOperatorGreater: value = left > right; break;
            case kOperatorLess: value = left < right; break;
            case kOperatorGreaterEqual: value = left >= right; break;
            case kOperatorLessEqual: value = left <= right; break;
        }
        stack[top++] = value;
    }
    w->conditions.top = entry;
    return result;
}

DWORD EvalCoreJudgeHook(SettingsContext* ctx, WORD id) {
    if (id != kId_wdmJudgeHookCore00) return 0;
    return (GetFieldValue(ctx, kId_qdmFrontFunc) & 0x100) != 0 && GetFieldValue(ctx, kId_qdmAPIUseFlag) == 0 &&
           (GetFieldValue(ctx, kId_qdmPageWeaver) & 1) == 0 && (GetFieldValue(ctx, kId_qdmPreviewPrint) & 0xFF) != 0 &&
           (GetFieldValue(ctx, kId_qdmPLInstalled) & 0xFF) != 0;
}
