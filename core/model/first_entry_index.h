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

// Files `entry` under `key` (never 0) unless an earlier entry holds the key, and
// answers the first entry of the key (`entry` when it is new). Marks the index lost
// and answers null when it cannot grow; a lost index files nothing.
void* EnterFirstEntry(FirstEntryIndex* index, ULONGLONG key, void* entry);
// Makes room for `entries` entries at once, so that an owner that can tell how many
// it will file does not move the index as it grows. A block that cannot be had
// leaves the index as it was.
void ReserveFirstEntries(FirstEntryIndex* index, DWORD entries);
// The first entry filed under `key`, or null.
void* FindFirstEntry(const FirstEntryIndex* index, ULONGLONG key);
// Frees the slots and empties the index.
void FreeFirstEntryIndex(FirstEntryIndex* index);
