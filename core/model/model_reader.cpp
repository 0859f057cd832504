// The model description reader. Bytes come straight from a read-only view of the
// whole file in one forward pass; the four statement buffers are allocated once per
// parse and grow, each time to at least twice their size, only for long statements.

#include "core/model/model_reader.h"

#include <array>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/model/condition_compiler.h"
#include "core/model/model_parse_tree.h"
#include "core/model/rule_labels.h"
#include "core/settings/text_buffers.h"
#include "platform/codepage.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/spooler.h"

namespace {

constexpr bool InRange(int c, int low, int high) {
    return c >= low && c <= high;
}

// The class bits of one byte, from the rules of the reader's grammar.
constexpr BYTE ClassOf(int c) {
    BYTE bits = 0;
    if (InRange(c, '0', '9')) bits |= CC_DIGIT;
    if (InRange(c, 'A', 'F') || InRange(c, 'a', 'f')) bits |= CC_HEX_LETTER;
    if (c == 0x0A || c == 0x0D) bits |= CC_LINE_END;
    if (c == ' ' || c == '\t') bits |= CC_BLANK;
    if (InRange(c, 0x21, 0x7E) && c != '/' && c != ':') bits |= CC_TOKEN;
    if (InRange(c, '0', '9') || InRange(c, 'A', 'Z') || InRange(c, 'a', 'z') || c == 0x2F || c == 0x40 ||
        InRange(c, 0x5B, 0x60)) {
        bits |= CC_KEYWORD;
    }
    if (c == '\t' || c == 0x0A || c == 0x0D || c == ' ' || InRange(c, 0x22, 0x2A) || c == 0x2C || c == 0x2E ||
        c == 0x2F || InRange(c, 0x3A, 0x3F) || InRange(c, 0x7B, 0x7D)) {
        bits |= CC_DELIMITER;
    }
    return bits;
}

constexpr std::array<BYTE, 256> MakeCharClassTable() {
    std::array<BYTE, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = ClassOf(c);
    return table;
}
constexpr std::array<BYTE, 256> kClasses = MakeCharClassTable();

static_assert(kClasses['/'] == (CC_KEYWORD | CC_DELIMITER));
static_assert(kClasses['-'] == CC_TOKEN);
static_assert(kClasses['a'] == (CC_HEX_LETTER | CC_TOKEN | CC_KEYWORD));
static_assert(kClasses[':'] == CC_DELIMITER);
static_assert(kClasses[0x7F] == 0 && kClasses[0x80] == 0 && kClasses[0x01] == 0 && kClasses[0] == 0);

// The sixteen-byte scans below test ranges of bytes instead of the table: they must
// agree with it on every byte.
constexpr bool ScanRangesMatchTheTable() {
    for (int c = 0; c < 256; ++c) {
        const bool keyword = InRange(c, 0x2F, 0x39) || InRange(c, 0x40, 0x7A);
        const bool token = InRange(c, 0x21, 0x7E) && c != '/' && c != ':';
        if (keyword != ((kClasses[c] & CC_KEYWORD) != 0) || token != ((kClasses[c] & CC_TOKEN) != 0)) return false;
        if (((kClasses[c] & CC_LINE_END) != 0) != (c == '\n' || c == '\r')) return false;
    }
    return true;
}
static_assert(ScanRangesMatchTheTable());

bool HasClass(BYTE c, BYTE bits) {
    return (kModelCharClassTable[c] & bits) != 0;
}

bool IsLineEnd(BYTE c) {
    return HasClass(c, CC_LINE_END);
}

bool IsBlank(BYTE c) {
    return HasClass(c, CC_BLANK);
}

// A statement buffer's block holds this many bytes past its capacity: the terminating
// NUL always fits, and so does a sixteen-byte store at any place up to the capacity.
constexpr DWORD kBufferSlack = 16;

bool InitBuffer(StatementBuffer* buffer, DWORD capacity) {
    buffer->capacity = capacity;
    buffer->length = 0;
    buffer->bytes = static_cast<BYTE*>(GlobalAlloc(GPTR, capacity + kBufferSlack));
    return buffer->bytes != nullptr;
}

void Terminate(StatementBuffer* buffer) {
    buffer->bytes[buffer->length] = 0;
}

// The parts in their order, so that the ones a statement did not reach can be
// emptied from one place.
constexpr StatementBuffer ModelStatementBuffers::* kParts[] = {
    &ModelStatementBuffers::keyword, &ModelStatementBuffers::token1, &ModelStatementBuffers::token2,
    &ModelStatementBuffers::value};
enum : int { PART_KEYWORD, PART_TOKEN1, PART_TOKEN2, PART_VALUE, PART_COUNT };

void Empty(StatementBuffer* buffer) {
    buffer->length = 0;
    buffer->bytes[0] = 0;
}

// Empties the parts from `first` on.
void EmptyParts(ModelStatementBuffers* buffers, int first) {
    for (int part = first; part < PART_COUNT; ++part) Empty(&(buffers->*kParts[part]));
}

// Grows the buffer to hold `count` more bytes, in one new block: whole steps that
// hold them, and at least twice the old size, so one long statement costs in
// proportion to its length.
[[gnu::noinline]] bool Grow(StatementBuffer* buffer, DWORD count) {
    constexpr DWORD kLargest = 0x7FFFFFFEu - kBufferSlack;
    if (count > kLargest - buffer->length) return false;
    DWORD capacity = (buffer->length + count + kStatementBufferStep - 1) / kStatementBufferStep * kStatementBufferStep;
    if (capacity > kLargest) capacity = kLargest;
    if (buffer->capacity <= kLargest / 2 && capacity < 2 * buffer->capacity) capacity = 2 * buffer->capacity;
    auto* grown = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity) + kBufferSlack));
    if (grown == nullptr) return false;
    std::memcpy(grown, buffer->bytes, buffer->length);
    GlobalFree(buffer->bytes);
    buffer->bytes = grown;
    buffer->capacity = capacity;
    return true;
}

