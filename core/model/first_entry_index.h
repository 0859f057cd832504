// An index of the first entry filed under each key, for the lists a parse builds. A
// list keeps its own order; the index only answers "the first entry with this key".
// The entries filed are kept in filing order beside four-byte slots, open addressing
// in one block of the global heap grown by doubling: a slot holds the entry's number
// and eight bits of its key's hash, so a probe reads the small slots alone and reads
// an entry only where those bits match. A large description files tens of thousands
// of keys: their slots then still fit the cache where the entries would not, and the
// entries, written in order, are mostly read near the last ones filed. In an index of
// keys that come mostly in order (the label numbers of a rule group), eight keys in a
// row start in one run of slots, one cache line, so that filing and finding them does
// not wait for memory at every key. When the index cannot grow (memory runs out) it
// is marked lost and the owner walks its list.
#pragma once

#include "platform/wintypes.h"

struct FirstEntry {
    ULONGLONG key;
    void* entry;
};

struct FirstEntryIndex {
    DWORD* slots;       // 0: a free slot; else the entry's number + 1 above eight bits of the key's hash
    FirstEntry* filed;  // in filing order, room for as many as the slots may hold
    DWORD capacity;     // slots: a power of two, or 0
    DWORD used;
    bool lost;
    bool ordered;  // keys come mostly in order; set by the owner while the index is empty
};

// Where a probe for a key starts, and the bits of the key's hash its slot keeps.
struct FirstEntryProbe {
    DWORD start;
    DWORD mark;
};

inline FirstEntryProbe FirstEntryProbeOf(const FirstEntryIndex* index, ULONGLONG key) {
    const DWORD mask = index->capacity - 1;
    if (index->ordered) {
        // Keys that differ in their low three bits alone share a run of sixteen slots,
        // and the mark keeps those bits.
        const ULONGLONG run = (key >> 3) * 0x9E3779B97F4A7C15ull;
        return {((static_cast<DWORD>(run >> 32) << 4) | static_cast<DWORD>(key & 7)) & mask,
                (static_cast<DWORD>(run >> 24) & 0xF8) | static_cast<DWORD>(key & 7)};
    }
    const ULONGLONG hash = key * 0x9E3779B97F4A7C15ull;
    return {static_cast<DWORD>(hash >> 32) & mask, static_cast<DWORD>(hash >> 24) & 0xFF};
}

// The slot of `key`: the slot holding it, or the free slot where it goes.
inline DWORD* FirstEntrySlotOf(const FirstEntryIndex* index, ULONGLONG key, FirstEntryProbe probe) {
    const DWORD mask = index->capacity - 1;
    for (DWORD at = probe.start;; at = (at + 1) & mask) {
        const DWORD slot = index->slots[at];
        if (slot == 0 || ((slot & 0xFF) == probe.mark && index->filed[(slot >> 8) - 1].key == key))
            return &index->slots[at];
    }
}

// True when `entries` fit in `capacity` slots: at most three quarters are filled, so
// a probe stays short.
inline bool FirstEntriesFit(DWORD entries, DWORD capacity) {
    return static_cast<ULONGLONG>(entries) * 4 <= static_cast<ULONGLONG>(capacity) * 3;
}

// EnterFirstEntryRecord of a key that may not fit without growing the index (or of
// any key into a lost index).
FirstEntry* EnterFirstEntryGrowing(FirstEntryIndex* index, ULONGLONG key, void* entry);

// Files `entry` under `key` unless an earlier entry holds the key, and answers the
// record of the first entry of the key (`entry`'s when it is new); its place among
// index->filed is its number in filing order. Marks the index lost and answers null
// when it cannot grow; a lost index files nothing.
inline FirstEntry* EnterFirstEntryRecord(FirstEntryIndex* index, ULONGLONG key, void* entry) {
    if (index->lost || !FirstEntriesFit(index->used + 1, index->capacity))
        return EnterFirstEntryGrowing(index, key, entry);
    const FirstEntryProbe probe = FirstEntryProbeOf(index, key);
    DWORD* slot = FirstEntrySlotOf(index, key, probe);
    if (*slot != 0) return &index->filed[(*slot >> 8) - 1];
    FirstEntry* filed = &index->filed[index->used];
    *filed = {key, entry};
    *slot = (++index->used << 8) | probe.mark;
    return filed;
}

// EnterFirstEntryRecord's entry: the first entry of the key, or null.
inline void* EnterFirstEntry(FirstEntryIndex* index, ULONGLONG key, void* entry) {
    FirstEntry* first = EnterFirstEntryRecord(index, key, entry);
    return first != nullptr ? first->entry : nullptr;
}

// Makes room for `entries` entries at once, so that an owner that can tell how many
// it will file does not move the index as it grows. A block that cannot be had
// leaves the index as it was.
void ReserveFirstEntries(FirstEntryIndex* index, DWORD entries);

// The first entry filed under `key`, or null.
inline void* FindFirstEntry(const FirstEntryIndex* index, ULONGLONG key) {
    if (index->capacity == 0) return nullptr;
    const DWORD slot = *FirstEntrySlotOf(index, key, FirstEntryProbeOf(index, key));
    return slot != 0 ? index->filed[(slot >> 8) - 1].entry : nullptr;
}

// Frees the slots and empties the index; it stays ordered if it was.
void FreeFirstEntryIndex(FirstEntryIndex* index);
