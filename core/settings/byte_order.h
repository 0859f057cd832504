// Little-endian byte accessors for records whose words sit at odd offsets (the
// private header of the settings record, bit-holding words). They copy bytes, so
// they never make a misaligned access, and they read the stored order whatever the
// host's.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// The 16-bit little-endian word at `offset` bytes into `buffer`.
inline WORD ReadLe16(const void* buffer, size_t offset) {
    const BYTE* p = static_cast<const BYTE*>(buffer) + offset;
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// The 32-bit little-endian word at `offset` bytes into `buffer`.
inline DWORD ReadLe32(const void* buffer, size_t offset) {
    const BYTE* p = static_cast<const BYTE*>(buffer) + offset;
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Stores `value` as a 16-bit little-endian word at `offset` bytes into `buffer`.
inline void WriteLe16(void* buffer, size_t offset, WORD value) {
    BYTE* p = static_cast<BYTE*>(buffer) + offset;
    p[0] = static_cast<BYTE>(value);
    p[1] = static_cast<BYTE>(value >> 8);
}

// Stores `value` as a 32-bit little-endian word at `offset` bytes into `buffer`.
inline void WriteLe32(void* buffer, size_t offset, DWORD value) {
    BYTE* p = static_cast<BYTE*>(buffer) + offset;
    p[0] = static_cast<BYTE>(value);
    p[1] = static_cast<BYTE>(value >> 8);
    p[2] = static_cast<BYTE>(value >> 16);
    p[3] = static_cast<BYTE>(value >> 24);
}
