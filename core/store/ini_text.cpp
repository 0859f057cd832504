// The INI text engine: whole-file loads, section search, circular key lookup with a
// caller's cursor, section building in a growing buffer, and the rewrite of one
// section. The engine keeps no state; texts, buffers and cursors are the caller's.

#include "core/store/ini_text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/settings/field_helpers.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/system.h"

namespace {

// Letters fold to lower case as the system's profile functions fold them when they
// look for a section or key: the ASCII and Latin-1 letters. Folding fewer would let
// a batched write start a section "[\u00C8]" beside the "[\u00E8]" a write one by one
// finds. An ANSI byte is a Latin-1 letter only on the Western page; on the
// double-byte page a byte above ASCII may be half of a character, so only ASCII folds.
char16_t FoldLetter(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
    return c == 0x178 ? char16_t{0xFF} : c;
}

char FoldLetter(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte + 32);
    if (byte < 0x80 || GetACP() != 1252) return c;
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<char>(byte + 32);
    return byte == 0x9F ? static_cast<char>(0xFF) : c;
}

// 1 when the `length` units at `text` equal `name` without regard to letter case.
template <class Char>
int EqualNoCase(const Char* text, const Char* name, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (FoldLetter(text[i]) != FoldLetter(name[i])) return 0;
    return 1;
}

// `text` in the ANSI code page; room for two bytes a character keeps it whole.
std::string ToAnsi(LPCWSTR text) {
    int length = wtext::Length(text);
    if (length == 0) return std::string();
    std::string bytes(static_cast<size_t>(length) * 2 + 2, '\0');
    WideToAnsi(bytes.data(), text, static_cast<int>(bytes.size()));
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

// The sanitised section name in ANSI.
std::string SectionToAnsi(LPCWSTR section) {
    std::u16string copy(section, static_cast<size_t>(wtext::Length(section)));
    SanitiseSectionName(copy.data());
    return ToAnsi(copy.c_str());
}

// The start of the line after the one at `i`, within `length` units.
template <class Char>
DWORD NextLineWithin(const Char* text, DWORD i, DWORD length) {
    while (i < length && text[i] != '\n') ++i;
    return i < length ? i + 1 : length;
}

// The blanks a header may have around its brackets and its name, as the profile
// functions and the rewrite read a header.
template <class Char>
bool IsHeaderBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Whether the line at `line` (within `end`) opens a section: its first unit past
// blanks is '['. An indented header is one to every reader of the file.
template <class Char>
bool OpensSection(const Char* line, const Char* end) {
    while (line < end && IsHeaderBlank(*line)) ++line;
    return line < end && *line == '[';
}

// The same within a text that ends in a zero.
bool OpensSection(const char* line) {
    while (IsHeaderBlank(*line)) ++line;
    return *line == '[';
}

// 1 when the line at `line` (within `end`) is the header of section `name`: '[',
// the name in any letter case and ']' (or the line's end), blanks allowed around
// each, as the profile functions and the rewrite read a header.
template <class Char>
int IsSectionHeader(const Char* line, const Char* end, const Char* name, size_t nameLength) {
    while (line < end && IsHeaderBlank(*line)) ++line;
    if (line >= end || *line != '[') return 0;
    ++line;
    while (line < end && IsHeaderBlank(*line)) ++line;
    if (static_cast<size_t>(end - line) < nameLength || !EqualNoCase(line, name, nameLength)) return 0;
    line += nameLength;
    if (line < end && *line == ']') return 1;
    // Without its ']', a header ends at its line end (a text cut short ends none).
    while (line < end && IsHeaderBlank(*line)) ++line;
    return line < end && (*line == ']' || *line == '\n') ? 1 : 0;
}

// The offset of the header line of the first section `name` within `length` units
// of `text`, and in *span the units from there to the next line that opens a
// section or the end; `length` and a span of 0 when there is none.
template <class Char>
DWORD FindSpanIn(const Char* text, DWORD length, const Char* name, size_t nameLength, DWORD* span) {
    *span = 0;
    const Char* end = text + length;
    for (DWORD i = 0; i < length; i = NextLineWithin(text, i, length)) {
        if (!IsSectionHeader(text + i, end, name, nameLength)) continue;
        DWORD j = NextLineWithin(text, i, length);
        while (j < length && !OpensSection(text + j, end)) j = NextLineWithin(text, j, length);
        *span = j - i;
        return i;
    }
    return length;
}

// A file in UTF-16LE begins with its byte-order mark, as the profile functions read
// and write such files; any other file is text in the ANSI code page.
bool HasUtf16Mark(const char* bytes, DWORD length) {
    return length >= 2 && static_cast<BYTE>(bytes[0]) == 0xFF && static_cast<BYTE>(bytes[1]) == 0xFE;
}

// The `count` bytes of UTF-16LE text at `bytes` as UTF-16 characters; false when
// they are no whole number of characters.
bool DecodeUtf16(const char* bytes, DWORD count, std::u16string* wide) {
    if (count % 2 != 0) return false;
    wide->resize(count / 2);
    if (count != 0) std::memcpy(wide->data(), bytes, count);
    return true;
}

// The file's lock, held through a handle of the file for the hold's life: shared
// to read it, exclusive to change it. Every writer of the file takes it, the profile
// functions too, so a rewrite never interleaves with another write and a reader
// never sees half of one.
class FileLock {
public:
    FileLock(HANDLE file, bool exclusive) : file_(file) {
        OVERLAPPED whole{};
        held_ = file != INVALID_HANDLE_VALUE &&
                LockFileEx(file, exclusive ? DWORD{LOCKFILE_EXCLUSIVE_LOCK} : 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &whole);
    }
    ~FileLock() {
        OVERLAPPED whole{};
        if (held_) UnlockFileEx(file_, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, &whole);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    HANDLE file_;
    bool held_ = false;
};

// The file at `path` opened for reading with every sharing, created empty when
// missing; INVALID_HANDLE_VALUE when it cannot be.
HANDLE OpenToRead(LPCWSTR path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The whole of open file `file` in a zeroed block of its size plus a terminating
// zero, its size in *length; null when it cannot be read.
char* ReadOpenFile(HANDLE file, DWORD* length) {
    *length = 0;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    char* bytes = nullptr;
    if (size != INVALID_FILE_SIZE && high == 0 && size < 0xFFFFFFFFu) {
        bytes = static_cast<char*>(AllocZeroedBuffer(static_cast<SIZE_T>(size) + 1));
        if (bytes != nullptr && ReadFileBytes(file, bytes, size) != static_cast<int>(size)) {
            GlobalFree(bytes);
            bytes = nullptr;
        }
    }
    if (bytes != nullptr) *length = size;
    return bytes;
}

// The whole file at `path` (created empty when missing), read under its shared lock,
// as ReadOpenFile reads it; *opened says whether it could be opened at all.
char* ReadWholeFile(LPCWSTR path, DWORD* length, bool* opened) {
    *length = 0;
    HANDLE file = OpenToRead(path);
    *opened = file != INVALID_HANDLE_VALUE;
    if (!*opened) return nullptr;
    char* bytes = nullptr;
    {
        FileLock shared(file, false);
        bytes = ReadOpenFile(file, length);
    }
    CloseHandle(file);
    return bytes;
}

// A UTF-16LE file's text after its mark, in the ANSI code page as the engine reads
// it, in a block with a terminating zero; null when it is no whole number of
// characters, cannot be converted or memory runs out.
char* Utf16FileToAnsiText(const char* bytes, DWORD count) {
    std::u16string wide;
    if (!DecodeUtf16(bytes, count, &wide)) return nullptr;
    const int units = static_cast<int>(wide.size());
    const int needed = units != 0 ? WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr) : 0;
    if (units != 0 && needed <= 0) return nullptr;
    auto* text = static_cast<char*>(AllocZeroedBuffer(static_cast<SIZE_T>(needed) + 1));
    if (text != nullptr && needed > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), units, text, needed, nullptr, nullptr);
    return text;
}

// Zeroes `capacity` characters of the destination and copies the default into it.
DWORD UseDefault(LPCWSTR defaultValue, LPWSTR destination, DWORD capacity) {
    if (destination == nullptr || capacity == 0) return 0;
    for (DWORD i = 0; i < capacity; ++i) destination[i] = 0;
    return static_cast<DWORD>(wtext::CopyCut(destination, static_cast<int>(capacity), defaultValue));
}

// Makes room for `extra` bytes and a terminator at `cursor`, growing the block.
int EnsureRoom(IniTextBuffer* buffer, DWORD cursor, size_t extra) {
    size_t needed = static_cast<size_t>(cursor) + extra + 1;
    if (needed <= buffer->size) return 1;
    size_t size = static_cast<size_t>(buffer->size) * 2;
    if (size < needed) size = needed;
    if (size > 0xFFFFFFFFu) return 0;
    auto* grown = static_cast<char*>(AllocZeroedBuffer(size));
    if (grown == nullptr) return 0;
    std::memcpy(grown, buffer->text, buffer->size);
    GlobalFree(buffer->text);
    buffer->text = grown;
    buffer->size = static_cast<DWORD>(size);
    return 1;
}

// Appends the pieces at the cursor and moves it past them; 0 when no room can be had.
int PutPieces(DWORD* cursor, IniTextBuffer* buffer, std::initializer_list<std::string_view> pieces) {
    size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    if (*cursor > buffer->size || !EnsureRoom(buffer, *cursor, total)) return 0;
    char* at = buffer->text + *cursor;
    for (std::string_view piece : pieces) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    }
    *at = 0;
    *cursor += static_cast<DWORD>(total);
    return 1;
}

