// The table of control kinds, in the engine's search order. The handlers of each
// kind arrive with the control engine; until a kind has them its slots are null,
// which the engine reads as "nothing to do".
#include "core/settings/control_types.h"

namespace {

constexpr ControlTypeRow Kind(WORD kind) { return ControlTypeRow{kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}; }

const ControlTypeRow kControlTypeRows[] = {
    Kind(1),  Kind(2),  Kind(3),  Kind(4),  Kind(5),  Kind(6),  Kind(21), Kind(24), Kind(22),
    Kind(41), Kind(42), Kind(43), Kind(44), Kind(45), Kind(46), Kind(47), Kind(48), Kind(49),
    Kind(50), Kind(61), Kind(62), Kind(63), Kind(23), Kind(64), Kind(65), Kind(81), Kind(82),
    Kind(83), Kind(84), Kind(85), Kind(101), Kind(102), Kind(104), Kind(105),
};
static_assert(sizeof(kControlTypeRows) / sizeof(kControlTypeRows[0]) == 34);

}  // namespace

const ControlTypeTable kControlTypeTable = {34, kControlTypeRows};

const ControlTypeRow* FindControlType(WORD kind) {
    for (int i = 0; i < kControlTypeTable.count; ++i)
        if (kControlTypeTable.rows[i].kind == kind) return &kControlTypeTable.rows[i];
    return nullptr;
}
