// The change path of the dialog engine: a control's new value written, checked
// against its item's rules, a rule question asked and answered, and the follow-up
// dialogs and actions of an accepted change.
#pragma once

#include "core/model/node_queries.h"
#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// Writes `value` into the control's setting when `write` is 1 and checks the item's
// rules: 0 when the change stands or there was nothing to check, 1 when the user's
// answer refused it (a value written here is then back to the old one).
int ApplyControlChange(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, DWORD value, int write);
// Asks the alert rule's question with `owner` as owner; the message-box result, 0
// when the rule's message has no definition.
int AskRuleQuestion(SettingsContext* ctx, ModelOffset rule, HWND owner);
// Runs the follow-ups of an accepted change of `node` with the control's change
// action; 1 when a follow-up dialog was opened.
int ApplyNodeFollowUps(SettingsContext* ctx, DialogPage* dialog, ModelOffset node, WORD action);
// Runs change action `code`: paper re-derivation, the update bit, or a module command.
void RunChangeAction(SettingsContext* ctx, WORD code);
// Forgets a pending follow-up dialog when `force` is 1 or the message closes or
// applies the dialog.
void ClearPendingFollowUp(SettingsContext* ctx, UINT message, WPARAM wParam, LPARAM lParam, int force);
// Asks the active alert rule of `node`, if any, and resolves the answer (a follow-up
// dialog may open); the user's answer, 0 when no alert rule of the item holds.
int ResolveNodeConflict(SettingsContext* ctx, DialogPage* dialog, ModelOffset node);
