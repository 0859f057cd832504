// The dispatchers between the dialog procedure and the control kinds: every message
// for a control is offered to the dialog hooks first (the page hook, then the
// feature modules' hooks) and only then to the handler of the control's kind.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The dialog hooks (the page hook, then each module's hook) until one answers.
LRESULT DispatchDialogHooks(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// Sets a control up: hooks first, then subclassing and the kind's fill handler.
LRESULT InitControl(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
// Shows the control's value: hooks first, then the kind's show-value handler.
LRESULT ShowControlValue(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control);
LRESULT DispatchControlCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, WPARAM wParam,
                               LPARAM lParam);
LRESULT RouteControlCommand(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, WPARAM wParam,
                            LPARAM lParam);
LRESULT DispatchControlMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                               WPARAM wParam, LPARAM lParam);
LRESULT RouteControlMessage(SettingsContext* ctx, DialogPage* dialog, DialogControlRow* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
// Selects the first combo entry whose item data is `data` and runs the control's
// command handler with CBN_SELCHANGE; the handler's answer, the entry count when no
// entry matches, 0 when the control has no row.
LRESULT SelectComboItemByData(SettingsContext* ctx, DialogPage* dialog, WORD controlId, LRESULT data);
// Steps the control's setting to its next option that is not 0 and not disabled,
// wrapping once; 1 when a value was written.
int AdvanceToNextOption(SettingsContext* ctx, DialogControlRow* control);
