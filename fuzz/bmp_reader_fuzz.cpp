// Fuzz target: the BMP reader on arbitrary bytes. A resource bitmap is outside data:
// no input may crash, read out of bounds or leak, and a decoded picture always has
// exactly width x height pixels within the reader's bounds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedBitmap bitmap;
    std::string error;
    if (QvexDecodeBmp(data, size, &bitmap, &error)) {
        if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kBmpMaxSide || bitmap.height > kBmpMaxSide ||
            bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height))
            std::abort();
        for (DWORD pixel : bitmap.pixels)
            if (pixel > 0x00FFFFFFu) std::abort();
    } else if (error.empty() || !bitmap.pixels.empty()) {
        std::abort();
    }
    return 0;
}
