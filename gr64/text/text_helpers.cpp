// Text into the 8-bit form the job stream carries (face names, module names, the job
// name) and the row size of the band and temporary bitmaps.

#include "gr64/text/text_helpers.h"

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
