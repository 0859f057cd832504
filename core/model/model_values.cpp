// Readers of statement values. They work in place in the value buffer, so a long
// list of options or numbers is read without copying.

#include "core/model/model_values.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/settings/text_buffers.h"
#include "core/model/node_arena.h"

const ModelNameRow kModelBooleanNames[] = {{"True", 1}, {"False", 0}, {nullptr, 0}};
const ModelNameRow kModelUiTypeNames[] = {
    {"PickOne", 1},        {"PickMany", 2},       {"Boolean", 4},        {"Numeric", 8},
    {"String", 0x10},      {"PickPage", 0x101},   {"PickSlot", 0x201},   {"FontTbl", 0x401},
    {"Identity", 0x1000},  {"TypeUnknown", 0x2000}, {nullptr, 1},
};
const ModelNameRow kModelStringInputKinds[] = {
    {"MultiByte", 1}, {"ASCII", 2}, {"Numeric", 4}, {"Capital", 8}, {"Small", 0x10}, {nullptr, 1}};
const ModelNameRow kModelStringDisplayKinds[] = {
    {"Password", 0x100}, {"ShowCapital", 0x200}, {"ShowSmall", 0x400}, {nullptr, 0}};

namespace {

char* At(StatementBuffer* buffer) {
    return reinterpret_cast<char*>(buffer->bytes) + buffer->length;
}

bool HasClass(BYTE c, BYTE bits) {
    return (kModelCharClassTable[c] & bits) != 0;
}

// The bytes from `p` on that a buffer holds: its capacity, of which every byte may be
// read, whatever stands behind the text's zero.
const BYTE* ReadableEnd(const StatementBuffer* buffer) {
    return buffer->bytes + buffer->capacity;
}

// The first byte from `p` on that ends a word: the zero or a delimiter. Bytes up to
// `readable` may be read.
const BYTE* EndOfWord(const BYTE* p, const BYTE* readable) {
#if defined(__SSE2__)
    // Sixteen at a time, as maybes that the table then answers: the bytes below '0' as
    // signed bytes (the zero, the blanks, the line ends, the delimiters from '"' to
    // '/' and every byte from 0x80 on), ':' to '?' and the bytes above 'z'.
    while (readable - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i fromColon = _mm_sub_epi8(x, _mm_set1_epi8(':'));
        __m128i maybe = _mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8('0')), _mm_cmpgt_epi8(x, _mm_set1_epi8('z')));
        maybe = _mm_or_si128(maybe, _mm_cmpeq_epi8(_mm_min_epu8(fromColon, _mm_set1_epi8('?' - ':')), fromColon));
        if (const int bits = _mm_movemask_epi8(maybe); bits != 0) {
            p += __builtin_ctz(static_cast<unsigned>(bits));
            if (*p == 0 || HasClass(*p, CC_DELIMITER)) return p;
            ++p;  // a maybe that ends no word: '+', '-' or a byte from 0x80 on
            continue;
        }
        p += 16;
    }
#else
    (void)readable;
#endif
    while (*p != 0 && !HasClass(*p, CC_DELIMITER)) ++p;
    return p;
}

}  // namespace

DWORD LookupModelName(const ModelNameRow* table, LPCSTR name) {
    const ModelNameRow* row = table;
    // No row has an empty name: an empty or missing word reads as the end value. Most
    // names differ in their first byte: compare the rest only where it agrees, up to
    // the first byte that differs or the zero both end with.
    for (; name != nullptr && name[0] != 0 && row->name != nullptr; ++row) {
        if (row->name[0] != name[0]) continue;
        size_t at = 1;
        while (row->name[at] != 0 && row->name[at] == name[at]) ++at;
        if (name[at] == row->name[at]) return row->value;
    }
    while (row->name != nullptr) ++row;
    return row->value;
}

DWORD LookupModelNameBytes(const ModelNameRow* table, const char* name, size_t length) {
    const ModelNameRow* row = table;
    // As LookupModelName, for a name that ends after `length` bytes: the rest of a
    // row's name is compared no further than its zero.
    for (; length != 0 && row->name != nullptr; ++row) {
        if (row->name[0] == name[0] && std::strncmp(row->name, name, length) == 0 && row->name[length] == 0)
            return row->value;
    }
    while (row->name != nullptr) ++row;
    return row->value;
}

