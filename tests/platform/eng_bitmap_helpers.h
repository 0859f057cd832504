// Small helpers of the engine drawing tests: zeroed top-down bitmaps, and pixels
// read and written straight in the bits, independently of the engine's own code.
#pragma once

#include "platform/eng_draw.h"
#include "platform/eng_objects.h"
#include "platform/winddi.h"

// A zeroed top-down bitmap of `format`, locked.
inline SURFOBJ* NewBitmap(LONG width, LONG height, ULONG format) {
    HBITMAP bitmap = EngCreateBitmap({width, height}, 0, format, BMF_TOPDOWN, nullptr);
    return bitmap ? EngLockSurface(bitmap) : nullptr;
}

// Pixel (x, y) read straight from the bits.
inline ULONG Get(const SURFOBJ* so, LONG x, LONG y) {
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
    ULONG bits = QvexFormatBits(so->iBitmapFormat);
    if (bits < 8) {
        ULONG bitIndex = static_cast<ULONG>(x) * bits;
        return (row[bitIndex / 8] >> (8 - bits - bitIndex % 8)) & ((1u << bits) - 1);
    }
    ULONG value = 0;
    for (ULONG b = 0; b < bits / 8; ++b) value |= static_cast<ULONG>(row[x * (bits / 8) + b]) << (8 * b);
    return value;
}

// Pixel (x, y) written straight into the bits.
inline void Put(SURFOBJ* so, LONG x, LONG y, ULONG value) {
    BYTE* row = static_cast<BYTE*>(so->pvScan0) + y * so->lDelta;
    ULONG bits = QvexFormatBits(so->iBitmapFormat);
    if (bits < 8) {
        ULONG bitIndex = static_cast<ULONG>(x) * bits;
        ULONG shift = 8 - bits - bitIndex % 8;
        BYTE mask = static_cast<BYTE>(((1u << bits) - 1) << shift);
        row[bitIndex / 8] = static_cast<BYTE>((row[bitIndex / 8] & ~mask) | ((value << shift) & mask));
        return;
    }
    for (ULONG b = 0; b < bits / 8; ++b) row[x * (bits / 8) + b] = static_cast<BYTE>(value >> (8 * b));
}

// Number of pixels that are not 0.
inline int CountSet(const SURFOBJ* so) {
    int count = 0;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < so->sizlBitmap.cx; ++x) count += Get(so, x, y) != 0;
    return count;
}
