// The model description reader: one forward pass over a read-only mapping of the
// printer model's description file, splitting it into statements (keyword, up to two
// option tokens, value) for the statement dispatcher. Bad text is dropped, never fatal.
#pragma once

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/wintypes.h"

struct ModelParseTree;

// Reader results.
enum : int {
    STATEMENT_OK = 0,
    STATEMENT_END_OF_DATA = 1,
    STATEMENT_SYNTAX_ERROR = 3,
    STATEMENT_NO_MEMORY = 4,
};

// Character classes of the reader and of the value readers.
enum : BYTE {
    CC_DIGIT = 0x80,
    CC_HEX_LETTER = 0x40,
    CC_LINE_END = 0x20,
    CC_BLANK = 0x10,
    CC_TOKEN = 0x04,
    CC_KEYWORD = 0x02,
    CC_DELIMITER = 0x01,
};
extern const std::array<BYTE, 256> kModelCharClassTable;

#if defined(__SSE2__)
// Lanes of `x` whose bytes lie in [low, high], as 0xFF.
inline __m128i ModelBytesInRange(__m128i x, char low, char high) {
    const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
    const __m128i offset = _mm_sub_epi8(x, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_max_epu8(offset, span), span);
}

// A bit per byte of the 16 of `x` that is outside class `bits` (CC_KEYWORD or
// CC_TOKEN): the same ranges the class table gives (the reader checks that they do).
inline unsigned OutsideModelClassMask(__m128i x, BYTE bits) {
    __m128i in;
    if (bits == CC_KEYWORD) {
        // '/' and the digits, and '@' through 'z' (letters, [ \ ] ^ _ `).
        in = _mm_or_si128(ModelBytesInRange(x, 0x2F, 0x39), ModelBytesInRange(x, 0x40, 0x7A));
    } else {
        // The printable bytes but '/' and ':'.
        in = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('/')), _mm_cmpeq_epi8(x, _mm_set1_epi8(':'))),
                              ModelBytesInRange(x, 0x21, 0x7E));
    }
    return ~static_cast<unsigned>(_mm_movemask_epi8(in)) & 0xFFFFu;
}
#endif

// The end of the run of bytes of class `bits` (CC_KEYWORD or CC_TOKEN) from `p` on,
// at most `end`: every byte up to `end` may be read, sixteen at a time while sixteen
// remain. Inline, as the reader's and the condition scanner's loops look for a run at
// nearly every name.
inline const BYTE* EndOfModelClassRun(const BYTE* p, const BYTE* end, BYTE bits) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const unsigned outside = OutsideModelClassMask(x, bits); outside != 0) return p + __builtin_ctz(outside);
        p += 16;
    }
#endif
    while (p < end && (kModelCharClassTable[*p] & bits) != 0) ++p;
    return p;
}

// The mapped file and the cursor over it.
struct ModelFileReader {
    const BYTE* view;
    const BYTE* cursor;
    DWORD remaining;
};

// One growable statement part. `length` doubles as the handlers' read position.
struct StatementBuffer {
    DWORD capacity;
    DWORD length;
    BYTE* bytes;  // capacity + 16 bytes: a terminating NUL always fits, and so does a
                  // sixteen-byte store at any place up to the capacity
};

constexpr DWORD kStatementBufferStep = 1024;
// The value's first block: the shipped descriptions' longest value (a command group
// of some 7.7 KB) fits it, so a parse of one never grows it.
constexpr DWORD kFirstValueCapacity = 8 * kStatementBufferStep;

// The four parts of a statement, in this order.
struct ModelStatementBuffers {
    StatementBuffer keyword;
    StatementBuffer token1;
    StatementBuffer token2;
    StatementBuffer value;
};

// The printer driver's data file (the model description) as a new wide path that
// the caller frees with GlobalFree, or null.
LPWSTR GetModelDataFileName(HANDLE printer);
// Maps the whole file read-only; view and cursor receive the view's address, `size`
// (optional) its length. 1 on success, 0 when the file cannot be opened or mapped
// (missing, locked, empty). The view stays valid until UnmapViewOfFile.
int MapModelFile(LPCWSTR path, const BYTE** view, const BYTE** cursor, DWORD* size);

ModelFileReader* OpenModelFileReader(LPCWSTR path);
void CloseModelFileReader(ModelFileReader* reader);
// 0 with the next byte, or STATEMENT_END_OF_DATA when none is left.
int ReadModelByte(ModelFileReader* reader, BYTE* byte);

ModelStatementBuffers* CreateStatementBuffers();
void FreeStatementBuffers(ModelStatementBuffers* buffers);
// Reads the next statement into the buffers; answers a reader result.
int ReadModelStatement(ModelStatementBuffers* buffers, ModelFileReader* reader);

// Parses the whole file into a new parse tree, or null when the file cannot be read
// or memory runs out.
ModelParseTree* ParseModelDescription(LPCWSTR path);
// Finds the first FileVersion statement and copies its raw value text (at most 14
// characters) into `version`. 1 when found, else 0 with `version` empty.
int ReadModelFileVersion(LPCWSTR path, WCHAR version[15]);
// The same of a description's `size` bytes already read into memory.
int ReadModelFileVersionOfBytes(const BYTE* bytes, DWORD size, WCHAR version[15]);
