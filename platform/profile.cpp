// Profile (INI) functions of the stand-in. Each file parsed is kept, keyed by its
// host path, and used again only while the file is the one that was read: same
// identity, size and change times, and, when the file changed within the clock tick
// of the read, the same bytes; so writes of other processes and of the driver's own
// INI text engine are always seen. A version the stand-in wrote itself carries
// times no later write leaves (QvexSettleOwnWrite) and needs no look at the bytes.
// A file whose Windows path spells its host path is kept open, and one look at
// that path tells whether it still names the file; so is one the mapping finds
// under another spelling (a folder named in another letter case), which also
// needs one look at each folder the other spelling was found in. A change is written into the file before the
// call returns, in place and from the first byte it touches on, so that a key added
// to a large file costs the key, not the file. A change holds the file's own lock
// (QvexStoredFileLock), which the driver's INI text engine takes too, from its read
// of the file to its write; readers that go to the disk hold it shared, so none
// sees half a change. Every line a change does not touch
// keeps its bytes, line end included. Files are read as UTF-16 when they start with
// the UTF-16LE byte-order mark, else in the ANSI code page, and written back in the
// encoding they had (new files in ANSI); new lines end in CRLF. Names are looked for
// as the file spells them, and what is kept of a file after a change is what the
// file then holds, also where the ANSI page spells a character with a stand-in.

#include "platform/profile.h"

#include "platform/file_security.h"
#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/allocation_scope.h"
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
    std::u16string folded;  // the name case-folded, for comparisons
    bool hasValue = false;
    std::u16string value;  // trimmed
    std::string bytes;  // the line as in the file, with its line end when it has one
};

constexpr size_t kNone = size_t(-1);

// The lines from one header to the next. The lines before the first header are a
// section without a header, always the first. The names of the entries are
// indexed on first use; an edit that moves indexed lines drops the index.
struct Section {
    bool hasHeader = false;
    std::vector<Line> lines;  // lines[0] is the header when there is one
    std::unordered_map<std::u16string, size_t> keys;  // folded key -> first entry
    bool keysIndexed = false;
};

struct IniFile {
    bool exists = false;
    bool utf16 = false;
    std::vector<Section> sections = std::vector<Section>(1);
    std::string tail;  // a UTF-16 file's last byte when it is no whole unit
    std::unordered_map<std::u16string, size_t> names;  // folded name -> first section
    bool namesIndexed = false;
    size_t changedFrom = kNone;  // offset of the first byte a change touched
    size_t changedSection = 0, changedLine = 0;  // and the line that starts there now
    size_t size = 0;  // the bytes in the file, while no change is under way
    bool sizeKnown = false;
    // A change wrote a line that reads back otherwise than it was given: the lines
    // are parsed again from the bytes written.
    bool readsBackOtherwise = false;
};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

std::u16string_view TrimmedView(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::u16string Trim(std::u16string_view text) {
    return std::u16string(TrimmedView(text));
}

std::u16string Folded(const std::u16string& name) {
    std::u16string folded(name);
    for (char16_t& c : folded) c = QvexFoldCase(c);
    return folded;
}

Line ParseLine(std::u16string raw) {
    Line line;
    // A view into `raw`, which moves into the line only once its parts are taken.
    const std::u16string_view text = TrimmedView(raw);
    if (text.empty()) {
        line.kind = LineKind::Blank;
    } else if (text[0] == u'[') {
        line.kind = LineKind::Header;
        size_t close = text.find(u']');
        line.name = Trim(text.substr(1, close == std::u16string_view::npos ? text.npos : close - 1));
    } else if (text[0] == u';') {
        line.kind = LineKind::Comment;
    } else {
        line.kind = LineKind::Entry;
        size_t equals = text.find(u'=');
        line.name = Trim(text.substr(0, equals));
        if (equals != std::u16string_view::npos) {
            line.hasValue = true;
            line.value = Trim(text.substr(equals + 1));
        }
    }
    line.folded = Folded(line.name);
    line.raw = std::move(raw);
    return line;
}

// The bytes of one line with its CRLF in the file's encoding.
std::string EncodeLine(const std::u16string& raw, bool utf16) {
    // Every ANSI page spells CR and LF as ASCII does.
    if (!utf16) return QvexWideToAnsiString(raw) + "\r\n";
    std::string bytes;
    bytes.reserve(raw.size() * 2 + 4);
    for (char16_t c : raw) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    bytes.append("\r\0\n\0", 4);
    return bytes;
}

// True when `text` holds a character past ASCII: only such a text can read back
// otherwise from an ANSI file than it was written.
bool PastAscii(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; });
}

// A line written by a change into `file`: parsed from `raw` and encoded with CRLF.
// A text with a line feed is two lines to every later read, and one the ANSI code
// page cannot spell reads back with its stand-in characters: the file notes it, so
// that what is kept of the file is what the file holds.
Line NewLine(IniFile& file, std::u16string raw) {
    Line line = ParseLine(std::move(raw));
    line.bytes = EncodeLine(line.raw, file.utf16);
    if (line.raw.find(u'\n') != std::u16string::npos ||
        (!file.utf16 && PastAscii(line.raw) &&
         QvexAnsiToWideString(line.bytes.data(), line.bytes.size() - 2) != line.raw))
        file.readsBackOtherwise = true;
    return line;
}

// True when the line's bytes end with a line end (only a file's last line may not).
bool EndsLine(const Line& line, bool utf16) {
    const std::string& b = line.bytes;
    if (utf16) return b.size() >= 2 && b[b.size() - 2] == '\n' && b[b.size() - 1] == 0;
    return !b.empty() && b.back() == '\n';
}

// Adds `line` to the file being read: a header opens a new section.
void AddParsedLine(IniFile& file, Line line) {
    if (line.kind == LineKind::Header) {
        file.sections.emplace_back();
        file.sections.back().hasHeader = true;
    }
    file.sections.back().lines.push_back(std::move(line));
}

bool MapFile(LPCWSTR fileName, std::string* host) {
    return fileName != nullptr && fileName[0] != 0 && QvexMapPath(fileName, host);
}

// A Windows path as its text spells it on the host, with the in-process side of
// the lock of the file there.
struct SpeltName {
    std::string path;  // empty when the Windows path spells none
    QvexStoredFileLock::State* lock = nullptr;
};

