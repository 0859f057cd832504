// The capability rows, generated from caps_rows.tsv by drv_tables.py, and their
// lookup by id under the version in force. The handler column is the dispatch's
// (dispatch/handler_table.cpp reads the same rows). The count below fails the build when the
// data file loses or gains a row.

#include "exclude/drv/frame/caps_table.h"

#include "exclude/drv/frame/api_frame.h"

namespace {

#define CAPS_ROW(id, supported, version, setting, handler) {id, supported, version, setting},
const CapsRow kCapsRows[] = {
#include "exclude/drv/frame/caps_rows.inc"
};
#undef CAPS_ROW
static_assert(sizeof(kCapsRows) / sizeof(kCapsRows[0]) == kCapsLowRowCount + kCapsHighRowCount + kCapsExtendedRowCount,
              "caps_rows.tsv changed: run drv_tables.py and check the counts");

}  // namespace

const CapsTable kCapsTableLow = {kCapsRows, kCapsLowRowCount, 1};
const CapsTable kCapsTableHigh = {kCapsRows + kCapsLowRowCount, kCapsHighRowCount, 257};
const CapsTable kCapsTableExtended = {kCapsRows + kCapsLowRowCount + kCapsHighRowCount, kCapsExtendedRowCount, 0};

// The extended row with exactly `id`, or null.
const CapsRow* FindExtendedCapsRow(DWORD id) {
    for (int i = 0; i < kCapsTableExtended.count; ++i) {
        if (kCapsTableExtended.rows[i].id == id) return &kCapsTableExtended.rows[i];
    }
    return nullptr;
}

// The row of capability `id` under the version in force, or null.
const CapsRow* FindCapsRow(DWORD id) {
    if (id == 0) return nullptr;
    int lowLimit = GetCapsIdLimit(0);
    int highLimit = GetCapsIdLimit(1);
    if (lowLimit > kCapsLowRowCount) lowLimit = kCapsLowRowCount;
    if (highLimit > 256 + kCapsHighRowCount) highLimit = 256 + kCapsHighRowCount;
    if (lowLimit > 0 && id <= static_cast<DWORD>(lowLimit)) return &kCapsTableLow.rows[id - 1];
    if (id >= 257 && highLimit >= 257 && id <= static_cast<DWORD>(highLimit)) return &kCapsTableHigh.rows[id - 257];
    return FindExtendedCapsRow(id);
}