// Makes room for `count` more bytes.
inline bool Reserve(StatementBuffer* buffer, DWORD count) {
    return buffer->capacity - buffer->length >= count || Grow(buffer, count);
}

// What a byte means to a value, which looks at these one at a time: line ends,
// quotes, parentheses, braces, the escape sign and, where the code page has
// double-byte characters, the bytes from 0x80 on that lead one.
enum : BYTE {
    VALUE_PLAIN,
    VALUE_LINE_END,
    VALUE_QUOTE,
    VALUE_OPEN_PARENTHESIS,
    VALUE_CLOSE_PARENTHESIS,
    VALUE_OPEN_BRACE,
    VALUE_CLOSE_BRACE,
    VALUE_ESCAPE,
    VALUE_HIGH,  // a lead byte or not, as the code page says
};

constexpr std::array<BYTE, 256> MakeValueByteKinds() {
    std::array<BYTE, 256> kinds{};
    for (int c = 0x80; c < 256; ++c) kinds[c] = VALUE_HIGH;
    kinds['\n'] = kinds['\r'] = VALUE_LINE_END;
    kinds['"'] = VALUE_QUOTE;
    kinds['('] = VALUE_OPEN_PARENTHESIS;
    kinds[')'] = VALUE_CLOSE_PARENTHESIS;
    kinds['{'] = VALUE_OPEN_BRACE;
    kinds['}'] = VALUE_CLOSE_BRACE;
    kinds['%'] = VALUE_ESCAPE;
    return kinds;
}
constexpr std::array<BYTE, 256> kValueByteKinds = MakeValueByteKinds();

// The sixteen-byte scan of a value (MaybeStopMask) looks one by one at the bytes in
// these ranges: every byte of a kind must be among them.
constexpr bool ValueScanRangesHoldEveryKind() {
    for (int c = 0; c < 256; ++c) {
        const bool looked = c < 0x0E || c >= 0x80 || InRange(c, '"', ')') || InRange(c, '{', '}');
        if (kValueByteKinds[c] != VALUE_PLAIN && !looked) return false;
    }
    return true;
}
static_assert(ValueScanRangesHoldEveryKind());

// The lead bytes of a code page's double-byte characters, made once per code page.
struct LeadBytes {
    UINT codePage = 0;
    bool made = false;
    std::array<bool, 256> lead{};
};

const std::array<bool, 256>& LeadBytesOf(UINT codePage) {
    thread_local LeadBytes leads;
    if (!leads.made || leads.codePage != codePage) {
        for (int c = 0; c < 256; ++c) leads.lead[c] = c >= 0x80 && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(c));
        leads.codePage = codePage;
        leads.made = true;
    }
    return leads.lead;
}

#if defined(__SSE2__)
__m128i Load16(const BYTE* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void Store16(BYTE* p, __m128i x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// A bit per byte of the 16 of `x` that may mean something to a value (every byte
// whose kind is not VALUE_PLAIN is one), for the kinds' table to answer: the bytes
// below 0x0E as signed bytes (the line ends, the other control bytes and every byte
// from 0x80 on), the bytes from the quote to the closing parenthesis (the escape sign
// among them) and from the opening to the closing brace.
unsigned MaybeStopMask(__m128i x) {
    const __m128i low = _mm_cmplt_epi8(x, _mm_set1_epi8(0x0E));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(low, _mm_or_si128(ModelBytesInRange(x, '"', ')'), ModelBytesInRange(x, '{', '}')))));
}
#endif

// Copies the run of bytes of class `bits` (CC_KEYWORD or CC_TOKEN) that starts at
// `from`, which may be empty, into `buffer` (not terminated) and answers the run's
// end, or null when memory runs out. Each sixteen bytes looked at are stored at once,
// while sixteen remain to be read and fit the buffer.
[[gnu::always_inline]] inline const BYTE* CopyRun(const BYTE* from, const BYTE* end, BYTE bits,
                                                  StatementBuffer* buffer) {
    size_t at = 0;
#if defined(__SSE2__)
    BYTE* const to = buffer->bytes;  // a store through it may change no other part
    const size_t left = static_cast<size_t>(end - from);
    const size_t fits = left < buffer->capacity ? left : buffer->capacity;
    for (; at + 16 <= fits; at += 16) {
        const __m128i x = Load16(from + at);
        Store16(to + at, x);
        if (const unsigned outside = OutsideModelClassMask(x, bits); outside != 0) {
            at += __builtin_ctz(outside);
            buffer->length = static_cast<DWORD>(at);
            return from + at;
        }
    }
#endif
    // Near the end of the view, or a run longer than the buffer holds.
    const BYTE* after = EndOfModelClassRun(from + at, end, bits);
    buffer->length = static_cast<DWORD>(at);
    const DWORD rest = static_cast<DWORD>(after - (from + at));
    if (!Reserve(buffer, rest)) return nullptr;
    std::memcpy(buffer->bytes + at, from + at, rest);
    buffer->length += rest;
    return after;
}

