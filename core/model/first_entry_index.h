// An index of the first entry filed under each key, for the lists a parse builds:
// open addressing in one block of the global heap, grown by doubling. A list keeps
// its own order; the index only answers "the first entry with this key". When the
// index cannot grow (memory runs out) it is marked lost and the owner walks its list.
#pragma once

#include "platform/wintypes.h"

struct FirstEntrySlot {
    ULONGLONG key;  // 0: a free slot
    void* entry;
};

struct FirstEntryIndex {
    FirstEntrySlot* slots;
    DWORD capacity;  // a power of two, or 0
    DWORD used;
    bool lost;
};

// The slot of `key` among `capacity` slots (a power of two): the slot holding it, or
// the free slot where it goes.
inline FirstEntrySlot* FirstEntrySlotOf(FirstEntrySlot* slots, DWORD capacity, ULONGLONG key) {
    const DWORD mask = capacity - 1;
    for (DWORD at = static_cast<DWORD>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;; at = (at + 1) & mask) {
        if (slots[at].key == key || slots[at].key == 0) return &slots[at];
    }
}

// True when `entries` fit in `capacity` slots: at most three quarters are filled, so
// a probe stays short while the slots stay few enough to be found in the cache.
inline bool FirstEntriesFit(DWORD entries, DWORD capacity) {
    return static_cast<ULONGLONG>(entries) * 4 <= static_cast<ULONGLONG>(capacity) * 3;
}

// EnterFirstEntry of a key that may not fit without growing the index (or of any key
// into a lost index).
void* EnterFirstEntryGrowing(FirstEntryIndex* index, ULONGLONG key, void* entry);

// Files `entry` under `key` (never 0) unless an earlier entry holds the key, and
// answers the first entry of the key (`entry` when it is new). Marks the index lost
// and answers null when it cannot grow; a lost index files nothing.
inline void* EnterFirstEntry(FirstEntryIndex* index, ULONGLONG key, void* entry) {
    if (index->lost || !FirstEntriesFit(index->used + 1, index->capacity))
        return EnterFirstEntryGrowing(index, key, entry);
    FirstEntrySlot* slot = FirstEntrySlotOf(index->slots, index->capacity, key);
    if (slot->key == 0) {
        *slot = {key, entry};
        ++index->used;
    }
    return slot->entry;
}

// Makes room for `entries` entries at once, so that an owner that can tell how many
// it will file does not move the index as it grows. A block that cannot be had
// leaves the index as it was.
void ReserveFirstEntries(FirstEntryIndex* index, DWORD entries);
// The first entry filed under `key`, or null.
inline void* FindFirstEntry(const FirstEntryIndex* index, ULONGLONG key) {
    if (index->capacity == 0) return nullptr;
    return FirstEntrySlotOf(index->slots, index->capacity, key)->entry;
}

// Frees the slots and empties the index.
void FreeFirstEntryIndex(FirstEntryIndex* index);
