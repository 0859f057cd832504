// The registry of the stand-in, one file per hive under the machine root:
//
//   <root>/.qvex/registry/machine.reg          HKEY_LOCAL_MACHINE
//   <root>/.qvex/registry/user-<name>.reg      HKEY_CURRENT_USER of user <name>
//   <root>/.qvex/registry/.lock                flock'ed around every change
//
// <name> is the identity's user name spelled as a file name. Each file is UTF-8
// text: a line "key=<path>" (components joined by '\', empty for the hive's
// root) opens a key, and the lines "value=<type in hex>,<name>,<bytes in hex>"
// after it are its values; '%', CR, LF and ',' in names are written as %xx. Every
// key has its own "key=" line, so empty keys persist. Files are replaced by
// rename; a hive parsed once is used again only while its file is the version that
// was read (as the profile functions keep INI files), so all processes see each
// other's writes and a read-only call costs a look at the file, not a parse.
// A key handle names its key by path; a key deleted behind an open handle answers
// ERROR_KEY_DELETED.

#include "platform/registry.h"

#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/codepage.h"
#include "platform/handles.h"
#include "platform/machine.h"
#include "platform/security.h"
#include "platform/unicode.h"
#include "platform/wide_text.h"

namespace {

enum class Hive { Machine, User };

struct RegValue {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct RegKey {
    std::u16string name;
    std::vector<RegValue> values;   // in creation order
    std::vector<RegKey> subkeys;    // in creation order; enumeration sorts them
};

// Where a key lies and what a handle to it may do.
struct KeyRef {
    Hive hive = Hive::Machine;
    std::u16string user;  // the user of an HKEY_CURRENT_USER key
    std::vector<std::u16string> path;
    ACCESS_MASK access = 0;
    bool predefined = false;
};

struct KeyObject : KernelObject {
    KeyRef ref;
};

constexpr ACCESS_MASK kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC |
                                     WRITE_OWNER;

std::mutex deniedLock;
std::set<std::u16string>& DeniedKeys() {
    static auto* denied = new std::set<std::u16string>();
    return *denied;
}

// ---- text of the hive files -----------------------------------------------------

std::vector<std::u16string> SplitPath(const std::u16string& path) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The lookups serve a hive being changed and a kept one alike.
template <typename Key>
Key* FindChild(Key& key, const std::u16string& name) {
    for (Key& child : key.subkeys)
        if (QvexNamesEqual(child.name, name)) return &child;
    return nullptr;
}

template <typename Key>
Key* FindKey(Key& root, const std::vector<std::u16string>& path) {
    Key* key = &root;
    for (const auto& part : path)
        if ((key = FindChild(*key, part)) == nullptr) return nullptr;
    return key;
}

template <typename Key>
auto* FindValue(Key& key, const std::u16string& name) {
    for (auto& value : key.values)
        if (QvexNamesEqual(value.name, name)) return &value;
    return static_cast<decltype(&key.values[0])>(nullptr);
}

std::string RegistryFolder() {
    std::string root = QvexGetMachineRoot();
    return root.empty() ? std::string() : root + "/.qvex/registry";
}

std::u16string CurrentUserName() {
    WCHAR name[256];
    DWORD size = 256;
    return GetUserNameW(name, &size) ? std::u16string(name) : std::u16string(u"user");
}

std::string HiveFile(Hive hive, const std::u16string& user) {
    std::string folder = RegistryFolder();
    if (folder.empty()) return {};
    return folder + (hive == Hive::Machine ? "/machine.reg" : "/user-" + widetext::FileNameOf(user) + ".reg");
}

void WriteKey(std::ostringstream& out, const RegKey& key, const std::u16string& path) {
    out << "key=" << QvexEscapeHostText(path, true) << '\n';
    for (const RegValue& value : key.values) {
        char type[16];
        std::snprintf(type, sizeof type, "%x", value.type);
        out << "value=" << type << ',' << QvexEscapeHostText(value.name, true) << ',';
        static const char digits[] = "0123456789abcdef";
        for (BYTE b : value.data) out << digits[b >> 4] << digits[b & 15];
        out << '\n';
    }
    for (const RegKey& child : key.subkeys) WriteKey(out, child, path.empty() ? child.name : path + u"\\" + child.name);
}

RegKey ParseHive(const std::string& text) {
    RegKey root;
    std::istringstream in(text);
    RegKey* current = &root;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("key=", 0) == 0) {
            current = &root;
            for (const auto& part : SplitPath(QvexUnescapeHostText(line.substr(4)))) {
                RegKey* child = FindChild(*current, part);
                if (child == nullptr) {
                    current->subkeys.push_back(RegKey{part, {}, {}});
                    child = &current->subkeys.back();
                }
                current = child;
            }
        } else if (line.rfind("value=", 0) == 0) {
            size_t first = line.find(',', 6), second = line.find(',', first + 1);
            if (first == std::string::npos || second == std::string::npos) continue;
            RegValue value;
            value.type = DWORD(std::strtoul(line.substr(6, first - 6).c_str(), nullptr, 16));
            value.name = QvexUnescapeHostText(line.substr(first + 1, second - first - 1));
            // A value whose bytes are not whole hex is damaged: it reads as absent
            // rather than as a shorter value.
            if ((line.size() - second - 1) % 2 != 0) continue;
            bool whole = true;
            for (size_t i = second + 1; whole && i + 1 < line.size(); i += 2) {
                int high = QvexHexDigitValue(line[i]), low = QvexHexDigitValue(line[i + 1]);
                whole = high >= 0 && low >= 0;
                value.data.push_back(BYTE(high * 16 + low));
            }
            if (whole) current->values.push_back(std::move(value));
        }
    }
    return root;
}

