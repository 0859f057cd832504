// The model description reader. Bytes come straight from a read-only view of the
// whole file in one forward pass; the four statement buffers are allocated once per
// parse and grow in 1,024-byte steps only for long statements.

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

bool InitBuffer(StatementBuffer* buffer) {
    buffer->capacity = kStatementBufferStep;
    buffer->length = 0;
    buffer->bytes = static_cast<BYTE*>(GlobalAlloc(GPTR, kStatementBufferStep + 1));
    return buffer->bytes != nullptr;
}

void EmptyBuffer(StatementBuffer* buffer) {
    buffer->length = 0;
    buffer->bytes[0] = 0;
}

void Terminate(StatementBuffer* buffer) {
    buffer->bytes[buffer->length] = 0;
}

// Makes room for `count` more bytes, growing a full buffer by whole steps, at least
// a quarter of its size, so one long statement costs in proportion to its length.
bool Reserve(StatementBuffer* buffer, DWORD count) {
    while (buffer->capacity - buffer->length < count) {
        DWORD step = buffer->capacity / 4 / kStatementBufferStep * kStatementBufferStep;
        if (step < kStatementBufferStep) step = kStatementBufferStep;
        if (buffer->capacity > 0x7FFFFFFEu - step) return false;
        DWORD capacity = buffer->capacity + step;
        auto* grown = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity) + 1));
        if (grown == nullptr) return false;
        std::memcpy(grown, buffer->bytes, buffer->length);
        GlobalFree(buffer->bytes);
        buffer->bytes = grown;
        buffer->capacity = capacity;
    }
    return true;
}

// Bytes a value reads one at a time: line ends, quotes, parentheses, braces, the
// escape sign and the lead bytes of the code page's double-byte characters. The
// table is made once per code page.
struct ValueStops {
    UINT codePage = 0;
    bool made = false;
    std::array<bool, 256> stop{};
};

const std::array<bool, 256>& ValueStopsOf(UINT codePage) {
    thread_local ValueStops stops;
    if (!stops.made || stops.codePage != codePage) {
        for (int c = 0; c < 256; ++c) {
            stops.stop[c] = HasClass(static_cast<BYTE>(c), CC_LINE_END) || c == '"' || c == '(' || c == ')' ||
                            c == '{' || c == '}' || c == '%' || (c >= 0x80 && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(c)));
        }
        stops.codePage = codePage;
        stops.made = true;
    }
    return stops.stop;
}

#if defined(__SSE2__)
// Lanes of `x` whose bytes lie in [low, high], as 0xFF.
__m128i InByteRange(__m128i x, char low, char high) {
    const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
    const __m128i offset = _mm_sub_epi8(x, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_max_epu8(offset, span), span);
}

// A bit per byte of the 16 at `p` that is outside class `bits` (keyword or token):
// the same ranges the class table gives, sixteen bytes at a time.
int OutsideClassMask(const BYTE* p, BYTE bits) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i in;
    if (bits == CC_KEYWORD) {
        // '/' and the digits, and '@' through 'z' (letters, [ \ ] ^ _ `).
        in = _mm_or_si128(InByteRange(x, 0x2F, 0x39), InByteRange(x, 0x40, 0x7A));
    } else {
        // The printable bytes but '/' and ':'.
        in = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('/')), _mm_cmpeq_epi8(x, _mm_set1_epi8(':'))),
                              InByteRange(x, 0x21, 0x7E));
    }
    return ~_mm_movemask_epi8(in) & 0xFFFF;
}
#endif

// The reader's position while one statement is read: the next byte and the end of
// the view. The reader's cursor takes it up when the statement has been read.
struct Scan {
    const BYTE* p;
    const BYTE* end;

    // The next byte into *c; false at the end of the view.
    bool Next(BYTE* c) {
        if (p == end) return false;
        *c = *p++;
        return true;
    }
};

// See EndOfModelClassRun; kept inline in the reader's own loops.
[[gnu::always_inline]] inline const BYTE* EndOfRun(const BYTE* p, const BYTE* end, BYTE bits) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        if (const int outside = OutsideClassMask(p, bits); outside != 0)
            return p + __builtin_ctz(static_cast<unsigned>(outside));
        p += 16;
    }
#endif
    const BYTE* classes = kModelCharClassTable.data();
    while (p < end && (classes[*p] & bits) != 0) ++p;
    return p;
}

// The first byte from `p` on that a value reads one at a time (see ValueStops), or
// `end`.
const BYTE* SkipPlainValueBytes(const BYTE* p, const BYTE* end, const std::array<bool, 256>& stops) {
#if defined(__SSE2__)
    // Sixteen at a time, as maybes that the table then answers: the bytes below 0x0E
    // as signed bytes (the line ends, the other control bytes and every byte from
    // 0x80 on), the quote, the escape sign, the parentheses (one compare: they differ
    // in the lowest bit alone) and the braces.
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8(0x0E)), _mm_cmpeq_epi8(x, _mm_set1_epi8('"')));
        hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('%')),
                                             _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(1)), _mm_set1_epi8(')'))));
        hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('{')), _mm_cmpeq_epi8(x, _mm_set1_epi8('}'))));
        if (const int bits = _mm_movemask_epi8(hit); bits != 0) {
            p += __builtin_ctz(static_cast<unsigned>(bits));
            if (stops[*p]) return p;
            ++p;  // a maybe that is no stop: a control byte or no lead byte
            continue;
        }
        p += 16;
    }
