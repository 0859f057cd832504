// Consistency checks of the settings-record rows of the catalogue (ids 1-745, area
// 1). They run at compile time over the constant rows and again in the tests; each
// answers 0 when the rows hold, else the id of the first row that breaks the rule
// (or a byte offset where the rule is about bytes).
#pragma once

#include "core/settings/field_catalogue.h"
#include "core/settings/value_types.h"

namespace field_checks {

constexpr UINT kRecordBytes = 1236;

// Ids 1-745 fill positions 1-745, all in area 1; no later row is in area 1.
constexpr int CheckRecordIdsDense(const FieldDescriptorRow* rows, int count) {
    if (count < kRecordFieldCount) return count + 1;
    for (int i = 0; i < count; ++i) {
        bool inRecord = i < kRecordFieldCount;
        if (inRecord && rows[i].id != static_cast<ULONGLONG>(i + 1)) return i + 1;
        if ((GetPackedArea(rows[i].packed) == 1) != inRecord) return static_cast<int>(rows[i].id);
    }
    return 0;
}

// Type codes, widths, bit indices and natural alignment of 2- and 4-byte words.
constexpr int CheckRecordTypes(const FieldDescriptorRow* rows) {
    for (int i = 0; i < kRecordFieldCount; ++i) {
        const FieldDescriptorRow& r = rows[i];
        UINT size = GetPackedSize(r.packed), type = GetPackedType(r.packed);
        if (r.offset + size > kRecordBytes || size == 0) return static_cast<int>(r.id);
        if (r.packed >> 32 || ((r.packed >> 16) & 0xFF)) return static_cast<int>(r.id);
        const ValueTypeRow& t = kValueTypeTable[type];
        switch (t.valueClass) {
        case kValueSigned:
        case kValueUnsigned:
            if (size != t.width) return static_cast<int>(r.id);
            break;
        case kValueBit:
            if (size != 1 && size != 2 && size != 4) return static_cast<int>(r.id);
            if (type - 16 >= 8 * size) return static_cast<int>(r.id);
            break;
        case kValueText:
        case kValueWideText:
            if (type != kTypeText && type != kTypeWideText) return static_cast<int>(r.id);
            break;
        default:
            return static_cast<int>(r.id);
        }
        bool word = t.valueClass != kValueText && t.valueClass != kValueWideText;
        if (word && size >= 2 && r.offset % size != 0) return static_cast<int>(r.id);
    }
    return 0;
}

// Owner of each record byte: 0 free, -id for a non-bit field, offset + 1 of the
// holding word for bits. Non-bit fields are disjoint from everything; the bits of
// one word share its offset and width.
struct ByteClaims {
    int owner[kRecordBytes] = {};
    UINT wordWidth[kRecordBytes] = {};
    int failedId = 0;
};

constexpr ByteClaims ClaimRecordBytes(const FieldDescriptorRow* rows) {
    ByteClaims c;
    for (int i = 0; i < kRecordFieldCount && !c.failedId; ++i) {
        const FieldDescriptorRow& r = rows[i];
        UINT size = GetPackedSize(r.packed), off = static_cast<UINT>(r.offset);
        if (off + size > kRecordBytes) { c.failedId = static_cast<int>(r.id); break; }
        bool bit = kValueTypeTable[GetPackedType(r.packed)].valueClass == kValueBit;
        for (UINT b = off; b < off + size; ++b) {
            if (!bit) {
                if (c.owner[b] != 0) c.failedId = static_cast<int>(r.id);
                c.owner[b] = -static_cast<int>(r.id);
            } else if (c.owner[b] == 0) {
                c.owner[b] = static_cast<int>(off) + 1;
                c.wordWidth[b] = size;
            } else if (c.owner[b] != static_cast<int>(off) + 1 || c.wordWidth[b] != size) {
                c.failedId = static_cast<int>(r.id);
            }
        }
    }
    return c;
}

constexpr int CheckRecordFieldsDisjoint(const FieldDescriptorRow* rows) {
    return ClaimRecordBytes(rows).failedId;
}

// The bytes no setting claims: the signature, the private header words, the
// reserved bytes before the EnvironmentBytes and the single alignment bytes.
constexpr bool IsUnclaimedRecordByte(UINT b) {
    constexpr UINT kAlignment[] = {371, 402, 403, 430, 431, 447, 453, 537, 545, 549, 553, 565,
                                   739, 813, 814, 815, 886, 887, 895, 1014, 1015, 1061, 1117,
                                   1126, 1127, 1171};
    if ((b >= 220 && b <= 223) || (b >= 349 && b <= 367) || (b >= 1213 && b <= 1217)) return true;
    for (UINT a : kAlignment)
        if (a == b) return true;
    return false;
}

// Answers 0, or the first byte offset + 1 whose claim differs from the free set.
constexpr int CheckRecordFreeBytes(const FieldDescriptorRow* rows) {
    ByteClaims c = ClaimRecordBytes(rows);
    for (UINT b = 0; b < kRecordBytes; ++b)
        if ((c.owner[b] == 0) != IsUnclaimedRecordByte(b)) return static_cast<int>(b) + 1;
    return 0;
}

struct TypeCounts {
    int bits = 0, uint8 = 0, int16 = 0, uint32 = 0, uint16 = 0, int8 = 0, int32 = 0, text = 0, wide = 0;
};

constexpr TypeCounts CountRecordTypes(const FieldDescriptorRow* rows) {
    TypeCounts n;
    for (int i = 0; i < kRecordFieldCount; ++i) {
        UINT type = GetPackedType(rows[i].packed);
        if (type >= kTypeBit0 && type <= kTypeBit31) ++n.bits;
        else if (type == kTypeUInt8) ++n.uint8;
        else if (type == kTypeInt16) ++n.int16;
        else if (type == kTypeUInt32) ++n.uint32;
        else if (type == kTypeUInt16) ++n.uint16;
        else if (type == kTypeInt8) ++n.int8;
        else if (type == kTypeInt32) ++n.int32;
        else if (type == kTypeText) ++n.text;
        else if (type == kTypeWideText) ++n.wide;
    }
    return n;
}

constexpr bool RecordTypeCountsHold(const FieldDescriptorRow* rows) {
    TypeCounts n = CountRecordTypes(rows);
    return n.bits == 491 && n.uint8 == 99 && n.int16 == 46 && n.uint32 == 38 && n.uint16 == 33 &&
           n.int8 == 12 && n.int32 == 0 && n.text == 24 && n.wide == 2;
}

}  // namespace field_checks
