// The INI text engine: whole-file loads, section search, circular key lookup with a
// caller's cursor, section building in a growing buffer, and the rewrite of one
// section. The engine keeps no state; texts, buffers and cursors are the caller's.

#include "core/store/ini_text.h"

#include <cstring>
#include <string>

#include "core/settings/field_helpers.h"
#include "core/settings/settings_context.h"
#include "core/settings/text_buffers.h"
#include "core/settings/wide_text_ops.h"
#include "core/store/file_helpers.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"

namespace {

char FoldAnsi(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// 1 when the `length` bytes at `text` equal `name` without regard to letter case.
int EqualAnsiNoCase(const char* text, const char* name, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (FoldAnsi(text[i]) != FoldAnsi(name[i])) return 0;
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

// The start of the line after the one at `i`, within `length` bytes.
DWORD NextLineWithin(const char* text, DWORD i, DWORD length) {
    while (i < length && text[i] != '\n') ++i;
    return i < length ? i + 1 : length;
}

// 1 when the line at `line` (within `end`) is the header of section `name`.
int IsSectionHeader(const char* line, const char* end, const char* name, size_t nameLength) {
    if (line >= end || line[0] != '[') return 0;
    if (static_cast<size_t>(end - line) < nameLength + 2) return 0;
    return EqualAnsiNoCase(line + 1, name, nameLength) && line[1 + nameLength] == ']' ? 1 : 0;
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

char* LoadIniText(LPCWSTR path) {
    if (!IsDrivePath(path)) return nullptr;
    // OPEN_ALWAYS: a missing file is created empty and reads as an empty text.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    char* text = nullptr;
    if (size != INVALID_FILE_SIZE && high == 0 && size < 0xFFFFFFFFu) {
        text = static_cast<char*>(AllocZeroedBuffer(static_cast<SIZE_T>(size) + 1));
        if (text != nullptr && ReadFileBytes(file, text, size) != static_cast<int>(size)) {
            GlobalFree(text);
            text = nullptr;
        }
    }
    CloseHandle(file);
    return text;
}

int FreeIniText(char* text) {
    if (text != nullptr) GlobalFree(text);
    return 1;
}

const char* FindIniTextSection(LPCWSTR section, const char* text) {
    if (text == nullptr || section == nullptr) return nullptr;
    std::string name = SectionToAnsi(section);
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
    std::string name = ToAnsi(key);
    if (name.empty()) return UseDefault(defaultValue, destination, capacity);
    const char* start = body + *cursor;
    const char* p = start;
    bool firstPass = true;
    for (;;) {
        if (*p == '[' || *p == 0) {
            if (!firstPass) {
                *cursor = 0;
                break;
            }
            firstPass = false;
            p = body;
        }
        if (!firstPass && p == start) break;  // once round: the key is not in the section
        if (*p == '[' || *p == 0) continue;
        if (EqualAnsiNoCase(p, name.c_str(), name.size()) && p[name.size()] == '=') {
            const char* value = p + name.size() + 1;
            auto* scratch = static_cast<char*>(AllocZeroedBuffer(capacity));
            if (scratch == nullptr) break;
            DWORD copied = 0;
            while (copied + 1 < capacity && value[copied] != 0 && value[copied] != '\r' && value[copied] != '\n') {
                scratch[copied] = value[copied];
                ++copied;
            }
            AnsiToWide(destination, scratch, static_cast<int>(capacity));
            GlobalFree(scratch);
            *cursor = static_cast<DWORD>(SkipToNextLine(value + copied) - body);
            return static_cast<DWORD>(wtext::Length(destination));
        }
        p = SkipToNextLine(p);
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

int WriteIniTextSection(SettingsContext* ctx, LPCWSTR path, LPCWSTR section, const char* text, DWORD length) {
    if (path == nullptr || section == nullptr || text == nullptr || !IsDrivePath(path)) return 0;
    std::string name = SectionToAnsi(section);

    // The old text, without a terminating zero; a missing file has none.
    char* old = nullptr;
    DWORD oldLength = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD high = 0;
        oldLength = GetFileSize(file, &high);
        bool read = oldLength != INVALID_FILE_SIZE && high == 0;
        if (read) {
            old = static_cast<char*>(AllocZeroedBuffer(static_cast<SIZE_T>(oldLength) + 1));
            read = old != nullptr && ReadFileBytes(file, old, oldLength) == static_cast<int>(oldLength);
        }
        CloseHandle(file);
        if (!read) {
            if (old != nullptr) GlobalFree(old);
            return 0;
        }
    }
    DWORD span = 0;
    const char* start = old != nullptr ? FindSectionSpan(name.c_str(), old, oldLength, &span) : nullptr;

    // A read-only file stays as it is, as it would when opened for writing.
    DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        if (old != nullptr) GlobalFree(old);
        SetStatus(ctx, ERROR_ACCESS_DENIED);
        return 0;
    }

    // The new file is written beside the old one and renamed into place, so a failed
    // write never leaves a cut file that loses the other sections.
    std::u16string temporary(path, static_cast<size_t>(wtext::Length(path)));
    temporary += u".qvx~";
    HANDLE out = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        SetStatus(ctx, GetLastError());
        if (old != nullptr) GlobalFree(old);
        return 0;
    }
    DWORD before = start != nullptr ? static_cast<DWORD>(start - old) : oldLength;
    int written = WriteAll(out, text, length) && WriteAll(out, old, before);
    if (written && start != nullptr) written = WriteAll(out, start + span, oldLength - before - span);
    if (written) written = FlushFileBuffers(out) ? 1 : 0;
    CloseHandle(out);
    if (old != nullptr) GlobalFree(old);
    if (written && !MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
        SetStatus(ctx, GetLastError());
        written = 0;
    }
    if (!written) DeleteFileW(temporary.c_str());
    return written;
}

const char* FindSectionSpan(const char* section, const char* text, DWORD length, DWORD* span) {
    if (span != nullptr) *span = 0;
    if (section == nullptr || text == nullptr) return nullptr;
    size_t nameLength = std::strlen(section);
    const char* end = text + length;
    for (DWORD i = 0; i < length; i = NextLineWithin(text, i, length)) {
        if (!IsSectionHeader(text + i, end, section, nameLength)) continue;
        DWORD j = NextLineWithin(text, i, length);
        while (j < length && text[j] != '[') j = NextLineWithin(text, j, length);
        if (span != nullptr) *span = j - i;
        return text + i;
    }
    return nullptr;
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
