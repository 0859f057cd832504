// The condition compiler: a Judge statement's expression over settings and values
// becomes a postfix ConditionProgram that the evaluator runs against the current
// settings. Operators apply strictly from left to right; only parentheses group.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "platform/wintypes.h"

struct ModelParseTree;

// One element of a ConditionProgram.
#pragma pack(push, 1)
struct ConditionElement {
    WORD kind;
    WORD operand;
};
#pragma pack(pop)
static_assert(sizeof(ConditionElement) == 4);

enum : WORD { kConditionSetting = 1, kConditionLiteral = 2, kConditionOperator = 3 };

// ConditionOperatorTable codes; kOperatorEnd ends every program.
enum : WORD {
    kOperatorEqual = 1,
    kOperatorNotEqual = 2,
    kOperatorAnd = 3,
    kOperatorOr = 4,
    kOperatorNot = 5,
    kOperatorGreater = 6,
    kOperatorLess = 7,
    kOperatorGreaterEqual = 8,
    kOperatorLessEqual = 9,
    kOperatorEnd = 10,
};

// Token kinds of ScanConditionToken.
enum : int { kTokenOther = 0, kTokenName = 1, kTokenNumber = 2, kTokenOperator = 3, kTokenBracket = 4 };

constexpr DWORD kConditionTokenSize = 144;
// Judge references are copied inline, so a chain of references doubles a program
// at each step; a program that would grow beyond this many bytes is not compiled.
constexpr DWORD kConditionProgramLimit = 0x10000;
// The evaluator's stack never holds more values than this.
constexpr int kConditionStackLimit = 127;

// The operator code of `text`, or 0 when it is none.
WORD LookupConditionOperator(const char* text);
// The same of the `length` bytes at `text`.
WORD LookupConditionOperator(const char* text, size_t length);

// A token where it stands in the value: its first byte, its length (a longer token
// is cut, as ScanConditionToken cuts it) and its kind. Its bytes hold no zero and
// need not be followed by one.
struct ConditionToken {
    const char* text;
    DWORD length;
    int kind;
};

// The end of the run of keyword bytes from `p` on, at most `end`; every byte up to
// `end` may be read, sixteen at a time while sixteen remain. The keyword class is
// '/' with the digits and '@' through 'z'.
[[gnu::always_inline]] inline const BYTE* EndOfConditionNameRun(const BYTE* p, const BYTE* end) {
#if defined(__SSE2__)
    // A byte lies in [low, high] when its distance above `low` is at most the span.
    auto inRange = [](__m128i x, char low, char high) {
        const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
        return _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(x, _mm_set1_epi8(low)), span), span);
    };
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i in = _mm_or_si128(inRange(x, 0x2F, 0x39), inRange(x, 0x40, 0x7A));
        if (const unsigned outside = ~static_cast<unsigned>(_mm_movemask_epi8(in)) & 0xFFFFu; outside != 0)
            return p + __builtin_ctz(outside);
        p += 16;
    }
#endif
    while (p < end && (kModelCharClassTable[*p] & CC_KEYWORD) != 0) ++p;
    return p;
}

