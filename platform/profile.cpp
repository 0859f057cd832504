// Profile (INI) functions of the stand-in. Each file parsed is kept, keyed by its
// host path, and used again only while the file is the one that was read: same
// identity, size and change times, and, when the file changed within the clock tick
// of the read, the same bytes; so writes of other processes and of the driver's own
// INI text engine are always seen. A change rewrites the file through a temporary
// file beside it and a rename before the call returns, so a reader never sees half
// a file; lines the change does not touch keep their spelling. Files are read as
// UTF-16 when they start with the UTF-16LE byte-order mark, else in the ANSI code
// page, and written back in the encoding they had (new files in ANSI), with CRLF
// line ends.

#include "platform/profile.h"

#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/codepage.h"
#include "platform/machine.h"
#include "platform/unicode.h"
#include "platform/wide_text.h"

namespace {

// ---- the file as lines ----------------------------------------------------------

enum class LineKind { Blank, Comment, Header, Entry };

struct Line {
    std::u16string raw;  // as in the file, without its line end
    LineKind kind = LineKind::Blank;
    std::u16string name;  // section name of a header, key of an entry (trimmed)
    bool hasValue = false;
    std::u16string value;  // trimmed
    std::string bytes;  // raw and CRLF in the file's encoding; empty until first written
};

struct IniFile {
    bool exists = false;
    bool utf16 = false;
    std::vector<Line> lines;
};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

std::u16string Trim(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return std::u16string(text.substr(begin, end - begin));
}

std::u16string TrimEnd(std::u16string text) {
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
    return text;
}

Line ParseLine(std::u16string raw) {
    Line line;
    std::u16string text = Trim(raw);
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (text[0] == u'[') {
        line.kind = LineKind::Header;
        size_t close = text.find(u']');
        line.name = Trim(std::u16string_view(text).substr(1, close == std::u16string::npos ? text.npos : close - 1));
    } else if (text[0] == u';') {
        line.kind = LineKind::Comment;
    } else {
        line.kind = LineKind::Entry;
        size_t equals = text.find(u'=');
        line.name = Trim(std::u16string_view(text).substr(0, equals));
        if (equals != std::u16string::npos) {
            line.hasValue = true;
            line.value = Trim(std::u16string_view(text).substr(equals + 1));
        }
    }
    line.raw = std::move(raw);
    return line;
}


bool MapFile(LPCWSTR fileName, std::string* host) {
    return fileName != nullptr && fileName[0] != 0 && QvexMapPath(fileName, host);
}

// Reads the whole file behind `fd` into `bytes`; false on a read error.
bool ReadAll(int fd, std::string* bytes) {
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        bytes->append(chunk, size_t(got));
    }
}

// The lines of a file's bytes.
IniFile ParseIni(const std::string& bytes) {
    IniFile file;
    file.exists = true;
    std::u16string text;
    if (bytes.size() >= 2 && BYTE(bytes[0]) == 0xFF && BYTE(bytes[1]) == 0xFE) {
        file.utf16 = true;
        text.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(BYTE(bytes[i]) | BYTE(bytes[i + 1]) << 8));
    } else {
        text = QvexAnsiToWideString(bytes.data(), bytes.size());
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string raw = text.substr(start, end - start);
        if (!raw.empty() && raw.back() == u'\r') raw.pop_back();
        file.lines.push_back(ParseLine(std::move(raw)));
        start = end + 1;
    }
    return file;
}