// A hive file as last parsed: its text and the version of the file it came from.
struct KeptHive {
    QvexHostFileVersion version;
    std::string text;
    std::shared_ptr<const RegKey> root;
};

std::mutex keptHivesLock;
std::map<std::string, KeptHive>& KeptHives() {
    static auto* kept = new std::map<std::string, KeptHive>();
    return *kept;
}

// The hive behind `ref` as its file holds it now (empty when there is no file):
// the kept parse while the file is the version it was read from, or holds the same
// bytes when its times cannot tell. Null when the file is there but cannot be read
// whole (no plain file, a link, a failed read): nothing is kept of it, so that no
// change is ever made to an empty stand-in for a hive that holds keys.
std::shared_ptr<const RegKey> SharedHive(const KeyRef& ref) {
    const std::string path = HiveFile(ref.hive, ref.user);
    struct stat info;
    const bool there = !path.empty() && stat(path.c_str(), &info) == 0;
    if (!there && (path.empty() || errno == ENOENT)) {
        std::lock_guard<std::mutex> guard(keptHivesLock);
        if (!path.empty()) KeptHives().erase(path);
        return std::make_shared<const RegKey>();
    }
    std::string text;
    if (there && S_ISREG(info.st_mode)) {
        {
            std::lock_guard<std::mutex> guard(keptHivesLock);
            auto found = KeptHives().find(path);
            if (found != KeptHives().end() && QvexIsKeptVersion(found->second.version, info))
                return found->second.root;
        }
        if (QvexReadHostFile(path, &text)) {
            std::lock_guard<std::mutex> guard(keptHivesLock);
            KeptHive& kept = KeptHives()[path];
            if (kept.root == nullptr || kept.text != text) {
                kept.root = std::make_shared<const RegKey>(ParseHive(text));
                kept.text = std::move(text);
            }
            // The times were looked at before the read: a write in between leaves a
            // version no later look matches, and the file is read again.
            kept.version = QvexVersionOf(info);
            return kept.root;
        }
    }
    std::lock_guard<std::mutex> guard(keptHivesLock);
    KeptHives().erase(path);
    return nullptr;
}

