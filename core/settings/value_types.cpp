// Value types of the field catalogue and their read and write rules.
#include "core/settings/value_types.h"

#include <cstring>

#include "core/settings/byte_order.h"

// Typed access to stored values, driven by kValueTypeTable. The reader and the writer both take
// the row of a type code and branch on its class, so a value written under one code reads back
// under the same code. Codes of 48 and above share row 0, whose class falls to the default
// branches and is handled as an address.
const ValueTypeRow* GetValueTypeRow(UINT type) {
    return &kValueTypeTable[type < kValueTypeCount ? type : 0];
}

BOOL IsNumericValueType(UINT type) {
    ValueClass c = GetValueTypeRow(type)->valueClass;
    return c == kValueSigned || c == kValueUnsigned || c == kValueBit;
}

ULONGLONG ReadTypedValue(const BYTE* value, UINT type) {
    const ValueTypeRow* row = GetValueTypeRow(type);
    switch (row->valueClass) {
    case kValueSigned:
        // The DWORD cast stops the sign at 32 bits: byte 0xFF reads as 0x00000000FFFFFFFF, not as
        // a 64-bit -1.
        if (row->width == 1) return static_cast<DWORD>(static_cast<int8_t>(value[0]));
        if (row->width == 2) return static_cast<DWORD>(static_cast<int16_t>(ReadLe16(value, 0)));
        return ReadLe32(value, 0);
    case kValueUnsigned:
        if (row->width == 1) return value[0];
        if (row->width == 2) return ReadLe16(value, 0);
        return ReadLe32(value, 0);
    case kValueBit:
        // Type 29, for example, is byte 1, bit 5.
        return (value[row->width] >> row->bit) & 1u;
    default:
        return reinterpret_cast<ULONGLONG>(value);
    }
}

// `size` counts only in the default branch; numeric types touch the bytes their row names,
// whatever `size` says.
void WriteTypedValue(BYTE* value, UINT type, UINT size, ULONGLONG v) {
    const ValueTypeRow* row = GetValueTypeRow(type);
    switch (row->valueClass) {
    case kValueSigned:
    case kValueUnsigned:
        if (row->width == 1) value[0] = static_cast<BYTE>(v);
        else if (row->width == 2) WriteLe16(value, 0, static_cast<WORD>(v));
        else WriteLe32(value, 0, static_cast<DWORD>(v));
        return;
    case kValueBit: {
        BYTE mask = static_cast<BYTE>(1u << row->bit);
        if (v) value[row->width] |= mask;
        else value[row->width] &= static_cast<BYTE>(~mask);
        return;
    }
    default:
        // The source may be the field itself or overlap it.
        if (v) std::memmove(value, reinterpret_cast<const void*>(v), size);
        else std::memset(value, 0, size);
        return;
    }
}
