// Substitute rows of the dispatch suite: FindStatusRow and FindCapsRow answer a
// test's row while it lives, and the catalogue's row otherwise; StatusRowHandlers and
// CapsRowHandler answer a substitute row's doubles, and the handler table's entries
// for any other row (through the linker's wrap option, which keeps the real lookups
// reachable as their __real_ names).

#include "tests/support/dispatch_row_doubles.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSlots = 4;
struct StatusSlot {
    bool used = false;
    StatusDouble row{};
};
struct CapsSlot {
    bool used = false;
    CapsDouble row{};
};
StatusSlot g_statusSlots[kSlots];
CapsSlot g_capsSlots[kSlots];

}  // namespace

const StatusRow* RealFindStatusRow(DWORD) asm("__real__Z13FindStatusRowj");
const CapsRow* RealFindCapsRow(DWORD) asm("__real__Z11FindCapsRowj");
const StatusHandlers* RealStatusRowHandlers(const StatusRow*) asm("__real__Z17StatusRowHandlersPK9StatusRow");
CapsHandler RealCapsRowHandler(const CapsRow*) asm("__real__Z14CapsRowHandlerPK7CapsRow");
const StatusRow* SubstitutedFindStatusRow(DWORD) asm("__wrap__Z13FindStatusRowj");
const CapsRow* SubstitutedFindCapsRow(DWORD) asm("__wrap__Z11FindCapsRowj");
const StatusHandlers* SubstitutedStatusRowHandlers(const StatusRow*) asm("__wrap__Z17StatusRowHandlersPK9StatusRow");
CapsHandler SubstitutedCapsRowHandler(const CapsRow*) asm("__wrap__Z14CapsRowHandlerPK7CapsRow");

const StatusRow* SubstitutedFindStatusRow(DWORD id) {
    for (const StatusSlot& slot : g_statusSlots) {
        if (slot.used && slot.row.row.id == id) return &slot.row.row;
    }
    return RealFindStatusRow(id);
}

const CapsRow* SubstitutedFindCapsRow(DWORD id) {
    for (const CapsSlot& slot : g_capsSlots) {
        if (slot.used && slot.row.row.id == id) return &slot.row.row;
    }
    return RealFindCapsRow(id);
}

// A substitute row is told by its address: a row the real tables answered keeps the
// real handlers.
const StatusHandlers* SubstitutedStatusRowHandlers(const StatusRow* row) {
    for (const StatusSlot& slot : g_statusSlots) {
        if (slot.used && row == &slot.row.row) return &slot.row.handlers;
    }
    return RealStatusRowHandlers(row);
}

CapsHandler SubstitutedCapsRowHandler(const CapsRow* row) {
    for (const CapsSlot& slot : g_capsSlots) {
        if (slot.used && row == &slot.row.row) return slot.row.handler;
    }
    return RealCapsRowHandler(row);
}

SubstituteStatusRow::SubstituteStatusRow(const StatusDouble& row) : slot_(-1) {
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

SubstituteCapsRow::SubstituteCapsRow(const CapsDouble& row) : slot_(-1) {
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

StatusDouble CatalogueStatusRow(DWORD id) {
    const StatusRow* row = nullptr;
    if (id >= 1 && id <= static_cast<DWORD>(kStatusTableLow.count)) row = &kStatusTableLow.rows[id - 1];
    if (id >= 257 && id < 257u + static_cast<DWORD>(kStatusTableHigh.count)) row = &kStatusTableHigh.rows[id - 257];
    if (row == nullptr) {
        ADD_FAILURE() << "status " << id << " has no catalogue row";
        return StatusDouble{};
    }
    return StatusDouble{*row, *RealStatusRowHandlers(row)};
}
