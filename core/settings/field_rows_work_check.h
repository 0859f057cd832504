// Checks of the extension- and work-area rows: the rows of field_rows_work.inc are
// read here into a plain constant table of their own, and constexpr checks confirm
// that the given rows sit where they are given, that both areas are filled to their
// ends without overlaps and that the counts hold. field_rows_work_check.cpp runs the
// checks at compile time; the catalogue's tests run them again.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

namespace work_rows {

enum Origin : BYTE { kGiven, kDerived, kInferred };

struct Row {
    WORD id;
    BYTE area;
    WORD offset;
    WORD width;
    BYTE type;
    BYTE storage;
    BYTE groups;
    BYTE kind;
    BYTE map;
    LPCWSTR name;
    LPCWSTR section;
    LPCWSTR valueName;
    Origin origin;
};

struct GivenRow {
    WORD id;
    BYTE area;
    WORD offset;
    WORD width;
    BYTE type;
};

// The origin letters are pasted, never expanded, so they cannot meet another
// meaning of G, D or I in the including file.
inline constexpr Origin kOrigin_G = kGiven;
inline constexpr Origin kOrigin_D = kDerived;
inline constexpr Origin kOrigin_I = kInferred;

#pragma push_macro("FIELD_ROW")
#undef FIELD_ROW
#define FIELD_ROW(id, area, offset, width, type, storage, groups, kind, map, name, section, \
                  value_name, origin)                                                       \
    Row{id, area, offset, width, type, storage, groups, kind, map, name, section, value_name, \
        kOrigin_##origin},
inline constexpr Row kRows[] = {
#include "core/settings/field_rows_work.inc"
};
#pragma pop_macro("FIELD_ROW")

#define GIVEN_ROW(id, area, offset, width, type) GivenRow{id, area, offset, width, type},
inline constexpr GivenRow kGivenRows[] = {
#include "core/settings/field_rows_work_given.inc"
};
#undef GIVEN_ROW

inline constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);
inline constexpr size_t kGivenCount = sizeof(kGivenRows) / sizeof(kGivenRows[0]);
inline constexpr WORD kExtensionSize = 5264;
inline constexpr WORD kWorkSize = 4144;
// Extension bytes that no setting owns.
inline constexpr WORD kEmptyFrom = 346;
inline constexpr WORD kEmptyTo = 861;

constexpr bool IsBit(const Row& r) { return r.type >= 16 && r.type <= 47; }
constexpr bool IsText(const Row& r) { return r.type == 7 || r.type == 10; }

constexpr size_t CountRows(BYTE area) {
    size_t n = 0;
    for (const Row& r : kRows) n += r.area == area;
    return n;
}

// Ids run 746-1642, then 10001-10442, with no gap.
constexpr bool IdsInOrder() {
    WORD expect = 746;
    for (const Row& r : kRows) {
        if (r.id != expect) return false;
        expect = expect == 1642 ? 10001 : static_cast<WORD>(expect + 1);
    }
    return expect == 10443;
}

// Index of the row of `id` in kRows, or -1. (An index rather than an address: the
// address of an element of an inline variable is not a constant the compiler may
// compare with null.)
constexpr int IndexOf(WORD id) {
    for (size_t i = 0; i < kRowCount; ++i)
        if (kRows[i].id == id) return static_cast<int>(i);
    return -1;
}

// The row of `id`; only for ids that have one.
constexpr const Row& RowOf(WORD id) { return kRows[IndexOf(id)]; }

// Every given row carries its given area, offset, width and type, and says so.
constexpr bool GivenRowsAsGiven() {
    for (const GivenRow& g : kGivenRows) {
        const int i = IndexOf(g.id);
        if (i < 0) return false;
        const Row& r = kRows[i];
        if (r.area != g.area || r.offset != g.offset || r.width != g.width || r.type != g.type ||
            r.origin != kGiven)
            return false;
    }
    return true;
}

// Ids 746-937: bit (id-746)%32 of the 32-bit word at 4*((id-746)/32) of the work area.
constexpr bool ComputedBitsMapped() {
    for (WORD id = 746; id <= 937; ++id) {
        const int i = IndexOf(id);
        if (i < 0) return false;
        const Row& r = kRows[i];
        const int n = id - 746;
        if (r.area != 3 || r.offset != 4 * (n / 32) || r.width != 4 || r.type != 16 + n % 32 ||
            r.name != nullptr)
            return false;
    }
    return true;
}

