// The condition evaluator's per-context stack: 256 32-bit entries held in the
// working record, created and freed with the context.
#pragma once

struct SettingsContext;

constexpr int kConditionStackEntries = 256;

// Allocates the zeroed stack and sets its top to 0. 0 done, -1 when memory is short.
int CreateConditionStack(SettingsContext* ctx);
// Frees the stack's memory when there is any.
void FreeConditionStack(SettingsContext* ctx);