// The bytes of one line with its CRLF in the file's encoding.
std::string EncodeLine(const std::u16string& raw, bool utf16) {
    std::u16string text = raw + u"\r\n";
    if (!utf16) return QvexWideToAnsiString(text);
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

// The file's bytes; lines not yet encoded are encoded on the way and keep it.
std::string Serialise(IniFile& file) {
    std::string bytes = file.utf16 ? "\xFF\xFE" : "";
    size_t total = bytes.size();
    for (Line& line : file.lines) {
        if (line.bytes.empty()) line.bytes = EncodeLine(line.raw, file.utf16);
        total += line.bytes.size();
    }
    bytes.reserve(total);
    for (const Line& line : file.lines) bytes += line.bytes;
    return bytes;
}

// ---- the kept files ----------------------------------------------------------------

// A parsed file as last read or written, with what identifies that version.
struct KeptFile {
    QvexHostFileVersion version;
    UINT codePage = 0;  // the ANSI page the lines were decoded with
    std::string bytes;
    IniFile file;
};

struct KeptFiles {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<KeptFile>> files;
};

// Enough for every INI file a test or a print session touches; past it the kept
// files are dropped and read again as needed.
constexpr size_t kKeptFileLimit = 256;

KeptFiles& Kept() {
    static auto* kept = new KeptFiles();
    return *kept;
}

void Keep(const std::string& host, std::shared_ptr<KeptFile> kept) {
    KeptFiles& all = Kept();
    std::lock_guard<std::mutex> guard(all.lock);
    if (all.files.size() >= kKeptFileLimit && all.files.count(host) == 0) all.files.clear();
    all.files[host] = std::move(kept);
}

// Removes the entry of `host` from the table (whose lock the caller holds) and
// answers it for editing: itself when no reader holds it, else a copy.
std::shared_ptr<KeptFile> TakeOut(KeptFiles& all, const std::string& host) {
    auto found = all.files.find(host);
    if (found == all.files.end()) return nullptr;
    std::shared_ptr<KeptFile> kept = std::move(found->second);
    all.files.erase(found);
    if (kept.use_count() == 1) return kept;
    return std::make_shared<KeptFile>(*kept);
}

// The file at host path `host` as it is now: the kept parse when it is still that
// version, else read and parsed afresh and kept. A missing or unreadable file reads
// as empty. Kept entries are shared by readers and never edited while in the
// table; with `take` the entry leaves the table for the caller, which holds the
// change lock, to edit and keep again.
std::shared_ptr<KeptFile> LoadIni(const std::string& host, bool take = false) {
    KeptFiles& all = Kept();
    const UINT codePage = GetACP();
    struct stat info;
    const bool present = stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    std::shared_ptr<KeptFile> kept;
    {
        std::lock_guard<std::mutex> guard(all.lock);
        auto found = all.files.find(host);
        if (found != all.files.end() && (!present || found->second->codePage != codePage)) {
            all.files.erase(found);
        } else if (found != all.files.end()) {
            if (QvexIsKeptVersion(found->second->version, info))
                return take ? TakeOut(all, host) : found->second;
            kept = found->second;
        }
    }
    if (!present) return std::make_shared<KeptFile>();

    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::make_shared<KeptFile>();
    std::string bytes;
    const bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ReadAll(fd, &bytes);
    close(fd);
    if (!read) return std::make_shared<KeptFile>();
    if (kept != nullptr) {
        // Same bytes as kept: the lines stand, only the version is noted again.
        std::lock_guard<std::mutex> guard(all.lock);
        auto found = all.files.find(host);
        if (found != all.files.end() && found->second == kept && kept->bytes == bytes) {
            kept->version = QvexVersionOf(info);
            kept.reset();
            return take ? TakeOut(all, host) : found->second;
        }
    }
    auto fresh = std::make_shared<KeptFile>();
    fresh->codePage = codePage;
    fresh->file = ParseIni(bytes);
    fresh->bytes = std::move(bytes);
    fresh->version = QvexVersionOf(info);
    if (!take) Keep(host, fresh);
    return fresh;
}

DWORD ErrorOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_ACCESS_DENIED;
    }
}

// Serialises changes of INI files, with one lock file under the root for them all.
struct IniFiles {
    static std::string LockFile() {
        std::string root = QvexGetMachineRoot();
        return root.empty() ? std::string() : root + "/.qvex/profile.lock";
    }
};
using ChangeLock = QvexStoreChangeLock<IniFiles>;

