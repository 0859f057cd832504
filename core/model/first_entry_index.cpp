// The first-entry index of the parse's lists.

#include "core/model/first_entry_index.h"

#include "platform/heap.h"

namespace {

FirstEntrySlot* SlotOf(FirstEntrySlot* slots, DWORD capacity, ULONGLONG key) {
    const DWORD mask = capacity - 1;
    for (DWORD at = static_cast<DWORD>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;; at = (at + 1) & mask) {
        if (slots[at].key == key || slots[at].key == 0) return &slots[at];
    }
}

// True when `entries` fit in `capacity` slots: at most three quarters are filled, so
// a probe stays short while the slots stay few enough to be found in the cache.
bool Fits(DWORD entries, DWORD capacity) {
    return static_cast<ULONGLONG>(entries) * 4 <= static_cast<ULONGLONG>(capacity) * 3;
}

// Moves the index into a block that holds `entries` entries, doubling from 64 slots.
bool Grow(FirstEntryIndex* index, DWORD entries) {
    DWORD capacity = index->capacity == 0 ? 64 : index->capacity * 2;
    while (!Fits(entries, capacity) && capacity <= 0x10000000u) capacity *= 2;
    if (capacity > 0x10000000u) return false;
    auto* slots = static_cast<FirstEntrySlot*>(GlobalAlloc(GPTR, sizeof(FirstEntrySlot) * static_cast<SIZE_T>(capacity)));
    if (slots == nullptr) return false;
    for (DWORD i = 0; i < index->capacity; ++i) {
        if (index->slots[i].key != 0) *SlotOf(slots, capacity, index->slots[i].key) = index->slots[i];
    }
    GlobalFree(index->slots);
    index->slots = slots;
    index->capacity = capacity;
    return true;
}

}  // namespace

void* EnterFirstEntry(FirstEntryIndex* index, ULONGLONG key, void* entry) {
    if (index->lost) return nullptr;
    if (!Fits(index->used + 1, index->capacity) && !Grow(index, index->used + 1)) {
        index->lost = true;
        return nullptr;
    }
    FirstEntrySlot* slot = SlotOf(index->slots, index->capacity, key);
    if (slot->key == 0) {
        *slot = {key, entry};
        ++index->used;
    }
    return slot->entry;
}

void ReserveFirstEntries(FirstEntryIndex* index, DWORD entries) {
    if (!index->lost && !Fits(entries, index->capacity)) Grow(index, entries);
}

void* FindFirstEntry(const FirstEntryIndex* index, ULONGLONG key) {
    if (index->capacity == 0) return nullptr;
    return SlotOf(index->slots, index->capacity, key)->entry;
}

void FreeFirstEntryIndex(FirstEntryIndex* index) {
    GlobalFree(index->slots);
    *index = {};
}