// A copy of the hive to change and write back; false when it cannot be read.
bool LoadHive(const KeyRef& ref, RegKey* root) {
    const std::shared_ptr<const RegKey> shared = SharedHive(ref);
    if (shared == nullptr) return false;
    *root = *shared;
    return true;
}

bool SaveHive(const KeyRef& ref, const RegKey& root) {
    std::string path = HiveFile(ref.hive, ref.user);
    if (path.empty()) return false;
    std::ostringstream text;
    WriteKey(text, root, u"");
    return QvexReplaceHostFile(path, text.str());
}

// Held while a hive is read, changed and written back.
struct RegistryHives {
    static std::string LockFile() {
        std::string folder = RegistryFolder();
        return folder.empty() ? std::string() : folder + "/.lock";
    }
};
using ChangeLock = QvexStoreChangeLock<RegistryHives>;

// ---- handles and access ---------------------------------------------------------

// The most a caller may have on keys of `hive`: HKEY_LOCAL_MACHINE is read-only
// to an identity that is not an administrator.
ACCESS_MASK AllowedAccess(Hive hive) {
    if (hive == Hive::Machine && !QvexIdentityIsAdministrator()) return KEY_READ;
    return KEY_ALL_ACCESS;
}

ACCESS_MASK MapAccess(REGSAM desired, Hive hive) {
    if (desired & MAXIMUM_ALLOWED) return AllowedAccess(hive);
    ACCESS_MASK mask = desired & ~(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    if (mask & GENERIC_READ) mask |= KEY_READ;
    if (mask & GENERIC_WRITE) mask |= KEY_WRITE;
    if (mask & GENERIC_EXECUTE) mask |= KEY_EXECUTE;
    if (mask & GENERIC_ALL) mask |= KEY_ALL_ACCESS;
    return mask & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
}

// The key behind `key`, predefined or opened.
LONG Resolve(HKEY key, KeyRef* ref) {
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
        ref->hive = key == HKEY_LOCAL_MACHINE ? Hive::Machine : Hive::User;
        ref->user = ref->hive == Hive::User ? CurrentUserName() : std::u16string();
        ref->path.clear();
        ref->access = AllowedAccess(ref->hive);
        ref->predefined = true;
        return ERROR_SUCCESS;
    }
    auto object = QvexLookupHandleAs<KeyObject>(key);
    if (object == nullptr) return ERROR_INVALID_HANDLE;
    *ref = object->ref;
    return ERROR_SUCCESS;
}

std::u16string DenyName(Hive hive, const std::vector<std::u16string>& path) {
    std::u16string name = hive == Hive::Machine ? u"hkey_local_machine" : u"hkey_current_user";
    for (const auto& part : path) {
        name += u'\\';
        name += widetext::Lower(part);
    }
    return name;
}

bool IsDenied(const KeyRef& ref) {
    std::lock_guard<std::mutex> guard(deniedLock);
    // Most machines deny nothing: the key's name is not spelt out to look for.
    return !DeniedKeys().empty() && DeniedKeys().count(DenyName(ref.hive, ref.path)) != 0;
}