// Writes `count` bytes; 1 when all were written.
int WriteAll(HANDLE file, const char* bytes, DWORD count) {
    return count == 0 || WriteFileBytes(file, bytes, count) == static_cast<int>(count) ? 1 : 0;
}

void SetStatus(SettingsContext* ctx, DWORD error) {
    if (ctx != nullptr && ctx->working != nullptr) SetLastFileStatus(ctx, static_cast<LONG>(error));
}

}  // namespace

int AllocIniTextBuffer(IniTextBuffer* buffer) {
    if (buffer == nullptr) return 0;
    buffer->text = static_cast<char*>(AllocZeroedBuffer(kIniSectionInitialSize));
    buffer->size = buffer->text != nullptr ? kIniSectionInitialSize : 0;
    return buffer->text != nullptr ? 1 : 0;
}

void FreeIniTextBuffer(IniTextBuffer* buffer) {
    if (buffer == nullptr) return;
    if (buffer->text != nullptr) GlobalFree(buffer->text);
    buffer->text = nullptr;
    buffer->size = 0;
}

namespace {

// The text an IniTextHold of this thread read, with its path; empty path: none.
struct HeldIniText {
    WCHAR path[MAX_PATH];
    char* text;
    size_t bytes;  // with the terminating zero
    // The offsets of the text's lines that open a section, in order, made at the
    // first section lookup in the text: a run of loads finds each of its sections
    // without going over every line before it.
    std::vector<DWORD> headers;
    bool indexed;
};
thread_local HeldIniText gHeld{};

char* ReadIniTextFile(LPCWSTR path) {
    DWORD length = 0;
    bool opened = false;
    char* bytes = ReadWholeFile(path, &length, &opened);
    if (bytes == nullptr || !HasUtf16Mark(bytes, length)) return bytes;
    char* text = Utf16FileToAnsiText(bytes + 2, length - 2);
    GlobalFree(bytes);
    return text;
}

}  // namespace

