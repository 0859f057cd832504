// Glyph bitmap compression: tokens of skipped zero bytes followed by a literal run
// or one repeated byte, with 255-byte extensions for long counts. Zero bytes at the
// end are not encoded: the receiver knows the bitmap's size and fills the rest.

#include "gr64/stream/glyph_compression.h"

#include "gr64/stream/display_list_records.h"

namespace {

constexpr DWORD MAX_ENCODED = 65535;

// Token byte fields.
constexpr BYTE TOKEN_REPEAT = 0x80;
constexpr DWORD ZERO_FIELD_MAX = 15;   // bits 3-6; 15 means an extension follows
constexpr DWORD COUNT_FIELD_MAX = 7;   // bits 0-2; 7 means an extension follows

// The output being built; every byte is checked against the buffer before it goes in.
struct Encoder {
    BYTE* out;
    DWORD capacity;
    DWORD length = 0;

    bool Put(BYTE value) {
        if (length >= capacity || length >= MAX_ENCODED) return false;
        out[length++] = value;
        return true;
    }
    // An extension: bytes of 255 each adding 255, then one below 255.
    bool PutExtension(DWORD value) {
        for (; value >= 255; value -= 255)
            if (!Put(255)) return false;
        return Put(BYTE(value));
    }
};

// Length of the literal that starts at `at`: it grows until the input ends, a zero
// byte comes, four equal bytes come, or three equal bytes come followed by a zero;
// a run of those is better coded as a repeated byte.
DWORD LiteralLength(const BYTE* bits, DWORD length, DWORD at) {
    DWORD end = at + 1;
    while (end < length) {
        BYTE value = bits[end];
        if (value == 0) break;
        DWORD left = length - end;
        if (left >= 4 && bits[end + 1] == value && bits[end + 2] == value && bits[end + 3] == value) break;
        if (left >= 4 && bits[end + 1] == value && bits[end + 2] == value && bits[end + 3] == 0) break;
        ++end;
    }
    return end - at;
}

}  // namespace

int CompressGlyphBits(const BYTE* bits, DWORD length, BYTE* out, DWORD capacity) {
    Encoder encoder{out, capacity};
    DWORD at = 0;
    for (;;) {
        DWORD zeros = 0;
        while (at < length && bits[at] == 0) ++at, ++zeros;
        if (at == length) return int(encoder.length);
        BYTE value = bits[at];
        DWORD same = 0;
        while (at + 1 + same < length && bits[at + 1 + same] == value) ++same;
        bool repeat = same >= 2;
        DWORD count = repeat ? same + 1 : LiteralLength(bits, length, at);
        // The count field holds count - 1 for literals and run length - 2 for runs.
        DWORD countField = count - (repeat ? 2 : 1);
        BYTE token = BYTE((repeat ? TOKEN_REPEAT : 0) |
                          (zeros < ZERO_FIELD_MAX ? zeros : ZERO_FIELD_MAX) << 3 |
                          (countField < COUNT_FIELD_MAX ? countField : COUNT_FIELD_MAX));
        if (!encoder.Put(token)) return -1;
        if (zeros >= ZERO_FIELD_MAX && !encoder.PutExtension(zeros - ZERO_FIELD_MAX)) return -1;
        if (countField >= COUNT_FIELD_MAX && !encoder.PutExtension(countField - COUNT_FIELD_MAX)) return -1;
        if (repeat) {
            if (!encoder.Put(value)) return -1;
        } else {
            for (DWORD i = 0; i < count; ++i)
                if (!encoder.Put(bits[at + i])) return -1;
        }
        at += count;
    }
}

DWORD TryCompressGlyphBits(const BYTE* bits, DWORD rows, DWORD bytesPerRow, BYTE* out, DWORD capacity) {
    uint64_t length = uint64_t(rows) * bytesPerRow;
    if (length > 0xFFFFFFFFu) return 0;
    int encoded = CompressGlyphBits(bits, DWORD(length), out, capacity);
    return encoded < 0 ? 0 : DWORD(encoded);
}
