// The change path of the dialog engine: a control's new value written, checked
// against its item's rules, a rule question asked and answered, and the follow-up
// dialogs and actions of an accepted change.
#pragma once

#include "core/model/node_queries.h"
#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The pseudo-setting of a transact action whose value is a change action, not a
// value to store.
constexpr WORD kChangeActionSetting = 1050;

// ApplyControlChange with writing: the user picked `value` in the control.
int ChangeControlValue(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, DWORD value);
// Writes `value` into the control's setting when `write` is 1 and checks the item's
// rules: 0 when the change stands or there was nothing to check, 1 when the user's
// answer refused it (a value written here is then back to the old one).
int ApplyControlChange(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, DWORD value, int write);
// Asks the question of the item's first holding alert rule and carries out the
// answer, opening the follow-up dialog it names; the answer, 0 when no rule holds.
int ResolveNodeConflict(SettingsContext* ctx, DialogPage* dialog, ModelOffset node);
// Runs the follow-ups of an accepted change of `node` with the control's change
// action; 1 when a follow-up dialog was opened.
int ApplyNodeFollowUps(SettingsContext* ctx, DialogPage* dialog, ModelOffset node, WORD action);
// Runs change action `code`: paper re-derivation, the update bit, or a module command.
void RunChangeAction(SettingsContext* ctx, WORD code);
// Forgets a pending follow-up dialog when `force` is 1 or the message closes or
// applies the dialog.
void ClearPendingFollowUp(SettingsContext* ctx, UINT message, WPARAM wParam, LPARAM lParam, int force);
// The lock program's value of the item (option 0) or of the option's rule; 0 when
// there is no rule record, no rule for the option or no program.
DWORD IsOptionLocked(ModelOffset node, DWORD option, SettingsContext* ctx);

// --- Rule questions ---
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
