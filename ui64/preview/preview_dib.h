// The checks a packed DIB or a ".bmp" file passes before the preview trusts any size
// it gives: a 40-byte header, a positive width and a non-zero height within bounds, a
// known depth and compression, and header, palette and bits all present.
#pragma once

#include <cstddef>

#include "platform/wingdi.h"

inline constexpr LONG kPreviewMaxSide = 16384;
inline constexpr ULONGLONG kPreviewMaxImageBytes = 64ULL << 20;
// The most pixels a resource picture of the preview may have: the shipped pictures
// are about 100 x 100, and a larger one would be decoded whole at full size only to
// be shown in a control of that order. A picture above it is refused (not drawn).
inline constexpr ULONGLONG kPreviewMaxResourcePixels = 1024ULL * 1024;

struct PreviewDibShape {
    LONG width = 0;
    LONG height = 0;         // the absolute height; a top-down picture stays top-down
    WORD bitCount = 0;
    bool compressed = false; // BI_RLE4 or BI_RLE8
    DWORD headerBytes = 0;
    DWORD paletteBytes = 0;  // 4 << bits up to 8 bits, else 0
    DWORD imageBytes = 0;    // the rows as stored, or the run-length stream
};

// A packed DIB found valid: its header (biSizeImage set to the bits' length), its
// palette entries and bits inside the resource.
struct PreviewDib {
    PreviewDibShape shape;
    BITMAPINFOHEADER header;
    const BYTE* palette = nullptr;
    const BYTE* bits = nullptr;
};
