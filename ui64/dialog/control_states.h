// Whether a control is hidden, greyed or locked, from its item's rules in the model
// description, and whether a refresh must look at it again: a control is looked at
// only when one of its rule programs reads a setting written since the last refresh.
#pragma once

#include "core/model/node_queries.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// Hidden state of a control by its item's disable rules.
DWORD IsNodeValueDisabled(SettingsContext* ctx, ModelOffset node, WORD controlId);
// Greyed state of a control by event 3 or its item's restrict rules.
DWORD EvaluateGreyState(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
// Writes the greyed bits of the control's state word: what a module answers to event 3,
// and what the refresh records a control shows.
void SetControlGreyState(DialogControlRow* control, bool greyed);
// 1 when the condition program reads a setting whose change mark is 1.
int ReadsChangedSetting(const SettingsContext* ctx, ModelRef program);
// 1 when the control's greyed state may have changed: a module's answer to event 3
// changed it, its item's rules answer otherwise than it shows, or they read a changed
// setting.
int NeedsGreyUpdate(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
int NeedsHiddenUpdate(SettingsContext* ctx, DialogControlRow* control);
// 1 when an administrator lock greys the control.
int IsControlLocked(SettingsContext* ctx, DialogControlRow* control);
// Any descriptor with a change mark; all change marks cleared.
int HasChangedSettings(const SettingsContext* ctx);
void ClearChangeMarks(SettingsContext* ctx);