// Just past the next line-end byte (a line feed or a carriage return, whichever comes
// first) from `p` on, or null when none is left.
const BYTE* AfterLineEnd(const BYTE* p, const BYTE* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i x = Load16(p);
        const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')))));
        if (ends != 0) return p + __builtin_ctz(ends) + 1;
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (IsLineEnd(*p)) return p + 1;
    }
    return nullptr;
}

// The sixteen bytes at `p`, of which only the first `left` may be read (the last of
// the view): the rest read as zero.
#if defined(__SSE2__)
__m128i LoadLast(const BYTE* p, size_t left) {
    alignas(16) BYTE last[16] = {};
    for (size_t i = 0; i < left; ++i) last[i] = p[i];
    return Load16(last);
}
#endif

// Where a value's reading stands, in one word so that a line end asks one question:
// inside quotes or not (the lowest bit), the parentheses open (the next 31 bits) and
// the braces open (the upper 32 bits). Each count holds 2^31 - 1, as much as an int.
using ValueNesting = unsigned long long;
constexpr ValueNesting kQuoted = 1;
constexpr ValueNesting kParenthesis = 2;
constexpr ValueNesting kParentheses = 0xFFFFFFFEull;  // the bits of the open parentheses
constexpr ValueNesting kBrace = 1ull << 32;

// A value's reading: the view it is read from and the buffer it is stored in, with
// what the buffer holds (a sixteen-byte store through `to` may change no other part,
// so these are read once).
struct ValueView {
    const BYTE* start;  // the value's first byte, after the blanks
    const BYTE* end;  // the view's end
    size_t size;  // the bytes from `start` to `end`
    StatementBuffer* value;
    BYTE* to;  // the buffer's bytes
    size_t room;  // a block stored at or below it fits the buffer
    size_t whole;  // a block that ends here at the latest is read and stored whole
    const BYTE** cursor;  // receives where the next statement is looked for
};

ValueView ViewOfValue(const BYTE* start, const BYTE* end, StatementBuffer* value, const BYTE** cursor) {
    const size_t size = static_cast<size_t>(end - start);
    const size_t room = value->capacity;
    return {start, end, size, value, value->bytes, room, size < room + 16 ? size : room + 16, cursor};
}

// Where a value's reading stands: the nesting, the block looked at (its first byte's
// place in the value), the bits of that block's bytes still to be looked at, and the
// bit of a byte passed over (taken as it is) that opens the next block.
struct ValueScan {
    ValueNesting nesting;
    size_t at;
    unsigned maybe;
    unsigned passed;
};

// What looking at a byte answers when the reading goes on; every other answer is the
// statement's result.
constexpr int kValueGoesOn = -1;
static_assert(STATEMENT_OK != kValueGoesOn && STATEMENT_END_OF_DATA != kValueGoesOn &&
              STATEMENT_SYNTAX_ERROR != kValueGoesOn && STATEMENT_NO_MEMORY != kValueGoesOn);

// The statement is refused at the byte at `k`, with which it ends. These three are
// inline, so that the view stays in registers.
[[gnu::always_inline]] inline int RefuseValue(const ValueView& view, size_t k) {
    *view.cursor = view.start + k + 1;
    return STATEMENT_SYNTAX_ERROR;
}

[[gnu::always_inline]] inline int ValueMeetsEndOfData(const ValueView& view) {
    *view.cursor = view.end;
    return STATEMENT_END_OF_DATA;
}

// The value ends before the line end at `length`: a value longer than the buffer,
// whose blocks were not all stored, is copied whole into the grown buffer.
[[gnu::always_inline]] inline int FinishValue(const ValueView& view, size_t length) {
    *view.cursor = view.start + length + 1;
    StatementBuffer* value = view.value;
    if (length > view.room) {
        value->length = 0;
        if (!Reserve(value, static_cast<DWORD>(length))) return STATEMENT_NO_MEMORY;
        std::memcpy(value->bytes, view.start, length);
    }
    value->length = static_cast<DWORD>(length);
    Terminate(value);
    return STATEMENT_OK;
}

// Looks at the block at `at`: stores it in the buffer where it fits, and answers the
// bits of its bytes that may mean something to the value, less the byte passed over.
// Without kFull the block is whole and fits.
template <bool kFull>
[[gnu::always_inline]] inline unsigned LookAtValueBlock(const ValueView& view, size_t at, unsigned passed) {
    const size_t left = view.size - at;
    unsigned maybe = 0;
#if defined(__SSE2__)
    const __m128i x = !kFull || left >= 16 ? Load16(view.start + at) : LoadLast(view.start + at, left);
    if (!kFull || at <= view.room) Store16(view.to + at, x);
    maybe = MaybeStopMask(x);
#else
    for (size_t i = 0; i < 16 && i < left; ++i) {
        if (at <= view.room) view.to[at + i] = view.start[at + i];
        maybe |= kValueByteKinds[view.start[at + i]] != VALUE_PLAIN ? 1u << i : 0;
    }
#endif
    if (kFull && left < 16) maybe &= (1u << left) - 1;
    return kFull ? maybe & ~passed : maybe;
}

