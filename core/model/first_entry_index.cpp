// The first-entry index of the parse's lists.

#include "core/model/first_entry_index.h"

#include <cstring>

#include "platform/heap.h"

namespace {

// The most slots an index takes: three quarters of them filed still leaves each
// entry's number room in the 24 bits a slot keeps for it.
constexpr DWORD kMostFirstEntrySlots = 1u << 24;
static_assert(static_cast<ULONGLONG>(kMostFirstEntrySlots) * 3 / 4 < (1u << 24));

// The entries `capacity` slots may hold.
DWORD FiledRoom(DWORD capacity) {
    return capacity / 4 * 3;
}

// Moves the index into a block that holds `entries` entries, doubling from 64 slots:
// the entries are copied in their order and the slots filled anew from them.
bool Grow(FirstEntryIndex* index, DWORD entries) {
    DWORD capacity = index->capacity == 0 ? 64 : index->capacity * 2;
    while (!FirstEntriesFit(entries, capacity) && capacity <= kMostFirstEntrySlots) capacity *= 2;
    if (capacity > kMostFirstEntrySlots) return false;
    const SIZE_T slotBytes = sizeof(DWORD) * static_cast<SIZE_T>(capacity);
    auto* block = static_cast<BYTE*>(
        GlobalAlloc(GMEM_FIXED, slotBytes + sizeof(FirstEntry) * static_cast<SIZE_T>(FiledRoom(capacity))));
    if (block == nullptr) return false;
    std::memset(block, 0, slotBytes);
    FirstEntryIndex grown{reinterpret_cast<DWORD*>(block), reinterpret_cast<FirstEntry*>(block + slotBytes), capacity,
                          index->used, false, index->ordered};
    if (index->used != 0) std::memcpy(grown.filed, index->filed, sizeof(FirstEntry) * index->used);
    for (DWORD i = 0; i < index->used; ++i) {
        const FirstEntryProbe probe = FirstEntryProbeOf(&grown, grown.filed[i].key);
        // Keys are filed once each: the probe ends at a free slot.
        *FirstEntrySlotOf(&grown, grown.filed[i].key, probe) = ((i + 1) << 8) | probe.mark;
    }
    GlobalFree(index->slots);
    *index = grown;
    return true;
}

}  // namespace

FirstEntry* EnterFirstEntryGrowing(FirstEntryIndex* index, ULONGLONG key, void* entry) {
    if (index->lost) return nullptr;
    if (!FirstEntriesFit(index->used + 1, index->capacity) && !Grow(index, index->used + 1)) {
        index->lost = true;
        return nullptr;
    }
    return EnterFirstEntryRecord(index, key, entry);
}

void ReserveFirstEntries(FirstEntryIndex* index, DWORD entries) {
    if (!index->lost && !FirstEntriesFit(entries, index->capacity)) Grow(index, entries);
}

void FreeFirstEntryIndex(FirstEntryIndex* index) {
    GlobalFree(index->slots);
    const bool ordered = index->ordered;
    *index = {};
    index->ordered = ordered;
}