// Reads the next token at the value's read position, as ScanConditionToken does,
// without copying it: the same kind, the same bytes and the same read position
// after it. At the end of the text the token is empty, of kind kTokenOther. Kept
// inline: the rule lists and conditions read thousands of tokens a description.
[[gnu::always_inline]] inline ConditionToken NextConditionToken(StatementBuffer* value) {
    const BYTE* const classes = kModelCharClassTable.data();
    auto isOperatorByte = [](BYTE c) { return c == '=' || c == '!' || c == '&' || c == '|' || c == '>' || c == '<'; };
    // Blanks and line ends before the token (the terminating zero is neither); there
    // is mostly one, so they are passed a byte at a time.
    const BYTE* start = value->bytes + value->length;
    while ((classes[*start] & (CC_BLANK | CC_LINE_END)) != 0) ++start;
    const BYTE first = *start;
    const BYTE* p = start + 1;
    int kind = kTokenOther;
    if ((classes[first] & CC_KEYWORD) != 0) {
        // The buffer's block holds capacity + 1 bytes, and its text ends with a zero,
        // which ends every run: the run may be looked for sixteen bytes at a time.
        p = EndOfConditionNameRun(p, value->bytes + value->capacity + 1);
        kind = kTokenName;
        // Digits alone make a number; digits that run on into a name are part of it.
        if ((classes[first] & CC_DIGIT) != 0) {
            const BYTE* digits = start + 1;
            while (digits < p && (classes[*digits] & CC_DIGIT) != 0) ++digits;
            if (digits == p) kind = kTokenNumber;
        }
    } else if (first == '(' || first == ')' || first == '{' || first == '}') {
        kind = kTokenBracket;
    } else if (isOperatorByte(first)) {
        while (isOperatorByte(*p)) ++p;
        kind = kTokenOperator;
    } else if (first == 0) {
        // The end of the text: the position stays on its zero.
        p = start;
    }
    const auto length = static_cast<DWORD>(p - start);
    value->length = static_cast<DWORD>(p - value->bytes);
    return ConditionToken{reinterpret_cast<const char*>(start),
                          length < kConditionTokenSize - 1 ? length : kConditionTokenSize - 1, kind};
}

// Reads the next token at the value's read position into `token` (kConditionTokenSize
// bytes; a longer token is consumed whole and cut) and answers its kind; the length
// of `token` goes to *tokenLength when asked. At the end of the text the token is
// empty, of kind kTokenOther, and the position stays. The buffer's block holds
// capacity + 1 bytes, as the reader's buffers do.
int ScanConditionToken(StatementBuffer* value, char* token, DWORD* tokenLength = nullptr);
// Compiles the expression at the value's read position into a new program in the
// tree's arena and its size in bytes, end element included; null when an operand
// is unknown, parentheses do not match, memory runs out or the program would pass
// kConditionProgramLimit.
ConditionElement* CompileCondition(ModelParseTree* tree, StatementBuffer* value, DWORD* size);
// True when the program ends with its end element within `size` bytes and leaves
// exactly one value, with every operator finding its operands and never more than
// 127 values stacked; elements after the first end element are not looked at. Kept
// here so that the cache image check, which validates every program of an image,
// runs it inline.
inline bool ValidateConditionProgram(const ConditionElement* program, DWORD size) {
    if (program == nullptr) return false;
    int stacked = 0;
    for (DWORD i = 0; i < size / sizeof(ConditionElement); ++i) {
        const ConditionElement& element = program[i];
        if (element.kind == kConditionSetting || element.kind == kConditionLiteral) {
            if (++stacked > kConditionStackLimit) return false;
        } else if (element.kind == kConditionOperator) {
            if (element.operand == kOperatorEnd) return stacked == 1;
            if (element.operand == kOperatorNot) {
                if (stacked < 1) return false;
            } else {
                if (stacked < 2) return false;
                --stacked;
            }
        } else {
            return false;
        }
    }
    return false;  // no end element
}

int HandleJudge(ModelParseTree* tree, ModelStatementBuffers* statement);
// Refuses a Judge statement for `why`: only its label name is kept, so that a later
// reference to it finds no program instead of another Judge. Answers 0.
int RefuseJudge(ModelParseTree* tree, ModelStatementBuffers* statement, const char* why);
// Writes into `why` (`size` bytes) what keeps the expression of `value` from
// compiling into a valid program, when it is one of: a name that is no setting,
// value or earlier Judge, a "!" right after a binary operator (which must stand in
// parentheses), parentheses that do not pair up. False, `why` empty, for none.
bool ExplainConditionFault(const ModelParseTree* tree, StatementBuffer* value, char* why, DWORD size);
