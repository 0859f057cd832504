// The core's one set of small operations on terminated UTF-16 texts: lengths,
// bounded copies and joins, decimal numbers, and comparisons that ignore the letter
// case the way file and section names do. The ANSI conversions are in text_buffers.h.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

namespace wtext {

// Length of a terminated text; 0 for null.
inline int Length(const WCHAR* text) {
    int n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

// A-Z and the Latin-1 capitals folded to lower case, as file names compare.
inline WCHAR Fold(WCHAR c) {
    if (c >= u'A' && c <= u'Z') return static_cast<WCHAR>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<WCHAR>(c + 32);
    return c;
}

// 1 when `text` begins with `prefix`, letters compared without regard to case.
inline int StartsWithNoCase(const WCHAR* text, const WCHAR* prefix) {
    if (text == nullptr || prefix == nullptr) return 0;
    for (int i = 0; prefix[i] != 0; ++i)
        if (Fold(text[i]) != Fold(prefix[i])) return 0;
    return 1;
}

// 1 when both texts are equal character for character; 0 when either is missing.
inline int Equal(const WCHAR* a, const WCHAR* b) {
    if (a == nullptr || b == nullptr) return 0;
    int i = 0;
    for (; a[i] != 0 && b[i] != 0; ++i)
        if (a[i] != b[i]) return 0;
    return a[i] == b[i] ? 1 : 0;
}

// Length of `prefix` when `text` begins with it without regard to case, else 0.
inline int PrefixLengthNoCase(const WCHAR* text, const WCHAR* prefix) {
    return StartsWithNoCase(text, prefix) ? Length(prefix) : 0;
}

// The leading decimal number of a text: optional blanks and tabs, an optional sign,
// then digits up to the first other character; 0 without digits. Overlong numbers
// wrap at 32 bits.
inline DWORD ParseDecimal(const WCHAR* text) {
    while (*text == u' ' || *text == u'\t') ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
    DWORD value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10 + static_cast<DWORD>(*text - u'0');
    return negative ? 0u - value : value;
}

// 1 when both texts are equal without regard to case.
inline int EqualNoCase(const WCHAR* a, const WCHAR* b) {
    if (a == nullptr || b == nullptr) return 0;
    int i = 0;
    for (; a[i] != 0 && b[i] != 0; ++i)
        if (Fold(a[i]) != Fold(b[i])) return 0;
    return a[i] == b[i] ? 1 : 0;
}

// Copies `length` characters of `source` and a terminator into `buffer` when they
// fit in `capacity` characters; answers 1, else 0 with `buffer` untouched.
inline int CopyN(WCHAR* buffer, int capacity, const WCHAR* source, int length) {
    if (buffer == nullptr || length < 0 || length + 1 > capacity) return 0;
    for (int i = 0; i < length; ++i) buffer[i] = source[i];
    buffer[length] = 0;
    return 1;
}

// Copies the terminated `source` into `buffer` when it fits; 1, else 0.
inline int Copy(WCHAR* buffer, int capacity, const WCHAR* source) {
    return CopyN(buffer, capacity, source, Length(source));
}

// Appends the terminated `source` to the text in `buffer` when the whole fits in
// `capacity` characters; 1, else 0 with the text unchanged.
inline int Append(WCHAR* buffer, int capacity, const WCHAR* source) {
    int used = Length(buffer);
    return CopyN(buffer + used, capacity - used, source, Length(source));
}

// Copies at most capacity - 1 characters of `source` and a terminator; answers the
// number of characters copied.
inline int CopyCut(WCHAR* buffer, int capacity, const WCHAR* source) {
    if (buffer == nullptr || capacity <= 0) return 0;
    int n = 0;
    for (; source != nullptr && n + 1 < capacity && source[n] != 0; ++n) buffer[n] = source[n];
    buffer[n] = 0;
    return n;
}

// Decimal text of a number of `magnitude`, with a minus sign when `negative`: at most
// capacity - 1 characters (the leading ones) and a terminator; answers the number of
// characters written. 21 characters hold any 64-bit magnitude with its sign.
inline int FormatDecimal(WCHAR* buffer, int capacity, ULONGLONG magnitude, bool negative = false) {
    if (buffer == nullptr || capacity <= 0) return 0;
    WCHAR digits[21];
    int n = 0;
    do {
        digits[n++] = static_cast<WCHAR>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int out = 0;
    if (negative && out + 1 < capacity) buffer[out++] = u'-';
    while (n > 0 && out + 1 < capacity) buffer[out++] = digits[--n];
    buffer[out] = 0;
    return out;
}

// The same for a signed value; the magnitude is taken as unsigned so the most negative
// value keeps every digit.
inline int FormatSignedDecimal(WCHAR* buffer, int capacity, LONGLONG value) {
    const ULONGLONG magnitude = value < 0 ? 0ull - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value);
    return FormatDecimal(buffer, capacity, magnitude, value < 0);
}

}  // namespace wtext
