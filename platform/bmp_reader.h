// The BMP reader of the resource area: turns the bytes of a Windows bitmap file into
// 32-bit pixels. Resource bitmaps are outside data, so every size, offset and run is
// checked against the file and the picture before it is used.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// A decoded picture: `width` x `height` pixels, rows top-down, each pixel 0x00RRGGBB.
struct DecodedBitmap {
    LONG width = 0;
    LONG height = 0;
    WORD bitCount = 0;  // the file's own depth
    std::vector<DWORD> pixels;
};

// The largest picture the reader accepts, in pixels per side and in all.
inline constexpr LONG kBmpMaxSide = 8192;
inline constexpr size_t kBmpMaxPixels = size_t(4096) * 4096;

// Decodes a BMP file (BITMAPFILEHEADER then a BITMAPINFOHEADER or a later header):
// BI_RGB at 1, 4, 8, 24 and 32 bits, top-down or bottom-up, and BI_RLE4 / BI_RLE8
// (bottom-up only), whose runs are cut at the picture's edges and whose stream may
// end early (the rest stays colour 0 of the palette). False with a reason in `error`.
bool QvexDecodeBmp(const BYTE* data, size_t size, DecodedBitmap* out, std::string* error);
