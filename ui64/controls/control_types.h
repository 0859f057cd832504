// The table of control kinds: for each kind the dialog engine knows, its six handler
// slots (click on a linked control, fill, show value, command, other messages,
// subclass window procedure). A null slot means the kind does nothing at that point.
#pragma once

#include "core/settings/companion_tables.h"
#include "platform/winuser.h"

// A kind's handler: answers what the engine passes on (0 = not handled).
using ControlHandler = LRESULT (*)(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message,
                                   WPARAM wParam, LPARAM lParam);

struct ControlTypeRow {
    WORD kind;
    ControlHandler onLinkedClick;
    ControlHandler fill;
    ControlHandler showValue;
    ControlHandler command;
    ControlHandler otherMessages;
    WNDPROC subclassProc;
};

struct ControlTypeTable {
    SHORT count;
    const ControlTypeRow* rows;
};

extern const ControlTypeTable kControlTypeTable;

// The first row of kind `kind`, or null: a kind without a row has no handlers.
const ControlTypeRow* FindControlType(WORD kind);