[[gnu::noinline]] int ReadValueFully(const BYTE* start, const BYTE* end, StatementBuffer* value, const BYTE** cursor,
                                     ValueScan scan, bool looked);

// Looks at the byte of bit `bit` of the block at scan.at, which may mean something to
// the value: counts what it opens and closes, refuses what stands where it may not,
// ends the value at a line end outside quotes, braces and parentheses, and passes
// over the byte an escape or a lead byte takes along. The fast reading hands the
// rest over to the full one where a byte passed over opens the next block, and at
// the first byte from 0x80 on. kValueGoesOn, or the statement's result.
template <bool kFull>
[[gnu::always_inline]] inline int LookAtValueByte(const ValueView& view, ValueScan& scan, unsigned bit,
                                                  const std::array<bool, 256>* leads) {
    const size_t k = scan.at + bit;
    const BYTE c = view.start[k];
    ValueNesting& nesting = scan.nesting;
    switch (kValueByteKinds[c]) {
    case VALUE_PLAIN:
        return kValueGoesOn;  // a control byte
    case VALUE_LINE_END:
        return nesting == 0 ? FinishValue(view, k) : kValueGoesOn;
    case VALUE_QUOTE:
        nesting ^= kQuoted;
        return kValueGoesOn;
    case VALUE_OPEN_PARENTHESIS:
        if ((nesting & kQuoted) != 0) return RefuseValue(view, k);
        nesting += kParenthesis;
        return kValueGoesOn;
    case VALUE_CLOSE_PARENTHESIS:
        if ((nesting & kQuoted) != 0 || (nesting & kParentheses) == 0) return RefuseValue(view, k);
        nesting -= kParenthesis;
        return kValueGoesOn;
    case VALUE_OPEN_BRACE:
        if ((nesting & (kQuoted | kParentheses)) != 0) return RefuseValue(view, k);
        nesting += kBrace;
        return kValueGoesOn;
    case VALUE_CLOSE_BRACE:
        if ((nesting & (kQuoted | kParentheses)) != 0 || nesting < kBrace) return RefuseValue(view, k);
        nesting -= kBrace;
        return kValueGoesOn;
    case VALUE_ESCAPE:
        // Within quotes the next byte is taken as it is, but for a line end.
        if ((nesting & kQuoted) == 0) return kValueGoesOn;
        if (k + 1 == view.size) return ValueMeetsEndOfData(view);
        if (IsLineEnd(view.start[k + 1])) return RefuseValue(view, k + 1);
        // The byte passed over may be the next block's first: the full reading takes
        // that block.
        if (!kFull && bit == 15)
            return ReadValueFully(view.start, view.end, view.value, view.cursor, {nesting, scan.at + 16, 0, 1}, false);
        scan.maybe &= ~(2u << bit);
        scan.passed = (2u << bit) >> 16;
        return kValueGoesOn;
    case VALUE_HIGH:
        if (!kFull)
            return ReadValueFully(view.start, view.end, view.value, view.cursor,
                                  {nesting, scan.at, scan.maybe | 1u << bit, 0}, true);
        // The trail byte of a double-byte character is never a quote or a brace: it is
        // taken as it is.
        if (!(*leads)[c]) return kValueGoesOn;
        if (k + 1 == view.size) return ValueMeetsEndOfData(view);
        scan.maybe &= ~(2u << bit);
        scan.passed = (2u << bit) >> 16;
        return kValueGoesOn;
    default:
        __builtin_unreachable();
    }
}

// Looks at the bytes of the block at scan.at still to be looked at, in order.
template <bool kFull>
[[gnu::always_inline]] inline int LookAtValueBytes(const ValueView& view, ValueScan& scan,
                                                   const std::array<bool, 256>* leads) {
    while (scan.maybe != 0) {
        const auto bit = static_cast<unsigned>(__builtin_ctz(scan.maybe));
        scan.maybe &= scan.maybe - 1;
        if (const int result = LookAtValueByte<kFull>(view, scan, bit, leads); result != kValueGoesOn) return result;
    }
    return kValueGoesOn;
}

// The full reading: any block up to the view's end, the buffer's room or not, and
// the lead bytes of the code page's double-byte characters. With `looked`, scan.maybe
// holds the bits of the bytes of the block at scan.at still to be looked at; else
// that block is looked at first.
int ReadValueFully(const BYTE* start, const BYTE* end, StatementBuffer* value, const BYTE** cursor,
                   ValueScan scan, bool looked) {
    const ValueView view = ViewOfValue(start, end, value, cursor);
    const std::array<bool, 256>* leads = &LeadBytesOf(GetACP());
    for (;; scan.at += 16) {
        if (!looked) {
            if (scan.at >= view.size) return ValueMeetsEndOfData(view);
            scan.maybe = LookAtValueBlock<true>(view, scan.at, scan.passed);
            scan.passed = 0;
        }
        looked = false;
        if (const int result = LookAtValueBytes<true>(view, scan, leads); result != kValueGoesOn) return result;
    }
}

