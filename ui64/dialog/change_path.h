// The change path of the dialog engine: a control's new value written, checked
// against its item's rules, and the follow-up dialogs and actions of an accepted
// change. The rule questions it asks are rule_questions.h's.
#pragma once

#include "core/model/node_queries.h"
#include "platform/winuser.h"
#include "ui64/base/ui_state.h"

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

// The context's record; null for a context without a working record of its own.
DialogAidState* GetDialogAidState(SettingsContext* ctx);
