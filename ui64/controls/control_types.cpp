// The table of control kinds, in the engine's search order: for each kind its six
// handlers (click on a linked control, fill, show value, command, other messages,
// subclass window procedure). Every kind is subclassed with the common control
// procedure except the push buttons, whose procedure first checks that the window
// already carries its control row.
#include "ui64/controls/control_types.h"

#include "ui64/controls/button_proc.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/control_procs.h"

namespace {

// The rows are generated from control_types.tsv (control_types.py).
const ControlTypeRow kControlTypeRows[] = {
#include "ui64/controls/control_types.inc"
};
static_assert(sizeof(kControlTypeRows) / sizeof(kControlTypeRows[0]) == 34);

}  // namespace

const ControlTypeTable kControlTypeTable = {34, kControlTypeRows};

const ControlTypeRow* FindControlType(WORD kind) {
    for (int i = 0; i < kControlTypeTable.count; ++i)
        if (kControlTypeTable.rows[i].kind == kind) return &kControlTypeTable.rows[i];
    return nullptr;
}