IniTextHold::IniTextHold(LPCWSTR path) {
    if (gHeld.path[0] != 0 || !IsDrivePath(path)) return;
    // What a write batch keeps for the file is in it before it is held, as a load
    // of the file would find it.
    FlushIniWriteBatch(path);
    if (!wtext::Copy(gHeld.path, MAX_PATH, path) || (gHeld.text = ReadIniTextFile(path)) == nullptr) {
        gHeld = HeldIniText{};
        return;
    }
    gHeld.bytes = std::strlen(gHeld.text) + 1;
    holding_ = true;
}

IniTextHold::~IniTextHold() {
    if (!holding_) return;
    GlobalFree(gHeld.text);
    gHeld = HeldIniText{};
}

const char* GetHeldIniText(LPCWSTR path) {
    if (gHeld.path[0] == 0 || !IsDrivePath(path) || !wtext::EqualNoCase(gHeld.path, path)) return nullptr;
    return gHeld.text;
}

char* LoadIniText(LPCWSTR path) {
    if (!IsDrivePath(path)) return nullptr;
    if (gHeld.path[0] != 0 && wtext::EqualNoCase(gHeld.path, path)) {
        auto* copy = static_cast<char*>(AllocZeroedBuffer(gHeld.bytes));
        if (copy != nullptr) std::memcpy(copy, gHeld.text, gHeld.bytes);
        return copy;
    }
    FlushIniWriteBatch(path);
    return ReadIniTextFile(path);
}

int FreeIniText(char* text) {
    if (text != nullptr) GlobalFree(text);
    return 1;
}

namespace {

// The keys of the section an IniTextKeyHold of this thread holds: each line's text
// before its first '=', as the body holds it (the body stays as it is while held),
// in a table open by the hash of the key with letters folded, so that two keys meet
// exactly when they are the same key to a lookup; lines without '=' name none. The
// table keeps its room from one hold to the next, so a run of loads makes no block
// for its keys.
struct HeldSectionKeys {
    const char* body = nullptr;
    DWORD end = 0;  // the offset of the line that ends the section, or of the text's end
    std::vector<std::string_view> keys;   // as found, before they go into the table
    std::vector<std::string_view> slots;  // a free slot has no data
    size_t mask = 0;
};
thread_local HeldSectionKeys gHeldKeys;

size_t FoldedHash(std::string_view key) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : key) hash = (hash ^ static_cast<unsigned char>(FoldLetter(c))) * 1099511628211ull;
    return static_cast<size_t>(hash ^ (hash >> 29));
}

bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && EqualNoCase(a.data(), b.data(), a.size());
}

// True when the held table `held` has `key`.
bool HeldKeysHave(const HeldSectionKeys& held, std::string_view key) {
    const std::string_view* slots = held.slots.data();
    for (size_t at = FoldedHash(key) & held.mask;; at = (at + 1) & held.mask) {
        const std::string_view slot = slots[at];
        if (slot.data() == nullptr) return false;
        if (SameKey(slot, key)) return true;
    }
}

// Whether a lookup of `name` from `cursor` in `body` is answered by the held keys
// as not found: only when the key holds no byte that could end a line's key early
// and the lookup starts at the start of a line of the section (or at its end), so
// that the round visits every line the table was made of. The thread's table is
// found once for the lookup: each reach for a thread's variable from a shared
// library is a call.
bool HeldKeysLackKey(const char* body, DWORD cursor, std::string_view name) {
    const HeldSectionKeys& held = gHeldKeys;
    if (held.body == nullptr || held.body != body) return false;
    if (cursor > held.end || (cursor != 0 && body[cursor - 1] != '\n')) return false;
    for (char c : name)
        if (c == '=' || c == '\n') return false;
    return !HeldKeysHave(held, name);
}

}  // namespace

IniTextKeyHold::IniTextKeyHold(const char* body) {
    HeldSectionKeys& held = gHeldKeys;
    if (body == nullptr || held.body != nullptr) return;
    try {
        // The lines a lookup goes round: from the body to a line that opens a section
        // or the text's end.
        held.keys.clear();
        const char* p = body;
        while (*p != 0 && !OpensSection(p)) {
            const char* end = std::strchr(p, '\n');
            const char* lineEnd = end != nullptr ? end : p + std::strlen(p);
            const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(lineEnd - p)));
            if (equals != nullptr) held.keys.emplace_back(p, static_cast<size_t>(equals - p));
            p = end != nullptr ? end + 1 : lineEnd;
        }
        held.end = static_cast<DWORD>(p - body);
        // At most half the slots taken, so that a probe ends soon at a free one.
        size_t size = 16;
        while (size < held.keys.size() * 2) size *= 2;
        held.slots.assign(size, std::string_view());
        held.mask = size - 1;
        for (std::string_view key : held.keys) {
            size_t at = FoldedHash(key) & held.mask;
            while (held.slots[at].data() != nullptr && !SameKey(held.slots[at], key)) at = (at + 1) & held.mask;
            held.slots[at] = key;
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    held.body = body;
    holding_ = true;
}

