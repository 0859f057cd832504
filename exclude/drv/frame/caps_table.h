// The capability table of the driver interface: one constant row per capability id
// (low ids 1-149, high ids 257-282, three extended ids) with its supported flag and
// the setting of the availability check. The handler that answers a row is the
// dispatch's (dispatch/handler_table.h).
#pragma once

#include "platform/wintypes.h"

struct CapsRow {
    DWORD id;
    DWORD supported;   // 0 or 1
    DWORD version;     // 1 in every row
    WORD setting;      // the availability check's setting; 0 = none
};

// One of the capability arrays: row n is id firstId + n (the extended rows are
// searched by id).
struct CapsTable {
    const CapsRow* rows;
    int count;
    DWORD firstId;
};

constexpr int kCapsLowRowCount = 149;       // ids 1-149
constexpr int kCapsHighRowCount = 26;       // ids 257-282
constexpr int kCapsExtendedRowCount = 3;    // 0x30000, 0x40000, 0x50000
extern const CapsTable kCapsTableLow;
extern const CapsTable kCapsTableHigh;
extern const CapsTable kCapsTableExtended;

// The row of capability `id` under the version in force: ids 1 to the low limit and
// 257 to the high limit by index, any other id among the extended rows; null for 0
// and ids no row has.
const CapsRow* FindCapsRow(DWORD id);
// The extended row with exactly that id, or null.
const CapsRow* FindExtendedCapsRow(DWORD id);
