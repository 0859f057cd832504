// The BMP reader: headers, palette, and the pixel rows of the uncompressed and the
// run-length encoded forms. Every read goes through the bounded cursor below, so a
// file that lies about its sizes ends in an error or a shorter picture, never in a
// read past its end.

#include "platform/bmp_reader.h"
#include "platform/allocation_scope.h"

#include <cstring>

namespace {

constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiRle8 = 1;
constexpr DWORD kBiRle4 = 2;

DWORD Le32(const BYTE* p) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
WORD Le16(const BYTE* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Writes palette entry `index` at (x, row) when both lie inside the picture.
void Put(DecodedBitmap* out, const std::vector<DWORD>& palette, LONG x, LONG row, unsigned index) {
    if (x < 0 || x >= out->width || row < 0 || row >= out->height) return;
    out->pixels[size_t(row) * size_t(out->width) + size_t(x)] = index < palette.size() ? palette[index] : 0;
}

// Decodes the run-length stream of BI_RLE8 (`four` false) or BI_RLE4. Rows run
// bottom-up; `y` counts from the bottom. A truncated stream ends the picture.
void DecodeRle(const BYTE* p, size_t size, bool four, const std::vector<DWORD>& palette, DecodedBitmap* out) {
    size_t at = 0;
    LONG x = 0, y = 0;
    auto row = [&]() { return out->height - 1 - y; };
    while (at + 2 <= size && y < out->height) {
        BYTE count = p[at], value = p[at + 1];
        at += 2;
        if (count > 0) {
            // An encoded run: `count` pixels of one index (two alternating nibbles in RLE4).
            for (unsigned i = 0; i < count && x < out->width; ++i, ++x) {
                unsigned index = four ? ((i & 1) ? value & 0x0F : value >> 4) : value;
                Put(out, palette, x, row(), index);
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta
            if (at + 2 > size) return;
            x += p[at];
            y += p[at + 1];
            at += 2;
        } else {
            // An absolute run of `value` indexes, padded to a 16-bit boundary.
            size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~size_t(1);
            for (unsigned i = 0; i < value; ++i, ++x) {
                size_t byte = four ? at + i / 2 : at + i;
                if (byte >= size) return;
                unsigned index = four ? ((i & 1) ? p[byte] & 0x0F : p[byte] >> 4) : p[byte];
                Put(out, palette, x, row(), index);
            }
            at += padded;
        }
    }
}

}  // namespace

bool QvexDecodeBmp(const BYTE* data, size_t size, DecodedBitmap* out, std::string* error) {
    const QvexPlatformScope platformScope;
    *out = DecodedBitmap{};
    if (data == nullptr || size < 14 + 12) return Fail(error, "the file is shorter than a bitmap's headers");
    if (data[0] != 'B' || data[1] != 'M') return Fail(error, "the file does not begin with \"BM\"");
    DWORD bitsOffset = Le32(data + 10);
    DWORD headerSize = Le32(data + 14);
    if (headerSize < 40 || headerSize > 124 || 14 + size_t(headerSize) > size)
        return Fail(error, "the bitmap header has an unknown size or runs past the file");
    const BYTE* info = data + 14;
    LONG width = static_cast<LONG>(Le32(info + 4));
    LONG rawHeight = static_cast<LONG>(Le32(info + 8));
    WORD planes = Le16(info + 12);
    WORD bitCount = Le16(info + 14);
    DWORD compression = Le32(info + 16);
    DWORD colorsUsed = Le32(info + 32);
    if (planes != 1) return Fail(error, "the bitmap has more than one plane");
    if (width <= 0 || rawHeight == 0 || rawHeight == LONG(0x80000000u)) return Fail(error, "the bitmap has no pixels");
    bool topDown = rawHeight < 0;
    LONG height = topDown ? -rawHeight : rawHeight;
    if (width > kBmpMaxSide || height > kBmpMaxSide || size_t(width) * size_t(height) > kBmpMaxPixels)
        return Fail(error, "the bitmap is larger than the reader accepts");
    bool rle = compression == kBiRle8 || compression == kBiRle4;
    if (compression == kBiRgb) {
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
            return Fail(error, "the bitmap's depth is not 1, 4, 8, 24 or 32 bits");
    } else if (compression == kBiRle8) {
        if (bitCount != 8) return Fail(error, "an RLE8 bitmap must have 8 bits per pixel");
    } else if (compression == kBiRle4) {
        if (bitCount != 4) return Fail(error, "an RLE4 bitmap must have 4 bits per pixel");
    } else {
        return Fail(error, "the bitmap's compression is not BI_RGB, BI_RLE8 or BI_RLE4");
    }
    if (rle && topDown) return Fail(error, "a run-length encoded bitmap cannot be top-down");

    // The palette follows the header: colorsUsed entries, or all of the depth's.
    std::vector<DWORD> palette;
    if (bitCount <= 8) {
        DWORD most = DWORD(1) << bitCount;
        DWORD entries = colorsUsed == 0 ? most : colorsUsed;
        if (entries > most) return Fail(error, "the palette has more entries than the depth allows");
        size_t start = 14 + size_t(headerSize);
        if (start + size_t(entries) * 4 > size) return Fail(error, "the palette runs past the file");
        for (DWORD i = 0; i < entries; ++i) palette.push_back(Le32(data + start + i * 4) & 0x00FFFFFFu);
    }
    if (bitsOffset < 14 + headerSize || bitsOffset > size) return Fail(error, "the pixel data lies outside the file");

    out->width = width;
    out->height = height;
    out->bitCount = bitCount;
    out->pixels.assign(size_t(width) * size_t(height), palette.empty() ? 0 : palette[0]);
    const BYTE* bits = data + bitsOffset;
    size_t available = size - bitsOffset;
    if (rle) {
        DecodeRle(bits, available, compression == kBiRle4, palette, out);
        return true;
    }
    size_t stride = ((size_t(width) * bitCount + 31) / 32) * 4;
    if (stride * size_t(height) > available) {
        *out = DecodedBitmap{};
        return Fail(error, "the pixel rows run past the file");
    }
    for (LONG r = 0; r < height; ++r) {
        const BYTE* line = bits + stride * size_t(r);
        LONG row = topDown ? r : height - 1 - r;
        DWORD* target = out->pixels.data() + size_t(row) * size_t(width);
        // One choice of depth a row, not a pixel: the pixel loops stay plain.
        const size_t colours = palette.size();
        switch (bitCount) {
        case 1:
            for (LONG x = 0; x < width; ++x) {
                unsigned index = (line[x / 8] >> (7 - x % 8)) & 1;
                target[x] = index < colours ? palette[index] : 0;
            }
            break;
        case 4:
            for (LONG x = 0; x < width; ++x) {
                unsigned index = (x & 1) ? line[x / 2] & 0x0F : line[x / 2] >> 4;
                target[x] = index < colours ? palette[index] : 0;
            }
            break;
        case 8:
            for (LONG x = 0; x < width; ++x) target[x] = line[x] < colours ? palette[line[x]] : 0;
            break;
        case 24:
            for (LONG x = 0; x < width; ++x)
                target[x] = DWORD(line[x * 3]) | DWORD(line[x * 3 + 1]) << 8 | DWORD(line[x * 3 + 2]) << 16;
            break;
        default:
            for (LONG x = 0; x < width; ++x) target[x] = Le32(line + x * 4) & 0x00FFFFFFu;
            break;
        }
    }
    return true;
}
