// The print spooler of the stand-in, persisted under the machine root:
//
//   <root>/.qvex/spooler/drivers/<name>.driver    one installed driver
//   <root>/.qvex/spooler/printers/<name>.printer  one printer with its printer data
//   <root>/.qvex/spooler/.lock                    flock'ed around every change
//
// <name> is the driver or printer name spelled as a file name (lower case, other
// bytes as "_xx"), so names compare without regard to case. Each file is UTF-8
// text, one "key=value" per line; values escape '%', CR and LF as %xx. Settings
// records and printer data values are hex. A printer data line reads
// "data=<type in hex>,<name, with ',' also escaped>,<bytes in hex>". Files are
// replaced by rename, so a reader never sees half a file; a printer data value set
// or deleted is instead appended to its printer's file as one line ("data=..." or
// "deletedata=<name>"), a later line of a name standing for the earlier, so that
// storing a value costs the value and not the record, and the record is written
// whole again once more than half of its file is lines that no longer count. A last
// line without its line end is an append cut short and is not read. The spooler's state is
// shared by all processes of the machine: a printer or driver record read is kept
// only while its file is still the version read, so every call sees every process's
// changes.

#include "platform/spooler.h"

#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/handles.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/spooler_store.h"
#include "platform/unicode.h"
#include "platform/wide_text.h"

