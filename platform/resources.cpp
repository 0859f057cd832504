// Resource scripts of the stand-in: the parser of the text form the project keeps
// its resource library in, a cache of parsed scripts by file (a file that changes
// is parsed again), and LoadStringW over the file a module was loaded from.

#include "platform/resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/unicode.h"

namespace {

using StringTable = std::map<UINT, std::u16string>;

struct ParsedScript {
    bool parsed = false;
    long long modified = 0;
    long long size = 0;
    bool valid = false;
    StringTable strings;
};

std::mutex cacheLock;
std::map<std::string, ParsedScript>& Cache() {
    static auto* cache = new std::map<std::string, ParsedScript>();
    return *cache;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// One string line: an id, an optional comma, a quoted text and nothing after it.
bool ParseStringLine(const std::string& line, UINT* id, std::string* text) {
    size_t i = 0;
    unsigned long value = 0;
    size_t digits = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        value = value * 10 + static_cast<unsigned long>(line[i] - '0');
        if (value > 0xFFFF) return false;
        ++i;
        ++digits;
    }
    if (digits == 0) return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == ',') ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '"') return false;
    ++i;
    std::string out;
    bool closed = false;
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
            if (i < line.size() && line[i] == '"') {
                out += '"';
                ++i;
                continue;
            }
            closed = true;
            break;
        }
        if (c == '\\' && i < line.size()) {
            char e = line[i++];
            if (e == 'n') out += '\n';
            else if (e == 't') out += '\t';
            else if (e == '\\') out += '\\';
            else return false;
            continue;
        }
        out += c;
    }
    if (!closed || !Trim(line.substr(i)).empty()) return false;
    *id = static_cast<UINT>(value);
    *text = out;
    return true;
}

// Parses the whole script; false (and no table) at the first line it does not know.
bool ParseScript(const std::string& bytes, StringTable* strings) {
    std::istringstream in(bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes);
    enum { kOutside, kAfterKeyword, kInside } state = kOutside;
    bool sawTable = false;
    std::string raw;
    while (std::getline(in, raw)) {
        std::string line = Trim(raw);
        if (line.empty() || line.compare(0, 2, "//") == 0) continue;
        if (state == kOutside) {
            if (line == "#pragma code_page(65001)") continue;
            if (line != "STRINGTABLE") return false;
            state = kAfterKeyword;
        } else if (state == kAfterKeyword) {
            if (line != "BEGIN" && line != "{") return false;
            state = kInside;
        } else if (line == "END" || line == "}") {
            state = kOutside;
            sawTable = true;
        } else {
            UINT id = 0;
            std::string text;
            if (!ParseStringLine(line, &id, &text)) return false;
            std::u16string wide = QvexUtf8ToUtf16(text);
            if (!strings->emplace(id, wide).second) return false;  // an id is given once
        }
    }
    return state == kOutside && sawTable;
}

// The parsed script of a host file, parsed again when the file changed; null when
// the file is missing or is not a resource script. Called under cacheLock.
const ParsedScript* LoadScript(const std::string& hostPath) {
    struct stat info;
    if (stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    ParsedScript& entry = Cache()[hostPath];
    long long modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    if (!entry.parsed || entry.modified != modified || entry.size != static_cast<long long>(info.st_size)) {
        entry = ParsedScript{};
        entry.parsed = true;
        entry.modified = modified;
        entry.size = static_cast<long long>(info.st_size);
        std::ifstream file(hostPath, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        entry.valid = file.good() || file.eof() ? ParseScript(bytes.str(), &entry.strings) : false;
        if (!entry.valid) entry.strings.clear();
    }
    return entry.valid ? &entry : nullptr;
}

}  // namespace

bool QvexIsResourceScript(const std::string& hostPath) {
    std::lock_guard<std::mutex> guard(cacheLock);
    return LoadScript(hostPath) != nullptr;
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
    if (buffer == nullptr || size < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = 0;
    WCHAR windowsPath[MAX_PATH];
    std::string hostPath;
    DWORD length = GetModuleFileNameW(module, windowsPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !QvexMapPath(windowsPath, &hostPath)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    std::lock_guard<std::mutex> guard(cacheLock);
    const ParsedScript* script = LoadScript(hostPath);
    if (script == nullptr) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    auto it = script->strings.find(id & 0xFFFF);
    if (id > 0xFFFF || it == script->strings.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    size_t copied = std::min(it->second.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->second.data(), copied * sizeof(WCHAR));
    buffer[copied] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(copied);
}