// Loads the file for a change, lets `change` edit its lines, and writes it back
// with one write of the new file. `change` answers false when it changed nothing,
// and the file is then left alone.
template <typename Change>
BOOL ChangeIni(LPCWSTR fileName, Change change) {
    std::string host;
    if (!MapFile(fileName, &host)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    ChangeLock lock;
    struct stat old;
    bool exists = stat(host.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!exists) {
        struct stat folder;
        std::string parent = host.substr(0, host.rfind('/'));
        if (stat(parent.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
    }
    // The kept entry is taken out while it is edited; a change that is refused or
    // fails is not kept, and the next call reads the file again.
    std::shared_ptr<KeptFile> kept = LoadIni(host, true);
    if (!kept->file.exists) kept->codePage = GetACP();
    if (!change(kept->file)) {
        if (kept->file.exists) Keep(host, kept);
        return TRUE;
    }
    if (exists && (old.st_mode & S_IWUSR) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string bytes = Serialise(kept->file);
    if (!QvexReplaceHostFile(host, bytes, exists ? old.st_mode & 07777 : 0666)) {
        SetLastError(ErrorOfErrno(errno));
        return FALSE;
    }
    struct stat info;
    if (stat(host.c_str(), &info) != 0) return TRUE;
    kept->file.exists = true;
    kept->bytes = std::move(bytes);
    kept->version = QvexVersionOf(info);
    Keep(host, kept);
    return TRUE;
}

// ---- finding sections and keys --------------------------------------------------

struct Span {
    size_t header = 0, end = 0;  // the header line and the line after the section
    bool found = false;
};

// The first section named `name` (compared without regard to case).
Span FindSection(const IniFile& file, const std::u16string& name) {
    Span span;
    for (size_t i = 0; i < file.lines.size(); ++i) {
        if (span.found && file.lines[i].kind == LineKind::Header) {
            span.end = i;
            return span;
        }
        if (!span.found && file.lines[i].kind == LineKind::Header && QvexNamesEqual(file.lines[i].name, name)) {
            span.found = true;
            span.header = i;
        }
    }
    span.end = file.lines.size();
    return span;
}

// The line of entry `key` inside `span`, or the section's end.
size_t FindKey(const IniFile& file, const Span& span, const std::u16string& key) {
    for (size_t i = span.header + 1; i < span.end; ++i) {
        const Line& line = file.lines[i];
        if (line.kind == LineKind::Entry && !line.name.empty() && QvexNamesEqual(line.name, key)) return i;
    }
    return span.end;
}

std::u16string TextOf(LPCWSTR text) {
    return std::u16string(text, widetext::Length(text));
}

std::u16string WithoutQuotes(const std::u16string& value) {
    if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

// What a read asks for, found in the file: one text or a list of texts.
struct Answer {
    bool isList = false;
    std::u16string text;
    std::vector<std::u16string> list;
};

Answer ReadProfile(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR fileName) {
    Answer answer;
    std::string host;
    std::shared_ptr<KeptFile> kept = MapFile(fileName, &host) ? LoadIni(host) : std::make_shared<KeptFile>();
    const IniFile& file = kept->file;
    const DWORD missing = ERROR_FILE_NOT_FOUND;
    SetLastError(ERROR_SUCCESS);
    if (section == nullptr) {
        answer.isList = true;
        for (const Line& line : file.lines)
            if (line.kind == LineKind::Header) answer.list.push_back(line.name);
        if (!file.exists) SetLastError(missing);
        return answer;
    }
    Span span = FindSection(file, Trim(TextOf(section)));
    if (key == nullptr) {
        answer.isList = true;
        for (size_t i = span.header + 1; span.found && i < span.end; ++i)
            if (file.lines[i].kind == LineKind::Entry && !file.lines[i].name.empty())
                answer.list.push_back(file.lines[i].name);
        if (!span.found) SetLastError(missing);
        return answer;
    }
    size_t at = span.found ? FindKey(file, span, Trim(TextOf(key))) : span.end;
    if (span.found && at < span.end && file.lines[at].hasValue) {
        answer.text = WithoutQuotes(file.lines[at].value);
    } else {
        answer.text = defaultValue ? TrimEnd(TextOf(defaultValue)) : std::u16string();
        SetLastError(missing);
    }
    return answer;
}

std::vector<std::u16string> ReadSection(LPCWSTR section, LPCWSTR fileName) {
    std::vector<std::u16string> lines;
    std::string host;
    std::shared_ptr<KeptFile> kept = MapFile(fileName, &host) ? LoadIni(host) : std::make_shared<KeptFile>();
    const IniFile& file = kept->file;
    Span span = section ? FindSection(file, Trim(TextOf(section))) : Span{};
    for (size_t i = span.header + 1; span.found && i < span.end; ++i) {
        const Line& line = file.lines[i];
        if (line.kind == LineKind::Entry) lines.push_back(line.hasValue ? line.name + u"=" + line.value : line.name);
    }
    SetLastError(span.found ? ERROR_SUCCESS : DWORD{ERROR_FILE_NOT_FOUND});
    return lines;
}

// ---- answers in the caller's buffer ---------------------------------------------

// Copies `text` into `buffer` of `size` units, cut to size - 1.
template <typename Char>
DWORD PutText(const std::basic_string<Char>& text, size_t cut, Char* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    if (text.size() < size) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
        buffer[text.size()] = 0;
        return DWORD(text.size());
    }
    std::memcpy(buffer, text.data(), cut * sizeof(Char));
    buffer[cut] = 0;
    SetLastError(ERROR_MORE_DATA);
    return DWORD(cut);
}

// Copies the texts of `items` as a double-NUL list, cut to size - 2 with both
// terminators in the last two units.
template <typename Char>
DWORD PutList(const std::basic_string<Char>& joined, size_t cut, Char* buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return 0;
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    if (joined.size() + 1 <= size) {
        std::memcpy(buffer, joined.data(), joined.size() * sizeof(Char));
        buffer[joined.size()] = 0;
        if (joined.empty()) buffer[1] = 0;
        return DWORD(joined.size());
    }
    std::memcpy(buffer, joined.data(), cut * sizeof(Char));
    for (size_t i = cut; i < size; ++i) buffer[i] = 0;
    SetLastError(ERROR_MORE_DATA);
    return size - 2;
}

template <typename Char>
std::basic_string<Char> Join(const std::vector<std::basic_string<Char>>& items) {
    std::basic_string<Char> joined;
    for (const auto& item : items) {
        joined += item;
        joined.push_back(Char(0));
    }
    return joined;
}

// The longest prefix of `bytes` not above `limit` that does not split a
// double-byte character of the ANSI page.
size_t AnsiCut(const std::string& bytes, size_t limit) {
    size_t at = 0;
    while (at < bytes.size()) {
        size_t step = IsDBCSLeadByte(BYTE(bytes[at])) && at + 1 < bytes.size() ? 2 : 1;
        if (at + step > limit) break;
        at += step;
    }
    return at;
}

DWORD PutWide(const Answer& answer, LPWSTR buffer, DWORD size) {
    if (!answer.isList) return PutText(answer.text, size ? size - 1 : 0, buffer, size);
    return PutList(Join(answer.list), size >= 2 ? size - 2 : 0, buffer, size);
}

DWORD PutAnsi(const Answer& answer, LPSTR buffer, DWORD size) {
    if (!answer.isList) {
        std::string text = QvexWideToAnsiString(answer.text);
        return PutText(text, size ? AnsiCut(text, size - 1) : 0, buffer, size);
    }
    std::vector<std::string> items;
    for (const auto& item : answer.list) items.push_back(QvexWideToAnsiString(item));
    std::string joined = Join(items);
    return PutList(joined, size >= 2 ? AnsiCut(joined, size - 2) : 0, buffer, size);
}

// An ANSI argument in UTF-16, null kept as null.
class Wide {
public:
    explicit Wide(LPCSTR text) : present_(text != nullptr) {
        if (present_) text_ = QvexAnsiToWideString(text, std::strlen(text));
    }
    LPCWSTR get() const { return present_ ? text_.c_str() : nullptr; }

private:
    bool present_;
    std::u16string text_;
};

UINT ParseProfileInt(const std::u16string& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
    uint32_t value = 0;
    if (at + 1 < text.size() && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X')) {
        for (at += 2; at < text.size(); ++at) {
            char16_t c = text[at];
            int digit = c >= u'0' && c <= u'9' ? c - u'0'
                        : c >= u'a' && c <= u'f' ? c - u'a' + 10
                        : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : -1;
            if (digit < 0) break;
            value = value * 16 + uint32_t(digit);
        }
    } else {
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) value = value * 10 + (text[at] - u'0');
    }
    return negative ? 0u - value : value;
}

// Splits a double-NUL list into its texts.
template <typename Char>
std::vector<std::basic_string<Char>> SplitList(const Char* list) {
    std::vector<std::basic_string<Char>> items;
    while (list[0] != 0) {
        std::basic_string<Char> item(list);
        list += item.size() + 1;
        items.push_back(std::move(item));
    }
    return items;
}

BOOL WriteSection(LPCWSTR section, const std::vector<std::u16string>* lines, LPCWSTR fileName) {
    if (section == nullptr) {
        if (lines == nullptr) return TRUE;  // a flush: every change is already in the file
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = Trim(TextOf(section));
    return ChangeIni(fileName, [&](IniFile& file) {
        Span span = FindSection(file, name);
        if (lines == nullptr) {
            if (!span.found) return false;
            file.lines.erase(file.lines.begin() + ptrdiff_t(span.header), file.lines.begin() + ptrdiff_t(span.end));
            return true;
        }
        std::vector<Line> body;
        for (const auto& text : *lines) body.push_back(ParseLine(text));
        if (!span.found) {
            file.lines.push_back(ParseLine(u"[" + name + u"]"));
            file.lines.insert(file.lines.end(), body.begin(), body.end());
        } else {
            bool same = span.end - span.header - 1 == body.size();
            for (size_t i = 0; same && i < body.size(); ++i) same = file.lines[span.header + 1 + i].raw == body[i].raw;
            if (same) return false;
            auto first = file.lines.begin() + ptrdiff_t(span.header + 1);
            file.lines.erase(first, file.lines.begin() + ptrdiff_t(span.end));
            file.lines.insert(file.lines.begin() + ptrdiff_t(span.header + 1), body.begin(), body.end());
        }
        return true;
    });
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
    Answer answer = ReadProfile(section, key, defaultValue, fileName);
    DWORD error = GetLastError();
    DWORD result = PutWide(answer, buffer, size);
    if (GetLastError() != ERROR_MORE_DATA) SetLastError(error);
    return result;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
    Wide wideSection(section), wideKey(key), wideDefault(defaultValue), wideFile(fileName);
    Answer answer = ReadProfile(wideSection.get(), wideKey.get(), wideDefault.get(), wideFile.get());
    DWORD error = GetLastError();
    DWORD result = PutAnsi(answer, buffer, size);
    if (GetLastError() != ERROR_MORE_DATA) SetLastError(error);
    return result;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    if (section == nullptr || key == nullptr) return UINT(defaultValue);
    Answer answer = ReadProfile(section, key, u"", fileName);
    if (answer.text.empty()) return UINT(defaultValue);
    return ParseProfileInt(answer.text);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    Wide wideSection(section), wideKey(key), wideFile(fileName);
    return GetPrivateProfileIntW(wideSection.get(), wideKey.get(), defaultValue, wideFile.get());
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
    if (section == nullptr) {
        if (key == nullptr && value == nullptr) return TRUE;  // a flush: every change is already in the file
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (key == nullptr) return WriteSection(section, nullptr, fileName);
    std::u16string sectionName = Trim(TextOf(section)), keyName = Trim(TextOf(key));
    return ChangeIni(fileName, [&](IniFile& file) {
        Span span = FindSection(file, sectionName);
        size_t at = span.found ? FindKey(file, span, keyName) : span.end;
        bool keyFound = span.found && at < span.end;
        if (value == nullptr) {
            if (!keyFound) return false;
            file.lines.erase(file.lines.begin() + ptrdiff_t(at));
            return true;
        }
        if (keyFound) {
            // The key keeps the spelling it has in the file.
            std::u16string raw = file.lines[at].name + u"=" + TextOf(value);
            if (raw == file.lines[at].raw) return false;
            file.lines[at] = ParseLine(std::move(raw));
            return true;
        }
        Line line = ParseLine(keyName + u"=" + TextOf(value));
        if (!span.found) {
            file.lines.push_back(ParseLine(u"[" + sectionName + u"]"));
            file.lines.push_back(std::move(line));
            return true;
        }
        // A new key goes after the section's last non-blank line.
        size_t after = span.end;
        while (after > span.header + 1 && file.lines[after - 1].kind == LineKind::Blank) --after;
        file.lines.insert(file.lines.begin() + ptrdiff_t(after), std::move(line));
        return true;
    });
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    Wide wideSection(section), wideKey(key), wideValue(value), wideFile(fileName);
    return WritePrivateProfileStringW(wideSection.get(), wideKey.get(), wideValue.get(), wideFile.get());
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    Answer answer;
    answer.isList = true;
    answer.list = ReadSection(section, fileName);
    DWORD error = GetLastError();
    DWORD result = PutWide(answer, buffer, size);
    if (GetLastError() != ERROR_MORE_DATA) SetLastError(error);
    return result;
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
    Wide wideSection(section), wideFile(fileName);
    Answer answer;
    answer.isList = true;
    answer.list = ReadSection(wideSection.get(), wideFile.get());
    DWORD error = GetLastError();
    DWORD result = PutAnsi(answer, buffer, size);
    if (GetLastError() != ERROR_MORE_DATA) SetLastError(error);
    return result;
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName) {
    if (lines == nullptr) return WriteSection(section, nullptr, fileName);
    std::vector<std::u16string> items = SplitList(lines);
    return WriteSection(section, &items, fileName);
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName) {
    Wide wideSection(section), wideFile(fileName);
    if (lines == nullptr) return WriteSection(wideSection.get(), nullptr, wideFile.get());
    std::vector<std::u16string> items;
    for (const std::string& item : SplitList(lines)) items.push_back(QvexAnsiToWideString(item.data(), item.size()));
    return WriteSection(wideSection.get(), &items, wideFile.get());
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, fileName);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName) {
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, size, fileName);
}

void QvexResetProfiles() {
    KeptFiles& all = Kept();
    std::lock_guard<std::mutex> guard(all.lock);
    all.files.clear();
}
