// Value types of the field catalogue (codes 1-47) and the rules by which a typed
// read widens a stored value to 64 bits and a typed write stores one. Bit types
// address one bit of a little-endian 32-bit word and always go through the single
// byte the code selects: holding words may be only 1 or 2 bytes wide.
#pragma once

#include "platform/wintypes.h"

enum ValueClass : BYTE {
    kValueNone,      // no such type code
    kValueSigned,    // integer, sign-extended to 32 bits when read
    kValueUnsigned,  // integer, zero-extended
    kValueText,      // 8-bit text of the system ANSI code page, size bytes
    kValueWideText,  // UTF-16 text, size bytes
    kValueRaw,       // raw block of size bytes
    kValueIniWide,   // wide text kept as a plain INI string
    kValueIniText,   // 8-bit text kept as a plain INI string
    kValueBit,       // one bit of the holding word
};

struct ValueTypeRow {
    ValueClass valueClass;
    BYTE width;  // bytes an integer read or write touches; for bits, the byte index
    BYTE bit;    // bit within that byte
};

constexpr int kValueTypeCount = 48;

#define QVEX_BITS_OF_BYTE(b) \
    {kValueBit, b, 0}, {kValueBit, b, 1}, {kValueBit, b, 2}, {kValueBit, b, 3}, \
    {kValueBit, b, 4}, {kValueBit, b, 5}, {kValueBit, b, 6}, {kValueBit, b, 7}
// Indexed by type code. Codes 7/10, 8/11, 9/12 and 13/15 are read and written
// alike; they differ only in how other parts use them.
inline constexpr ValueTypeRow kValueTypeTable[kValueTypeCount] = {
    {kValueNone, 0, 0},
    {kValueSigned, 1, 0}, {kValueSigned, 2, 0}, {kValueSigned, 4, 0},           // 1-3
    {kValueUnsigned, 1, 0}, {kValueUnsigned, 2, 0}, {kValueUnsigned, 4, 0},     // 4-6
    {kValueText, 0, 0}, {kValueWideText, 0, 0}, {kValueRaw, 0, 0},              // 7-9
    {kValueText, 0, 0}, {kValueWideText, 0, 0}, {kValueRaw, 0, 0},              // 10-12
    {kValueIniWide, 0, 0}, {kValueIniText, 0, 0}, {kValueIniWide, 0, 0},        // 13-15
    QVEX_BITS_OF_BYTE(0), QVEX_BITS_OF_BYTE(1), QVEX_BITS_OF_BYTE(2), QVEX_BITS_OF_BYTE(3),
};
#undef QVEX_BITS_OF_BYTE
static_assert(kValueTypeTable[47].valueClass == kValueBit && kValueTypeTable[47].width == 3 &&
              kValueTypeTable[47].bit == 7);
static_assert(kValueTypeTable[24].width == 1 && kValueTypeTable[24].bit == 0);

enum : UINT {
    kTypeInt8 = 1, kTypeInt16 = 2, kTypeInt32 = 3,
    kTypeUInt8 = 4, kTypeUInt16 = 5, kTypeUInt32 = 6,
    kTypePassword = 7, kTypeWideText8 = 8, kTypeRaw9 = 9,
    kTypeText = 10, kTypeWideText = 11, kTypeRaw = 12,
    kTypeIniWide13 = 13, kTypeIniText = 14, kTypeIniWide = 15,
    kTypeBit0 = 16, kTypeBit31 = 47,
};

// The row of type `type`; codes outside 0-47 answer the kValueNone row.
const ValueTypeRow* GetValueTypeRow(UINT type);

// 1 for the integer and bit types, whose values are numbers; 0 for the types whose
// typed value is an address.
BOOL IsNumericValueType(UINT type);

// Typed read of the value at `value`: integers and bits as an unsigned 32-bit
// number widened to 64 bits, every other type as the value's address.
ULONGLONG ReadTypedValue(const BYTE* value, UINT type);

// Typed write of `v` into the value at `value` of `size` bytes: integers keep their
// low bits, bits are set for non-zero and cleared for zero (the rest of the word
// unchanged), every other type copies `size` bytes from address `v`, or clears them
// when `v` is 0.
void WriteTypedValue(BYTE* value, UINT type, UINT size, ULONGLONG v);