// Reads the value that starts at `start` (its first byte after the blanks): up to
// the line end that stands outside quotes, braces and parentheses. Escapes stay in
// the value as their two bytes, so the value is the text up to that line end as it
// stands. The bytes are looked at sixteen at a time, only those that may mean
// something one by one, and each sixteen are stored in the buffer as they are
// looked at. *cursor receives where the next statement is looked for.
//
// This fast reading takes only whole blocks that fit the view and the buffer, and
// makes no call, so that it keeps its state in registers; the last blocks of the view
// or the buffer, a byte passed over that opens the next block, and the first byte
// from 0x80 on, which the code page may make the lead byte of a double-byte
// character, hand the reading over to the full one.
[[gnu::always_inline]] inline int ReadStatementValue(const BYTE* start, const BYTE* end, StatementBuffer* value,
                                                     const BYTE** cursor) {
    const ValueView view = ViewOfValue(start, end, value, cursor);
    ValueScan scan{0, 0, 0, 0};
    for (;; scan.at += 16) {
        if (scan.at + 16 > view.whole)
            return ReadValueFully(start, end, value, cursor, {scan.nesting, scan.at, 0, 0}, false);
        scan.maybe = LookAtValueBlock<false>(view, scan.at, 0);
        if (const int result = LookAtValueBytes<false>(view, scan, nullptr); result != kValueGoesOn) return result;
    }
}

// A statement's reading: where it stands, its result so far, the first part not
// filled, and the byte last taken.
struct StatementReading {
    const BYTE* p;
    const BYTE* end;
    int result;
    int reached;
    BYTE c;
};

// Passes to the first line that starts with `*` and a byte other than `%`, just
// after its `*`: empty lines are passed, and any other (comments, text that is no
// statement) to its end. False at the end of the view.
[[gnu::always_inline]] inline bool FindStatementStart(StatementReading& s) {
    for (;;) {
        if (s.p == s.end) return false;
        const BYTE c = *s.p++;
        if (c == '*') {
            if (s.p == s.end) return false;
            if (*s.p != '%') return true;
            ++s.p;
        } else if (IsLineEnd(c)) {
            continue;
        }
        s.p = AfterLineEnd(s.p, s.end);
        if (s.p == nullptr) {
            s.p = s.end;
            return false;
        }
    }
}

// Takes the next byte into s.c; false at the end of the view.
[[gnu::always_inline]] inline bool TakeByte(StatementReading& s) {
    if (s.p == s.end) return false;
    s.c = *s.p++;
    return true;
}

// Passes the blanks from s.c on; false at the end of the view.
[[gnu::always_inline]] inline bool PassBlanks(StatementReading& s) {
    while (IsBlank(s.c))
        if (!TakeByte(s)) return false;
    return true;
}

// The keyword: the run of keyword bytes after the `*`, at least one; s.c gets the
// byte after it. False when the statement ends here (with its result).
[[gnu::always_inline]] inline bool ReadKeywordPart(StatementReading& s, ModelStatementBuffers* buffers) {
    const BYTE* after = CopyRun(s.p, s.end, CC_KEYWORD, &buffers->keyword);
    if (after == nullptr || after == s.p) {
        s.result = after == nullptr ? STATEMENT_NO_MEMORY : STATEMENT_SYNTAX_ERROR;
        ++s.p;
        return false;
    }
    s.reached = PART_TOKEN1;
    s.p = after;
    if (s.p == s.end) return false;
    Terminate(&buffers->keyword);
    s.c = *s.p++;
    if (IsLineEnd(s.c)) {
        s.result = STATEMENT_OK;
        return false;
    }
    return true;
}

// Up to two option tokens, each after blanks, and the colon; the tokens not given
// are emptied. False when the statement ends before the colon (with its result).
[[gnu::always_inline]] inline bool ReadTokenParts(StatementReading& s, ModelStatementBuffers* buffers) {
    for (int part = PART_TOKEN1; part <= PART_TOKEN2; ++part) {
        if (!PassBlanks(s)) return false;
        if (s.c == ':') break;
        StatementBuffer* token = part == PART_TOKEN1 ? &buffers->token1 : &buffers->token2;
        const BYTE* after = CopyRun(s.p - 1, s.end, CC_TOKEN, token);
        if (after == nullptr || after == s.p - 1) {
            s.result = after == nullptr ? STATEMENT_NO_MEMORY : STATEMENT_SYNTAX_ERROR;
            return false;
        }
        s.reached = part + 1;
        s.p = after;
        if (s.p == s.end) return false;
        Terminate(token);
        s.c = *s.p++;
    }
    if (!PassBlanks(s)) return false;
    if (s.c != ':') {
        s.result = STATEMENT_SYNTAX_ERROR;
        return false;
    }
    if (s.reached == PART_TOKEN1) Empty(&buffers->token1);
    if (s.reached <= PART_TOKEN2) Empty(&buffers->token2);
    s.reached = PART_VALUE;
    return true;
}

