// Growth of the handle tables of both interfaces: entries kept in one block of the
// global heap, doubled when full, so that a table that cannot grow refuses one more
// handle and keeps the ones it has.
#pragma once

#include "platform/heap.h"
#include "platform/wintypes.h"

// Room for one more entry after `count`; false (the table as it was) when the block
// cannot grow.
template <typename Entry>
bool MakeRoomForEntry(Entry** entries, DWORD count, DWORD* capacity) {
    if (count < *capacity) return true;
    const DWORD grown = *capacity == 0 ? 8 : *capacity * 2;
    auto* block = static_cast<Entry*>(GlobalAlloc(GPTR, grown * sizeof(Entry)));
    if (block == nullptr) return false;
    for (DWORD i = 0; i < count; ++i) block[i] = (*entries)[i];
    if (*entries != nullptr) GlobalFree(*entries);
    *entries = block;
    *capacity = grown;
    return true;
}
