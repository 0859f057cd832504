// Text into the 8-bit form the job stream carries (face names, module names, the job
// name), the lengths of wide text and of vectors, the row size of the band and
// temporary bitmaps, and the device-font data this build never fills.

#include "gr64/pdev/text_helpers.h"

#include <cmath>

#include "platform/winddi.h"

DWORD ConvertToBytes(BYTE* output, LPCWSTR text, DWORD textBytes, DWORD /*mode*/) {
    if (output == nullptr || text == nullptr) return 0;
    DWORD written = 0;
    const DWORD units = textBytes / sizeof(WCHAR);
    for (DWORD i = 0; i < units; ++i) {
        const WCHAR c = text[i];
        if (c <= 0x80) {
            output[written++] = static_cast<BYTE>(c);
            continue;
        }
        ULONG converted = 0;
        EngUnicodeToMultiByteN(reinterpret_cast<LPSTR>(output + written), 2, &converted, &text[i], sizeof(WCHAR));
        written += converted;
    }
    return written;
}

DWORD RowBytesForFormat(ULONG format, LONG width) {
    const ULONGLONG pixels = width > 0 ? static_cast<ULONGLONG>(width) : 0;
    if (format == BMF_32BPP) return static_cast<DWORD>(pixels * 4);
    ULONGLONG bits = 1;
    switch (format) {
        case BMF_4BPP: bits = 4; break;
        case BMF_8BPP: bits = 8; break;
        case BMF_16BPP: bits = 16; break;
        case BMF_24BPP: bits = 24; break;
        default: break;
    }
    return static_cast<DWORD>((pixels * bits + 7) / 8 + 3) / 4 * 4;
}

DWORD CountWideChars(LPCWSTR text) {
    DWORD n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

LONG VectorLength(LONG a, LONG b) {
    const ULONGLONG x = a < 0 ? 0 - static_cast<ULONGLONG>(a) : static_cast<ULONGLONG>(a);
    const ULONGLONG y = b < 0 ? 0 - static_cast<ULONGLONG>(b) : static_cast<ULONGLONG>(b);
    if (x == 0 || y == 0) return static_cast<LONG>(x > 0x7FFFFFFF || y > 0x7FFFFFFF ? 0x7FFFFFFF : x + y);
    const ULONGLONG square = x * x + y * y;  // below 2^63: both are at most 2^31
    // The root in double precision is within one of the answer; settle it exactly.
    auto r = static_cast<ULONGLONG>(std::sqrt(static_cast<double>(square)));
    while (r > 0 && (r - 1) * (r - 1) >= square) --r;
    while (r * r < square) ++r;
    if (r < x) r = x;
    if (r < y) r = y;
    return static_cast<LONG>(r > 0x7FFFFFFF ? 0x7FFFFFFF : r);
}

void FreeFontData(Pdev* /*pdev*/, FontData* /*data*/) {
    // The library announces no device fonts, so there is never device-font data to free.
}