// The value, after blanks.
[[gnu::always_inline]] inline void ReadValuePart(StatementReading& s, ModelStatementBuffers* buffers) {
    while (s.p != s.end && IsBlank(*s.p)) ++s.p;
    if (s.p == s.end) return;
    const BYTE* next = s.end;
    s.result = ReadStatementValue(s.p, s.end, &buffers->value, &next);
    if (s.result == STATEMENT_OK) s.reached = PART_COUNT;
    s.p = next;
}

// Reads the next statement from *cursor on into the buffers and moves *cursor past
// it. A part the statement does not reach is left empty.
[[gnu::always_inline]] inline int ReadStatement(ModelStatementBuffers* buffers, const BYTE** cursor,
                                                const BYTE* end) {
    StatementReading s{*cursor, end, STATEMENT_END_OF_DATA, PART_KEYWORD, 0};
    if (FindStatementStart(s) && ReadKeywordPart(s, buffers) && ReadTokenParts(s, buffers)) ReadValuePart(s, buffers);
    EmptyParts(buffers, s.reached);
    *cursor = s.p;
    return s.result;
}

template <size_t N>
bool IsKeyword(const StatementBuffer& keyword, const char (&name)[N]) {
    return keyword.length == N - 1 && std::memcmp(keyword.bytes, name, N - 1) == 0;
}

}  // namespace

const std::array<BYTE, 256> kModelCharClassTable = kClasses;

LPWSTR GetModelDataFileName(HANDLE printer) {
    // Every model image lookup asks this: a block that holds the usual record is
    // offered at once, so the spooler is asked a second time only for a larger one.
    constexpr DWORD kUsualRecordSize = 4096;
    DWORD size = kUsualRecordSize;
    auto* info = static_cast<DRIVER_INFO_2W*>(GlobalAlloc(GPTR, size));
    if (info == nullptr) return nullptr;
    DWORD needed = 0;
    BOOL got = GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(info), size, &needed);
    if (!got && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > size) {
        GlobalFree(info);
        size = needed;
        info = static_cast<DRIVER_INFO_2W*>(GlobalAlloc(GPTR, size));
        if (info == nullptr) return nullptr;
        got = GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(info), size, &needed);
    }
    LPWSTR path = nullptr;
    if (got && info->pDataFile != nullptr) {
        size_t length = 0;
        while (info->pDataFile[length] != 0) ++length;
        path = static_cast<LPWSTR>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
        if (path != nullptr) std::memcpy(path, info->pDataFile, (length + 1) * sizeof(WCHAR));
    }
    GlobalFree(info);
    return path;
}

int MapModelFile(LPCWSTR path, const BYTE** view, const BYTE** cursor, DWORD* size) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    if (size != nullptr) {
        *size = GetFileSize(file, nullptr);
        if (*size == INVALID_FILE_SIZE) {
            CloseHandle(file);
            return 0;
        }
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const BYTE* mapped = nullptr;
    if (mapping != nullptr) {
        mapped = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
        CloseHandle(mapping);
    }
    CloseHandle(file);
    if (mapped == nullptr) return 0;
    *view = mapped;
    *cursor = mapped;
    return 1;
}

ModelFileReader* OpenModelFileReader(LPCWSTR path) {
    auto* reader = static_cast<ModelFileReader*>(GlobalAlloc(GPTR, sizeof(ModelFileReader)));
    if (reader == nullptr) return nullptr;
    if (!MapModelFile(path, &reader->view, &reader->cursor, &reader->remaining)) {
        GlobalFree(reader);
        return nullptr;
    }
    return reader;
}

void CloseModelFileReader(ModelFileReader* reader) {
    if (reader == nullptr) return;
    UnmapViewOfFile(reader->view);
    GlobalFree(reader);
}

int ReadModelByte(ModelFileReader* reader, BYTE* byte) {
    if (reader->remaining == 0) return STATEMENT_END_OF_DATA;
    *byte = *reader->cursor++;
    --reader->remaining;
    return 0;
}

ModelStatementBuffers* CreateStatementBuffers() {
    auto* buffers = static_cast<ModelStatementBuffers*>(GlobalAlloc(GPTR, sizeof(ModelStatementBuffers)));
    if (buffers == nullptr) return nullptr;
    if (!InitBuffer(&buffers->keyword, kStatementBufferStep) || !InitBuffer(&buffers->token1, kStatementBufferStep) ||
        !InitBuffer(&buffers->token2, kStatementBufferStep) || !InitBuffer(&buffers->value, kFirstValueCapacity)) {
        FreeStatementBuffers(buffers);
        return nullptr;
    }
    return buffers;
}

void FreeStatementBuffers(ModelStatementBuffers* buffers) {
    if (buffers == nullptr) return;
    GlobalFree(buffers->keyword.bytes);
    GlobalFree(buffers->token1.bytes);
    GlobalFree(buffers->token2.bytes);
    GlobalFree(buffers->value.bytes);
    GlobalFree(buffers);
}

namespace {

// See ReadModelStatement; kept inline in the parse's loop.
[[gnu::always_inline]] inline int ReadStatementOf(ModelStatementBuffers* buffers, ModelFileReader* reader) {
    const BYTE* cursor = reader->cursor;
    const int result = ReadStatement(buffers, &cursor, reader->cursor + reader->remaining);
    reader->remaining -= static_cast<DWORD>(cursor - reader->cursor);
    reader->cursor = cursor;
    return result;
}

}  // namespace