IniTextKeyHold::~IniTextKeyHold() {
    if (!holding_) return;
    gHeldKeys.body = nullptr;
}

namespace {

// FindIniTextSection in the held text through its index of header lines: the lines
// the index leaves out open no section.
const char* FindHeldSection(const std::string& name) {
    const DWORD length = static_cast<DWORD>(gHeld.bytes - 1);
    if (!gHeld.indexed) {
        try {
            gHeld.headers.clear();
            for (DWORD i = 0; i < length;) {
                if (OpensSection(gHeld.text + i, gHeld.text + length)) gHeld.headers.push_back(i);
                const void* lineEnd = std::memchr(gHeld.text + i, '\n', length - i);
                i = lineEnd != nullptr ? static_cast<DWORD>(static_cast<const char*>(lineEnd) - gHeld.text) + 1 : length;
            }
        } catch (const std::bad_alloc&) {
            gHeld.headers.clear();
            const char* start = FindSectionSpan(name.c_str(), gHeld.text, length, nullptr);
            return start != nullptr ? SkipToNextLine(start) : nullptr;
        }
        gHeld.indexed = true;
    }
    const char* end = gHeld.text + length;
    for (DWORD at : gHeld.headers)
        if (IsSectionHeader(gHeld.text + at, end, name.c_str(), name.size())) return SkipToNextLine(gHeld.text + at);
    return nullptr;
}

}  // namespace

const char* FindIniTextSection(LPCWSTR section, const char* text) {
    if (text == nullptr || section == nullptr) return nullptr;
    std::string name = SectionToAnsi(section);
    if (gHeld.path[0] != 0 && text == gHeld.text) return FindHeldSection(name);
    const char* start = FindSectionSpan(name.c_str(), text, static_cast<DWORD>(std::strlen(text)), nullptr);
    return start != nullptr ? SkipToNextLine(start) : nullptr;
}

DWORD IniTextGetString(LPCWSTR key, LPCWSTR defaultValue, LPWSTR destination, DWORD capacity, const char* body,
                       DWORD* cursor) {
    if (body == nullptr) {
        if (cursor != nullptr) *cursor = 0;
        return UseDefault(defaultValue, destination, capacity);
    }
    if (cursor == nullptr || destination == nullptr || capacity == 0) return UseDefault(defaultValue, destination, capacity);
    // Keys are short: a key that fits converts on the stack, as does its value.
    char keyBytes[256];
    std::string longKey;
    const char* keyText = keyBytes;
    if (wtext::Length(key) < 127) {
        WideToAnsi(keyBytes, key, static_cast<int>(sizeof(keyBytes)));
    } else {
        longKey = ToAnsi(key);
        keyText = longKey.c_str();
    }
    const std::string_view name(keyText);
    if (name.empty()) return UseDefault(defaultValue, destination, capacity);
    const char* start = body + *cursor;
    if (HeldKeysLackKey(body, *cursor, name)) {
        // The round would end where it began, or back at 0 from the section's end.
        if (*start == 0 || OpensSection(start)) *cursor = 0;
        return UseDefault(defaultValue, destination, capacity);
    }
    const char* p = start;
    bool firstPass = true;
    for (;;) {
        if (*p == 0 || OpensSection(p)) {
            if (!firstPass) {
                *cursor = 0;
                break;
            }
            firstPass = false;
            p = body;
        }
        if (!firstPass && p == start) break;  // once round: the key is not in the section
        if (*p == 0 || OpensSection(p)) continue;
        if (FoldLetter(*p) == FoldLetter(name[0]) && EqualNoCase(p, name.data(), name.size()) &&
            p[name.size()] == '=') {
            const char* value = p + name.size() + 1;
            char smallValue[512];
            auto* scratch = capacity <= sizeof(smallValue) ? smallValue : static_cast<char*>(AllocZeroedBuffer(capacity));
            if (scratch == nullptr) break;
            DWORD copied = 0;
            while (copied + 1 < capacity && value[copied] != 0 && value[copied] != '\r' && value[copied] != '\n') {
                scratch[copied] = value[copied];
                ++copied;
            }
            scratch[copied] = 0;
            AnsiToWide(destination, scratch, static_cast<int>(capacity));
            if (scratch != smallValue) GlobalFree(scratch);
            *cursor = static_cast<DWORD>(SkipToNextLine(value + copied) - body);
            return static_cast<DWORD>(wtext::Length(destination));
        }
        // A key missing from the section is looked for on every line of it, once per
        // setting of a load: the line's end is found by the library's search rather
        // than byte by byte.
        const char* end = std::strchr(p, '\n');
        p = end != nullptr ? end + 1 : p + std::strlen(p);
    }
    return UseDefault(defaultValue, destination, capacity);
}

int IniTextGetInt(LPCWSTR key, int defaultValue, const char* body, DWORD* cursor) {
    // Twelve characters hold every 32-bit value the driver writes, -2147483648 too.
    WCHAR text[12];
    if (IniTextGetString(key, u"", text, 12, body, cursor) == 0) return defaultValue;
    int i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        i = 1;
    }
    unsigned value = 0;
    for (; text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10u + static_cast<unsigned>(text[i] - u'0');
    return static_cast<int>(negative ? 0u - value : value);
}

int IniTextBeginSection(DWORD* cursor, LPCWSTR section, IniTextBuffer* buffer) {
    if (cursor == nullptr || section == nullptr || buffer == nullptr || buffer->text == nullptr) return 0;
    if (section[0] == 0) return 1;
    std::string name = SectionToAnsi(section);
    return PutPieces(cursor, buffer, {"[", name, "]\r\n"});
}

