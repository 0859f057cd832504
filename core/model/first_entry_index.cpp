// The first-entry index of the parse's lists.

#include "core/model/first_entry_index.h"

#include "platform/heap.h"

namespace {

// Moves the index into a block that holds `entries` entries, doubling from 64 slots.
bool Grow(FirstEntryIndex* index, DWORD entries) {
    DWORD capacity = index->capacity == 0 ? 64 : index->capacity * 2;
    while (!FirstEntriesFit(entries, capacity) && capacity <= 0x10000000u) capacity *= 2;
    if (capacity > 0x10000000u) return false;
    auto* slots = static_cast<FirstEntrySlot*>(GlobalAlloc(GPTR, sizeof(FirstEntrySlot) * static_cast<SIZE_T>(capacity)));
    if (slots == nullptr) return false;
    for (DWORD i = 0; i < index->capacity; ++i) {
        if (index->slots[i].key != 0) *FirstEntrySlotOf(slots, capacity, index->slots[i].key) = index->slots[i];
    }
    GlobalFree(index->slots);
    index->slots = slots;
    index->capacity = capacity;
    return true;
}

}  // namespace

void* EnterFirstEntryGrowing(FirstEntryIndex* index, ULONGLONG key, void* entry) {
    if (index->lost) return nullptr;
    if (!FirstEntriesFit(index->used + 1, index->capacity) && !Grow(index, index->used + 1)) {
        index->lost = true;
        return nullptr;
    }
    FirstEntrySlot* slot = FirstEntrySlotOf(index->slots, index->capacity, key);
    if (slot->key == 0) {
        *slot = {key, entry};
        ++index->used;
    }
    return slot->entry;
}

void ReserveFirstEntries(FirstEntryIndex* index, DWORD entries) {
    if (!index->lost && !FirstEntriesFit(entries, index->capacity)) Grow(index, entries);
}

void FreeFirstEntryIndex(FirstEntryIndex* index) {
    GlobalFree(index->slots);
    *index = {};
}
