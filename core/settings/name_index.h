// Name indexes for tables that never change: a row's name to the first row of that
// name, in one block of slots with open addressing, built once. The model reader
// asks them for nearly every word of a description, so a lookup hashes the name a
// word at a time, rejects other names by their hash and compares bytes only once.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/wintypes.h"

// A 64-bit hash of `length` bytes at `text`, read a word at a time and never past the
// last byte. Never 0.
inline ULONGLONG HashNameBytes(const char* text, size_t length) {
    auto load64 = [](const char* p) {
        ULONGLONG w;
        std::memcpy(&w, p, sizeof(w));
        return w;
    };
    auto load32 = [](const char* p) {
        uint32_t w;
        std::memcpy(&w, p, sizeof(w));
        return static_cast<ULONGLONG>(w);
    };
    auto mix = [](ULONGLONG h) {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    };
    ULONGLONG h = 0x9E3779B97F4A7C15ull * (length + 1);
    const char* p = text;
    size_t left = length;
    // Multiplying by an odd number keeps every difference between two names; the
    // mix at the end brings the high bits down to the ones a slot is chosen by.
    for (; left > 8; p += 8, left -= 8) h = (h ^ load64(p)) * 0xC4CEB9FE1A85EC53ull;
    ULONGLONG last = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    if (left >= 4) {
        last = load32(p) << 32 | load32(p + left - 4);
    } else if (left > 0) {
        last = static_cast<ULONGLONG>(bytes[0]) << 16 | static_cast<ULONGLONG>(bytes[left / 2]) << 8 | bytes[left - 1];
    }
    h = mix(h ^ last);
    return h != 0 ? h : 1;
}

// Row (a struct with a `name` field, null for none) to the first row of each name,
// over up to sixteen tables. A slot is eight bytes (part of the name's hash and
// where its row stands) and the slots are filled to three quarters at most, so that
// the index of a large table stays small enough to be found in the cache.
template <typename Row>
class NameIndex {
public:
    // Files the rows of `tables` (each with `count` and `rows`), in order; a name
    // already filed keeps its first row.
    template <typename... Tables>
    explicit NameIndex(const Tables&... tables) {
        static_assert(sizeof...(Tables) <= 16);
        ((bases_[tableCount_++] = tables.rows), ...);
        size_t rows = 0;
        ((rows += static_cast<size_t>(tables.count > 0 ? tables.count : 0)), ...);
        // Filed once with room for every row, then again in a block sized for the
        // names there are: tables repeat their names.
        size_t names = Build(rows, tables...);
        size_t capacity = 16;
        while (capacity * 3 < names * 4) capacity *= 2;
        if (capacity < mask_ + 1) Build(names, tables...);
    }

    // The first row named `name` (`length` bytes), or null.
    const Row* Find(const char* name, size_t length) const { return Find(name, length, HashNameBytes(name, length)); }
    // The same with the name's HashNameBytes, for a caller that looks one name up in
    // several indexes.
    const Row* Find(const char* name, size_t length, ULONGLONG hash) const {
        const uint32_t tag = static_cast<uint32_t>(hash >> 32);
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot slot = slots_[at];
            if (slot.where == 0) return nullptr;
            if (slot.tag != tag) continue;
            const Row* row = RowAt(slot.where);
            if (std::memcmp(row->name, name, length) == 0 && row->name[length] == 0) return row;
        }
    }
    const Row* Find(const char* name) const { return name != nullptr ? Find(name, std::strlen(name)) : nullptr; }

private:
    struct Slot {
        uint32_t tag;    // the high half of the name's hash
        uint32_t where;  // table in the top four bits, row + 1 below; 0 for a free slot
    };

    const Row* RowAt(uint32_t where) const { return bases_[where >> 28] + ((where & 0x0FFFFFFFu) - 1); }

    // Files every named row in a block for `names` names; answers the names filed.
    template <typename... Tables>
    size_t Build(size_t names, const Tables&... tables) {
        size_t capacity = 16;
        while (capacity * 3 < names * 4) capacity *= 2;
        slots_ = std::make_unique<Slot[]>(capacity);
        mask_ = capacity - 1;
        size_t filed = 0;
        uint32_t table = 0;
        ((filed += File(tables, table++)), ...);
        return filed;
    }

    template <typename Table>
    size_t File(const Table& table, uint32_t number) {
        size_t filed = 0;
        for (int i = 0; i < table.count; ++i) {
            const Row* row = &table.rows[i];
            if (row->name == nullptr) continue;
            const ULONGLONG hash = HashNameBytes(row->name, std::strlen(row->name));
            const uint32_t tag = static_cast<uint32_t>(hash >> 32);
            size_t at = hash & mask_;
            for (; slots_[at].where != 0; at = (at + 1) & mask_) {
                if (slots_[at].tag == tag && std::strcmp(RowAt(slots_[at].where)->name, row->name) == 0) break;
            }
            if (slots_[at].where != 0) continue;
            slots_[at] = {tag, number << 28 | static_cast<uint32_t>(i + 1)};
            ++filed;
        }
        return filed;
    }

    const Row* bases_[16] = {};
    size_t tableCount_ = 0;
    std::unique_ptr<Slot[]> slots_;
    size_t mask_ = 0;
};