int IniTextPutString(DWORD* cursor, LPCWSTR key, LPCWSTR value, IniTextBuffer* buffer) {
    if (cursor == nullptr || key == nullptr || buffer == nullptr || buffer->text == nullptr) return 0;
    if (key[0] == 0) return 1;
    return PutPieces(cursor, buffer, {ToAnsi(key), "=", ToAnsi(value), "\r\n"});
}

namespace {

// ---- a file's lines as blocks, edited as the profile functions and the engine would ----

// One change a write batch keeps, in the file's encoding: a section's new text (the
// engine's rewrite), a key's value, a key's removal or a section's removal (the
// profile functions' writes).
template <class Char>
struct IniEdit {
    enum Kind { kSectionText, kSetKey, kRemoveKey, kRemoveSection } kind;
    std::basic_string<Char> section;  // sanitised name
    std::basic_string<Char> key;
    std::basic_string<Char> text;  // the section's lines, or the key's value
};

template <class Char>
bool IsBlankUnit(Char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The text of a line without its line end and surrounding blanks.
template <class Char>
std::basic_string_view<Char> TrimmedLine(std::basic_string_view<Char> line) {
    size_t begin = 0, end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || IsBlankUnit(line[end - 1]))) --end;
    while (begin < end && IsBlankUnit(line[begin])) ++begin;
    return line.substr(begin, end - begin);
}

template <class Char>
std::basic_string<Char> Folded(std::basic_string_view<Char> text) {
    std::basic_string<Char> folded(text);
    for (Char& c : folded) c = FoldLetter(c);
    return folded;
}

// The folded name of a section header, or empty when the line is none.
template <class Char>
std::basic_string<Char> HeaderName(std::basic_string_view<Char> line) {
    std::basic_string_view<Char> text = TrimmedLine(line);
    if (text.empty() || text[0] != '[') return {};
    size_t close = text.find(Char(']'));
    std::basic_string_view<Char> name = text.substr(1, close == text.npos ? text.npos : close - 1);
    return Folded(TrimmedLine(name));
}

// The folded key of an entry line, or empty for a blank line or a comment.
template <class Char>
std::basic_string<Char> EntryKey(std::basic_string_view<Char> line) {
    std::basic_string_view<Char> text = TrimmedLine(line);
    if (text.empty() || text[0] == ';' || text[0] == '[') return {};
    return Folded(TrimmedLine(text.substr(0, text.find(Char('=')))));
}

// The lines from one header to the next; the lines before the first header are a
// block without one, always the first. Keys are indexed on first use.
template <class Char>
struct IniBlock {
    std::vector<std::basic_string<Char>> lines;  // each with its line end, if it has one
    bool hasHeader = false;
    std::unordered_map<std::basic_string<Char>, size_t> keys;
    bool keysIndexed = false;
};

template <class Char>
class IniLines {
public:
    explicit IniLines(std::basic_string_view<Char> text) {
        blocks_.emplace_back();
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(Char('\n'), at);
            end = end == text.npos ? text.size() : end + 1;
            std::basic_string<Char> line(text.substr(at, end - at));
            const std::basic_string_view<Char> trimmed = TrimmedLine<Char>(line);
            if (!trimmed.empty() && trimmed[0] == '[') {
                blocks_.emplace_back();
                blocks_.back().hasHeader = true;
            }
            blocks_.back().lines.push_back(std::move(line));
            at = end;
        }
    }

    void Apply(const IniEdit<Char>& edit) {
        switch (edit.kind) {
        case IniEdit<Char>::kSectionText: ReplaceSection(edit.section, edit.text); break;
        case IniEdit<Char>::kSetKey: SetKey(edit.section, edit.key, &edit.text); break;
        case IniEdit<Char>::kRemoveKey: SetKey(edit.section, edit.key, nullptr); break;
        case IniEdit<Char>::kRemoveSection: {
            const size_t b = FindBlock(Folded<Char>(edit.section));
            if (b != kNoBlock) EraseBlock(b);
            break;
        }
        }
    }

    std::basic_string<Char> Text() const {
        std::basic_string<Char> text;
        for (const IniBlock<Char>& block : blocks_)
            for (const auto& line : block.lines) text += line;
        return text;
    }