int ReadModelStatement(ModelStatementBuffers* buffers, ModelFileReader* reader) {
    return ReadStatementOf(buffers, reader);
}

namespace {

// The line numbers of a parse, counted on from where the last question stopped, so
// that a file with many dropped statements is still read in one pass.
struct LineCounter {
    const BYTE* counted;  // the lines before this byte are counted
    DWORD line;           // the line `counted` stands on
};

// The line of the last byte read (for a statement, the line end that closed it).
DWORD LineOfLastByte(LineCounter* lines, const ModelFileReader* reader) {
    for (; lines->counted + 1 < reader->cursor; ++lines->counted) lines->line += *lines->counted == '\n' ? 1 : 0;
    return lines->line;
}

// True when the line after the statement just read goes on with text that is no
// statement: the rest of a condition broken outside its parentheses, which the line
// end has already cut off. Such a line would be skipped without a word.
bool NextLineContinues(const ModelFileReader* reader) {
    const BYTE* p = reader->cursor;
    const BYTE* end = reader->cursor + reader->remaining;
    if (p > reader->view && p[-1] == '\r' && p < end && *p == '\n') ++p;  // CR LF ends one line
    while (p < end && HasClass(*p, CC_BLANK)) ++p;
    return p < end && *p != '*' && !HasClass(*p, CC_LINE_END);
}

// Bytes of a description per key of its item index: the shipped descriptions open an
// item of a key not seen before every 310 to 345 bytes, so each gets the smallest
// index that holds its keys.
constexpr DWORD kDescriptionBytesPerItemKey = 300;
// A larger file is made no larger an index than this (2,048 slots; the 630 has about
// 600 keys): a larger one would be mostly empty while it is filled, and each lookup
// would then wait for memory; a description with more keys grows it as it goes. Items
// of further variants of a key go to an index of their own, which grows as they come.
constexpr DWORD kMostReservedItemKeys = 1u << 10;

// Faults reported per parse; a file full of them says so once more.
constexpr DWORD kReportedRefusals = 16;

// Reports a fault of kind `kind` of statement `statement`, which ends on `line`, with
// the file and line: `what` follows the statement's keyword and first token. The
// findings keep every kind's count and first reports; the debug output of a flood is
// cut short, and without `debug` (a statement that merely cannot be read) it stays
// silent. The first report of the output is kept for the tools.
void ReportStatementFault(ModelParseTree* tree, ModelFindingKind kind, LPCWSTR path, DWORD line,
                          const ModelStatementBuffers* statement, const char* what, bool debug = true) {
    char file[MAX_PATH];
    WideToAnsi(file, path, sizeof(file) - 1);
    file[sizeof(file) - 1] = 0;
    char report[sizeof(tree->firstReport)];
    std::snprintf(report, sizeof(report), "%s line %lu: %s %s %s\n", file, static_cast<unsigned long>(line),
                  reinterpret_cast<const char*>(statement->keyword.bytes),
                  reinterpret_cast<const char*>(statement->token1.bytes), what);
    ModelFindings& findings = tree->findings;
    if (findings.count[kind] < kKeptModelFindings) {
        char* kept = findings.first[kind][findings.count[kind]];
        // A longer report is cut, and keeps its line end.
        const size_t room = sizeof(findings.first[kind][0]);
        const size_t length = strnlen(report, room - 1);
        std::memcpy(kept, report, length);
        kept[length] = 0;
        if (length == room - 1 && report[length] != 0) kept[length - 1] = '\n';
    }
    ++findings.count[kind];
    if (!debug || tree->reports > kReportedRefusals) return;
    if (tree->reports++ == kReportedRefusals) {
        std::snprintf(report, sizeof(report), "%s: more faults follow; only the first %lu are reported\n", file,
                      static_cast<unsigned long>(kReportedRefusals));
        OutputDebugStringA(report);
        return;
    }
    OutputDebugStringA(report);
    if (tree->firstReport[0] == 0) std::memcpy(tree->firstReport, report, sizeof(report));
}

// Counts a statement the parse drops, keeps the first one's line, and reports the
// handler's reason, when it gave one: a condition that cannot be used is worth a word
// to whoever wrote the description.
void NoteDroppedStatement(ModelParseTree* tree, const ModelFileReader* reader, LineCounter* lines, LPCWSTR path,
                          const ModelStatementBuffers* statement) {
    const DWORD line = LineOfLastByte(lines, reader);
    if (tree->droppedStatements++ == 0) tree->firstDroppedLine = line;
    if (tree->refusal[0] == 0) {
        ReportStatementFault(tree, kFindingDroppedStatement, path, line, statement,
                             "cannot be read and is dropped", false);
        return;
    }
    char what[sizeof(tree->refusal) + 16];
    std::snprintf(what, sizeof(what), "is dropped: %s", tree->refusal);
    tree->refusal[0] = 0;
    ReportStatementFault(tree, kFindingDroppedStatement, path, line, statement, what);
}

// Reports what the handler said of a statement it took whose meaning is lost.
void NoteTakenStatement(ModelParseTree* tree, const ModelFileReader* reader, LineCounter* lines, LPCWSTR path,
                        const ModelStatementBuffers* statement) {
    if (tree->notice[0] == 0) return;
    ReportStatementFault(tree, kFindingDefaultWithoutOption, path, LineOfLastByte(lines, reader), statement,
                         tree->notice);
    tree->notice[0] = 0;
}

// Reports the first label name the statement just read gave for a rule reference
// without any statement before it defining it: the statement stands, but the rule
// the name was to bring is missing, which its author would not otherwise see.
void NoteUnresolvedReference(ModelParseTree* tree, const ModelFileReader* reader, LineCounter* lines, LPCWSTR path,
                             const ModelStatementBuffers* statement) {
    if (tree->unresolved[0] == 0) return;
    char what[sizeof(tree->unresolved) + 96];
    std::snprintf(what, sizeof(what), "names \"%s\", which no statement before it defines: the reference stays empty",
                  tree->unresolved);
    tree->unresolved[0] = 0;
    ReportStatementFault(tree, kFindingForwardReference, path, LineOfLastByte(lines, reader), statement, what);
}

}  // namespace