namespace {

const std::u16string kEnvironment = u"Windows x64";
const std::u16string kDriverDirectory = u"C:\\Windows\\System32\\spool\\drivers\\x64";
const std::u16string kDriverFilesFolder = kDriverDirectory + u"\\3";
constexpr size_t kDevModeSizeOffset = 68;
constexpr size_t kDevModeExtraOffset = 70;
constexpr size_t kDevModeMinimumSize = 72;  // up to and including dmDriverExtra

struct DataValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

struct PrinterRecord {
    std::u16string server, name, share, port, driver, comment, location, sepFile, printProcessor, datatype,
        parameters;
    DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0;
    std::vector<BYTE> devMode;
    std::vector<DataValue> data;
    size_t fileBytes = 0;   // the bytes of its file
    size_t staleBytes = 0;  // of those, the lines a later line stands for
    // The values by the hash of their folded names, each with its place in `data`,
    // in order: made for a record that is kept for readers, whose driver reads its
    // settings value by value; a change of the names drops it.
    std::shared_ptr<const std::vector<std::pair<uint64_t, size_t>>> dataIndex;
};

struct DriverRecord {
    std::u16string name, driverPath, dataFile, configFile, helpFile, monitorName, defaultDataType;
    std::vector<std::u16string> dependentFiles;
};

// The text fields of each record by key, for reading and writing alike.
struct TextField {
    const char* key;
    std::u16string PrinterRecord::*member;
};
const TextField kPrinterTexts[] = {
    {"server", &PrinterRecord::server},       {"name", &PrinterRecord::name},
    {"share", &PrinterRecord::share},         {"port", &PrinterRecord::port},
    {"driver", &PrinterRecord::driver},       {"comment", &PrinterRecord::comment},
    {"location", &PrinterRecord::location},   {"sepfile", &PrinterRecord::sepFile},
    {"printprocessor", &PrinterRecord::printProcessor}, {"datatype", &PrinterRecord::datatype},
    {"parameters", &PrinterRecord::parameters},
};
struct NumberField {
    const char* key;
    DWORD PrinterRecord::*member;
};
const NumberField kPrinterNumbers[] = {
    {"attributes", &PrinterRecord::attributes}, {"priority", &PrinterRecord::priority},
    {"defaultpriority", &PrinterRecord::defaultPriority}, {"starttime", &PrinterRecord::startTime},
    {"untiltime", &PrinterRecord::untilTime},
};
struct DriverTextField {
    const char* key;
    std::u16string DriverRecord::*member;
};
const DriverTextField kDriverTexts[] = {
    {"name", &DriverRecord::name},           {"driverpath", &DriverRecord::driverPath},
    {"datafile", &DriverRecord::dataFile},   {"configfile", &DriverRecord::configFile},
    {"helpfile", &DriverRecord::helpFile},   {"monitorname", &DriverRecord::monitorName},
    {"defaultdatatype", &DriverRecord::defaultDataType},
};

struct PrinterObject : KernelObject {
    std::u16string name;
    ACCESS_MASK access = 0;
};

std::mutex deniedLock;
std::set<std::u16string>& WriteDenied() {
    static auto* denied = new std::set<std::u16string>();
    return *denied;
}

// The directory-service updates asked for, which publish nothing here.
std::mutex directoryLock;
std::vector<QvexDirectoryUpdate>& DirectoryUpdates() {
    static auto* updates = new std::vector<QvexDirectoryUpdate>();
    return *updates;
}
void RecordDirectoryUpdate(QvexDirectoryUpdate update) {
    std::lock_guard<std::mutex> guard(directoryLock);
    DirectoryUpdates().push_back(std::move(update));
}

// ---- stored text --------------------------------------------------------------

std::string Hex(const std::vector<BYTE>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// The bytes `text` spells in hex, into *bytes; false for a text that is not whole
// pairs of hex digits (a damaged line), with *bytes then undefined.
bool Unhex(std::string_view text, std::vector<BYTE>* bytes) {
    if (text.size() % 2 != 0) return false;
    bytes->resize(text.size() / 2);
    for (size_t i = 0; i < bytes->size(); ++i) {
        const int high = QvexHexDigitValue(text[2 * i]), low = QvexHexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        (*bytes)[i] = BYTE(high * 16 + low);
    }
    return true;
}

// True when `record` is a whole settings record: its public size at least the
// smallest the spooler takes, and its two size fields adding up to its length. Only
// such a record is handed to a caller, which reads it by the sizes it claims.
bool IsWholeSettingsRecord(const std::vector<BYTE>& record) {
    if (record.size() < kDevModeMinimumSize) return false;
    WORD publicSize, extraSize;
    std::memcpy(&publicSize, record.data() + kDevModeSizeOffset, sizeof publicSize);
    std::memcpy(&extraSize, record.data() + kDevModeExtraOffset, sizeof extraSize);
    return publicSize >= kDevModeMinimumSize && size_t(publicSize) + extraSize == record.size();
}

// ---- files --------------------------------------------------------------------

std::string SpoolerFolder() {
    // Also runs in a constructor's initialiser, before the constructor's own scope.
    const QvexPlatformScope platformScope;
    std::string root = QvexGetMachineRoot();
    return root.empty() ? std::string() : root + "/.qvex/spooler";
}

// The path of `name`'s record in the spooler folder's `kind` folder. Asked for every
// printer data value read and every model image lookup, so the last few names' paths
// are kept for the thread, each kind apart, with the root they were made under; the
// answer stands until the thread's next call.
template <int Kind>
const std::string& KeptRecordPath(const std::u16string& name, const char* kind, const char* extension) {
    struct Made {
        std::string root;
        std::u16string name;
        std::string path;
    };
    thread_local std::vector<Made> made;
    thread_local std::string none;
    for (const Made& one : made)
        if (one.name == name && QvexIsMachineRoot(one.root)) return one.path;
    std::string root = QvexGetMachineRoot();
    if (root.empty()) {
        none.clear();
        return none;
    }
    std::string path = root + "/.qvex/spooler/" + kind + "/" + widetext::FileNameOf(name) + extension;
    if (made.size() >= 8) made.erase(made.begin());
    made.push_back(Made{std::move(root), name, std::move(path)});
    return made.back().path;
}

// For a read that looks at the record at once, without a copy of its path.
const std::string& PrinterFileNow(const std::u16string& name) { return KeptRecordPath<0>(name, "printers", ".printer"); }

std::string PrinterFile(const std::u16string& name) { return KeptRecordPath<0>(name, "printers", ".printer"); }

std::string DriverFile(const std::u16string& name) { return KeptRecordPath<1>(name, "drivers", ".driver"); }

// The argument checks the calls below share, made in the order the calls report
// them: a missing argument (or a named server) is ERROR_INVALID_PARAMETER, a level
// the call does not serve ERROR_INVALID_LEVEL. Each sets the last error and answers
// false when it refuses.
bool ArgumentGiven(bool given) {
    if (!given) SetLastError(ERROR_INVALID_PARAMETER);
    return given;
}
bool LevelServed(DWORD level, std::initializer_list<DWORD> served) {
    for (DWORD one : served)
        if (level == one) return true;
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
}
// True for the local machine: no server name, or an empty one.
bool IsLocalServer(LPCWSTR server) {
    return server == nullptr || server[0] == 0;
}

using ChangeLock = QvexSpoolerLock;

bool ReadLines(const std::string& path, std::vector<std::pair<std::string, std::string>>* lines) {
    std::string text;
    if (!QvexReadHostFile(path, &text)) return false;
    std::istringstream in(std::move(text));
    QvexSplitStoredLines(in, lines);
    return true;
}

// Writes `text` to `path` through a temporary file and a rename.
bool WriteFile(const std::string& path, const std::string& text) {
    QvexMakeHostFolders(path.substr(0, path.rfind('/')));
    return QvexReplaceHostFile(path, text);
}

// A printer data name as names compare: without regard to case.
std::u16string FoldedName(std::u16string name) {
    for (char16_t& c : name) c = QvexFoldCase(c);
    return name;
}

// FNV-1a over the case-folded units of `name`: names equal without regard to case
// hash alike.
uint64_t FoldedHash(std::u16string_view name) {
    uint64_t hash = 14695981039346656037ull;
    for (char16_t c : name) {
        hash ^= QvexFoldCase(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool FoldedEqual(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (QvexFoldCase(a[i]) != QvexFoldCase(b[i])) return false;
    return true;
}

void IndexData(PrinterRecord* record) {
    auto index = std::make_shared<std::vector<std::pair<uint64_t, size_t>>>();
    index->reserve(record->data.size());
    for (size_t i = 0; i < record->data.size(); ++i) index->emplace_back(FoldedHash(record->data[i].name), i);
    std::sort(index->begin(), index->end());
    record->dataIndex = std::move(index);
}

// The printer record stored as `text`. A value set and deleted any number of times
// costs its lines and no more: a deletion marks its value gone, and the values left
// are gathered once at the end. A damaged line counts for nothing: a settings record
// whose length is not what its size fields add up to is no record (the printer then
// has no default settings), and a value line whose bytes are not whole hex is passed
// over, so the value's line before it stands.
void ParsePrinter(const std::string& text, PrinterRecord* record) {
    const QvexPlatformScope platformScope;
    std::vector<std::pair<std::string, std::string>> lines;
    // Only whole lines count: the last one without its line end was cut short.
    const size_t whole = text.rfind('\n');
    std::istringstream in(whole == std::string::npos ? std::string() : text.substr(0, whole + 1));
    QvexSplitStoredLines(in, &lines);
    struct Line {
        size_t index;  // in record->data
        size_t bytes;  // of the line that stores it
    };
    std::unordered_map<std::u16string, Line> values;  // by folded name
    std::vector<bool> gone;                           // by place in record->data
    record->fileBytes = whole == std::string::npos ? 0 : whole + 1;
    for (auto& [key, value] : lines) {
        for (auto& field : kPrinterTexts)
            if (key == field.key) record->*field.member = QvexUnescapeHostText(value);
        for (auto& field : kPrinterNumbers)
            if (key == field.key) record->*field.member = DWORD(std::strtoul(value.c_str(), nullptr, 10));
        if (key == "devmode" && !(Unhex(value, &record->devMode) && (record->devMode.empty() ||
                                                                      IsWholeSettingsRecord(record->devMode))))
            record->devMode.clear();
        const size_t bytes = key.size() + value.size() + 2;
        if (key == "deletedata") {
            record->staleBytes += bytes;
            auto found = values.find(FoldedName(QvexUnescapeHostText(value)));
            if (found == values.end()) continue;
            record->staleBytes += found->second.bytes;
            gone[found->second.index] = true;
            values.erase(found);
        }
        if (key == "data") {
            size_t first = value.find(','), second = value.find(',', first + 1);
            DataValue data;
            if (first == std::string::npos || second == std::string::npos ||
                !Unhex(std::string_view(value).substr(second + 1), &data.bytes)) {
                record->staleBytes += bytes;
                continue;
            }
            data.type = DWORD(std::strtoul(value.substr(0, first).c_str(), nullptr, 16));
            data.name = QvexUnescapeHostText(value.substr(first + 1, second - first - 1));
            auto [found, added] = values.emplace(FoldedName(data.name), Line{record->data.size(), bytes});
            if (added) {
                record->data.push_back(std::move(data));
                gone.push_back(false);
            } else {
                record->staleBytes += found->second.bytes;
                found->second.bytes = bytes;
                record->data[found->second.index] = std::move(data);
            }
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < record->data.size(); ++i) {
        if (gone[i]) continue;
        if (kept != i) record->data[kept] = std::move(record->data[i]);
        ++kept;
    }
    record->data.resize(kept);
    IndexData(record);
}

// A record as last read, with the version of its file. Readers share it and never
// change it: a change reads its own copy and saves it.
template <typename Record>
struct Kept {
    QvexHostFileVersion version;
    std::string text;
    std::shared_ptr<const Record> record;
};

std::mutex keptLock;
std::map<std::string, Kept<PrinterRecord>>& KeptPrinters() {
    static auto* kept = new std::map<std::string, Kept<PrinterRecord>>();
    return *kept;
}
std::map<std::string, Kept<DriverRecord>>& KeptDrivers() {
    static auto* kept = new std::map<std::string, Kept<DriverRecord>>();
    return *kept;
}

// The printer record a QvexPrinterDataReadHold of this thread holds: the path of
// its file, and the record as the first read under the hold found it (null before).
struct PrinterDataHold {
    bool active = false;
    std::string path;
    std::shared_ptr<const PrinterRecord> record;
};
thread_local PrinterDataHold tDataHold;

template <typename Record>
void Forget(std::map<std::string, Kept<Record>>& kept, const std::string& path) {
    std::lock_guard<std::mutex> guard(keptLock);
    kept.erase(path);
}

// The status of the record file at `path`, looked up in its folder: every printer
// data value read looks at its record's file, and a folder kept open spares the walk
// down from the root. A folder that is gone (or made again) is looked up anew.
bool StatRecordFile(const std::string& path, struct stat* info) {
    static std::mutex lock;
    static auto* folders = new std::map<std::string, int, std::less<>>();  // folder -> O_PATH descriptor
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return stat(path.c_str(), info) == 0;
    const std::string_view folder(path.data(), slash);
    const char* name = path.c_str() + slash + 1;
    std::lock_guard<std::mutex> guard(lock);
    auto found = folders->find(folder);
    if (found != folders->end() && fstatat(found->second, name, info, 0) == 0) return true;
    if (stat(path.c_str(), info) != 0) return false;
    // The file is there but the kept folder did not show it: the folder is another now.
    if (found != folders->end()) {
        close(found->second);
        folders->erase(found);
    }
    if (folders->size() >= 16) {
        for (auto& [kept, fd] : *folders) close(fd);
        folders->clear();
    }
    const std::string made(folder);
    const int fd = QvexOpenHostFile(made, O_PATH | O_DIRECTORY);
    if (fd >= 0) (*folders)[made] = fd;
    return true;
}

// The record stored in the file at `path`, parsed by `parse`: the kept one while
// the file is unchanged. Null when the file cannot be read.
template <typename Record>
std::shared_ptr<const Record> LoadShared(std::map<std::string, Kept<Record>>& all, const std::string& path,
                                         void (*parse)(const std::string& text, Record* record)) {
    struct stat info;
    if (path.empty() || !StatRecordFile(path, &info) || !S_ISREG(info.st_mode)) {
        if (!path.empty()) Forget(all, path);
        std::vector<std::pair<std::string, std::string>> lines;
        if (path.empty() || !ReadLines(path, &lines)) return nullptr;
        return std::make_shared<const Record>();
    }
    {
        std::lock_guard<std::mutex> guard(keptLock);
        auto found = all.find(path);
        if (found != all.end() && found->second.record != nullptr && QvexIsKeptVersion(found->second.version, info))
            return found->second.record;
    }
    std::string text;
    if (!QvexReadHostFile(path, &text)) return nullptr;
    std::lock_guard<std::mutex> guard(keptLock);
    Kept<Record>& kept = all[path];
    // The times were looked at before the read: a write in between leaves a version
    // that matches no later look, and the file is read again.
    if (kept.text != text || kept.text.empty() || kept.record == nullptr) {
        auto record = std::make_shared<Record>();
        parse(text, record.get());
        kept.record = std::move(record);
        kept.text = std::move(text);
    }
    kept.version = QvexVersionOf(info);
    return kept.record;
}

// The same record as a copy of the caller's, to change or keep.
template <typename Record>
bool LoadKept(std::map<std::string, Kept<Record>>& all, const std::string& path,
              void (*parse)(const std::string& text, Record* record), Record* record) {
    std::shared_ptr<const Record> shared = LoadShared(all, path, parse);
    if (shared == nullptr) return false;
    *record = *shared;
    return true;
}

bool LoadPrinter(const std::u16string& name, PrinterRecord* record) {
    return LoadKept(KeptPrinters(), PrinterFile(name), ParsePrinter, record);
}

// The line that stores printer data value `value`.
std::string PrinterDataLine(const DataValue& value) {
    char type[16];
    std::snprintf(type, sizeof type, "%x", value.type);
    return "data=" + std::string(type) + ',' + QvexEscapeHostText(value.name, true) + ',' + Hex(value.bytes) + '\n';
}

bool SavePrinter(const PrinterRecord& record) {
    std::ostringstream out;
    for (auto& field : kPrinterTexts) out << field.key << '=' << QvexEscapeHostText(record.*field.member, false) << '\n';
    for (auto& field : kPrinterNumbers) out << field.key << '=' << record.*field.member << '\n';
    out << "devmode=" << Hex(record.devMode) << '\n';
    for (auto& data : record.data) out << PrinterDataLine(data);
    std::string path = PrinterFile(record.name);
    if (path.empty()) return false;
    Forget(KeptPrinters(), path);
    return WriteFile(path, out.str());
}

// Stores a change of printer data: `record` is the record with the change made,
// `line` the line that makes it, `stale` the bytes of the file's lines it makes
// stale (the line it is too, for a deletion). The line is appended to the record's
// file, whose kept parse then stands for the file with it; a record more than half
// of whose file would be stale is written whole instead. A failed append leaves the
// file as it was. The caller holds the change lock.
bool StorePrinterData(PrinterRecord& record, const std::string& line, size_t stale) {
    std::string path = PrinterFile(record.name);
    if (path.empty()) return false;
    record.fileBytes += line.size();
    record.staleBytes += stale;
    if (2 * record.staleBytes > record.fileBytes) return SavePrinter(record);
    // Copies of whole rewrites killed midway go as a rewrite's own would.
    QvexRemoveLeftoverCopies(path);
    // Through no link below the root: a link planted at the record leads nowhere.
    int fd = QvexOpenBelowRoot(path, O_RDWR | O_APPEND);
    struct stat before, after;
    if (fd < 0) return false;
    bool written = fstat(fd, &before) == 0;
    // A last line without its line end was cut short (by a crash): it reads as
    // absent, and goes before the line is appended, which would otherwise be glued
    // onto it and garbled for every reader.
    char last = '\n';
    if (written && before.st_size > 0) written = pread(fd, &last, 1, before.st_size - 1) == 1;
    if (written && last != '\n') {
        std::string text;
        written = QvexReadHostDescriptor(fd, &text, size_t(before.st_size));
        const size_t whole = text.rfind('\n');
        written = written && ftruncate(fd, whole == std::string::npos ? 0 : off_t(whole + 1)) == 0 &&
                  fstat(fd, &before) == 0;
    }
    for (size_t done = 0; written && done < line.size();) {
        const size_t allowed = QvexFileWriteAllowance(line.size() - done);
        ssize_t put = allowed == 0 ? (errno = ENOSPC, -1) : write(fd, line.data() + done, allowed);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) written = false;
        else done += size_t(put);
    }
    if (!written) {
        // A cut line would read as a damaged value: the file goes back to its size.
        if (ftruncate(fd, before.st_size) != 0) {
            // Unread anyway: a last line without its line end does not count.
        }
        close(fd);
        Forget(KeptPrinters(), path);
        return false;
    }
    // The version noted carries a time no later write leaves, so the parse kept
    // below answers the reads to come without the file read again each time.
    QvexHostFileVersion version;
    const bool looked = QvexSettleOwnWrite(fd, before, &after, &version);
    close(fd);
    std::lock_guard<std::mutex> guard(keptLock);
    auto found = KeptPrinters().find(path);
    if (!looked || found == KeptPrinters().end() || found->second.text.size() != size_t(before.st_size) ||
        size_t(after.st_size) != found->second.text.size() + line.size()) {
        KeptPrinters().erase(path);
        return true;
    }
    // The parse kept for the file before the append, with the change, stands for it now.
    Kept<PrinterRecord>& kept = found->second;
    kept.text += line;
    if (record.dataIndex == nullptr) IndexData(&record);
    kept.record = std::make_shared<const PrinterRecord>(record);
    kept.version = version;
    return true;
}

// The driver record stored as `text`.
void ParseDriver(const std::string& text, DriverRecord* record) {
    const QvexPlatformScope platformScope;
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(text);
    QvexSplitStoredLines(in, &lines);
    for (auto& [key, value] : lines) {
        for (auto& field : kDriverTexts)
            if (key == field.key) record->*field.member = QvexUnescapeHostText(value);
        if (key == "dependentfile") record->dependentFiles.push_back(QvexUnescapeHostText(value));
    }
}

bool LoadDriver(const std::u16string& name, DriverRecord* record) {
    return LoadKept(KeptDrivers(), DriverFile(name), ParseDriver, record);
}

bool SaveDriver(const DriverRecord& record) {
    std::ostringstream out;
    for (auto& field : kDriverTexts) out << field.key << '=' << QvexEscapeHostText(record.*field.member, false) << '\n';
    for (auto& file : record.dependentFiles) out << "dependentfile=" << QvexEscapeHostText(file, false) << '\n';
    std::string path = DriverFile(record.name);
    if (path.empty()) return false;
    Forget(KeptDrivers(), path);
    return WriteFile(path, out.str());
}

// ---- helpers of the calls -----------------------------------------------------

std::u16string TextOf(LPCWSTR text) {
    return text == nullptr ? std::u16string() : std::u16string(text, widetext::Length(text));
}

std::u16string_view ViewOf(LPCWSTR text) {
    return text != nullptr ? std::u16string_view(text, widetext::Length(text)) : std::u16string_view();
}

bool IsDefaultEnvironment(LPCWSTR environment) {
    return environment == nullptr || QvexNamesEqual(TextOf(environment), kEnvironment);
}

std::u16string FileNameOf(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The full path of one of the driver's files: its name in the driver files folder.
std::u16string DriverFilePath(const std::u16string& file) {
    return file.empty() ? file : kDriverFilesFolder + u"\\" + FileNameOf(file);
}

bool DriverFileExists(const std::u16string& file) {
    std::string host;
    struct stat info;
    std::u16string path = DriverFilePath(file);
    return QvexMapPath(path.c_str(), &host) && stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The printer behind a printer handle. Sets the last error and answers false
// when the handle is not a printer's or the printer is gone.
bool PrinterOfHandle(HANDLE handle, PrinterRecord* record, std::u16string* name = nullptr) {
    auto object = QvexLookupHandleAs<PrinterObject>(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (name != nullptr) *name = object->name;
    if (!LoadPrinter(object->name, record)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    return true;
}

// Lays a record out the Windows way: the fixed record first, a settings record
// right after it (the fixed sizes keep it 8-byte aligned), strings packed
// downwards from the end of the buffer. Measure first, then Place.
class Packer {
public:
    explicit Packer(size_t fixedSize) : needed_(fixedSize) {}

    void MeasureText(const std::u16string& text) { needed_ += (text.size() + 1) * sizeof(WCHAR); }
    void MeasureList(const std::vector<std::u16string>& list) {
        if (list.empty()) return;
        for (auto& item : list) MeasureText(item);
        needed_ += sizeof(WCHAR);
    }
    void MeasureBlock(size_t bytes) { needed_ += (bytes + 7) & ~size_t(7); }
    DWORD Needed() const { return DWORD(needed_); }

    // Starts placing into `buffer` of `size` bytes, which must hold Needed().
    void Start(BYTE* buffer, DWORD size, size_t fixedSize) {
        buffer_ = buffer;
        end_ = size & ~DWORD(1);
        blockAt_ = fixedSize;
    }
    LPWSTR PlaceText(const std::u16string& text) {
        end_ -= (text.size() + 1) * sizeof(WCHAR);
        std::memcpy(buffer_ + end_, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        return reinterpret_cast<LPWSTR>(buffer_ + end_);
    }
    LPWSTR PlaceList(const std::vector<std::u16string>& list) {
        if (list.empty()) return nullptr;
        std::u16string joined;
        for (auto& item : list) joined += item + u'\0';
        return PlaceText(joined);  // the text's own terminator ends the list
    }
    BYTE* PlaceBlock(const std::vector<BYTE>& bytes) {
        BYTE* at = buffer_ + blockAt_;
        std::memcpy(at, bytes.data(), bytes.size());
        blockAt_ += (bytes.size() + 7) & ~size_t(7);
        return at;
    }

private:
    size_t needed_;
    BYTE* buffer_ = nullptr;
    size_t end_ = 0;
    size_t blockAt_ = 0;
};

// The sizing protocol's check: TRUE when `size` holds `needed`, else FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size in *neededOut.
bool Fits(BYTE* buffer, DWORD size, DWORD needed, DWORD* neededOut) {
    *neededOut = needed;
    if (buffer == nullptr || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

// Texts that read as null when empty.
LPWSTR PlaceOptional(Packer& packer, const std::u16string& text) {
    return text.empty() ? nullptr : packer.PlaceText(text);
}
void MeasureOptional(Packer& packer, const std::u16string& text) {
    if (!text.empty()) packer.MeasureText(text);
}

WORD ReadWord(const BYTE* bytes, size_t offset) {
    WORD value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The descriptive fields of a level-2 printer information, all but the names and
// the settings record.
void TakePrinterInfo(const PRINTER_INFO_2W& given, PrinterRecord* r) {
    r->share = TextOf(given.pShareName);
    r->port = TextOf(given.pPortName);
    r->driver = TextOf(given.pDriverName);
    r->comment = TextOf(given.pComment);
    r->location = TextOf(given.pLocation);
    r->sepFile = TextOf(given.pSepFile);
    r->printProcessor = TextOf(given.pPrintProcessor);
    r->datatype = TextOf(given.pDatatype);
    r->parameters = TextOf(given.pParameters);
    r->attributes = given.Attributes;
    r->priority = given.Priority;
    r->defaultPriority = given.DefaultPriority;
    r->startTime = given.StartTime;
    r->untilTime = given.UntilTime;
}

// Copies a settings record, public part and driver part; false when its public
// size is below the smallest the spooler takes.
bool CopySettingsRecord(const DEVMODEW* devMode, std::vector<BYTE>* out) {
    const auto* bytes = reinterpret_cast<const BYTE*>(devMode);
    const WORD publicSize = ReadWord(bytes, kDevModeSizeOffset);
    if (publicSize < kDevModeMinimumSize) return false;
    out->assign(bytes, bytes + publicSize + ReadWord(bytes, kDevModeExtraOffset));
    return true;
}

// The first value named `name` without regard to case.
const DataValue* FindValue(const PrinterRecord& record, std::u16string_view name) {
    const auto* index = record.dataIndex.get();
    if (index != nullptr && index->size() == record.data.size()) {
        // Places of one hash are in order: the first that matches is the first value.
        const uint64_t hash = FoldedHash(name);
        for (auto at = std::lower_bound(index->begin(), index->end(), std::pair<uint64_t, size_t>(hash, 0));
             at != index->end() && at->first == hash; ++at)
            if (FoldedEqual(record.data[at->second].name, name)) return &record.data[at->second];
        return nullptr;
    }
    for (auto& value : record.data)
        if (FoldedEqual(value.name, name)) return &value;
    return nullptr;
}

DataValue* FindValue(PrinterRecord& record, std::u16string_view name) {
    return const_cast<DataValue*>(FindValue(static_cast<const PrinterRecord&>(record), name));
}

bool IsWriteDenied(const std::u16string& printerName) {
    std::lock_guard<std::mutex> guard(deniedLock);
    return WriteDenied().count(widetext::Lower(printerName)) != 0;
}

// The printer's record where it is kept, looked at before a change that may need
// none (a value written as it is stored, a value deleted that is not there): null
// when the handle is no printer's, the printer is gone or its data may not be
// written, so the change takes the lock and answers as it must.
std::shared_ptr<const PrinterRecord> KeptRecordToChange(HANDLE printer) {
    auto object = QvexLookupHandleAs<PrinterObject>(printer);
    if (object == nullptr || IsWriteDenied(object->name)) return nullptr;
    return LoadShared(KeptPrinters(), PrinterFileNow(object->name), ParsePrinter);
}

// The spooler's lock file; empty without a machine root. Runs in the lock's
// initialiser, before the constructor's own scope.
std::string SpoolerLockFile() {
    const QvexPlatformScope platformScope;
    std::string folder = SpoolerFolder();
    return folder.empty() ? std::string() : folder + "/.lock";
}

// The spooler's lock file stays open between holds, so that a change (one printer
// data value, say) takes the lock with one flock call and one look at the lock
// file's path instead of making its folders, opening and closing it. The threads of
// one process take turns through the mutex, which a thread may take again inside
// its own hold.
std::recursive_mutex& SpoolerThreads() {
    static auto* mutex = new std::recursive_mutex();
    return *mutex;
}
QvexKeptLockFile& KeptSpoolerLockFile() {
    static auto* kept = new QvexKeptLockFile();
    return *kept;
}

}  // namespace

QvexSpoolerLock::QvexSpoolerLock() : QvexHostFileLock(SpoolerLockFile(), &SpoolerThreads(), &KeptSpoolerLockFile()) {
    const QvexPlatformScope platformScope;
    // A change of this thread lets its held record go: its next read looks again.
    tDataHold.record.reset();
}

void QvexSplitStoredLines(std::istream& in, std::vector<std::pair<std::string, std::string>>* lines) {
    const QvexPlatformScope platformScope;
    std::string line;
    while (std::getline(in, line)) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) lines->emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
}

// What a printer's default security grants every user: printing and reading the
// printer; administering it and changing its security are for administrators.
constexpr ACCESS_MASK kUserPrinterRights =
    ACCESS_MASK{PRINTER_ACCESS_USE} | READ_CONTROL | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE;

BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, const PRINTER_DEFAULTSW* defaults) {
    const QvexPlatformScope platformScope;
    if (printer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *printer = nullptr;
    // The record is looked at where it is kept: an open needs only to find it, and a
    // copy of a printer's whole data for each open cost more than the open itself.
    std::shared_ptr<const PrinterRecord> record;
    if (name != nullptr && name[0] != 0) record = LoadShared(KeptPrinters(), PrinterFile(TextOf(name)), ParsePrinter);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    ACCESS_MASK access = defaults != nullptr && defaults->DesiredAccess != 0 ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
    if (!QvexIdentityIsAdministrator() && (access & ~kUserPrinterRights) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto object = std::make_shared<PrinterObject>();
    object->name = record->name;
    object->access = access;
    *printer = QvexNewHandle(std::move(object));
    return TRUE;
}

bool QvexIsPrinterHandle(HANDLE handle) {
    const QvexPlatformScope platformScope;
    return QvexLookupHandleAs<PrinterObject>(handle) != nullptr;
}

BOOL ClosePrinter(HANDLE printer) {
    const QvexPlatformScope platformScope;
    if (QvexLookupHandleAs<PrinterObject>(printer) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A job left open on the handle goes with it, never ended.
    const bool whole = QvexCloseJobOf(printer);
    if (!CloseHandle(printer)) return FALSE;
    if (!whole) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return TRUE;
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed) {
    const QvexPlatformScope platformScope;
    if (!ArgumentGiven(needed != nullptr) || !LevelServed(level, {1, 2})) return FALSE;
    // Every settings context asks: the kept record is read where it is, not copied.
    auto object = QvexLookupHandleAs<PrinterObject>(printer);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::shared_ptr<const PrinterRecord> record = LoadShared(KeptPrinters(), PrinterFileNow(object->name), ParsePrinter);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    const PrinterRecord& r = *record;

    if (level == 1) {
        const std::u16string description = r.name + u"," + r.driver + u"," + r.location;
        Packer packer(sizeof(PRINTER_INFO_1W));
        for (auto* text : {&description, &r.name, &r.comment}) packer.MeasureText(*text);
        if (!Fits(buffer, size, packer.Needed(), needed)) return FALSE;
        packer.Start(buffer, size, sizeof(PRINTER_INFO_1W));
        PRINTER_INFO_1W info{};
        info.Flags = PRINTER_ENUM_ICON8;
        info.pDescription = packer.PlaceText(description);
        info.pName = packer.PlaceText(r.name);
        info.pComment = packer.PlaceText(r.comment);
        std::memcpy(buffer, &info, sizeof info);
        return TRUE;
    }

    // A local printer has no server name; every other text is there, if empty.
    Packer packer(sizeof(PRINTER_INFO_2W));
    MeasureOptional(packer, r.server);
    if (!r.devMode.empty()) packer.MeasureBlock(r.devMode.size());
    for (auto* text : {&r.name, &r.share, &r.port, &r.driver, &r.comment, &r.location, &r.sepFile,
                       &r.printProcessor, &r.datatype, &r.parameters})
        packer.MeasureText(*text);
    if (!Fits(buffer, size, packer.Needed(), needed)) return FALSE;
    packer.Start(buffer, size, sizeof(PRINTER_INFO_2W));
    PRINTER_INFO_2W info{};
    if (!r.devMode.empty()) info.pDevMode = reinterpret_cast<LPDEVMODEW>(packer.PlaceBlock(r.devMode));
    info.pServerName = PlaceOptional(packer, r.server);
    info.pPrinterName = packer.PlaceText(r.name);
    info.pShareName = packer.PlaceText(r.share);
    info.pPortName = packer.PlaceText(r.port);
    info.pDriverName = packer.PlaceText(r.driver);
    info.pComment = packer.PlaceText(r.comment);
    info.pLocation = packer.PlaceText(r.location);
    info.pSepFile = packer.PlaceText(r.sepFile);
    info.pPrintProcessor = packer.PlaceText(r.printProcessor);
    info.pDatatype = packer.PlaceText(r.datatype);
    info.pParameters = packer.PlaceText(r.parameters);
    info.Attributes = r.attributes;
    info.Priority = r.priority;
    info.DefaultPriority = r.defaultPriority;
    info.StartTime = r.startTime;
    info.UntilTime = r.untilTime;
    std::memcpy(buffer, &info, sizeof info);
    return TRUE;
}

BOOL GetPrinterDriverW(HANDLE printer, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                       DWORD* needed) {
    const QvexPlatformScope platformScope;
    if (!ArgumentGiven(needed != nullptr) || !LevelServed(level, {2, 3})) return FALSE;
    // Asked often (every settings context reads its driver's files): the kept records
    // are read where they are, and the dependent files' paths (thousands of them)
    // are made only for the level that lists them.
    auto object = QvexLookupHandleAs<PrinterObject>(printer);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::shared_ptr<const PrinterRecord> printerRecord =
        LoadShared(KeptPrinters(), PrinterFileNow(object->name), ParsePrinter);
    if (printerRecord == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    std::shared_ptr<const DriverRecord> driver =
        IsDefaultEnvironment(environment) ? LoadShared(KeptDrivers(), DriverFile(printerRecord->driver), ParseDriver)
                                          : nullptr;
    if (driver == nullptr) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    const DriverRecord& d = *driver;
    // The full paths of one kept record are made once for the thread: a kept record
    // never changes, and a changed file is parsed into a new one.
    struct FullPaths {
        std::shared_ptr<const DriverRecord> record;
        std::u16string driverPath, dataFile, configFile, helpFile;
    };
    thread_local FullPaths made;
    if (made.record != driver) {
        made = FullPaths{driver, DriverFilePath(d.driverPath), DriverFilePath(d.dataFile),
                         DriverFilePath(d.configFile), DriverFilePath(d.helpFile)};
    }
    const std::u16string &driverPath = made.driverPath, &dataFile = made.dataFile, &configFile = made.configFile,
                         &helpFile = made.helpFile;
    std::vector<std::u16string> dependents;
    if (level == 3)
        for (auto& file : d.dependentFiles) dependents.push_back(DriverFilePath(file));

    size_t fixedSize = level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
    Packer packer(fixedSize);
    for (auto* text : std::initializer_list<const std::u16string*>{&d.name, &kEnvironment, &driverPath, &dataFile,
                                                                     &configFile})
        packer.MeasureText(*text);
    if (level == 3) {
        MeasureOptional(packer, helpFile);
        packer.MeasureList(dependents);
        MeasureOptional(packer, d.monitorName);
        MeasureOptional(packer, d.defaultDataType);
    }
    if (!Fits(buffer, size, packer.Needed(), needed)) return FALSE;
    packer.Start(buffer, size, fixedSize);
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = packer.PlaceText(d.name);
    info.pEnvironment = packer.PlaceText(kEnvironment);
    info.pDriverPath = packer.PlaceText(driverPath);
    info.pDataFile = packer.PlaceText(dataFile);
    info.pConfigFile = packer.PlaceText(configFile);
    if (level == 3) {
        info.pHelpFile = PlaceOptional(packer, helpFile);
        info.pDependentFiles = packer.PlaceList(dependents);
        info.pMonitorName = PlaceOptional(packer, d.monitorName);
        info.pDefaultDataType = PlaceOptional(packer, d.defaultDataType);
    }
    // Level 2 is the first part of level 3.
    std::memcpy(buffer, &info, fixedSize);
    return TRUE;
}

BOOL GetPrinterDriverDirectoryW(LPCWSTR server, LPCWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                DWORD* needed) {
    const QvexPlatformScope platformScope;
    if (!ArgumentGiven(needed != nullptr) || !LevelServed(level, {1})) return FALSE;
    if (!IsLocalServer(server) || !IsDefaultEnvironment(environment)) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    DWORD bytes = DWORD((kDriverDirectory.size() + 1) * sizeof(WCHAR));
    if (!Fits(buffer, size, bytes, needed)) return FALSE;
    std::memcpy(buffer, kDriverDirectory.c_str(), bytes);
    return TRUE;
}

DWORD GetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD* type, LPBYTE data, DWORD size, DWORD* needed) {
    const QvexPlatformScope platformScope;
    if (name == nullptr || needed == nullptr) return ERROR_INVALID_PARAMETER;
    // One value of a large record: the kept record is read where it is, not copied.
    auto object = QvexLookupHandleAs<PrinterObject>(printer);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR_INVALID_HANDLE;
    }
    const std::string& path = PrinterFileNow(object->name);
    PrinterDataHold& hold = tDataHold;
    const bool held = hold.active && !path.empty() && path == hold.path;
    std::shared_ptr<const PrinterRecord> record =
        held && hold.record != nullptr ? hold.record : LoadShared(KeptPrinters(), path, ParsePrinter);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return ERROR_INVALID_PRINTER_NAME;
    }
    if (held) hold.record = record;
    const DataValue* value = FindValue(*record, ViewOf(name));
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    *needed = DWORD(value->bytes.size());
    if (type != nullptr) *type = value->type;
    if (data == nullptr || size < value->bytes.size()) return ERROR_MORE_DATA;
    if (!value->bytes.empty()) std::memcpy(data, value->bytes.data(), value->bytes.size());
    return ERROR_SUCCESS;
}

QvexPrinterDataReadHold::QvexPrinterDataReadHold(HANDLE printer) {
    const QvexPlatformScope platformScope;
    if (tDataHold.active) return;
    auto object = QvexLookupHandleAs<PrinterObject>(printer);
    if (object == nullptr) return;
    tDataHold.active = holding_ = true;
    tDataHold.path = PrinterFileNow(object->name);
    tDataHold.record.reset();
}

QvexPrinterDataReadHold::~QvexPrinterDataReadHold() {
    const QvexPlatformScope platformScope;
    if (!holding_) return;
    tDataHold.active = false;
    tDataHold.path.clear();
    tDataHold.record.reset();
}

DWORD SetPrinterDataW(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
    const QvexPlatformScope platformScope;
    if (name == nullptr || (data == nullptr && size != 0)) return ERROR_INVALID_PARAMETER;
    // A value stored as it is already needs no change: a save hands every value over,
    // changed or not, and the record as it stands is looked at where it is kept,
    // without the change lock or a copy. A value that differs takes the lock and
    // looks again.
    if (std::shared_ptr<const PrinterRecord> stored = KeptRecordToChange(printer)) {
        const DataValue* value = FindValue(*stored, ViewOf(name));
        if (value != nullptr && value->type == type && value->bytes.size() == size &&
            (size == 0 || std::memcmp(value->bytes.data(), data, size) == 0))
            return ERROR_SUCCESS;
    }
    ChangeLock lock;
    if (!lock.Held()) return ERROR_ACCESS_DENIED;
    PrinterRecord record;
    std::u16string printerName;
    if (!PrinterOfHandle(printer, &record, &printerName)) return GetLastError();
    if (IsWriteDenied(printerName)) return ERROR_ACCESS_DENIED;
    DataValue* value = FindValue(record, ViewOf(name));
    if (value != nullptr && value->type == type && value->bytes.size() == size &&
        (size == 0 || std::memcmp(value->bytes.data(), data, size) == 0))
        return ERROR_SUCCESS;  // stored as it is already
    const size_t stale = value != nullptr ? PrinterDataLine(*value).size() : 0;
    if (value == nullptr) {
        record.data.push_back(DataValue{TextOf(name), 0, {}});
        record.dataIndex.reset();
        value = &record.data.back();
    }
    value->type = type;
    value->bytes.assign(data, data + size);
    return StorePrinterData(record, PrinterDataLine(*value), stale) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD DeletePrinterDataW(HANDLE printer, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    if (name == nullptr) return ERROR_INVALID_PARAMETER;
    // A value the printer does not have needs no change: a stale table's clean-up
    // deletes every row name it may once have had, mostly absent. The record is
    // looked at where it is kept, as for a write of a value stored as it is.
    if (std::shared_ptr<const PrinterRecord> stored = KeptRecordToChange(printer))
        if (FindValue(*stored, ViewOf(name)) == nullptr) return ERROR_FILE_NOT_FOUND;
    ChangeLock lock;
    if (!lock.Held()) return ERROR_ACCESS_DENIED;
    PrinterRecord record;
    std::u16string printerName;
    if (!PrinterOfHandle(printer, &record, &printerName)) return GetLastError();
    if (IsWriteDenied(printerName)) return ERROR_ACCESS_DENIED;
    DataValue* value = FindValue(record, ViewOf(name));
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    const std::string line = "deletedata=" + QvexEscapeHostText(value->name, false) + '\n';
    const size_t stale = PrinterDataLine(*value).size() + line.size();
    record.data.erase(record.data.begin() + (value - record.data.data()));
    record.dataIndex.reset();
    return StorePrinterData(record, line, stale) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
    const QvexPlatformScope platformScope;
    auto object = QvexLookupHandleAs<PrinterObject>(printer);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!LevelServed(level, {2, 7, 8}) || !ArgumentGiven(info != nullptr && command == 0)) return FALSE;
    if (!(object->access & PRINTER_ACCESS_ADMINISTER)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ChangeLock lock;
    if (!lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    PrinterRecord r;
    if (!PrinterOfHandle(printer, &r)) return FALSE;
    if (level == 7) {
        PRINTER_INFO_7W published;
        std::memcpy(&published, info, sizeof published);
        RecordDirectoryUpdate({r.name, published.pszObjectGUID != nullptr ? TextOf(published.pszObjectGUID) : u"",
                               published.dwAction});
        return TRUE;
    }

    LPDEVMODEW devMode = nullptr;
    PRINTER_INFO_2W given{};
    if (level == 8) {
        PRINTER_INFO_8W global;
        std::memcpy(&global, info, sizeof global);
        devMode = global.pDevMode;
        if (devMode == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else {
        std::memcpy(&given, info, sizeof given);
        devMode = given.pDevMode;
        if (given.pPrinterName == nullptr || !QvexNamesEqual(TextOf(given.pPrinterName), r.name)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        DriverRecord driver;
        if (given.pDriverName == nullptr || !LoadDriver(TextOf(given.pDriverName), &driver)) {
            SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
            return FALSE;
        }
    }
    std::vector<BYTE> record;
    if (devMode != nullptr && !CopySettingsRecord(devMode, &record)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    if (level == 2) {
        TakePrinterInfo(given, &r);
    }
    if (devMode != nullptr) r.devMode = std::move(record);
    if (!SavePrinter(r)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL AddPrinterDriverW(LPCWSTR server, DWORD level, LPBYTE info) {
    const QvexPlatformScope platformScope;
    if (!ArgumentGiven(IsLocalServer(server)) || !LevelServed(level, {2, 3}) || !ArgumentGiven(info != nullptr))
        return FALSE;
    DRIVER_INFO_3W given{};
    std::memcpy(&given, info, level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
    if (!IsDefaultEnvironment(given.pEnvironment)) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    DriverRecord d;
    d.name = TextOf(given.pName);
    d.driverPath = FileNameOf(TextOf(given.pDriverPath));
    d.dataFile = FileNameOf(TextOf(given.pDataFile));
    d.configFile = FileNameOf(TextOf(given.pConfigFile));
    d.helpFile = FileNameOf(TextOf(given.pHelpFile));
    d.monitorName = TextOf(given.pMonitorName);
    d.defaultDataType = TextOf(given.pDefaultDataType);
    for (LPCWSTR file = given.pDependentFiles; file != nullptr && file[0] != 0; file += widetext::Length(file) + 1)
        d.dependentFiles.push_back(FileNameOf(TextOf(file)));
    if (d.name.empty() || d.driverPath.empty() || d.dataFile.empty() || d.configFile.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<const std::u16string*> files = {&d.driverPath, &d.dataFile, &d.configFile};
    if (!d.helpFile.empty()) files.push_back(&d.helpFile);
    for (auto& file : d.dependentFiles) files.push_back(&file);
    for (auto* file : files) {
        if (!DriverFileExists(*file)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    }
    ChangeLock lock;
    if (!lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!SaveDriver(d)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// A printer added without a settings record gets its driver's default, as the print
// system asks the driver for it; a driver that gives none leaves the printer without
// one. The printer record is read again, so that what the driver stored meanwhile
// stands.
void StoreDriverDefaultRecord(const std::u16string& name) {
    const QvexPlatformScope platformScope;
    std::vector<BYTE> record;
    std::vector<BYTE> copy;
    if (!QvexDriverDefaultRecord(name, &record) || record.size() < kDevModeMinimumSize ||
        !CopySettingsRecord(reinterpret_cast<const DEVMODEW*>(record.data()), &copy))
        return;
    ChangeLock lock;
    PrinterRecord r;
    if (!lock.Held() || !LoadPrinter(name, &r) || !r.devMode.empty()) return;
    r.devMode = std::move(copy);
    SavePrinter(r);
}

HANDLE AddPrinterW(LPCWSTR server, DWORD level, LPBYTE info) {
    const QvexPlatformScope platformScope;
    if (!ArgumentGiven(IsLocalServer(server)) || !LevelServed(level, {2}) || !ArgumentGiven(info != nullptr))
        return nullptr;
    PRINTER_INFO_2W given;
    std::memcpy(&given, info, sizeof given);
    PrinterRecord r;
    r.server = TextOf(given.pServerName);
    r.name = TextOf(given.pPrinterName);
    TakePrinterInfo(given, &r);
    if (r.name.empty() || SpoolerFolder().empty()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    if (given.pDevMode != nullptr && !CopySettingsRecord(given.pDevMode, &r.devMode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }

    auto lock = std::make_unique<ChangeLock>();
    if (!lock->Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    DriverRecord driver;
    if (r.driver.empty() || !LoadDriver(r.driver, &driver)) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return nullptr;
    }
    PrinterRecord existing;
    if (LoadPrinter(r.name, &existing)) {
        SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
        return nullptr;
    }
    if (!SavePrinter(r)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto object = std::make_shared<PrinterObject>();
    object->name = r.name;
    object->access = PRINTER_ALL_ACCESS;
    HANDLE added = QvexNewHandle(std::move(object));
    // The driver is asked with the lock let go: it reads and writes the printer's
    // stores itself.
    lock.reset();
    if (r.devMode.empty()) StoreDriverDefaultRecord(r.name);
    return added;
}

BOOL DeletePrinter(HANDLE printer) {
    const QvexPlatformScope platformScope;
    ChangeLock lock;
    if (!lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    PrinterRecord record;
    if (!PrinterOfHandle(printer, &record)) return FALSE;
    if (unlink(PrinterFile(record.name).c_str()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL QvexSetPrinterAttributes(const std::u16string& printerName, DWORD attributes) {
    const QvexPlatformScope platformScope;
    ChangeLock lock;
    if (!lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    PrinterRecord record;
    if (!LoadPrinter(printerName, &record)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    record.attributes = attributes;
    return SavePrinter(record) ? TRUE : FALSE;
}

std::vector<QvexDirectoryUpdate> QvexDirectoryUpdates() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(directoryLock);
    return DirectoryUpdates();
}

void QvexSetPrinterDataWriteDenied(const std::u16string& printerName, bool denied) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(deniedLock);
    if (denied) WriteDenied().insert(widetext::Lower(printerName));
    else WriteDenied().erase(widetext::Lower(printerName));
}

void QvexResetSpooler() {
    const QvexPlatformScope platformScope;
    QvexReleaseDocumentPropertiesLibrary();
    QvexResetSpoolerJobs();
    {
        std::lock_guard<std::mutex> guard(deniedLock);
        WriteDenied().clear();
    }
    {
        std::lock_guard<std::mutex> guard(directoryLock);
        DirectoryUpdates().clear();
    }
    std::lock_guard<std::mutex> guard(keptLock);
    KeptPrinters().clear();
    KeptDrivers().clear();
}