#endif
    while (p < end && !stops[*p]) ++p;
    return p;
}

// Appends the `count` bytes at `from` to `buffer`; `end` bounds what may be read.
bool AppendBytes(StatementBuffer* buffer, const BYTE* from, DWORD count, const BYTE* end) {
    if (!Reserve(buffer, count)) return false;
    BYTE* to = buffer->bytes + buffer->length;
#if defined(__SSE2__)
    // Most runs are short: up to four sixteen-byte moves where both sides have the
    // room (the bytes past the run are written over by what follows or stand behind
    // its NUL).
    const DWORD span = count <= 64 ? (count + 15) & ~15u : 0;
    if (span != 0 && end - from >= span && buffer->capacity + 1 - buffer->length >= span) {
        for (DWORD at = 0; at < span; at += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
        }
        buffer->length += count;
        return true;
    }
#else
    (void)end;
#endif
    std::memcpy(to, from, count);
    buffer->length += count;
    return true;
}

// Moves past the next line-end byte (a line feed or a carriage return, whichever
// comes first); false when none is left.
bool SkipToLineEnd(Scan* scan) {
    const size_t left = static_cast<size_t>(scan->end - scan->p);
    const void* feed = std::memchr(scan->p, '\n', left);
    const size_t toFeed = feed != nullptr ? static_cast<size_t>(static_cast<const BYTE*>(feed) - scan->p) : left;
    const void* ret = std::memchr(scan->p, '\r', toFeed);
    const size_t run = ret != nullptr ? static_cast<size_t>(static_cast<const BYTE*>(ret) - scan->p) : toFeed;
    if (run == left) {
        scan->p = scan->end;
        return false;
    }
    scan->p += run + 1;
    return true;
}

// Appends byte *c, which was just read, and the run of bytes of class `bits` after it
// to `buffer`, and reads the first byte after the run into *c. Bytes go in by the
// run, not one by one.
int AppendRunOfClass(Scan* scan, StatementBuffer* buffer, BYTE bits, BYTE* c) {
    const BYTE* first = scan->p - 1;
    const BYTE* after = EndOfRun(scan->p, scan->end, bits);
    if (!AppendBytes(buffer, first, static_cast<DWORD>(after - first), scan->end)) return STATEMENT_NO_MEMORY;
    scan->p = after;
    return scan->Next(c) ? 0 : STATEMENT_END_OF_DATA;
}

int SkipBlanks(Scan* scan, BYTE* c) {
    while (HasClass(*c, CC_BLANK)) {
        if (!scan->Next(c)) return STATEMENT_END_OF_DATA;
    }
    return 0;
}

// Finds the next statement and leaves the first byte of its keyword in *c.
int ReadStatementKeyword(Scan* scan, BYTE* c) {
    for (;;) {
        if (!scan->Next(c)) return STATEMENT_END_OF_DATA;
        if (*c == '*') {
            if (!scan->Next(c)) return STATEMENT_END_OF_DATA;
            if (*c != '%') return 0;
            if (!SkipToLineEnd(scan)) return STATEMENT_END_OF_DATA;
        } else if (!HasClass(*c, CC_LINE_END)) {
            // Anything else, a blank included, makes the line no statement.
            if (!SkipToLineEnd(scan)) return STATEMENT_END_OF_DATA;
        }
    }
}

// Reads an option token starting at the current byte *c.
int ReadStatementToken(Scan* scan, StatementBuffer* token, BYTE* c) {
    if (!HasClass(*c, CC_TOKEN)) return STATEMENT_SYNTAX_ERROR;
    const int result = AppendRunOfClass(scan, token, CC_TOKEN, c);
    if (result != 0) return result;
    Terminate(token);
    return SkipBlanks(scan, c);
}

