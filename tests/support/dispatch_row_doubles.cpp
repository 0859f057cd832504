// Substitute rows of the dispatch suite: FindStatusRow and FindCapsRow answer a
// test's row while it lives, and the catalogue's row otherwise (through the linker's
// wrap option, which keeps the real lookups reachable as their __real_ names).

#include "tests/support/dispatch_row_doubles.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSlots = 4;
struct StatusSlot {
    bool used = false;
    StatusRow row{};
};
struct CapsSlot {
    bool used = false;
    CapsRow row{};
};
StatusSlot g_statusSlots[kSlots];
CapsSlot g_capsSlots[kSlots];

}  // namespace

const StatusRow* RealFindStatusRow(DWORD) asm("__real__Z13FindStatusRowj");
const CapsRow* RealFindCapsRow(DWORD) asm("__real__Z11FindCapsRowj");
const StatusRow* SubstitutedFindStatusRow(DWORD) asm("__wrap__Z13FindStatusRowj");
const CapsRow* SubstitutedFindCapsRow(DWORD) asm("__wrap__Z11FindCapsRowj");

const StatusRow* SubstitutedFindStatusRow(DWORD id) {
    for (const StatusSlot& slot : g_statusSlots) {
        if (slot.used && slot.row.id == id) return &slot.row;
    }
    return RealFindStatusRow(id);
}

const CapsRow* SubstitutedFindCapsRow(DWORD id) {
    for (const CapsSlot& slot : g_capsSlots) {
        if (slot.used && slot.row.id == id) return &slot.row;
    }
    return RealFindCapsRow(id);
}

SubstituteStatusRow::SubstituteStatusRow(const StatusRow& row) : slot_(-1) {
    for (int i = 0; i < kSlots; ++i) {
        if (!g_statusSlots[i].used) {
            g_statusSlots[i] = {true, row};
            slot_ = i;
            return;
        }
    }
    ADD_FAILURE() << "no free substitute status slot";
}
SubstituteStatusRow::~SubstituteStatusRow() {
    if (slot_ >= 0) g_statusSlots[slot_] = {};
}

SubstituteCapsRow::SubstituteCapsRow(const CapsRow& row) : slot_(-1) {
    for (int i = 0; i < kSlots; ++i) {
        if (!g_capsSlots[i].used) {
            g_capsSlots[i] = {true, row};
            slot_ = i;
            return;
        }
    }
    ADD_FAILURE() << "no free substitute capability slot";
}
SubstituteCapsRow::~SubstituteCapsRow() {
    if (slot_ >= 0) g_capsSlots[slot_] = {};
}

StatusRow CatalogueStatusRow(DWORD id) {
    if (id >= 1 && id <= static_cast<DWORD>(kStatusTableLow.count)) return kStatusTableLow.rows[id - 1];
    if (id >= 257 && id < 257u + static_cast<DWORD>(kStatusTableHigh.count)) return kStatusTableHigh.rows[id - 257];
    ADD_FAILURE() << "status " << id << " has no catalogue row";
    return StatusRow{};
}
