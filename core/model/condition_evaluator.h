// The condition evaluator: runs a rule's postfix ConditionProgram from the model
// image against the current settings of a context. Each context has one stack of 256
// entries; an evaluation started from inside another (a computed item or a module
// item that runs its own rule) stacks above the outer one's entries.
#pragma once

#include "core/model/model_image.h"
#include "platform/wintypes.h"

struct SettingsContext;

constexpr int kConditionStackEntries = 256;

// Allocates the zeroed stack and sets its top to 0. 0 done, -1 when memory is short.
int CreateConditionStack(SettingsContext* ctx);
// Frees the stack's memory when there is any.
void FreeConditionStack(SettingsContext* ctx);

// Runs the program that the encoded reference `program` names in the context's image
// and answers its 32-bit result (non-zero: the condition holds). 0 for no program, no
// image or stack, an unknown setting, and a malformed program: one that pops more
// than it pushed, stacks a 257th value, or runs to the end of the image without its
// end element. The stack top is always left where it was found.
DWORD EvaluateCondition(ModelRef program, SettingsContext* ctx);

// The core judge hooks wdmJudgeHookCore00-31 (ids 1507-1538): only 1507 is defined
// (the preview of a page-layout job); every other id answers 0.
DWORD EvalCoreJudgeHook(SettingsContext* ctx, WORD id);