private:
    static constexpr Char kOpen[1] = {'['};
    static constexpr size_t kNoBlock = size_t(-1);

    size_t FindBlock(const std::basic_string<Char>& folded) {
        if (!namesIndexed_) {
            names_.clear();
            for (size_t b = blocks_.size(); b-- > 0;)
                if (blocks_[b].hasHeader) names_[HeaderName<Char>(blocks_[b].lines[0])] = b;
            namesIndexed_ = true;
        }
        auto found = names_.find(folded);
        return found == names_.end() ? kNoBlock : found->second;
    }

    void EraseBlock(size_t b) {
        blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(b));
        namesIndexed_ = false;
    }

    // The engine's rewrite: the new lines first in the file, the first old section
    // of the name left out.
    // The file is read again as the next write would read it: lines before the old
    // first header now belong to the new section.
    void ReplaceSection(const std::basic_string<Char>& name, const std::basic_string<Char>& text) {
        const size_t b = FindBlock(Folded<Char>(name));
        if (b != kNoBlock) EraseBlock(b);
        *this = IniLines(text + Text());
    }

    // A profile write: the first entry of the key takes the value (keeping the key's
    // spelling in the file) or goes; a new key follows the section's last non-blank
    // line; a new section goes at the end of the file.
    void SetKey(const std::basic_string<Char>& section, const std::basic_string<Char>& key,
                const std::basic_string<Char>* value) {
        static constexpr Char kEquals[] = {'=', 0};
        static constexpr Char kLineEnd[] = {'\r', '\n', 0};
        static constexpr Char kClose[] = {']', 0};
        const std::basic_string<Char> folded = Folded<Char>(key);
        size_t b = FindBlock(Folded<Char>(section));
        if (b == kNoBlock) {
            if (value == nullptr) return;
            EndLastLine();
            blocks_.emplace_back();
            blocks_.back().hasHeader = true;
            blocks_.back().lines.push_back(std::basic_string<Char>(kOpen, 1) + section + kClose + kLineEnd);
            b = blocks_.size() - 1;
            namesIndexed_ = false;
        }
        IniBlock<Char>& block = blocks_[b];
        if (!block.keysIndexed) {
            block.keys.clear();
            for (size_t j = block.lines.size(); j-- > 1;) {
                std::basic_string<Char> name = EntryKey<Char>(block.lines[j]);
                if (!name.empty()) block.keys[name] = j;
            }
            block.keysIndexed = true;
        }
        auto found = block.keys.find(folded);
        if (found != block.keys.end()) {
            std::basic_string<Char>& line = block.lines[found->second];
            if (value == nullptr) {
                block.lines.erase(block.lines.begin() + static_cast<ptrdiff_t>(found->second));
                block.keysIndexed = false;
                return;
            }
            std::basic_string_view<Char> text = TrimmedLine<Char>(line);
            std::basic_string_view<Char> spelt = TrimmedLine(text.substr(0, text.find(Char('='))));
            line = std::basic_string<Char>(spelt) + kEquals + *value + kLineEnd;
            return;
        }
        if (value == nullptr) return;
        size_t after = block.lines.size();
        while (after > 1 && TrimmedLine<Char>(block.lines[after - 1]).empty()) --after;
        if (after > 0 && !EndsWithLineEnd(block.lines[after - 1])) block.lines[after - 1] += kLineEnd;
        block.lines.insert(block.lines.begin() + static_cast<ptrdiff_t>(after), key + kEquals + *value + kLineEnd);
        // Only blank lines moved: the index holds.
        block.keys[folded] = after;
    }

    static bool EndsWithLineEnd(const std::basic_string<Char>& line) { return !line.empty() && line.back() == '\n'; }

    // The file's last line gets a line end before anything is added behind it.
    void EndLastLine() {
        static constexpr Char kLineEnd[] = {'\r', '\n', 0};
        for (size_t b = blocks_.size(); b-- > 0;) {
            if (blocks_[b].lines.empty()) continue;
            if (!EndsWithLineEnd(blocks_[b].lines.back())) blocks_[b].lines.back() += kLineEnd;
            return;
        }
    }

    std::vector<IniBlock<Char>> blocks_;
    std::unordered_map<std::basic_string<Char>, size_t> names_;  // folded name -> first block
    bool namesIndexed_ = false;
};

// ---- the write batch ------------------------------------------------------------------

// A wide text in the ANSI code page or as UTF-16 units.
std::string InFile(std::u16string_view text, char) {
    return ToAnsi(std::u16string(text).c_str());
}
std::u16string InFile(std::u16string_view text, char16_t) {
    return std::u16string(text);
}

// What a batch keeps: the wide texts of each change, in order.
struct KeptEdit {
    IniEdit<char16_t>::Kind kind;
    std::u16string section, key, text;
    std::string ansiText;  // a section text as the engine built it
};

template <class Char>
std::basic_string<Char> ApplyEdits(std::basic_string_view<Char> old, const std::vector<KeptEdit>& edits) {
    IniLines<Char> lines(old);
    for (const KeptEdit& kept : edits) {
        IniEdit<Char> edit{static_cast<typename IniEdit<Char>::Kind>(kept.kind), InFile(kept.section, Char()),
                           InFile(kept.key, Char()), {}};
        if (kept.kind == IniEdit<char16_t>::kSectionText) {
            if constexpr (std::is_same_v<Char, char>) {
                edit.text = kept.ansiText;
            } else {
                const int length = static_cast<int>(kept.ansiText.size());
                const int units = length != 0 ? MultiByteToWideChar(CP_ACP, 0, kept.ansiText.data(), length, nullptr, 0) : 0;
                edit.text.resize(static_cast<size_t>(units > 0 ? units : 0));
                if (units > 0) MultiByteToWideChar(CP_ACP, 0, kept.ansiText.data(), length, edit.text.data(), units);
            }
        } else {
            edit.text = InFile(kept.text, Char());
        }
        lines.Apply(edit);
    }
    return lines.Text();
}

// Writes `bytes` into the existing file at `path` in place, for a folder that takes
// no new file; a failed write puts `old` back. 1 when written.
int WriteInPlace(SettingsContext* ctx, LPCWSTR path, const std::string& bytes, const std::string& old) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        SetStatus(ctx, GetLastError());
        return 0;
    }
    auto put = [&](const std::string& text) {
        return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && text.size() <= 0xFFFFFFFFu &&
               WriteAll(file, text.data(), static_cast<DWORD>(text.size())) && SetEndOfFile(file);
    };
    int written = put(bytes) && FlushFileBuffers(file) ? 1 : 0;
    if (!written) {
        SetStatus(ctx, GetLastError() != ERROR_SUCCESS ? GetLastError() : DWORD{ERROR_DISK_FULL});
        if (put(old)) FlushFileBuffers(file);
    }
    CloseHandle(file);
    return written;
}

