// Name indexes for tables that never change: a row's name to the first row of that
// name, in one block of slots with open addressing, built once. The model reader
// asks them for nearly every word of a description, so a lookup hashes the name a
// word at a time, rejects other names by their length and hash and compares bytes
// mostly once, a word at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/wintypes.h"

// The eight and the four bytes at `p`, as they lie in memory.
inline ULONGLONG LoadNameWord64(const char* p) {
    ULONGLONG w;
    std::memcpy(&w, p, sizeof(w));
    return w;
}
inline uint32_t LoadNameWord32(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof(w));
    return w;
}

// A 64-bit hash of `length` bytes at `text`, read a word at a time and never past the
// last byte. Never 0.
inline ULONGLONG HashNameBytes(const char* text, size_t length) {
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
    for (; left > 8; p += 8, left -= 8) h = (h ^ LoadNameWord64(p)) * 0xC4CEB9FE1A85EC53ull;
    ULONGLONG last = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    if (left >= 4) {
        last = static_cast<ULONGLONG>(LoadNameWord32(p)) << 32 | LoadNameWord32(p + left - 4);
    } else if (left > 0) {
        last = static_cast<ULONGLONG>(bytes[0]) << 16 | static_cast<ULONGLONG>(bytes[left / 2]) << 8 | bytes[left - 1];
    }
    h = mix(h ^ last);
    return h != 0 ? h : 1;
}

// The `n` bytes at `a` and at `b` are the same, read a word at a time and neither
// side past its n-th byte.
inline bool SameNameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        // The first word and the one ending at the last byte, which may overlap, and
        // then the whole words between them: none reaches past the last byte.
        const ULONGLONG ends =
            (LoadNameWord64(a) ^ LoadNameWord64(b)) | (LoadNameWord64(a + n - 8) ^ LoadNameWord64(b + n - 8));
        if (ends != 0) return false;
        for (size_t at = 8; at + 8 < n; at += 8)
            if (LoadNameWord64(a + at) != LoadNameWord64(b + at)) return false;
        return true;
    }
    if (n >= 4)
        return ((LoadNameWord32(a) ^ LoadNameWord32(b)) | (LoadNameWord32(a + n - 4) ^ LoadNameWord32(b + n - 4))) == 0;
    for (size_t at = 0; at < n; ++at)
        if (a[at] != b[at]) return false;
    return true;
}

// Row (a struct with a `name` field, null for none) to the first row of each name,
// over `TableCount` tables of up to 65535 rows in all. A slot is four bytes: the
// name's length (255 for any longer), eight bits of its hash and the number of its
// row. The slots are filled to three quarters at most and stay few enough to be
// found in the cache; the row and its name are then read where the tables keep
// them, near the rows of the names looked up before and after it (a description
// names the options of a setting one after the other, as the tables list them). So
// a lookup first tries the row after the one it found last: when that row is the
// first of the name asked for, neither the hash nor a slot is needed.
template <typename Row, size_t TableCount = 1>
class NameIndex {
public:
    // Files the rows of `tables` (each with `count` and `rows`), in order; a name
    // already filed keeps its first row.
    template <typename... Tables>
    explicit NameIndex(const Tables&... tables) {
        static_assert(sizeof...(Tables) == TableCount);
        size_t rows = 0;
        size_t tableCount = 0;
        auto add = [&](const auto& table) {
            bases_[tableCount] = table.rows;
            firsts_[tableCount++] = static_cast<uint32_t>(rows);
            rows += static_cast<size_t>(table.count > 0 ? table.count : 0);
        };
        (add(tables), ...);
        if (rows >= 0xFFFF) std::abort();  // the row numbers are sixteen bits
        rows_ = rows;
        firstLengths_ = std::make_unique<uint8_t[]>(rows + 1);
        // Filed once with room for every row, then again in a block sized for the
        // names there are: tables repeat their names.
        size_t names = Build(rows, tables...);
        size_t capacity = 16;
        while (capacity * 3 < names * 4) capacity *= 2;
        if (capacity < mask_ + 1) Build(names, tables...);
        lastFound_.store(0, std::memory_order_relaxed);
    }