// The host path `fileName` spells (QvexSpellPath) and its lock; null when it
// spells none. The spelling is text alone under the machine root, and calls come
// in runs on a few files (a settings load reads the user INI between reads of the
// driver's and the model's): the last few answers are kept for the thread, and
// each stands while the name and the root are the ones it was made for.
std::shared_ptr<const SpeltName> SpeltFile(LPCWSTR fileName) {
    struct Last {
        std::u16string name;
        std::string root;
        std::shared_ptr<const SpeltName> spelt;
    };
    constexpr size_t kKept = 4;
    thread_local Last last[kKept];
    thread_local size_t next = 0;
    if (fileName == nullptr || fileName[0] == 0) return nullptr;
    const size_t length = widetext::Length(fileName);
    for (const Last& kept : last) {
        if (kept.spelt != nullptr && length == kept.name.size() &&
            std::memcmp(fileName, kept.name.data(), length * sizeof(char16_t)) == 0 && QvexIsMachineRoot(kept.root))
            return kept.spelt;
    }
    const std::string root = QvexGetMachineRoot();
    auto spelt = std::make_shared<SpeltName>();
    if (!QvexSpellPath(fileName, &spelt->path) || spelt->path.empty()) return nullptr;
    spelt->lock = QvexStoredFileLock::StateFor(spelt->path);
    // A root changed meanwhile may have spelt either way: that answer serves once.
    if (QvexIsMachineRoot(root)) {
        last[next] = Last{std::u16string(fileName, length), root, spelt};
        next = (next + 1) % kKept;
    }
    return spelt;
}

// The lines of a file's bytes. Lines are split on the bytes of the line feed
// before they are decoded (no trail byte of a double-byte page is a line feed), so
// each line keeps exactly the bytes it has in the file.
IniFile ParseIni(const std::string& bytes) {
    IniFile file;
    file.exists = true;
    if (bytes.size() >= 2 && BYTE(bytes[0]) == 0xFF && BYTE(bytes[1]) == 0xFE) {
        file.utf16 = true;
        const size_t whole = bytes.size() - (bytes.size() % 2);
        size_t start = 2;
        while (start < whole) {
            size_t end = start;
            while (end < whole && !(bytes[end] == '\n' && bytes[end + 1] == 0)) end += 2;
            size_t next = end < whole ? end + 2 : whole;
            std::u16string raw;
            raw.reserve((end - start) / 2);
            for (size_t i = start; i < end; i += 2) raw.push_back(char16_t(BYTE(bytes[i]) | BYTE(bytes[i + 1]) << 8));
            if (!raw.empty() && raw.back() == u'\r') raw.pop_back();
            Line line = ParseLine(std::move(raw));
            line.bytes = bytes.substr(start, next - start);
            AddParsedLine(file, std::move(line));
            start = next;
        }
        file.tail = bytes.substr(whole);
        return file;
    }
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        size_t contentEnd = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
        Line line = ParseLine(QvexAnsiToWideString(bytes.data() + start, contentEnd - start));
        line.bytes = bytes.substr(start, next - start);
        AddParsedLine(file, std::move(line));
        start = next;
    }
    return file;
}

// Offset of line `at` of section `s` in the file's bytes. The lines on the shorter
// side are counted: a key added near the end of a large file costs little.
size_t OffsetOf(const IniFile& file, size_t s, size_t at) {
    size_t before = at, after = file.sections[s].lines.size() - at;
    for (size_t i = 0; i < file.sections.size(); ++i)
        (i < s ? before : after) += i == s ? 0 : file.sections[i].lines.size();
    if (file.sizeKnown && after < before) {
        size_t behind = file.tail.size();
        for (size_t j = at; j < file.sections[s].lines.size(); ++j) behind += file.sections[s].lines[j].bytes.size();
        for (size_t i = s + 1; i < file.sections.size(); ++i)
            for (const Line& line : file.sections[i].lines) behind += line.bytes.size();
        return file.size - behind;
    }
    size_t offset = file.utf16 ? 2 : 0;
    for (size_t i = 0; i < s; ++i)
        for (const Line& line : file.sections[i].lines) offset += line.bytes.size();
    for (size_t j = 0; j < at; ++j) offset += file.sections[s].lines[j].bytes.size();
    return offset;
}

// Notes that a change touches the file from line `at` of section `s` on; called
// before the lines there change.
void NoteChange(IniFile& file, size_t s, size_t at) {
    size_t offset = OffsetOf(file, s, at);
    if (offset < file.changedFrom) {
        file.changedFrom = offset;
        file.changedSection = s;
        file.changedLine = at;
    }
    file.sizeKnown = false;
}

// The file's bytes from the line where the change began on.
std::string ChangedBytes(const IniFile& file) {
    std::string bytes = file.utf16 && file.changedFrom == 0 ? "\xFF\xFE" : "";
    for (size_t i = file.changedSection; i < file.sections.size(); ++i) {
        const std::vector<Line>& lines = file.sections[i].lines;
        for (size_t j = i == file.changedSection ? file.changedLine : 0; j < lines.size(); ++j) bytes += lines[j].bytes;
    }
    bytes += file.tail;
    return bytes;
}

// ---- finding sections and keys --------------------------------------------------

// The first section named `folded`, or kNone.
size_t FindSection(const IniFile& file, const std::u16string& folded) {
    if (file.namesIndexed) {
        auto found = file.names.find(folded);
        return found == file.names.end() ? kNone : found->second;
    }
    for (size_t s = 1; s < file.sections.size(); ++s)
        if (file.sections[s].lines[0].folded == folded) return s;
    return kNone;
}

// The line of the first entry `folded` in `section`, or kNone.
size_t FindKey(const Section& section, const std::u16string& folded) {
    if (section.keysIndexed) {
        auto found = section.keys.find(folded);
        return found == section.keys.end() ? kNone : found->second;
    }
    for (size_t j = 0; j < section.lines.size(); ++j) {
        const Line& line = section.lines[j];
        if (line.kind == LineKind::Entry && !line.name.empty() && line.folded == folded) return j;
    }
    return kNone;
}

// Builds the indexes an edit dropped. Kept files are always indexed: readers share
// them and never edit them.
void Index(IniFile& file) {
    if (!file.namesIndexed) {
        file.names.clear();
        for (size_t s = 1; s < file.sections.size(); ++s) file.names.emplace(file.sections[s].lines[0].folded, s);
        file.namesIndexed = true;
    }
    for (Section& section : file.sections) {
        if (section.keysIndexed || !section.hasHeader) continue;
        section.keys.clear();
        for (size_t j = 0; j < section.lines.size(); ++j) {
            const Line& line = section.lines[j];
            if (line.kind == LineKind::Entry && !line.name.empty()) section.keys.emplace(line.folded, j);
        }
        section.keysIndexed = true;
    }
}

