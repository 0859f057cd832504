// Readers of statement values: words, numbers and quoted texts taken out of a
// statement buffer in place. The buffer's length field is the read position; a word
// that is read is cut off with a NUL in the buffer.
#pragma once

#include "core/model/model_reader.h"
#include "core/model/node_arena.h"
#include "platform/wintypes.h"

// One row of a name table: {name, value}; a table ends with a row whose name is null
// and whose value is the table's end value.
struct ModelNameRow {
    LPCSTR name;
    DWORD value;
};

extern const ModelNameRow kModelBooleanNames[];
extern const ModelNameRow kModelUiTypeNames[];
extern const ModelNameRow kModelStringInputKinds[];
extern const ModelNameRow kModelStringDisplayKinds[];

// The value of `name` in `table`, or the table's end value (also for a null name).
DWORD LookupModelName(const ModelNameRow* table, LPCSTR name);
// The same of the `length` bytes at `name`; no row has an empty name.
DWORD LookupModelNameBytes(const ModelNameRow* table, const char* name, size_t length);

// True when the read position stands at the end of the text.
bool AtValueEnd(const StatementBuffer* buffer);
// Skips blanks and line ends at the read position.
void SkipValueBlanks(StatementBuffer* buffer);
// The next word (one leading asterisk skipped), ended by a blank, a line end or a
// delimiter, which is reported in *ending (0 at the end of the text); null at the end.
// *length (optional) receives the word's length.
char* NextValueWord(StatementBuffer* buffer, BYTE* ending, DWORD* length = nullptr);
// The next signed decimal number; *following receives the byte behind it.
LONG NextValueNumber(StatementBuffer* buffer, BYTE* following);
// An optional minus and decimal digits; *used counts the bytes taken.
LONG ParseSignedDecimal(const char* text, DWORD* used);
// Moves past the next `c`; when there is none the position goes to the end.
bool SkipPastChar(StatementBuffer* buffer, char c);
// Decodes the first quoted text at `text` in place (percent escapes, <hex> sections,
// line ends dropped). *decodedSize counts the NUL (0 for an empty text), *consumed
// the bytes through the closing quote, *following the byte behind it. Bytes up to
// `readable` (the end of the text's buffer) may be read ahead, past the text's zero;
// without it none past the zero is read.
void DecodeQuotedString(char* text, DWORD* decodedSize, DWORD* consumed, BYTE* following,
                        const char* readable = nullptr);
// The next quoted text as a new ANSI (or UTF-16) text in `arena`, or null when it is
// empty (the position then stays). *size (optional) receives the decoded bytes with
// the NUL: the text may hold zero bytes of its own.
char* TakeQuotedString(NodeArena* arena, StatementBuffer* buffer, BYTE* following, DWORD* size = nullptr);
WCHAR* TakeQuotedStringWide(NodeArena* arena, StatementBuffer* buffer, BYTE* following);
// 0-15 for a hexadecimal digit.
int HexDigitValue(BYTE c);
// 1 when every byte is a decimal digit (also for an empty text).
int IsDigitString(const char* text);