    // The first row named `name` (`length` bytes), or null.
    const Row* Find(const char* name, size_t length) const {
        if (const Row* row = FindNext(name, length)) return row;
        return FindHashed(name, length, HashNameBytes(name, length));
    }
    // The same with the name's HashNameBytes, for a caller that looks one name up in
    // several indexes.
    const Row* Find(const char* name, size_t length, ULONGLONG hash) const {
        if (const Row* row = FindNext(name, length)) return row;
        return FindHashed(name, length, hash);
    }
    const Row* Find(const char* name) const { return name != nullptr ? Find(name, std::strlen(name)) : nullptr; }

private:
    struct Slot {
        uint16_t key;  // KeyOf the name
        uint16_t row;  // the row's number over all tables + 1; 0 for a free slot
    };
    static_assert(sizeof(Slot) == 4);

    // 1 + the name's length (up to 254), which no row that is not the first of its
    // name has: they have 0.
    static uint8_t LengthMark(size_t length) { return static_cast<uint8_t>(1 + (length < 254 ? length : 254)); }

    // The `length` bytes at `name` are the name of `row`, whose name has `length`
    // bytes when they are fewer than 254.
    static bool Named(const Row* row, const char* name, size_t length) {
        return length < 254 ? SameNameBytes(row->name, name, length)
                            : std::strncmp(row->name, name, length) == 0 && row->name[length] == 0;
    }

    // The row after the one found last, when it is the first row named `name`.
    const Row* FindNext(const char* name, size_t length) const {
        const uint32_t next = lastFound_.load(std::memory_order_relaxed);  // its number over all tables
        if (next >= rows_ || firstLengths_[next] != LengthMark(length)) return nullptr;
        const Row* row = RowAt(static_cast<uint16_t>(next + 1));
        if (!Named(row, name, length)) return nullptr;
        lastFound_.store(next + 1, std::memory_order_relaxed);
        return row;
    }

    const Row* FindHashed(const char* name, size_t length, ULONGLONG hash) const {
        const uint16_t key = KeyOf(hash, length);
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot slot = slots_[at];
            if (slot.row == 0) return nullptr;
            if (slot.key != key) continue;
            // The lengths agree (or both are 255 and more): the row's name has
            // `length` bytes to compare, whatever the rest of the hash.
            const Row* row = RowAt(slot.row);
            if (Named(row, name, length)) {
                lastFound_.store(slot.row, std::memory_order_relaxed);  // the number of the row after it
                return row;
            }
        }
    }

    // The name's length (254 for any longer) above the top eight bits of its hash.
    static uint16_t KeyOf(ULONGLONG hash, size_t length) {
        return static_cast<uint16_t>((length < 254 ? length : 254) << 8 | hash >> 56);
    }

    const Row* RowAt(uint16_t number) const {
        const uint32_t at = number - 1u;
        size_t table = 0;
        for (size_t next = 1; next < TableCount; ++next) table += at >= firsts_[next] ? 1 : 0;
        return bases_[table] + (at - firsts_[table]);
    }

    // Files every named row in a block for `names` names; answers the names filed.
    template <typename... Tables>
    size_t Build(size_t names, const Tables&... tables) {
        size_t capacity = 16;
        while (capacity * 3 < names * 4) capacity *= 2;
        slots_ = std::make_unique<Slot[]>(capacity);
        mask_ = capacity - 1;
        size_t filed = 0;
        size_t table = 0;
        ((filed += File(tables, firsts_[table++])), ...);
        return filed;
    }

    template <typename Table>
    size_t File(const Table& table, uint32_t first) {
        size_t filed = 0;
        for (int i = 0; i < table.count; ++i) {
            const Row* row = &table.rows[i];
            if (row->name == nullptr) continue;
            const size_t length = std::strlen(row->name);
            const ULONGLONG hash = HashNameBytes(row->name, length);
            const uint32_t number = first + static_cast<uint32_t>(i);
            firstLengths_[number] = 0;
            if (FindHashed(row->name, length, hash) != nullptr) continue;  // an earlier row has the name
            firstLengths_[number] = LengthMark(length);
            size_t at = hash & mask_;
            while (slots_[at].row != 0) at = (at + 1) & mask_;
            slots_[at] = {KeyOf(hash, length), static_cast<uint16_t>(number + 1)};
            ++filed;
        }
        return filed;
    }

    const Row* bases_[TableCount] = {};
    uint32_t firsts_[TableCount] = {};
    std::unique_ptr<Slot[]> slots_;
    size_t mask_ = 0;
    size_t rows_ = 0;
    std::unique_ptr<uint8_t[]> firstLengths_;  // LengthMark of each row's name, 0 for a row not first of it
    // The number of the row after the one found last: a hint alone, which any thread
    // may change at any time.
    mutable std::atomic<uint32_t> lastFound_{0};
};