bool AtValueEnd(const StatementBuffer* buffer) {
    return buffer->bytes[buffer->length] == 0;
}

// The value's bytes are walked through a pointer of their own, and the read position
// written back once: a position kept in the buffer would be read again after every
// byte stored, since a byte may alias it.

void SkipValueBlanks(StatementBuffer* buffer) {
    const BYTE* p = buffer->bytes + buffer->length;
    while (HasClass(*p, CC_BLANK | CC_LINE_END)) ++p;  // the terminating zero is neither
    buffer->length = static_cast<DWORD>(p - buffer->bytes);
}

char* NextValueWord(StatementBuffer* buffer, BYTE* ending, DWORD* length) {
    SkipValueBlanks(buffer);
    BYTE* p = buffer->bytes + buffer->length;
    if (*p == 0) {
        if (ending != nullptr) *ending = 0;
        if (length != nullptr) *length = 0;
        return nullptr;
    }
    if (*p == '*') ++p;
    char* word = reinterpret_cast<char*>(p);
    p = const_cast<BYTE*>(EndOfWord(p, ReadableEnd(buffer)));
    if (length != nullptr) *length = static_cast<DWORD>(reinterpret_cast<char*>(p) - word);
    BYTE end = *p;
    if (end != 0) {
        *p = 0;
        ++p;
    }
    buffer->length = static_cast<DWORD>(p - buffer->bytes);
    if (ending != nullptr) *ending = end;
    return word;
}

LONG ParseSignedDecimal(const char* text, DWORD* used) {
    DWORD n = 0;
    bool negative = text[0] == '-';
    if (negative) ++n;
    DWORD value = 0;  // unsigned, so an overlong number wraps instead of overflowing
    while (text[n] >= '0' && text[n] <= '9') {
        value = value * 10 + static_cast<DWORD>(text[n] - '0');
        ++n;
    }
    if (used != nullptr) *used = n;
    return static_cast<LONG>(negative ? 0u - value : value);
}

LONG NextValueNumber(StatementBuffer* buffer, BYTE* following) {
    // As SkipValueBlanks and ParseSignedDecimal, through a pointer of its own.
    const BYTE* p = buffer->bytes + buffer->length;
    while (HasClass(*p, CC_BLANK | CC_LINE_END)) ++p;
    const bool negative = *p == '-';
    if (negative) ++p;
    DWORD value = 0;  // unsigned, so an overlong number wraps instead of overflowing
    for (DWORD digit; (digit = static_cast<DWORD>(*p) - '0') < 10; ++p) value = value * 10 + digit;
    // At the end of the text the position stays at its zero, which *following gets.
    buffer->length = static_cast<DWORD>(p - buffer->bytes);
    if (following != nullptr) *following = *p;
    return static_cast<LONG>(negative ? 0u - value : value);
}

bool SkipPastChar(StatementBuffer* buffer, char c) {
    const BYTE* p = buffer->bytes + buffer->length;
    for (; *p != 0; ++p) {
        if (*p == static_cast<BYTE>(c)) {
            buffer->length = static_cast<DWORD>(p + 1 - buffer->bytes);
            return true;
        }
    }
    buffer->length = static_cast<DWORD>(p - buffer->bytes);
    return false;
}

int HexDigitValue(BYTE c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

int IsDigitString(const char* text) {
    for (; *text != 0; ++text) {
        if (*text < '0' || *text > '9') return 0;
    }
    return 1;
}

namespace {

// Bytes of a quoted text outside hex that are copied as they stand: all but the
// zero, the quote, the line ends, the escape sign and the start of hex.
constexpr std::array<bool, 256> MakePlainQuotedBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c) plain[c] = c != 0 && c != '"' && c != '\r' && c != '\n' && c != '%' && c != '<';
    return plain;
}
constexpr std::array<bool, 256> kPlainQuotedBytes = MakePlainQuotedBytes();

// Moves the `count` bytes at `from` to `to`, never after `from`, where the two may
// overlap: every byte is read before any is written.
void MoveShortRun(char* to, const char* from, size_t count) {
    if (count >= 8) {
        ULONGLONG first, last;
        std::memcpy(&first, from, 8);
        std::memcpy(&last, from + count - 8, 8);
        std::memcpy(to, &first, 8);
        std::memcpy(to + count - 8, &last, 8);
    } else if (count >= 4) {
        uint32_t first, last;
        std::memcpy(&first, from, 4);
        std::memcpy(&last, from + count - 4, 4);
        std::memcpy(to, &first, 4);
        std::memcpy(to + count - 4, &last, 4);
    } else {
        for (size_t i = 0; i < count; ++i) to[i] = from[i];
    }
}

}  // namespace

