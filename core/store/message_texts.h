// Message texts: strings of the model's resource library, completed with the
// current values of the settings they name (tray names, sizes in the user's unit,
// the unit name, custom-size ranges, texts of the feature modules), and the number
// formatting those completions use. Every text written here is cut to the caller's
// buffer and terminated.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "platform/wintypes.h"

struct SettingsContext;

// Completion kinds of the MessageValueTable.
enum : DWORD {
    kMessageTrayName = 1,     // append ":" and the tray's name
    kMessagePaperSize = 2,    // a user paper size or a custom size with its dimensions
    kMessageUnitName = 3,     // the display unit's name
    kMessageModuleText = 4,   // asked of the feature modules (event 16)
    kMessageSizeRange = 5,    // the range of the open custom size dialog
    kMessageCustomMedia = 6,  // the custom media name
};

// String ids of the unit names.
enum : UINT { kStringMetricUnit = 153, kStringInchUnit = 154 };

struct MessageValueRow {
    DWORD stringId;  // 0 ends the table
    WORD settingId;  // or 0
    WORD reserved;   // 0
    DWORD kind;
};
static_assert(sizeof(MessageValueRow) == 12);
static_assert(offsetof(MessageValueRow, settingId) == 4 && offsetof(MessageValueRow, reserved) == 6 &&
              offsetof(MessageValueRow, kind) == 8);

constexpr int kMessageValueCount = 85;

// The MessageValueTable: kMessageValueCount rows, then the end row.
const MessageValueRow* GetMessageValueTable();
// The first row of string `id`, or null.
const MessageValueRow* FindMessageValueRow(UINT id);

// The context's resource library, loaded on first need from BuildResourceLibraryPath
// and kept in the context; null when it cannot be loaded, which the context
// remembers while its settings language stays the same, until FreeContextLibraries.
HMODULE LoadResourceLibrary(SettingsContext* ctx);
// Frees the resource library and the second module of the context, clears both
// and forgets a failed load.
void FreeContextLibraries(SettingsContext* ctx);

// Loads string `id` of the context's resource library into `buffer` (`size`
// characters, always terminated), completed with the current values when `complete`
// is non-zero. A missing library or string leaves the buffer empty; completion runs
// only when the library is there, unless the library variants in force complete
// without it.
void LoadMessageText(SettingsContext* ctx, UINT id, WCHAR* buffer, int size, BOOL complete);

// While a scope lasts, each string of its context's resource library is read from
// the library once and given again from that read, cut to each buffer size as
// LoadStringW cuts it (a string too long for the scope's read is read once for
// each buffer size): an all-capabilities record build loads the same texts many
// times over, and each read looks at the library's file. The library is taken to
// stay as it is over the scope. A later scope on the same thread takes the strings
// read before while the library's file is at the version the first read found, once
// that version had settled; a file changed since, or one whose times cannot be
// trusted, is read afresh. Completion still runs on every load, with the values of
// the moment. Scopes do not nest.
class MessageTextScope {
public:
    explicit MessageTextScope(const SettingsContext* ctx);
    ~MessageTextScope();
    MessageTextScope(const MessageTextScope&) = delete;
    MessageTextScope& operator=(const MessageTextScope&) = delete;

private:
    bool active_;
};
// Completes the text in `buffer` by the MessageValueTable row of `id`; a string id
// without a row leaves the text as it is.
void AppendMessageValues(SettingsContext* ctx, UINT id, WCHAR* buffer, int size);

// One argument of FormatText: a number, or a text when `text` is set.
struct FormatArg {
    LONGLONG number;
    const WCHAR* text;
};

// Formats `format` into `buffer`, cut to `size` characters and always terminated:
// %d, %ld, %u and %lu with an optional zero-padded width take the next argument as
// a number, %s as a text, %% is a percent sign. A conversion whose argument is
// missing or of the other kind gives nothing, and any other conversion is written
// as it stands, so a template from a resource library (outside data) can never
// read what it was not given. Null `format` or `args` count as empty.
void FormatText(WCHAR* buffer, int size, const WCHAR* format, const FormatArg* args, int count);
inline void FormatText(WCHAR* buffer, int size, const WCHAR* format, std::initializer_list<FormatArg> args) {
    FormatText(buffer, size, format, args.begin(), static_cast<int>(args.size()));
}

// `value` / `scale` as text with as many decimals as the scale has zeros (at most
// 4; more give the plain value), a decimal comma where the settings language writes
// one, and a leading "-" for a negative value. Answers the buffer.
WCHAR* FormatFixedPoint(WCHAR* buffer, int size, DWORD scale, LONG value, const SettingsContext* ctx);
// Turns every "." behind the last "(" (the whole text when there is none) into ",".
WCHAR* ConvertToDecimalComma(WCHAR* text);

// Opens `path` for reading and keeps it open, in *file, when the 32-bit value at
// byte 14 is 40 (a bitmap file with a standard info header); else 0 with the file
// closed and *file INVALID_HANDLE_VALUE.
int OpenBitmapFile(LPCWSTR path, HANDLE* file);