// A temporary name beside `path` that no other writer, in this process or another,
// uses at the same time.
std::u16string TemporaryNameFor(LPCWSTR path) {
    static std::atomic<unsigned> counter{0};
    WCHAR suffix[32];
    wsprintfW(suffix, u".qvx~%x-%x", GetCurrentProcessId(), counter++);
    return std::u16string(path, static_cast<size_t>(wtext::Length(path))) + suffix;
}

// Rewrites the file at `path` with the changes applied in their order, through a
// temporary file beside it that replaces it, so a failure leaves the old file whole.
// The file's lock is held from the read to the replacement, so a write of the file
// made meanwhile in any process waits and then finds the rewrite's lines. The file
// keeps its attributes, owner and access list, and the new bytes are on the disk
// before they replace the old. Where the folder takes no new file, the file is
// written in place. A UTF-16LE file keeps its encoding; one that cannot be decoded
// is left untouched (ERROR_INVALID_DATA). 1 when rewritten.
int RewriteIniFile(SettingsContext* ctx, LPCWSTR path, const std::vector<KeptEdit>& edits) {
    struct Closer {
        HANDLE file;
        ~Closer() {
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        }
    };
    Closer locked{OpenToRead(path)};
    FileLock lock(locked.file, true);
    // Opened again under the lock: a rewrite that replaced the file before the lock
    // was had left the first handle on the old one.
    Closer current{locked.file != INVALID_HANDLE_VALUE ? OpenToRead(path) : INVALID_HANDLE_VALUE};
    const HANDLE file = current.file;
    const bool opened = file != INVALID_HANDLE_VALUE;
    DWORD oldLength = 0;
    char* old = opened ? ReadOpenFile(file, &oldLength) : nullptr;
    if (opened && old == nullptr) return 0;
    std::string bytes;
    if (old != nullptr && HasUtf16Mark(old, oldLength)) {
        std::u16string oldWide;
        if (!DecodeUtf16(old + 2, oldLength - 2, &oldWide)) {
            GlobalFree(old);
            SetStatus(ctx, ERROR_INVALID_DATA);
            return 0;
        }
        const std::u16string wide = ApplyEdits<char16_t>(oldWide, edits);
        bytes.assign(old, 2);
        bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    } else {
        bytes = ApplyEdits<char>(std::string_view(old != nullptr ? old : "", oldLength), edits);
    }
    const std::string oldBytes(old != nullptr ? old : "", oldLength);
    if (old != nullptr) GlobalFree(old);
    const bool same = opened && bytes == oldBytes;

    // A read-only file stays as it is, as it would when opened for writing.
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetStatus(ctx, ERROR_ACCESS_DENIED);
        return 0;
    }
    // Writes that change no line leave the file alone.
    if (same) return 1;
    const std::u16string temporary = TemporaryNameFor(path);
    HANDLE out = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED && opened) return WriteInPlace(ctx, path, bytes, oldBytes);
        SetStatus(ctx, error);
        return 0;
    }
    int written = bytes.size() > 0xFFFFFFFFu ? 0 : WriteAll(out, bytes.data(), static_cast<DWORD>(bytes.size()));
    if (!written) SetStatus(ctx, GetLastError() != ERROR_SUCCESS ? GetLastError() : DWORD{ERROR_DISK_FULL});
    CloseHandle(out);
    // The new bytes are on the disk before they replace old ones, and the replacement
    // before the answer; an empty file has nothing a crash could lose.
    const DWORD through = oldBytes.empty() ? 0 : DWORD{REPLACEFILE_WRITE_THROUGH};
    if (written && !ReplaceFileW(path, temporary.c_str(), nullptr, through, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        written = 0;
        if (error == ERROR_UNABLE_TO_REMOVE_REPLACED && opened) {
            // The file's owner cannot be given to a new file: it is written where it is.
            DeleteFileW(temporary.c_str());
            return WriteInPlace(ctx, path, bytes, oldBytes);
        }
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            written = MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING) ? 1 : 0;
        if (!written) SetStatus(ctx, error);
    }
    if (!written) DeleteFileW(temporary.c_str());
    return written;
}

// The changes a write batch of this thread keeps for its file.
struct PendingWrites {
    WCHAR path[MAX_PATH];
    SettingsContext* ctx;
    std::vector<KeptEdit> edits;
    int failed;  // a rewrite of the batch failed
};
thread_local PendingWrites* gPending = nullptr;
// The room of the last batch's list of changes, for this thread's next batch: a save
// keeps hundreds of keys, and growing the list anew for every save cost more than
// the keys.
thread_local std::vector<KeptEdit> gSpareEdits;

bool IsPendingPath(LPCWSTR path) {
    return gPending != nullptr && path != nullptr && wtext::EqualNoCase(gPending->path, path);
}

// Writes what the batch keeps; the batch goes on, empty. A rewrite that fails leaves
// its reason as the batch context's last file status, so the save the batch serves
// can tell its caller why.
int WritePending() {
    if (gPending->edits.empty()) return 1;
    const int written = RewriteIniFile(gPending->ctx, gPending->path, gPending->edits);
    gPending->edits.clear();
    if (!written) gPending->failed = 1;
    return written;
}

}  // namespace

