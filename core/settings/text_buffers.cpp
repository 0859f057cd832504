// Text conversions and zero-filled blocks. The conversions go character by character
// through the platform's code-page calls, so a bounded destination is never overrun
// and a source is read no further than needed.

#include "core/settings/text_buffers.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/heap.h"

void* AllocZeroedBuffer(SIZE_T bytes) {
    return GlobalAlloc(GPTR, bytes);
}

WCHAR* AnsiToWide(WCHAR* destination, const char* source, int count) {
    if (destination == nullptr) return destination;
    if (source == nullptr) {
        if (count > 0) destination[0] = 0;
        return destination;
    }
    if (count <= 0) count = static_cast<int>(std::strlen(source)) + 1;
    // Character by character, so the source is read no further than the count of
    // characters that fit can consume, even when it is not terminated.
    const UINT codePage = GetACP();
    int written = 0;
    const char* p = source;
    while (written < count - 1 && *p != 0) {
        // Every code page maps the bytes below 0x80 to the same character, and none
        // of them leads a double-byte character: most texts need no conversion call.
        if (static_cast<BYTE>(*p) < 0x80) {
            destination[written++] = static_cast<WCHAR>(static_cast<BYTE>(*p));
            ++p;
            continue;
        }
        int bytes = (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*p)) && p[1] != 0) ? 2 : 1;
        WCHAR wide = 0;
        if (MultiByteToWideChar(CP_ACP, 0, p, bytes, &wide, 1) != 1) wide = u'?';
        destination[written++] = wide;
        p += bytes;
    }
    destination[written] = 0;
    destination[count - 1] = 0;
    return destination;
}

char* WideToAnsi(char* destination, const WCHAR* source, int count) {
    if (destination == nullptr || source == nullptr) return destination;
    if (count <= 0) {
        int length = 0;
        while (source[length] != 0) ++length;
        count = length + 1;
    }
    std::memset(destination, 0, static_cast<size_t>(count));
    int written = 0;
    for (const WCHAR* p = source;; ++p) {
        // Every code page maps the characters below 0x80 to the same byte: most
        // texts (keys, numbers, names) need no conversion call.
        if (*p < 0x80) {
            if (written + 1 > count) break;
            destination[written++] = static_cast<char>(*p);
            if (*p == 0) break;
            continue;
        }
        char bytes[4];
        int n = WideCharToMultiByte(CP_ACP, 0, p, 1, bytes, sizeof(bytes), nullptr, nullptr);
        if (n <= 0 || written + n > count) break;
        std::memcpy(destination + written, bytes, static_cast<size_t>(n));
        written += n;
    }
    return destination;
}
