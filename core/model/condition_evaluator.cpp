// The condition evaluator of rule conditions: its stack, one per settings context.

#include "core/model/condition_evaluator.h"

#include "core/settings/settings_context.h"
#include "platform/heap.h"

int CreateConditionStack(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr) return -1;
    void* stack = GlobalAlloc(GPTR, kConditionStackEntries * sizeof(DWORD));
    if (stack == nullptr) return -1;
    ctx->working->conditionStack = static_cast<DWORD*>(stack);
    ctx->working->conditionTop = 0;
    return 0;
}

void FreeConditionStack(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working->conditionStack == nullptr) return;
    GlobalFree(ctx->working->conditionStack);
    ctx->working->conditionStack = nullptr;
    ctx->working->conditionTop = 0;
}