IniWriteBatch::IniWriteBatch(SettingsContext* ctx, LPCWSTR path) {
    if (gPending != nullptr || !IsDrivePath(path) || wtext::Length(path) >= MAX_PATH) return;
    auto* pending = new PendingWrites{};
    wtext::Copy(pending->path, MAX_PATH, path);
    pending->ctx = ctx;
    pending->edits.swap(gSpareEdits);
    gPending = pending;
    holding_ = true;
}

IniWriteBatch::~IniWriteBatch() {
    Commit();
}

int IniWriteBatch::Commit() {
    if (!holding_) return 1;
    const int written = WritePending() && !gPending->failed ? 1 : 0;
    gPending->edits.clear();
    gSpareEdits.swap(gPending->edits);
    delete gPending;
    gPending = nullptr;
    holding_ = false;
    return written;
}

void FlushIniWriteBatch(LPCWSTR path) {
    if (IsPendingPath(path)) WritePending();
}

namespace {

bool IsAsciiText(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Whether a line of `text` past its first begins a section: a value that holds a
// line end makes a section text that does.
bool StartsAnotherSection(const std::string& text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        size_t next = at + 1;
        while (next < text.size() && IsBlankUnit(text[next])) ++next;
        if (next < text.size() && text[next] == '[') return true;
    }
    return false;
}

// Whether what this thread's batch keeps could change what its file holds under
// `section`: an edit of a section of that name in any letter case, one of a name
// past ASCII (the file's code page may spell two such names alike), or a section
// text with a second header line.
bool PendingEditsReach(LPCWSTR section) {
    std::u16string wanted(section, static_cast<size_t>(wtext::Length(section)));
    SanitiseSectionName(wanted.data());
    const std::u16string name = Folded(TrimmedLine(std::u16string_view(wanted.c_str())));
    if (!IsAsciiText(name)) return true;
    for (const KeptEdit& edit : gPending->edits) {
        const std::u16string other = Folded(TrimmedLine(std::u16string_view(edit.section)));
        if (other == name || !IsAsciiText(other)) return true;
        if (edit.kind == IniEdit<char16_t>::kSectionText && StartsAnotherSection(edit.ansiText)) return true;
    }
    return false;
}

}  // namespace

void FlushIniWriteBatchOfSection(LPCWSTR path, LPCWSTR section) {
    if (!IsPendingPath(path)) return;
    if (section == nullptr || PendingEditsReach(section)) WritePending();
}

char* LoadIniTextForSection(LPCWSTR path, LPCWSTR section) {
    if (!IsDrivePath(path)) return nullptr;
    if (gHeld.path[0] != 0 && wtext::EqualNoCase(gHeld.path, path)) return LoadIniText(path);
    FlushIniWriteBatchOfSection(path, section);
    return ReadIniTextFile(path);
}

bool KeepBatchedIniWrite(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path) {
    if (!IsPendingPath(path) || section == nullptr) return false;
    KeptEdit edit{};
    edit.kind = key == nullptr ? IniEdit<char16_t>::kRemoveSection
                : value == nullptr ? IniEdit<char16_t>::kRemoveKey : IniEdit<char16_t>::kSetKey;
    edit.section = TrimmedLine(std::u16string_view(section));
    if (key != nullptr) edit.key = TrimmedLine(std::u16string_view(key));
    if (value != nullptr) edit.text = value;
    // A key the profile functions would refuse or read otherwise goes to them.
    // A write whose lines the profile functions would read otherwise goes to them,
    // after what the batch kept.
    if (edit.section.empty() || (key != nullptr && (edit.key.empty() || edit.key[0] == u'[' || edit.key[0] == u';' ||
                                                    edit.key.find(u'=') != std::u16string::npos)) ||
        edit.section.find_first_of(u"\r\n") != std::u16string::npos ||
        edit.key.find_first_of(u"\r\n") != std::u16string::npos || edit.text.find_first_of(u"\r\n") != std::u16string::npos) {
        WritePending();
        return false;
    }
    gPending->edits.push_back(std::move(edit));
    return true;
}

int WriteIniTextSection(SettingsContext* ctx, LPCWSTR path, LPCWSTR section, const char* text, DWORD length) {
    if (path == nullptr || section == nullptr || text == nullptr || !IsDrivePath(path)) return 0;
    KeptEdit edit{};
    edit.kind = IniEdit<char16_t>::kSectionText;
    edit.section = std::u16string(section, static_cast<size_t>(wtext::Length(section)));
    SanitiseSectionName(edit.section.data());
    edit.ansiText.assign(text, length);
    if (IsPendingPath(path)) {
        gPending->edits.push_back(std::move(edit));
        return 1;
    }
    return RewriteIniFile(ctx, path, {std::move(edit)});
}

const char* FindSectionSpan(const char* section, const char* text, DWORD length, DWORD* span) {
    if (span != nullptr) *span = 0;
    if (section == nullptr || text == nullptr) return nullptr;
    DWORD found = 0;
    const DWORD start = FindSpanIn(text, length, section, std::strlen(section), &found);
    if (start >= length) return nullptr;
    if (span != nullptr) *span = found;
    return text + start;
}

const char* NextTextLine(const char* text, DWORD* count) {
    if (text == nullptr) return nullptr;
    const char* p = text;
    while (*p != 0 && *p != '\n') ++p;
    ++p;  // past the "\n", or past the terminating zero at the end of the text
    if (count != nullptr) *count = static_cast<DWORD>(p - text);
    return p;
}

const char* SkipToNextLine(const char* text) {
    if (text == nullptr) return nullptr;
    const char* p = text;
    while (*p != 0 && *p != '\n') ++p;
    return *p == '\n' ? p + 1 : p;
}