// ---- changes of the lines ---------------------------------------------------------

// Makes room for lines inserted into section `s` before line `at`: the line
// before, when it was the file's last and had no line end, gets one, and the index
// of the entries behind, which move, is dropped.
void OpenLinesAt(IniFile& file, size_t s, size_t at) {
    Section& section = file.sections[s];
    size_t bs = s, bj = at;  // the line before, if any: line bj - 1 of section bs
    while (bj == 0 && bs > 0) bj = file.sections[--bs].lines.size();
    Line* before = bj > 0 ? &file.sections[bs].lines[bj - 1] : nullptr;
    if (before != nullptr && !EndsLine(*before, file.utf16)) {
        NoteChange(file, bs, bj - 1);
        before->bytes += file.utf16 ? std::string("\r\0\n\0", 4) : std::string("\r\n");
    } else {
        NoteChange(file, s, at);
    }
    for (size_t j = at; j < section.lines.size() && section.keysIndexed; ++j)
        if (section.lines[j].kind == LineKind::Entry) section.keysIndexed = false;
}

// Inserts `added` into section `s` before line `at`.
void InsertLines(IniFile& file, size_t s, size_t at, std::vector<Line> added) {
    if (added.empty()) return;
    OpenLinesAt(file, s, at);
    Section& section = file.sections[s];
    for (size_t j = 0; j < added.size() && section.keysIndexed; ++j)
        if (added[j].kind == LineKind::Entry && !added[j].name.empty()) section.keys.emplace(added[j].folded, at + j);
    section.lines.insert(section.lines.begin() + ptrdiff_t(at), std::make_move_iterator(added.begin()),
                         std::make_move_iterator(added.end()));
}

// Inserts one line into section `s` before line `at`: a key added by its own call.
void InsertLine(IniFile& file, size_t s, size_t at, Line line) {
    OpenLinesAt(file, s, at);
    Section& section = file.sections[s];
    if (section.keysIndexed && line.kind == LineKind::Entry && !line.name.empty()) section.keys.emplace(line.folded, at);
    section.lines.insert(section.lines.begin() + ptrdiff_t(at), std::move(line));
}

// Adds a section named `name` with `body` at the end of the file.
void AppendSection(IniFile& file, const std::u16string& name, std::vector<Line> body) {
    file.sections.emplace_back();
    file.sections.back().hasHeader = true;
    const size_t s = file.sections.size() - 1;
    body.insert(body.begin(), NewLine(file, u"[" + name + u"]"));
    if (file.namesIndexed) file.names.emplace(body[0].folded, s);
    InsertLines(file, s, 0, std::move(body));
}

// ---- the kept files ----------------------------------------------------------------

// A parsed file as last read or written, with what identifies that version.
struct KeptFile {
    QvexHostFileVersion version;
    UINT codePage = 0;  // the ANSI page the lines were decoded with
    std::string bytes;
    IniFile file;
};

// A file held open under the path it was opened by, that path spelt as its Windows
// path is (QvexSpellPath) and opened with no link on the way. While the path names
// this same file (device and inode, and no link as its last name), the path's
// mapping stands: a link put into a folder of the path since could lead the name
// elsewhere, but not a read or write through this descriptor, which reaches only
// the file first opened through the root. So one status call of the path replaces
// the mapping's look, an open and a close. The path is looked up whole on each
// call, from the host's top, so that the file is used only while its path names
// it: a machine root removed, or moved aside and restored from a copy, shows, as
// its path then names nothing or another file.
// A Windows path whose names the mapping found under other spellings (another
// letter case) maps to the same file while the folders it found them in keep their
// entries: the exact spelling, or another spelling that comes first, can only
// appear by an entry added or renamed there, which changes the folder's times. So
// such a file is held too, with the version of each of those folders, and a look
// at each replaces the mapping's walk; a folder changed, or changed too lately for
// its times to be trusted, lets the file go and the path is mapped again.
struct HeldFile {
    int fd = -1;
    int root = -1;  // the machine root's folder
    std::string below;  // the path from it to the file
    std::string host;  // the host path: the spelt one, or the one the mapping found
    // The in-process side of the host path's lock where the spelt path is another.
    QvexStoredFileLock::State* lock = nullptr;
    // The folders (from the root's) in which a name was found under another
    // spelling, with their versions when the file was held.
    struct Folder {
        std::string path;  // its host path
        QvexHostFileVersion version;
    };
    std::vector<Folder> folders;
    bool writable = false;
    dev_t device = 0;
    ino_t inode = 0;
    // What the open was allowed by: a file whose mode or owner changed since is
    // opened again, as a new open would be refused.
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    HeldFile() = default;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile();
};

// Files held open at most: past it files are opened for each change as before.
constexpr int kHeldFileLimit = 32;
std::atomic<int> gHeldFiles{0};

HeldFile::~HeldFile() {
    if (root >= 0) close(root);
    if (fd < 0) return;
    close(fd);
    --gHeldFiles;
}

struct KeptFiles {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<KeptFile>> files;
    std::unordered_map<std::string, std::shared_ptr<HeldFile>> held;  // by spelt host path
};

// Enough for every INI file a test or a print session touches; past it the kept
// files are dropped and read again as needed.
constexpr size_t kKeptFileLimit = 256;

KeptFiles& Kept() {
    static auto* kept = new KeptFiles();
    return *kept;
}

// Keeps `kept` as the parse of `host`, in the place a change took it from when it
// has one.
void Keep(const std::string& host, std::shared_ptr<KeptFile> kept) {
    KeptFiles& all = Kept();
    std::lock_guard<std::mutex> guard(all.lock);
    auto found = all.files.find(host);
    if (found != all.files.end()) {
        found->second = std::move(kept);
        return;
    }
    if (all.files.size() >= kKeptFileLimit) all.files.clear();
    all.files.emplace(host, std::move(kept));
}

// The file held open for spelt host path `spelt`, as the table has it: null when
// none is.
std::shared_ptr<HeldFile> HeldFor(const std::string& spelt) {
    KeptFiles& all = Kept();
    std::lock_guard<std::mutex> guard(all.lock);
    auto found = all.held.find(spelt);
    return found == all.held.end() ? nullptr : found->second;
}