// Reads the value after the colon: up to the line end that stands outside quotes,
// braces and parentheses. Escapes stay in the value as their two bytes, so the value
// is the text up to that line end as it stands: the bytes are looked at where they
// lie and copied once.
int ReadStatementValue(Scan* scan, StatementBuffer* value) {
    BYTE c = 0;
    do {
        if (!scan->Next(&c)) return STATEMENT_END_OF_DATA;
    } while (HasClass(c, CC_BLANK));

    const std::array<bool, 256>& stops = ValueStopsOf(GetACP());
    const BYTE* const start = scan->p - 1;
    const BYTE* const end = scan->end;
    // The statement ends with the byte at `at`.
    auto refuse = [scan](const BYTE* at) {
        scan->p = at + 1;
        return STATEMENT_SYNTAX_ERROR;
    };
    auto endOfData = [scan] {
        scan->p = scan->end;
        return STATEMENT_END_OF_DATA;
    };
    bool quoted = false;
    int braces = 0;
    int parentheses = 0;
    const BYTE* q = start;  // the byte looked at
    for (;;) {
        c = *q;
        if (!stops[c]) {
            q = SkipPlainValueBytes(q + 1, end, stops);
            if (q == end) return endOfData();
            c = *q;
        }
        // `c` is a stop: a line end, a quote, a bracket, the escape sign or a lead byte.
        if (HasClass(c, CC_LINE_END)) {
            if (!quoted && braces == 0 && parentheses == 0) break;
        } else if (c >= 0x80) {
            // The trail byte of a double-byte character is never a quote or a brace.
            if (q + 1 == end) return endOfData();
            ++q;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '(') {
            if (quoted) return refuse(q);
            ++parentheses;
        } else if (c == ')') {
            if (quoted || parentheses == 0) return refuse(q);
            --parentheses;
        } else if (c == '{') {
            if (quoted || parentheses != 0) return refuse(q);
            ++braces;
        } else if (c == '}') {
            if (quoted || parentheses != 0 || braces == 0) return refuse(q);
            --braces;
        } else if (c == '%' && quoted) {
            if (q + 1 == end) return endOfData();
            if (HasClass(q[1], CC_LINE_END)) return refuse(q + 1);
            ++q;
        }
        if (++q == end) return endOfData();
    }
    scan->p = q + 1;
    if (!AppendBytes(value, start, static_cast<DWORD>(q - start), end)) return STATEMENT_NO_MEMORY;
    Terminate(value);
    return STATEMENT_OK;
}

// Reads the next statement into the emptied buffers.
int ReadStatement(ModelStatementBuffers* buffers, Scan* scan) {
    BYTE c = 0;
    if (ReadStatementKeyword(scan, &c) != 0) return STATEMENT_END_OF_DATA;
    if (HasClass(c, CC_KEYWORD)) {
        const int result = AppendRunOfClass(scan, &buffers->keyword, CC_KEYWORD, &c);
        if (result != 0) return result;
    }
    if (buffers->keyword.length == 0) return STATEMENT_SYNTAX_ERROR;
    Terminate(&buffers->keyword);
    if (HasClass(c, CC_LINE_END)) return STATEMENT_OK;

    if (SkipBlanks(scan, &c) != 0) return STATEMENT_END_OF_DATA;
    if (c != ':') {
        int result = ReadStatementToken(scan, &buffers->token1, &c);
        if (result != 0) return result;
        if (c != ':') {
            result = ReadStatementToken(scan, &buffers->token2, &c);
            if (result != 0) return result;
            if (c != ':') return STATEMENT_SYNTAX_ERROR;
        }
    }
    return ReadStatementValue(scan, &buffers->value);
}

template <size_t N>
bool IsKeyword(const StatementBuffer& keyword, const char (&name)[N]) {
    return keyword.length == N - 1 && std::memcmp(keyword.bytes, name, N - 1) == 0;
}

}  // namespace

const std::array<BYTE, 256> kModelCharClassTable = kClasses;

const BYTE* EndOfModelClassRun(const BYTE* p, const BYTE* end, BYTE bits) {
    return EndOfRun(p, end, bits);
}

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
    if (!InitBuffer(&buffers->keyword) || !InitBuffer(&buffers->token1) || !InitBuffer(&buffers->token2) ||
        !InitBuffer(&buffers->value)) {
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

int ReadModelStatement(ModelStatementBuffers* buffers, ModelFileReader* reader) {
    EmptyBuffer(&buffers->keyword);
    EmptyBuffer(&buffers->token1);
    EmptyBuffer(&buffers->token2);
    EmptyBuffer(&buffers->value);
    Scan scan{reader->cursor, reader->cursor + reader->remaining};
    const int result = ReadStatement(buffers, &scan);
    reader->remaining -= static_cast<DWORD>(scan.p - reader->cursor);
    reader->cursor = scan.p;
    return result;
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

// Bytes of a description per entry of its item index: the shipped descriptions have
// one for every 310 to 345 bytes (an item of a key not seen before takes one entry,
// a variant of it another), so each gets the smallest index that holds its items.
constexpr DWORD kDescriptionBytesPerItemEntry = 300;
// A file of comments alone is made no larger an index than this (1 MiB of slots): a
// larger one is mostly empty while it is filled, and each insert then waits for
// memory; a description with more items grows it as it goes.
constexpr DWORD kMostReservedItemEntries = 1u << 15;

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
        // Descriptions hold an item, filed under its key and under its key and
        // variant, for every few hundred bytes: the item index is made that large
        // at once instead of growing through every size below it.
        const DWORD expected = reader->remaining / kDescriptionBytesPerItemEntry;
        ReserveFirstEntries(&tree->itemIndex, expected < kMostReservedItemEntries ? expected : kMostReservedItemEntries);
        LineCounter lines{reader->view, 1};
        for (;;) {
            int result = ReadModelStatement(buffers, reader);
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
