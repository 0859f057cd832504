// The rule side of the change path: which alert of an item holds, the question its
// message asks in the model's own words, what an answer does, and the interface
// library's walk of a transact list, in which the pseudo-setting 1050 carries a
// change action instead of a value.
#pragma once

#include "core/model/node_queries.h"
#include "platform/wintypes.h"

struct SettingsContext;

// Asks the alert rule's question with `owner` as owner; the message-box result, 0
// when the rule's message has no definition.
int AskRuleQuestion(SettingsContext* ctx, ModelOffset rule, HWND owner);
// The first alert rule of the list (encoded reference) whose condition holds; 0 when
// none.
ModelOffset PickActiveAlertRule(ModelRef alerts, SettingsContext* ctx);
// Carries out the rule's action for `answer`: its transact list, and the focus moved
// to the control it names. The dialog id the transact asks to open, or 0.
WORD ApplyAlertAnswer(ModelOffset node, ModelOffset rule, int answer, SettingsContext* ctx);
// Runs a transact list (encoded reference of its first rule): each holding rule's
// actions write their settings, or run a change action for the pseudo-setting; a
// dialog action ends the walk with its dialog id. 0 when no dialog was asked for.
WORD RunTransactList(ModelRef first, SettingsContext* ctx);
// RunTransactList of the item's transact list.
WORD RunNodeTransact(ModelOffset node, SettingsContext* ctx);