ModelParseTree* ParseModelDescription(LPCWSTR path) {
    ModelStatementBuffers* buffers = CreateStatementBuffers();
    if (buffers == nullptr) return nullptr;
    ModelParseTree* tree = CreateModelParseTree();
    ModelFileReader* reader = tree != nullptr ? OpenModelFileReader(path) : nullptr;
    bool parsed = false;
    if (reader != nullptr) {
        ResetRuleLabelLists(tree, reader->remaining);
        // Descriptions hold an item of a new key for every few hundred bytes: the
        // item index is made that large at once instead of growing through every
        // size below it.
        const DWORD expected = reader->remaining / kDescriptionBytesPerItemKey;
        ReserveFirstEntries(&tree->itemIndex, expected < kMostReservedItemKeys ? expected : kMostReservedItemKeys);
        LineCounter lines{reader->view, 1};
        for (;;) {
            // The bytes a kilobyte ahead are asked for now: a large description's bytes
            // come from memory, and a page's first lines would otherwise each be
            // waited for when the reader reaches them.
            if (reader->remaining > 2048) {
                __builtin_prefetch(reader->cursor + 1024, 0, 3);
                __builtin_prefetch(reader->cursor + 1088, 0, 3);
            }
            int result = ReadStatementOf(buffers, reader);
            if (result == STATEMENT_OK && IsKeyword(buffers->keyword, "Judge") && NextLineContinues(reader)) {
                // The condition was cut at the line end: what it reads is not what was written.
                RefuseJudge(tree, buffers,
                            "its condition goes on in the next line, outside parentheses, where the line end has "
                            "already ended it; a condition runs over several lines only inside parentheses");
                NoteDroppedStatement(tree, reader, &lines, path, buffers);
            } else if (result == STATEMENT_OK) {
                tree->refusal[0] = 0;
                tree->unresolved[0] = 0;
                tree->notice[0] = 0;
                if (DispatchModelStatement(tree, buffers) != STATEMENT_OK)
                    NoteDroppedStatement(tree, reader, &lines, path, buffers);
                NoteUnresolvedReference(tree, reader, &lines, path, buffers);
                NoteTakenStatement(tree, reader, &lines, path, buffers);
            } else if (result == STATEMENT_SYNTAX_ERROR) {
                tree->refusal[0] = 0;
                NoteDroppedStatement(tree, reader, &lines, path, buffers);
            } else if (result == STATEMENT_END_OF_DATA) {
                parsed = true;
                break;
            } else if (result == STATEMENT_NO_MEMORY) {
                break;
            }
        }
        FreeRuleLabelLists(tree);
        CloseModelFileReader(reader);
    }
    if (!parsed) {
        FreeModelParseTree(tree);
        tree = nullptr;
    }
    FreeStatementBuffers(buffers);
    return tree;
}

namespace {

// The first FileVersion statement `reader` reads (see ReadModelFileVersion).
int ScanModelFileVersion(ModelFileReader* reader, WCHAR version[15]) {
    version[0] = 0;
    ModelStatementBuffers* buffers = CreateStatementBuffers();
    if (buffers == nullptr) return 0;
    int found = 0;
    for (;;) {
        int result = ReadModelStatement(buffers, reader);
        if (result == STATEMENT_END_OF_DATA || result == STATEMENT_NO_MEMORY) break;
        if (result == STATEMENT_OK && IsKeyword(buffers->keyword, "FileVersion")) {
            AnsiToWide(version, reinterpret_cast<const char*>(buffers->value.bytes), 15);
            found = 1;
            break;
        }
    }
    FreeStatementBuffers(buffers);
    return found;
}

}  // namespace

int ReadModelFileVersion(LPCWSTR path, WCHAR version[15]) {
    version[0] = 0;
    ModelFileReader* reader = OpenModelFileReader(path);
    if (reader == nullptr) return 0;
    const int found = ScanModelFileVersion(reader, version);
    CloseModelFileReader(reader);
    return found;
}

int ReadModelFileVersionOfBytes(const BYTE* bytes, DWORD size, WCHAR version[15]) {
    ModelFileReader reader{bytes, bytes, size};
    return ScanModelFileVersion(&reader, version);
}