// `held`, the file held open for spelt host path `spelt`, when `spelt` names it
// now; null (and the held file let go) when it names another file, a link or
// nothing, or the file's mode or owner changed. `info` receives the path's status.
std::shared_ptr<HeldFile> StillHeld(const std::string& spelt, std::shared_ptr<HeldFile> held, struct stat* info) {
    if (held == nullptr) return nullptr;
    auto foldersStand = [&held] {
        for (const HeldFile::Folder& folder : held->folders) {
            struct stat seen;
            if (fstatat(AT_FDCWD, folder.path.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
                !QvexIsKeptVersion(folder.version, seen))
                return false;
        }
        return true;
    };
    if (fstatat(AT_FDCWD, held->host.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info->st_mode) &&
        info->st_dev == held->device && info->st_ino == held->inode && info->st_mode == held->mode &&
        info->st_uid == held->owner && info->st_gid == held->group && foldersStand())
        return held;
    KeptFiles& all = Kept();
    std::lock_guard<std::mutex> guard(all.lock);
    auto found = all.held.find(spelt);
    if (found != all.held.end() && found->second == held) all.held.erase(found);
    return nullptr;
}

// The names of `path` below the root, which `path` must lie under; false when it
// does not.
bool NamesBelow(const std::string& root, const std::string& path, std::vector<std::string>* names) {
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return false;
    for (size_t at = root.size() + 1;;) {
        const size_t end = path.find('/', at);
        names->push_back(path.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return true;
        at = end + 1;
    }
}

// Holds the file at `host` open for the calls to come, where `host` is the path
// Windows path `fileName` maps to under the machine root, `spelt` the path it
// spells, and no link is on the way.
void Hold(LPCWSTR fileName, const std::string& host, const std::string& spelt) {
    if (gHeldFiles.load() >= kHeldFileLimit) return;
    const std::string root = QvexGetMachineRoot();
    std::vector<std::string> hostNames, speltNames;
    if (!NamesBelow(root, host, &hostNames) || !NamesBelow(root, spelt, &speltNames) ||
        hostNames.size() != speltNames.size())
        return;
    KeptFiles& all = Kept();
    {
        std::lock_guard<std::mutex> guard(all.lock);
        if (all.held.count(spelt) != 0) return;
    }
    auto held = std::make_shared<HeldFile>();
    // The file is opened from the folder held, so the two go together.
    // The machine root's own folder is where every lookup below the root starts, not a
    // path below it: the opener has nothing to guard there, so it is opened as the
    // host names it, and the file itself is then opened from it through no link.
    held->root = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (held->root < 0) return;
    if (host != spelt) {
        // The folders' versions are noted before the path is mapped again: a change
        // of theirs after the note shows at the next look, and one before it in
        // the mapping, which must still find `host`.
        std::string folder = ".";
        for (size_t i = 0; i < hostNames.size(); ++i) {
            if (hostNames[i] != speltNames[i]) {
                struct stat seen;
                if (fstatat(held->root, folder.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode))
                    return;
                HeldFile::Folder noted{folder == "." ? root : root + "/" + folder, QvexVersionOf(seen)};
                if (!QvexIsKeptVersion(noted.version, seen)) return;
                held->folders.push_back(std::move(noted));
            }
            folder = i == 0 ? hostNames[0] : folder + "/" + hostNames[i];
        }
        std::string again;
        if (!QvexMapPath(fileName, &again) || again != host) return;
        held->lock = QvexStoredFileLock::StateFor(host);
    }
    held->host = host;
    held->below = host.substr(root.size() + 1);
    held->writable = true;
    held->fd = QvexOpenWithoutLinks(held->below, O_RDWR, held->root);
    if (held->fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        held->writable = false;
        held->fd = QvexOpenWithoutLinks(held->below, O_RDONLY, held->root);
    }
    if (held->fd < 0) return;
    ++gHeldFiles;
    struct stat info;
    if (fstat(held->fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    held->device = info.st_dev;
    held->inode = info.st_ino;
    held->mode = info.st_mode;
    held->owner = info.st_uid;
    held->group = info.st_gid;
    std::lock_guard<std::mutex> guard(all.lock);
    all.held.emplace(spelt, std::move(held));
}

// The reading of a file that is not there, shared by every reader: a run of reads of
// a missing file makes no new parse each.
std::shared_ptr<KeptFile> EmptyFile() {
    static const auto* empty = new std::shared_ptr<KeptFile>(std::make_shared<KeptFile>());
    return *empty;
}

using KeptEntry = std::unordered_map<std::string, std::shared_ptr<KeptFile>>::iterator;

// Takes the entry `found` out of the table (whose lock the caller holds) and answers
// it for editing: itself when no reader holds it, else a copy. Its place stays, empty
// (read as no entry), for the change to keep its result in.
std::shared_ptr<KeptFile> TakeOut(KeptEntry found) {
    std::shared_ptr<KeptFile> kept = std::move(found->second);
    found->second = nullptr;
    if (kept.use_count() == 1) return kept;
    return std::make_shared<KeptFile>(*kept);
}

// The file at host path `host` as it is now: the kept parse when it is still that
// version, else read and parsed afresh and kept. A missing or unreadable file reads
// as empty. Kept entries are shared by readers and never edited while in the
// table; with `take` the entry leaves the table for the caller, which holds the
// change lock, to edit and keep again. `seen` is the file's status when the caller
// has just looked, `open` the file open for reading when the caller has it so. A
// kept version whose times may be shared by a later write (racy) has its bytes
// compared with the file's, which costs a read but no copy, and is parsed again
// only when they differ. `changeLock`, the change lock a caller holds without its
// lock file looked at, is confirmed before the file is read: null when it is not
// the live lock, and nothing was read.
std::shared_ptr<KeptFile> LoadIni(const std::string& host, bool take = false, const struct stat* seen = nullptr,
                                  int open = -1, QvexStoredFileLock* changeLock = nullptr) {
    KeptFiles& all = Kept();
    const UINT codePage = GetACP();
    struct stat info;
    if (seen != nullptr) info = *seen;
    // A link at the file's path is no file of the machine's: it reads as missing.
    const bool present = (seen != nullptr || lstat(host.c_str(), &info) == 0) && S_ISREG(info.st_mode);
    std::shared_ptr<KeptFile> kept;
    {
        std::lock_guard<std::mutex> guard(all.lock);
        auto found = all.files.find(host);
        if (found != all.files.end() && found->second != nullptr) {
            if (!present || found->second->codePage != codePage) {
                all.files.erase(found);
            } else if (QvexIsKeptVersion(found->second->version, info)) {
                return take ? TakeOut(found) : found->second;
            } else {
                kept = found->second;
            }
        }
    }
    if (!present) return take ? std::make_shared<KeptFile>() : EmptyFile();
    if (changeLock != nullptr && !changeLock->Confirmed()) return nullptr;

    // Notes the kept entry's version as of `info` and answers it; null when the
    // table holds another entry now. The caller's reference is dropped first, so
    // that a change takes the entry itself and not a copy.
    auto reuse = [&]() -> std::shared_ptr<KeptFile> {
        const KeptFile* entry = kept.get();
        kept.reset();
        std::lock_guard<std::mutex> guard(all.lock);
        auto found = all.files.find(host);
        if (found == all.files.end() || found->second.get() != entry) return nullptr;
        found->second->version = QvexVersionOf(info);
        return take ? TakeOut(found) : found->second;
    };

    std::string bytes;
    bool read = false;
    {
        // The change lock's holder reads under its own lock.
        std::unique_ptr<QvexStoredFileLock> readLock = take ? nullptr : std::make_unique<QvexStoredFileLock>(host, false);
        // A file whose lock cannot be had might be read half changed: it is not
        // read, unless this user may not make or write the lock file at all (a
        // machine root it only reads), who reads it as before.
        if (readLock != nullptr && !readLock->Held() && errno != EACCES && errno != EPERM && errno != EROFS)
            return std::make_shared<KeptFile>();
        int fd = open >= 0 ? open : QvexOpenBelowRoot(host, O_RDONLY);
        if (fd < 0) return std::make_shared<KeptFile>();
        // The descriptor of a caller that holds the change lock was looked at under
        // it: its status stands. A reader's look came before the read lock.
        read = ((fd == open && seen != nullptr && take) || fstat(fd, &info) == 0) && S_ISREG(info.st_mode);
        // Same bytes as kept: the lines stand, only the version is noted again.
        std::shared_ptr<KeptFile> entry;
        if (read && kept != nullptr && kept->bytes.size() == size_t(info.st_size) &&
            QvexHostDescriptorHolds(fd, kept->bytes))
            entry = reuse();
        kept.reset();
        read = read && (entry != nullptr || QvexReadHostDescriptor(fd, &bytes, size_t(info.st_size)));
        if (fd != open) close(fd);
        if (entry != nullptr) return entry;
    }
    if (!read) return std::make_shared<KeptFile>();
    auto fresh = std::make_shared<KeptFile>();
    fresh->codePage = codePage;
    fresh->file = ParseIni(bytes);
    fresh->file.size = bytes.size();
    fresh->file.sizeKnown = true;
    Index(fresh->file);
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

// Writes `bytes` all at `offset` of `fd`; false with errno set when it fails.
bool WriteAt(int fd, const std::string& bytes, size_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t allowed = QvexFileWriteAllowance(bytes.size() - done);
        ssize_t put = allowed == 0 ? (errno = ENOSPC, -1) : pwrite(fd, bytes.data() + done, allowed, off_t(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            return false;
        }
        done += size_t(put);
    }
    return true;
}

// Replaces the bytes of existing file `host` from `offset` on with `tail`, where
// `old` is what the file holds now and `before` its status, and answers its status
// and version afterwards. A write that fails puts the old bytes back.
bool RewriteInPlace(int fd, const std::string& old, const struct stat& before, size_t offset, const std::string& tail,
                    struct stat* info, QvexHostFileVersion* version) {
    bool done = WriteAt(fd, tail, offset) &&
                (offset + tail.size() >= old.size() || ftruncate(fd, off_t(offset + tail.size())) == 0) &&
                QvexSettleOwnWrite(fd, before, info, version);
    if (!done) {
        int error = errno;
        if (WriteAt(fd, old.substr(offset), offset)) {
            if (ftruncate(fd, off_t(old.size())) != 0) {
                // Nothing more can be done: the old bytes are back, the size is not.
            }
        }
        errno = error;
    }
    return done;
}

// Closes a descriptor when it goes out of scope.
struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

// Lets `change` edit the lines of the file at `host` and writes what it touched,
// under the file's change lock, which the caller holds. `fd` is the file open for
// reading and writing (or -1) and `old` its status when `exists`. `unconfirmed` is
// that lock where its lock file was not looked at when taken: it is confirmed
// before the file is read from the disk or written, and where it is not the live
// lock, *stale is set and nothing is read, written or kept. A change that finds
// the file as last kept and changes nothing answers at once: what it saw held at
// its look at the file, whatever other processes do after.
template <typename Change>
BOOL ChangeLockedIni(const std::string& host, int fd, bool exists, const struct stat& old, Change& change,
                     QvexStoredFileLock* unconfirmed = nullptr, bool* stale = nullptr) {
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
    std::shared_ptr<KeptFile> kept = LoadIni(host, true, exists ? &old : nullptr, fd, unconfirmed);
    if (kept == nullptr) {
        *stale = true;
        return FALSE;
    }
    if (!kept->file.exists) kept->codePage = GetACP();
    kept->file.changedFrom = kNone;
    if (!change(kept->file)) {
        Index(kept->file);
        if (kept->file.exists) Keep(host, kept);
        return TRUE;
    }
    if (exists && (old.st_mode & S_IWUSR) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unconfirmed != nullptr && !unconfirmed->Confirmed()) {
        *stale = true;
        return FALSE;
    }
    // A file read as it stands is changed in place; any other is written anew.
    const bool inPlace = fd >= 0 && kept->file.exists && S_ISREG(old.st_mode) &&
                         kept->bytes.size() == size_t(old.st_size) && kept->file.changedFrom != kNone &&
                         kept->file.changedFrom <= kept->bytes.size();
    struct stat info;
    if (inPlace) {
        const size_t from = kept->file.changedFrom;
        std::string tail = ChangedBytes(kept->file);
        // Copies of whole rewrites killed midway go as a rewrite's own would.
        QvexRemoveLeftoverCopies(host);
        if (!RewriteInPlace(fd, kept->bytes, old, from, tail, &info, &kept->version)) {
            SetLastError(ErrorOfErrno(errno));
            return FALSE;
        }
        kept->bytes.replace(from, std::string::npos, tail);
    } else {
        kept->file.changedFrom = 0;
        kept->file.changedSection = kept->file.changedLine = 0;
        std::string bytes = ChangedBytes(kept->file);
        if (!QvexReplaceHostFile(host, bytes, exists ? old.st_mode & 07777 : QvexNewFileMode(host))) {
            SetLastError(ErrorOfErrno(errno));
            return FALSE;
        }
        // A new file takes what its folder's access list passes on, as one made by
        // CreateFileW does.
        if (!exists) QvexSecureNewEntry(host, false, nullptr);
        kept->bytes = std::move(bytes);
        if (lstat(host.c_str(), &info) != 0) return TRUE;
        kept->version = QvexVersionOf(info);
    }
    if (kept->file.readsBackOtherwise) kept->file = ParseIni(kept->bytes);
    kept->file.exists = true;
    kept->file.size = kept->bytes.size();
    kept->file.sizeKnown = true;
    Index(kept->file);
    Keep(host, kept);
    return TRUE;
}

// The file a QvexProfileReadHold of this thread holds: its name as the hold was
// given it, and the file as the first read under the hold found it (null before).
struct ReadHold {
    bool active = false;
    std::u16string fileName;
    std::shared_ptr<KeptFile> kept;
};
thread_local ReadHold tReadHold;

// Loads the file for a change, lets `change` edit its lines, and writes what the
// change touched before returning. `change` answers false when it changed nothing,
// and the file is then left alone.
template <typename Change>
BOOL ChangeIni(LPCWSTR fileName, Change change) {
    tReadHold.kept.reset();
    const std::shared_ptr<const SpeltName> spelt = SpeltFile(fileName);
    if (spelt != nullptr) {
        // A file held open under its spelt path is changed through it while the path
        // still names it; the look is made under the lock, which keeps it so. The
        // file found the same vouches for the root the lock file lies in: a root
        // removed or restored from a copy changes the file, and the lock is then
        // taken again below with its path looked at. The lock file itself is asked
        // whether it still has its name only where the change reads the file from
        // the disk or writes it. A file held under another spelling takes the lock
        // of that spelling's path.
        // The held file is found once: its lock is taken, and the look under it
        // tells whether its path still names it.
        std::shared_ptr<HeldFile> held = HeldFor(spelt->path);
        QvexStoredFileLock::State* lockState = held != nullptr && held->lock != nullptr ? held->lock : spelt->lock;
        QvexStoredFileLock lock(lockState, true, true);
        if (!lock.Held()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        struct stat old;
        held = StillHeld(spelt->path, std::move(held), &old);
        if (held != nullptr && held->writable && (held->lock != nullptr ? held->lock : spelt->lock) == lockState) {
            // A lock file removed under this hold (its folder cleaned away) excludes
            // no one: the change is made again below, under the lock file there now.
            bool stale = false;
            const BOOL done = ChangeLockedIni(held->host, held->fd, true, old, change, &lock, &stale);
            if (!stale) return done;
        }
    }
    std::string host;
    if (!MapFile(fileName, &host)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    BOOL done = FALSE;
    {
        // A writer that cannot take the lock writes nothing: unlocked, its change
        // could undo another's.
        QvexStoredFileLock lock(host, true);
        if (!lock.Held()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // The first change a process makes to a file clears what writers killed in
        // a rewrite of it left beside it.
        QvexRemoveLeftoverCopies(host);
        // The file is opened once for the change, through no link below the root:
        // to read it when the kept lines may be out of date, and to write it. A link
        // on the way (the file swapped for one) is refused, not followed.
        OpenFile file{QvexOpenBelowRoot(host, O_RDWR)};
        struct stat old;
        if (file.fd >= 0 && fstat(file.fd, &old) != 0) {
            close(file.fd);
            file.fd = -1;
        }
        bool exists = file.fd >= 0;
        if (!exists) {
            // Not to be written (read-only, a folder) or not there: its status, looked
            // at through no link either.
            OpenFile look{errno == ELOOP || errno == EXDEV ? -1 : QvexOpenBelowRoot(host, O_PATH)};
            if (look.fd < 0 && (errno == ELOOP || errno == EXDEV)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            exists = look.fd >= 0 && fstat(look.fd, &old) == 0;
        }
        done = ChangeLockedIni(host, file.fd, exists, old, change);
    }
    if (done && spelt != nullptr) Hold(fileName, host, spelt->path);
    return done;
}

std::u16string TextOf(LPCWSTR text) {
    return std::u16string(text, widetext::Length(text));
}

std::u16string_view ViewOf(LPCWSTR text) {
    return std::u16string_view(text, widetext::Length(text));
}

// `name` spelt as `file` holds it. An ANSI file spells a character its code page
// lacks with a stand-in, so a name is looked for as the file would spell it: a
// section or key written under a name and read back by it is found, and found alike
// in the lines this process last wrote and in a fresh read of the file.
void SpellAsHeld(const IniFile& file, std::u16string* name) {
    if (file.utf16 || !PastAscii(*name)) return;
    const std::string bytes = QvexWideToAnsiString(*name);
    *name = QvexAnsiToWideString(bytes.data(), bytes.size());
}

// `name` (trimmed) spelt as `file` holds it and folded, for finding it there.
std::u16string FoldedAsHeld(const IniFile& file, std::u16string name) {
    SpellAsHeld(file, &name);
    return Folded(name);
}

// Folded(Trim(text)) as `file` spells it into `out`, whose storage the caller keeps
// from call to call.
void FoldTrimmedInto(const IniFile& file, std::u16string_view text, std::u16string* out) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    out->assign(text.substr(begin, end - begin));
    SpellAsHeld(file, out);
    for (char16_t& c : *out) c = QvexFoldCase(c);
}

// The text one key answers (ReadProfile with a section and a key), as a view into
// `file` or `defaultValue`: a driver reads its settings key by key, and a copy of
// the names and the value per read would cost more than the lookup.
std::u16string_view ReadKeyText(const IniFile& file, LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue) {
    thread_local std::u16string foldedSection, foldedKey;
    SetLastError(ERROR_SUCCESS);
    FoldTrimmedInto(file, ViewOf(section), &foldedSection);
    const size_t s = FindSection(file, foldedSection);
    size_t at = kNone;
    if (s != kNone) {
        FoldTrimmedInto(file, ViewOf(key), &foldedKey);
        at = FindKey(file.sections[s], foldedKey);
    }
    if (at != kNone && file.sections[s].lines[at].hasValue) {
        std::u16string_view value = file.sections[s].lines[at].value;
        if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        return value;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    if (defaultValue == nullptr) return {};
    std::u16string_view text = ViewOf(defaultValue);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// What a read asks for, found in the file: one text or a list of texts.
struct Answer {
    bool isList = false;
    std::u16string text;
    std::vector<std::u16string> list;
};

// ---- files found missing --------------------------------------------------------

// A Windows path that spells a file missing from a folder that is there as spelt,
// through no link, maps to that same missing file while the folder keeps its
// entries: a file of that name in any letter case can only appear by an entry added
// or renamed there, which changes the folder's times. A driver reads many keys of
// INI files that are not there (optional ones), and each read maps the path again:
// such a path is remembered with the folder's version, and a read looks at the
// folder (opened without links) instead; a folder changed, replaced, gone or changed
// too lately for its times to be trusted lets the path go, and it is mapped again.
struct MissingFile {
    std::string folder;  // the host path of the folder, as spelt
    QvexHostFileVersion version;
};

// Enough for the optional files of a few printers; past it all are let go.
constexpr size_t kMissingFileLimit = 64;

struct MissingFiles {
    std::mutex lock;
    std::unordered_map<std::string, MissingFile> files;  // by spelt host path
};

MissingFiles& Missing() {
    static auto* missing = new MissingFiles();
    return *missing;
}

// The status of host folder `folder` opened with no link on the way; false when it
// cannot be opened so or is no folder.
bool FolderStatus(const std::string& folder, struct stat* info) {
    const int fd = QvexOpenWithoutLinks(folder, O_PATH | O_DIRECTORY);
    if (fd < 0) return false;
    const bool seen = fstat(fd, info) == 0 && S_ISDIR(info->st_mode);
    close(fd);
    return seen;
}

// True when the file at spelt host path `spelt` was found missing and its folder is
// the version it was then.
bool StillMissing(const std::string& spelt) {
    MissingFiles& all = Missing();
    MissingFile entry;
    {
        std::lock_guard<std::mutex> guard(all.lock);
        auto found = all.files.find(spelt);
        if (found == all.files.end()) return false;
        entry = found->second;
    }
    struct stat info;
    if (FolderStatus(entry.folder, &info) && QvexIsKeptVersion(entry.version, info)) return true;
    std::lock_guard<std::mutex> guard(all.lock);
    all.files.erase(spelt);
    return false;
}

// Remembers that Windows path `fileName`, which spells host path `spelt`, mapped to
// `host` and no file was there, when `host` is `spelt` in a folder there as spelt.
void NoteMissing(LPCWSTR fileName, const std::string& host, const std::string& spelt) {
    const size_t slash = spelt.rfind('/');
    if (host != spelt || slash == std::string::npos || slash == 0) return;
    MissingFile entry{spelt.substr(0, slash), {}};
    struct stat info;
    if (!FolderStatus(entry.folder, &info)) return;
    entry.version = QvexVersionOf(info);
    if (!QvexIsKeptVersion(entry.version, info)) return;
    // The folder's version is noted before the path is mapped again: a change after
    // the note shows at the next look, and one before it in this mapping, which must
    // still find no file.
    std::string again;
    struct stat file;
    if (!QvexMapPath(fileName, &again) || again != spelt || lstat(spelt.c_str(), &file) == 0 || errno != ENOENT)
        return;
    MissingFiles& all = Missing();
    std::lock_guard<std::mutex> guard(all.lock);
    if (all.files.size() >= kMissingFileLimit) all.files.clear();
    all.files[spelt] = std::move(entry);
}

// The file `fileName` for reading, empty when it cannot be mapped.
std::shared_ptr<KeptFile> ReadIniNow(LPCWSTR fileName);

std::shared_ptr<KeptFile> ReadIni(LPCWSTR fileName) {
    ReadHold& hold = tReadHold;
    if (!hold.active || fileName == nullptr || hold.fileName != fileName) return ReadIniNow(fileName);
    if (hold.kept == nullptr) hold.kept = ReadIniNow(fileName);
    return hold.kept;
}

std::shared_ptr<KeptFile> ReadIniNow(LPCWSTR fileName) {
    const std::shared_ptr<const SpeltName> spelt = SpeltFile(fileName);
    struct stat seen;
    if (spelt != nullptr) {
        if (std::shared_ptr<HeldFile> held = StillHeld(spelt->path, HeldFor(spelt->path), &seen))
            return LoadIni(held->host, false, &seen, held->fd);
        if (StillMissing(spelt->path)) return EmptyFile();
    }
    std::string host;
    if (!MapFile(fileName, &host)) return EmptyFile();
    std::shared_ptr<KeptFile> kept = LoadIni(host);
    if (spelt != nullptr) {
        if (kept->file.exists) Hold(fileName, host, spelt->path);
        else NoteMissing(fileName, host, spelt->path);
    }
    return kept;
}

Answer ReadProfile(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR fileName) {
    Answer answer;
    std::shared_ptr<KeptFile> kept = ReadIni(fileName);
    const IniFile& file = kept->file;
    const DWORD missing = ERROR_FILE_NOT_FOUND;
    SetLastError(ERROR_SUCCESS);
    if (section == nullptr) {
        answer.isList = true;
        for (size_t s = 1; s < file.sections.size(); ++s) answer.list.push_back(file.sections[s].lines[0].name);
        if (!file.exists) SetLastError(missing);
        return answer;
    }
    if (key != nullptr) {
        answer.text = std::u16string(ReadKeyText(file, section, key, defaultValue));
        return answer;
    }
    const size_t s = FindSection(file, FoldedAsHeld(file, Trim(ViewOf(section))));
    answer.isList = true;
    for (size_t j = 1; s != kNone && j < file.sections[s].lines.size(); ++j) {
        const Line& line = file.sections[s].lines[j];
        if (line.kind == LineKind::Entry && !line.name.empty()) answer.list.push_back(line.name);
    }
    if (s == kNone) SetLastError(missing);
    return answer;
}

std::vector<std::u16string> ReadSection(LPCWSTR section, LPCWSTR fileName) {
    std::vector<std::u16string> lines;
    std::shared_ptr<KeptFile> kept = ReadIni(fileName);
    const IniFile& file = kept->file;
    const size_t s = section ? FindSection(file, FoldedAsHeld(file, Trim(ViewOf(section)))) : kNone;
    for (size_t j = 1; s != kNone && j < file.sections[s].lines.size(); ++j) {
        const Line& line = file.sections[s].lines[j];
        if (line.kind == LineKind::Entry) lines.push_back(line.hasValue ? line.name + u"=" + line.value : line.name);
    }
    SetLastError(s != kNone ? ERROR_SUCCESS : DWORD{ERROR_FILE_NOT_FOUND});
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
    std::u16string name = Trim(ViewOf(section));
    return ChangeIni(fileName, [&](IniFile& file) {
        const size_t s = FindSection(file, FoldedAsHeld(file, name));
        if (lines == nullptr) {
            if (s == kNone) return false;
            NoteChange(file, s, 0);
            file.sections.erase(file.sections.begin() + ptrdiff_t(s));
            file.namesIndexed = false;
            return true;
        }
        std::vector<Line> body;
        for (const auto& text : *lines) body.push_back(NewLine(file, text));
        if (s == kNone) {
            AppendSection(file, name, std::move(body));
            return true;
        }
        Section& found = file.sections[s];
        bool same = found.lines.size() - 1 == body.size();
        for (size_t i = 0; same && i < body.size(); ++i) same = found.lines[1 + i].raw == body[i].raw;
        if (same) return false;
        NoteChange(file, s, 1);
        found.lines.erase(found.lines.begin() + 1, found.lines.end());
        found.keysIndexed = false;
        InsertLines(file, s, 1, std::move(body));
        return true;
    });
}

}  // namespace

QvexProfileReadHold::QvexProfileReadHold(LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    if (tReadHold.active || fileName == nullptr) return;
    tReadHold.active = holding_ = true;
    tReadHold.fileName = fileName;
    tReadHold.kept.reset();
}

QvexProfileReadHold::~QvexProfileReadHold() {
    const QvexPlatformScope platformScope;
    if (!holding_) return;
    tReadHold.active = false;
    tReadHold.fileName.clear();
    tReadHold.kept.reset();
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    if (section != nullptr && key != nullptr) {
        const std::shared_ptr<KeptFile> kept = ReadIni(fileName);
        const std::u16string_view text = ReadKeyText(kept->file, section, key, defaultValue);
        const DWORD error = GetLastError();
        if (buffer == nullptr || size == 0) return 0;
        // As PutText: cut to size - 1 units.
        const size_t put = text.size() < size ? text.size() : size - 1;
        if (put != 0) std::memcpy(buffer, text.data(), put * sizeof(char16_t));
        buffer[put] = 0;
        SetLastError(text.size() < size ? error : DWORD{ERROR_MORE_DATA});
        return DWORD(put);
    }
    Answer answer = ReadProfile(section, key, defaultValue, fileName);
    DWORD error = GetLastError();
    DWORD result = PutWide(answer, buffer, size);
    if (GetLastError() != ERROR_MORE_DATA) SetLastError(error);
    return result;
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSection(section), wideKey(key), wideDefault(defaultValue), wideFile(fileName);
    Answer answer = ReadProfile(wideSection.get(), wideKey.get(), wideDefault.get(), wideFile.get());
    DWORD error = GetLastError();
    DWORD result = PutAnsi(answer, buffer, size);
    if (GetLastError() != ERROR_MORE_DATA) SetLastError(error);
    return result;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    if (section == nullptr || key == nullptr) return UINT(defaultValue);
    Answer answer = ReadProfile(section, key, u"", fileName);
    if (answer.text.empty()) return UINT(defaultValue);
    return ParseProfileInt(answer.text);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSection(section), wideKey(key), wideFile(fileName);
    return GetPrivateProfileIntW(wideSection.get(), wideKey.get(), defaultValue, wideFile.get());
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    if (section == nullptr) {
        if (key == nullptr && value == nullptr) return TRUE;  // a flush: every change is already in the file
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (key == nullptr) return WriteSection(section, nullptr, fileName);
    std::u16string sectionName = Trim(ViewOf(section)), keyName = Trim(ViewOf(key));
    return ChangeIni(fileName, [&](IniFile& file) {
        const size_t s = FindSection(file, FoldedAsHeld(file, sectionName));
        const size_t at = s != kNone ? FindKey(file.sections[s], FoldedAsHeld(file, keyName)) : kNone;
        if (value == nullptr) {
            if (at == kNone) return false;
            NoteChange(file, s, at);
            file.sections[s].lines.erase(file.sections[s].lines.begin() + ptrdiff_t(at));
            file.sections[s].keysIndexed = false;
            return true;
        }
        if (at != kNone) {
            // The key keeps the spelling it has in the file, and so its place in the index.
            Line& line = file.sections[s].lines[at];
            std::u16string raw = line.name + u"=" + TextOf(value);
            if (raw == line.raw) return false;
            NoteChange(file, s, at);
            line = NewLine(file, std::move(raw));
            return true;
        }
        std::u16string raw;
        const size_t valueLength = widetext::Length(value);
        raw.reserve(keyName.size() + 1 + valueLength);
        raw.append(keyName).append(1, u'=').append(value, valueLength);
        Line added = NewLine(file, std::move(raw));
        if (s == kNone) {
            std::vector<Line> body;
            body.push_back(std::move(added));
            AppendSection(file, sectionName, std::move(body));
            return true;
        }
        // A new key goes after the section's last non-blank line.
        const std::vector<Line>& body = file.sections[s].lines;
        size_t after = body.size();
        while (after > 1 && body[after - 1].kind == LineKind::Blank) --after;
        InsertLine(file, s, after, std::move(added));
        return true;
    });
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSection(section), wideKey(key), wideValue(value), wideFile(fileName);
    return WritePrivateProfileStringW(wideSection.get(), wideKey.get(), wideValue.get(), wideFile.get());
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    Answer answer;
    answer.isList = true;
    answer.list = ReadSection(section, fileName);
    DWORD error = GetLastError();
    DWORD result = PutWide(answer, buffer, size);
    if (GetLastError() != ERROR_MORE_DATA) SetLastError(error);
    return result;
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSection(section), wideFile(fileName);
    Answer answer;
    answer.isList = true;
    answer.list = ReadSection(wideSection.get(), wideFile.get());
    DWORD error = GetLastError();
    DWORD result = PutAnsi(answer, buffer, size);
    if (GetLastError() != ERROR_MORE_DATA) SetLastError(error);
    return result;
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    if (lines == nullptr) return WriteSection(section, nullptr, fileName);
    std::vector<std::u16string> items = SplitList(lines);
    return WriteSection(section, &items, fileName);
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSection(section), wideFile(fileName);
    if (lines == nullptr) return WriteSection(wideSection.get(), nullptr, wideFile.get());
    std::vector<std::u16string> items;
    for (const std::string& item : SplitList(lines)) items.push_back(QvexAnsiToWideString(item.data(), item.size()));
    return WriteSection(wideSection.get(), &items, wideFile.get());
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
    const QvexPlatformScope platformScope;
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, fileName);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName) {
    const QvexPlatformScope platformScope;
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, size, fileName);
}

void QvexResetProfiles() {
    const QvexPlatformScope platformScope;
    KeptFiles& all = Kept();
    std::lock_guard<std::mutex> guard(all.lock);
    all.files.clear();
    all.held.clear();
}