// Checks the access an open asks for against what the caller may have.
LONG CheckOpen(const KeyRef& ref, ACCESS_MASK wanted) {
    if (IsDenied(ref)) return ERROR_ACCESS_DENIED;
    if (wanted & ~AllowedAccess(ref.hive) & kWriteAccess) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

LONG NewKeyHandle(const KeyRef& ref, PHKEY result) {
    auto object = std::make_shared<KeyObject>();
    object->ref = ref;
    object->ref.predefined = false;
    *result = QvexNewHandle(std::move(object));
    return ERROR_SUCCESS;
}

// Runs `read` on the key behind `key` when the handle has `needed` access.
template <typename Read>
LONG ReadKey(HKEY key, ACCESS_MASK needed, Read read) {
    KeyRef ref;
    if (LONG error = Resolve(key, &ref)) return error;
    if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
    const std::shared_ptr<const RegKey> root = SharedHive(ref);
    if (root == nullptr) return ERROR_REGISTRY_IO_FAILED;
    const RegKey* found = FindKey(*root, ref.path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    return read(*found);
}

// Runs `change` on the key behind `key` under the change lock and writes the hive
// back when it answers ERROR_SUCCESS.
template <typename Change>
LONG ChangeKey(HKEY key, ACCESS_MASK needed, Change change) {
    KeyRef ref;
    if (LONG error = Resolve(key, &ref)) return error;
    if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
    // A writer that cannot take the lock writes nothing: unlocked, its change could
    // undo another's.
    ChangeLock lock;
    if (!lock.Held()) return ERROR_ACCESS_DENIED;
    RegKey root;
    if (!LoadHive(ref, &root)) return ERROR_REGISTRY_IO_FAILED;
    RegKey* found = FindKey(root, ref.path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    if (LONG error = change(*found)) return error;
    return SaveHive(ref, root) ? LONG{ERROR_SUCCESS} : LONG{ERROR_ACCESS_DENIED};
}

std::u16string TextOf(LPCWSTR text) {
    return text == nullptr ? std::u16string() : std::u16string(text, widetext::Length(text));
}

// ---- ANSI forms -----------------------------------------------------------------


bool IsText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The bytes an ANSI caller sees of a stored value: texts in the ANSI page.
std::vector<BYTE> AnsiData(const RegValue& value) {
    if (!IsText(value.type)) return value.data;
    std::u16string wide(value.data.size() / 2, u'\0');
    // An empty text holds no bytes to copy (and may have no storage at all).
    if (!wide.empty()) std::memcpy(wide.data(), value.data.data(), wide.size() * 2);
    std::string ansi = QvexWideToAnsiString(wide);
    return std::vector<BYTE>(ansi.begin(), ansi.end());
}

// Answers `bytes` in the RegQueryValueEx manner.
LONG PutData(const std::vector<BYTE>& bytes, LPBYTE data, LPDWORD size) {
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    if (size == nullptr) return ERROR_SUCCESS;
    DWORD needed = DWORD(bytes.size());
    if (data != nullptr && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && needed != 0) std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name into a buffer of *size units (terminator included).
template <typename Char>
LONG PutName(const std::basic_string<Char>& name, Char* buffer, LPDWORD size) {
    if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
    if (*size <= name.size()) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(Char));
    *size = DWORD(name.size());
    return ERROR_SUCCESS;
}

// The subkeys of `key` in enumeration order: by name without regard to case.
std::vector<const RegKey*> SortedSubkeys(const RegKey& key) {
    std::vector<const RegKey*> sorted;
    for (const RegKey& child : key.subkeys) sorted.push_back(&child);
    auto folded = [](const std::u16string& name) {
        std::u16string out = name;
        for (auto& c : out) c = QvexFoldCase(c);
        return out;
    };
    std::sort(sorted.begin(), sorted.end(),
              [&](const RegKey* a, const RegKey* b) { return folded(a->name) < folded(b->name); });
    return sorted;
}

LONG QueryInfo(const RegKey& key, bool ansi, LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD values,
               LPDWORD maxValueNameLength, LPDWORD maxValueLength) {
    auto length = [&](const std::u16string& name) {
        return DWORD(ansi ? QvexWideToAnsiString(name).size() : name.size());
    };
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    for (const RegKey& child : key.subkeys) longestKey = std::max(longestKey, length(child.name));
    for (const RegValue& value : key.values) {
        longestName = std::max(longestName, length(value.name));
        longestData = std::max(longestData, DWORD(ansi ? AnsiData(value).size() : value.data.size()));
    }
    if (subKeys) *subKeys = DWORD(key.subkeys.size());
    if (maxSubKeyLength) *maxSubKeyLength = longestKey;
    if (values) *values = DWORD(key.values.size());
    if (maxValueNameLength) *maxValueNameLength = longestName;
    if (maxValueLength) *maxValueLength = longestData;
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
    const QvexPlatformScope platformScope;
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG error = Resolve(key, &ref)) return error;
    for (auto& part : SplitPath(TextOf(subKey))) ref.path.push_back(part);
    ref.access = MapAccess(desired, ref.hive);
    if (LONG error = CheckOpen(ref, ref.access)) return error;
    const std::shared_ptr<const RegKey> root = SharedHive(ref);
    if (root == nullptr) return ERROR_REGISTRY_IO_FAILED;
    if (FindKey(*root, ref.path) == nullptr) return ERROR_FILE_NOT_FOUND;
    return NewKeyHandle(ref, result);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSubKey(subKey);
    return RegOpenKeyExW(key, wideSubKey.get(), options, desired, result);
}

LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
    const QvexPlatformScope platformScope;
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    if (subKey == nullptr || subKey[0] == 0) {
        KeyRef ref;
        if (LONG error = Resolve(key, &ref)) return error;
        *result = key;
        return ERROR_SUCCESS;
    }
    return RegOpenKeyExW(key, subKey, 0, MAXIMUM_ALLOWED, result);
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSubKey(subKey);
    return RegOpenKeyW(key, wideSubKey.get(), result);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
    const QvexPlatformScope platformScope;
    if (result == nullptr || subKey == nullptr) return ERROR_INVALID_PARAMETER;
    KeyRef parent;
    if (LONG error = Resolve(key, &parent)) return error;
    KeyRef ref = parent;
    for (auto& part : SplitPath(TextOf(subKey))) ref.path.push_back(part);
    ref.access = MapAccess(desired, ref.hive);
    if (LONG error = CheckOpen(ref, ref.access)) return error;
    // A key that is there already is opened as RegOpenKeyExW opens it: no lock and
    // no copy of the hive, since nothing is written. A key deleted after this look
    // answers ERROR_KEY_DELETED to the handle, as an opened one does.
    {
        const std::shared_ptr<const RegKey> shared = SharedHive(ref);
        if (shared == nullptr) return ERROR_REGISTRY_IO_FAILED;
        if (FindKey(*shared, ref.path) != nullptr) {
            if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
            return NewKeyHandle(ref, result);
        }
    }

    ChangeLock lock;
    RegKey root;
    if (!LoadHive(ref, &root)) return ERROR_REGISTRY_IO_FAILED;
    RegKey* current = FindKey(root, parent.path);
    if (current == nullptr) return ERROR_KEY_DELETED;
    bool created = false;
    for (size_t i = parent.path.size(); i < ref.path.size(); ++i) {
        RegKey* child = FindChild(*current, ref.path[i]);
        if (child == nullptr) {
            if ((parent.access & KEY_CREATE_SUB_KEY) == 0 || (AllowedAccess(ref.hive) & KEY_CREATE_SUB_KEY) == 0)
                return ERROR_ACCESS_DENIED;
            current->subkeys.push_back(RegKey{ref.path[i], {}, {}});
            child = &current->subkeys.back();
            created = true;
        }
        current = child;
    }
    if (created && (!lock.Held() || !SaveHive(ref, root))) return ERROR_ACCESS_DENIED;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return NewKeyHandle(ref, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR, DWORD options, REGSAM desired,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSubKey(subKey);
    return RegCreateKeyExW(key, wideSubKey.get(), reserved, nullptr, options, desired, security, result,
                           disposition);
}

LONG RegCloseKey(HKEY key) {
    const QvexPlatformScope platformScope;
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    if (QvexLookupHandleAs<KeyObject>(key) == nullptr) return ERROR_INVALID_HANDLE;
    return CloseHandle(key) ? LONG{ERROR_SUCCESS} : LONG{ERROR_INVALID_HANDLE};
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    const QvexPlatformScope platformScope;
    std::u16string valueName = TextOf(name);
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegKey& found) -> LONG {
        const RegValue* value = FindValue(found, valueName);
        if (value == nullptr) return ERROR_FILE_NOT_FOUND;
        if (type) *type = value->type;
        return PutData(value->data, data, size);
    });
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideName(name);
    std::u16string valueName = TextOf(wideName.get());
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegKey& found) -> LONG {
        const RegValue* value = FindValue(found, valueName);
        if (value == nullptr) return ERROR_FILE_NOT_FOUND;
        if (type) *type = value->type;
        return PutData(AnsiData(*value), data, size);
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    const QvexPlatformScope platformScope;
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    std::u16string valueName = TextOf(name);
    std::vector<BYTE> bytes(data, data + (data ? size : 0));
    return ChangeKey(key, KEY_SET_VALUE, [&](RegKey& found) -> LONG {
        RegValue* value = FindValue(found, valueName);
        if (value == nullptr) {
            found.values.push_back(RegValue{valueName, type, {}});
            value = &found.values.back();
        }
        value->type = type;
        value->data = bytes;
        return ERROR_SUCCESS;
    });
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    const QvexPlatformScope platformScope;
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    QvexWideArgument wideName(name);
    if (!IsText(type) || data == nullptr) return RegSetValueExW(key, wideName.get(), reserved, type, data, size);
    std::u16string wide = QvexAnsiToWideString(reinterpret_cast<const char*>(data), size);
    return RegSetValueExW(key, wideName.get(), reserved, type, reinterpret_cast<const BYTE*>(wide.data()),
                          DWORD(wide.size() * sizeof(WCHAR)));
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    std::u16string valueName = TextOf(name);
    return ChangeKey(key, KEY_SET_VALUE, [&](RegKey& found) -> LONG {
        for (auto it = found.values.begin(); it != found.values.end(); ++it) {
            if (QvexNamesEqual(it->name, valueName)) {
                found.values.erase(it);
                return ERROR_SUCCESS;
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideName(name);
    return RegDeleteValueW(key, wideName.get());
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    const QvexPlatformScope platformScope;
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    if (LONG error = Resolve(key, &ref)) return error;
    for (auto& part : SplitPath(TextOf(subKey))) ref.path.push_back(part);
    if (ref.path.empty()) return ERROR_ACCESS_DENIED;  // a hive's root stays
    if (LONG error = CheckOpen(ref, DELETE)) return error;

    ChangeLock lock;
    if (!lock.Held()) return ERROR_ACCESS_DENIED;
    RegKey root;
    if (!LoadHive(ref, &root)) return ERROR_REGISTRY_IO_FAILED;
    std::vector<std::u16string> parentPath(ref.path.begin(), ref.path.end() - 1);
    RegKey* parent = FindKey(root, parentPath);
    if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
    for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it) {
        if (!QvexNamesEqual(it->name, ref.path.back())) continue;
        if (!it->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(it);
        return SaveHive(ref, root) ? LONG{ERROR_SUCCESS} : LONG{ERROR_ACCESS_DENIED};
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    const QvexPlatformScope platformScope;
    QvexWideArgument wideSubKey(subKey);
    return RegDeleteKeyW(key, wideSubKey.get());
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR className,
                   LPDWORD classSize, FILETIME* lastWriteTime) {
    const QvexPlatformScope platformScope;
    return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const RegKey& found) -> LONG {
        auto sorted = SortedSubkeys(found);
        if (index >= sorted.size()) return ERROR_NO_MORE_ITEMS;
        if (LONG error = PutName(sorted[index]->name, name, nameSize)) return error;
        if (className && classSize && *classSize > 0) className[0] = 0;
        if (classSize) *classSize = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR className,
                   LPDWORD classSize, FILETIME* lastWriteTime) {
    const QvexPlatformScope platformScope;
    return ReadKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const RegKey& found) -> LONG {
        auto sorted = SortedSubkeys(found);
        if (index >= sorted.size()) return ERROR_NO_MORE_ITEMS;
        if (LONG error = PutName(QvexWideToAnsiString(sorted[index]->name), name, nameSize)) return error;
        if (className && classSize && *classSize > 0) className[0] = 0;
        if (classSize) *classSize = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
    const QvexPlatformScope platformScope;
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegKey& found) -> LONG {
        if (index >= found.values.size()) return ERROR_NO_MORE_ITEMS;
        const RegValue& value = found.values[index];
        if (LONG error = PutName(value.name, name, nameSize)) return error;
        if (type) *type = value.type;
        return PutData(value.data, data, dataSize);
    });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
    const QvexPlatformScope platformScope;
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegKey& found) -> LONG {
        if (index >= found.values.size()) return ERROR_NO_MORE_ITEMS;
        const RegValue& value = found.values[index];
        if (LONG error = PutName(QvexWideToAnsiString(value.name), name, nameSize)) return error;
        if (type) *type = value.type;
        return PutData(AnsiData(value), data, dataSize);
    });
}

namespace {

// Both forms of RegQueryInfoKey: the key keeps no class, security descriptor or
// write time, so those answer empty; `ansi` counts the names' lengths in ANSI bytes.
template <typename Char>
LONG QueryKeyInfo(HKEY key, bool ansi, Char* className, LPDWORD classSize, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                  LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                  LPDWORD securityDescriptorSize, FILETIME* lastWriteTime) {
    return ReadKey(key, KEY_QUERY_VALUE, [&](const RegKey& found) -> LONG {
        if (className && classSize && *classSize > 0) className[0] = 0;
        if (classSize) *classSize = 0;
        if (maxClassLength) *maxClassLength = 0;
        if (securityDescriptorSize) *securityDescriptorSize = 0;
        if (lastWriteTime) *lastWriteTime = FILETIME{0, 0};
        return QueryInfo(found, ansi, subKeys, maxSubKeyLength, values, maxValueNameLength, maxValueLength);
    });
}

}  // namespace

LONG RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime) {
    const QvexPlatformScope platformScope;
    return QueryKeyInfo(key, false, className, classSize, subKeys, maxSubKeyLength, maxClassLength, values,
                        maxValueNameLength, maxValueLength, securityDescriptorSize, lastWriteTime);
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                      LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                      LPDWORD securityDescriptorSize, FILETIME* lastWriteTime) {
    const QvexPlatformScope platformScope;
    return QueryKeyInfo(key, true, className, classSize, subKeys, maxSubKeyLength, maxClassLength, values,
                        maxValueNameLength, maxValueLength, securityDescriptorSize, lastWriteTime);
}

void QvexDenyRegistryAccess(const std::u16string& keyPath, bool deny) {
    const QvexPlatformScope platformScope;
    std::vector<std::u16string> parts = SplitPath(keyPath);
    if (parts.empty()) return;
    Hive hive = QvexNamesEqual(parts[0], u"HKEY_CURRENT_USER") ? Hive::User : Hive::Machine;
    std::vector<std::u16string> path(parts.begin() + 1, parts.end());
    std::lock_guard<std::mutex> guard(deniedLock);
    if (deny) DeniedKeys().insert(DenyName(hive, path));
    else DeniedKeys().erase(DenyName(hive, path));
}

void QvexResetRegistry() {
    const QvexPlatformScope platformScope;
    {
        std::lock_guard<std::mutex> guard(keptHivesLock);
        KeptHives().clear();
    }
    std::lock_guard<std::mutex> guard(deniedLock);
    DeniedKeys().clear();
}