// Types match widths: integers at their own size, bits inside their word, text of
// any size; integers and bit words wider than a byte sit at a multiple of their width.
constexpr bool TypesFitWidths() {
    constexpr BYTE kIntWidth[] = {0, 1, 2, 4, 1, 2, 4};
    for (const Row& r : kRows) {
        if (r.width == 0) return false;
        if (IsBit(r)) {
            if ((r.width != 1 && r.width != 2 && r.width != 4) || r.type - 16 >= 8 * r.width)
                return false;
        } else if (r.type >= 1 && r.type <= 6) {
            if (r.width != kIntWidth[r.type]) return false;
        } else if (!IsText(r)) {
            return false;
        }
        if (!IsText(r) && r.offset % r.width != 0) return false;
    }
    return true;
}

// End of the last setting of an area.
constexpr int AreaEnd(BYTE area) {
    int end = 0;
    for (const Row& r : kRows)
        if (r.area == area && r.offset + r.width > end) end = r.offset + r.width;
    return end;
}

// No two settings share a byte, except bit settings of one holding word; bit settings
// of one word agree on its width and never share a bit.
template <WORD kSize>
constexpr bool NoOverlaps(BYTE area) {
    WORD owner[kSize] = {};         // id of the setting (or first bit setting) owning the byte
    BYTE ownerWidth[kSize] = {};    // for bit words: the word width, else 0
    WORD ownerStart[kSize] = {};    // for bit words: the word's offset
    DWORD usedBits[kSize] = {};     // bits taken, kept at the word's offset
    for (const Row& r : kRows) {
        if (r.area != area) continue;
        if (r.offset + r.width > kSize) return false;
        if (IsBit(r)) {
            const DWORD bit = DWORD{1} << (r.type - 16);
            if (owner[r.offset] != 0) {
                if (ownerWidth[r.offset] != r.width || ownerStart[r.offset] != r.offset) return false;
                if (usedBits[r.offset] & bit) return false;
                usedBits[r.offset] |= bit;
                continue;
            }
            usedBits[r.offset] = bit;
        }
        for (int b = r.offset; b < r.offset + r.width; ++b) {
            if (owner[b] != 0) return false;
            owner[b] = r.id;
            ownerWidth[b] = IsBit(r) ? static_cast<BYTE>(r.width) : 0;
            ownerStart[b] = r.offset;
        }
    }
    return true;
}

// No extension setting touches the bytes kEmptyFrom..kEmptyTo-1.
constexpr bool EmptyExtensionBytesFree() {
    for (const Row& r : kRows)
        if (r.area == 2 && r.offset < kEmptyTo && r.offset + r.width > kEmptyFrom) return false;
    return true;
}

constexpr bool SameText(LPCWSTR a, LPCWSTR b) {
    if (a == nullptr || b == nullptr) return a == b;
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

// Storage: printer-data values (kind 1) only in the extension area and each under a
// value name no other printer-data setting uses, since all of them sit at the root of
// the printer's data; INI keys (kind 2) only in the work area.
constexpr bool StorageConsistent() {
    for (size_t i = 0; i < kRowCount; ++i) {
        const Row& r = kRows[i];
        if (r.storage > 2) return false;
        if (r.storage == 1) {
            if (r.area != 2 || r.valueName == nullptr) return false;
            for (size_t j = i + 1; j < kRowCount; ++j)
                if (kRows[j].storage == 1 && SameText(kRows[j].valueName, r.valueName)) return false;
        }
        if (r.storage == 2 && r.area != 3) return false;
        if (r.storage == 0 && r.valueName != nullptr) return false;
    }
    return true;
}

constexpr size_t CountIf(bool (*pred)(const Row&)) {
    size_t n = 0;
    for (const Row& r : kRows) n += pred(r);
    return n;
}

constexpr bool HasName(const Row& r) { return r.name != nullptr; }
constexpr bool HasMap(const Row& r) { return r.map != 0; }
constexpr bool InQualityGroup(const Row& r) { return (r.groups & 16) != 0; }
constexpr bool InStampGroup(const Row& r) { return (r.groups & 64) != 0; }
constexpr bool IsPrinterData(const Row& r) { return r.storage == 1; }
constexpr bool IsIniKey(const Row& r) { return r.storage == 2; }
constexpr bool IsInferred(const Row& r) { return r.origin == kInferred; }

// Only the group bits of preset, quality list and stamp are used.
constexpr bool GroupBitsKnown() {
    for (const Row& r : kRows)
        if ((r.groups & ~(4 | 16 | 64)) != 0) return false;
    return true;
}

}  // namespace work_rows