void DecodeQuotedString(char* text, DWORD* decodedSize, DWORD* consumed, BYTE* following, const char* readable) {
    char* in = text;
    while (*in != 0 && *in != '"') ++in;
    if (*in == '"') ++in;
    char* out = text;  // never ahead of `in`, so decoding in place is safe
    bool hex = false;
    while (*in != 0) {
        if (!hex) {
#if defined(__SSE2__)
            // A run of plain bytes is moved sixteen at a time while sixteen may be
            // read: a store of sixteen never reaches bytes not yet read, as `out` is
            // never ahead of `in`.
            while (readable != nullptr && readable - in >= 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
                __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_setzero_si128()), _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
                stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')),
                                                       _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))));
                stop = _mm_or_si128(stop, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('%')),
                                                       _mm_cmpeq_epi8(x, _mm_set1_epi8('<'))));
                const int bits = _mm_movemask_epi8(stop);
                if (bits == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x);
                    in += 16;
                    out += 16;
                    continue;
                }
                const int run = __builtin_ctz(static_cast<unsigned>(bits));
                MoveShortRun(out, in, static_cast<size_t>(run));
                in += run;
                out += run;
                break;
            }
#endif
            // The rest of a run of plain bytes is copied in one tight loop.
            while (kPlainQuotedBytes[static_cast<BYTE>(*in)]) *out++ = *in++;
            if (*in == 0) break;
        }
        BYTE c = static_cast<BYTE>(*in);
        if (c == '"') {
            ++in;
            break;
        }
        if (hex) {
            if (c == '>') {
                hex = false;
                ++in;
            } else if (HasClass(c, CC_DIGIT | CC_HEX_LETTER) && in[1] != 0 &&
                       HasClass(static_cast<BYTE>(in[1]), CC_DIGIT | CC_HEX_LETTER)) {
                *out++ = static_cast<char>(16 * HexDigitValue(c) + HexDigitValue(static_cast<BYTE>(in[1])));
                in += 2;
            } else {
                ++in;
            }
        } else if (HasClass(c, CC_LINE_END)) {
            ++in;
        } else if (c == '%') {
            ++in;
            if (*in != 0) *out++ = *in++;
        } else if (c == '<') {
            hex = true;
            ++in;
        } else {
            *out++ = *in++;
        }
    }
    DWORD size = static_cast<DWORD>(out - text);
    // An empty text writes nothing, so the caller's position still reads the value.
    if (size != 0) *out = 0;
    *decodedSize = size != 0 ? size + 1 : 0;
    *consumed = static_cast<DWORD>(in - text);
    *following = static_cast<BYTE>(*in);
}

char* TakeQuotedString(NodeArena* arena, StatementBuffer* buffer, BYTE* following, DWORD* textSize) {
    DWORD size = 0, consumed = 0;
    BYTE next = 0;
    DecodeQuotedString(At(buffer), &size, &consumed, &next, reinterpret_cast<const char*>(ReadableEnd(buffer)));
    if (size == 0) return nullptr;
    auto* text = static_cast<char*>(ArenaAllocate(arena, size));
    if (text == nullptr) return nullptr;
    std::memcpy(text, At(buffer), size);
    buffer->length += consumed;
    if (following != nullptr) *following = next;
    if (textSize != nullptr) *textSize = size;
    return text;
}

WCHAR* TakeQuotedStringWide(NodeArena* arena, StatementBuffer* buffer, BYTE* following) {
    DWORD size = 0, consumed = 0;
    BYTE next = 0;
    DecodeQuotedString(At(buffer), &size, &consumed, &next, reinterpret_cast<const char*>(ReadableEnd(buffer)));
    if (size == 0) return nullptr;
    auto* text = static_cast<WCHAR*>(ArenaAllocate(arena, size * sizeof(WCHAR)));
    if (text == nullptr) return nullptr;
    AnsiToWide(text, At(buffer), static_cast<int>(size));
    buffer->length += consumed;
    if (following != nullptr) *following = next;
    return text;
}
