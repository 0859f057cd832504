// File security store and checks. Each secured entry has one line in
// <root>/.qvex/security/files.txt: its path under the root, its inode (an entry
// replaced behind the stand-in's back does not take over the old one's list), its
// owner SID and its access list, both in hex. An entry without a line has no
// access list and is open to everyone. Checks build an absolute descriptor from
// the line and ask AccessCheck with the caller's token.

#include "platform/file_security.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/handles.h"
#include "platform/host_files.h"
#include "platform/machine.h"

namespace {

struct Entry {
    uint64_t inode = 0;
    std::string owner;  // SID bytes, empty when none is kept
    bool hasDacl = false;
    std::string dacl;   // ACL bytes, AclSize = the bytes in use
};

std::recursive_mutex storeLock;

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

std::string StoreFolder() {
    std::string root = QvexGetMachineRoot();
    return root.empty() ? std::string() : root + "/.qvex/security";
}

// The store key of `hostPath`: its path below the root; empty outside it.
std::string KeyOf(const std::string& hostPath) {
    std::string root = QvexGetMachineRoot();
    if (root.empty() || hostPath.size() <= root.size() + 1 || hostPath.compare(0, root.size() + 1, root + "/") != 0) {
        return {};
    }
    return hostPath.substr(root.size() + 1);
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text.empty() ? "-" : text;
}

bool Unhex(const std::string& text, std::string* bytes) {
    bytes->clear();
    if (text == "-") return true;
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = QvexHexDigitValue(text[i]), low = QvexHexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<char>(high << 4 | low));
    }
    return true;
}

// The store as last read or written by this process: the file's version, its bytes
// and the entries parsed from them. Every entry is checked on each open, so the
// store is read again only when its file is no longer the version kept (a racy
// version is always read again, and the bytes compared); entries are parsed again
// only when the bytes changed. Used under storeLock only.
struct KeptStore {
    std::string path;  // empty: nothing kept
    QvexHostFileVersion version;
    std::string bytes;
    std::map<std::string, Entry> entries;
};
KeptStore keptStore;

std::map<std::string, Entry> ParseStore(const std::string& bytes) {
    std::map<std::string, Entry> store;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path, owner, dacl;
        Entry entry;
        if (!(fields >> path >> entry.inode >> owner >> dacl)) continue;
        std::string key;
        if (!Unhex(path, &key) || !Unhex(owner, &entry.owner) || !Unhex(dacl, &entry.dacl)) continue;
        entry.hasDacl = dacl != "-";
        store[key] = entry;
    }
    return store;
}

// The store's entries as its file holds them now; valid until the next call. The
// caller holds storeLock.
const std::map<std::string, Entry>& LoadStore() {
    static const std::map<std::string, Entry> none;
    // The store's path is made again only when the root changes: every open of a
    // file looks at the store, and its path costs more to build than to compare.
    static std::string pathRoot, storePath;
    if (storePath.empty() || !QvexIsMachineRoot(pathRoot)) {
        pathRoot = QvexGetMachineRoot();
        storePath = pathRoot.empty() ? std::string() : pathRoot + "/.qvex/security/files.txt";
    }
    if (storePath.empty()) return none;
    const std::string& path = storePath;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return none;
    if (keptStore.path == path && QvexIsKeptVersion(keptStore.version, info)) return keptStore.entries;
    // The version is taken before the bytes are read: a write in between gives the
    // file a version other than the one kept, so it is read again next time.
    const QvexHostFileVersion version = QvexVersionOf(info);
    std::string bytes;
    if (!QvexReadHostFile(path, &bytes)) return none;
    if (keptStore.path != path || bytes != keptStore.bytes) {
        keptStore.entries = ParseStore(bytes);
        keptStore.bytes = std::move(bytes);
    }
    keptStore.path = path;
    keptStore.version = version;
    return keptStore.entries;
}

bool SaveStore(const std::map<std::string, Entry>& store) {
    std::string text;
    for (const auto& [key, entry] : store) {
        text += Hex(key) + " " + std::to_string(entry.inode) + " " + Hex(entry.owner) + " " +
                (entry.hasDacl ? Hex(entry.dacl) : std::string("-")) + "\n";
    }
    const std::string path = StoreFolder() + "/files.txt";
    if (!QvexReplaceHostFile(path, text, 0644)) return false;
    // The file just written is read again before it is trusted (its version is racy
    // until the clock moves on), but not parsed again while it holds these bytes.
    keptStore.path = path;
    keptStore.version = QvexHostFileVersion{};
    keptStore.bytes = std::move(text);
    keptStore.entries = store;
    return true;
}

uint64_t InodeOf(const std::string& hostPath) {
    struct stat info;
    return lstat(hostPath.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_ino) : 0;
}

// The stored security of `hostPath`, when it has any.
bool Lookup(const std::string& hostPath, Entry* entry) {
    std::lock_guard<std::recursive_mutex> guard(storeLock);
    const auto& store = LoadStore();
    if (store.empty()) return false;
    std::string key = KeyOf(hostPath);
    if (key.empty()) return false;
    auto found = store.find(key);
    if (found == store.end() || found->second.inode != InodeOf(hostPath)) return false;
    *entry = found->second;
    return true;
}

// Writes (or, for an empty entry, drops) the stored security of `hostPath`. The
// caller holds the store's lock (flock does not nest across descriptors).
bool Store(const std::string& hostPath, const Entry& entry) {
    std::string key = KeyOf(hostPath);
    if (key.empty()) return false;
    const auto& now = LoadStore();
    const auto found = now.find(key);
    const bool drop = entry.owner.empty() && !entry.hasDacl;
    // Setting again what the store holds already (a folder's entries secured once
    // more) leaves its file as it is.
    if (drop ? found == now.end()
             : found != now.end() && found->second.inode == entry.inode && found->second.owner == entry.owner &&
                   found->second.hasDacl == entry.hasDacl && (!entry.hasDacl || found->second.dacl == entry.dacl))
        return true;
    auto store = now;
    if (drop) store.erase(key);
    else store[key] = entry;
    return SaveStore(store);
}

struct Ace {
    BYTE flags;
    std::string bytes;  // the whole entry
};

// The entries of ACL bytes `acl` (already checked to be well formed).
std::vector<Ace> EntriesOf(const std::string& acl) {
    std::vector<Ace> entries;
    if (acl.size() < sizeof(ACL)) return entries;
    ACL header;
    std::memcpy(&header, acl.data(), sizeof header);
    size_t offset = sizeof(ACL);
    for (WORD i = 0; i < header.AceCount && offset + sizeof(ACE_HEADER) <= acl.size(); ++i) {
        ACE_HEADER ace;
        std::memcpy(&ace, acl.data() + offset, sizeof ace);
        if (ace.AceSize < sizeof(ACE_HEADER) || offset + ace.AceSize > acl.size()) break;
        entries.push_back({ace.AceFlags, acl.substr(offset, ace.AceSize)});
        offset += ace.AceSize;
    }
    return entries;
}

std::string AclOf(const std::vector<Ace>& entries) {
    std::string body;
    for (const Ace& ace : entries) body += ace.bytes;
    ACL header{ACL_REVISION, 0, WORD(sizeof(ACL) + body.size()), WORD(entries.size()), 0};
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + body;
}

Ace WithFlags(Ace ace, BYTE flags) {
    ace.flags = flags;
    ace.bytes[offsetof(ACE_HEADER, AceFlags)] = static_cast<char>(flags);
    return ace;
}

// The bytes in use of a well-formed ACL.
std::string AclBytes(const ACL* acl) {
    const char* base = reinterpret_cast<const char*>(acl);
    return AclOf(EntriesOf(std::string(base, acl->AclSize)));
}

// The owner and access list a descriptor carries, in either form.
struct Parts {
    PSID owner = nullptr;
    bool daclPresent = false;
    const ACL* dacl = nullptr;
};

bool PartsOf(PSECURITY_DESCRIPTOR descriptor, Parts* parts) {
    if (descriptor == nullptr) return false;
    SECURITY_DESCRIPTOR_CONTROL control;
    std::memcpy(&control, static_cast<const BYTE*>(descriptor) + 2, sizeof control);
    if (control & SE_SELF_RELATIVE) {
        // Offsets are trusted as far as the parts they name are well formed; the
        // caller passes a descriptor that GetFileSecurityW gave it.
        SECURITY_DESCRIPTOR_RELATIVE header;
        std::memcpy(&header, descriptor, sizeof header);
        auto* base = static_cast<BYTE*>(descriptor);
        if (header.Revision != SECURITY_DESCRIPTOR_REVISION) return false;
        parts->owner = header.Owner ? base + header.Owner : nullptr;
        parts->daclPresent = (control & SE_DACL_PRESENT) != 0;
        parts->dacl = header.Dacl ? reinterpret_cast<const ACL*>(base + header.Dacl) : nullptr;
        if (parts->owner != nullptr && !IsValidSid(parts->owner)) return false;
        return true;
    }
    if (!IsValidSecurityDescriptor(descriptor)) return false;
    const auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
    parts->owner = sd->Owner;
    parts->daclPresent = (sd->Control & SE_DACL_PRESENT) != 0;
    parts->dacl = parts->daclPresent ? sd->Dacl : nullptr;
    return true;
}

// Whether the caller's token is granted `desired` by `entry`'s list.
DWORD CheckAgainst(const Entry& entry, ACCESS_MASK desired) {
    if (!entry.hasDacl || desired == 0) return ERROR_SUCCESS;
    std::vector<Ace> effective;
    for (const Ace& ace : EntriesOf(entry.dacl))
        if (!(ace.flags & INHERIT_ONLY_ACE)) effective.push_back(ace);
    std::string acl = AclOf(effective);
    std::vector<BYTE> aclBlock(acl.begin(), acl.end());  // aligned copy for the descriptor
    // AccessCheck wants an owner and a group; the check itself reads only the list.
    static const BYTE world[12] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, reinterpret_cast<ACL*>(aclBlock.data()), FALSE);
    SetSecurityDescriptorOwner(&sd, const_cast<BYTE*>(world), FALSE);
    SetSecurityDescriptorGroup(&sd, const_cast<BYTE*>(world), FALSE);
    DWORD savedError = GetLastError();
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return ERROR_ACCESS_DENIED;
    }
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges;
    DWORD privilegesLength = sizeof privileges, granted = 0;
    BOOL status = FALSE;
    BOOL checked = AccessCheck(&sd, token, desired, &mapping, &privileges, &privilegesLength, &granted, &status);
    CloseHandle(token);
    SetLastError(savedError);
    return checked && status ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

std::string ParentOf(const std::string& hostPath) {
    size_t slash = hostPath.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

// The entries a new file or folder takes from its folder's list, as Windows
// passes them on: object-inherit entries to files; container-inherit entries to
// folders (still inheritable), object-inherit-only entries to folders as
// inherit-only, so that they reach the files below.
std::vector<Ace> InheritedEntries(const Entry& parent, bool folder) {
    std::vector<Ace> inherited;
    if (!parent.hasDacl) return inherited;
    for (const Ace& ace : EntriesOf(parent.dacl)) {
        BYTE flags = ace.flags;
        bool noPropagate = flags & NO_PROPAGATE_INHERIT_ACE;
        if (!folder) {
            if (flags & OBJECT_INHERIT_ACE) inherited.push_back(WithFlags(ace, INHERITED_ACE));
        } else if (flags & CONTAINER_INHERIT_ACE) {
            BYTE passed = noPropagate ? BYTE(INHERITED_ACE) : BYTE((flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) | INHERITED_ACE);
            inherited.push_back(WithFlags(ace, passed));
        } else if ((flags & OBJECT_INHERIT_ACE) && !noPropagate) {
            inherited.push_back(WithFlags(ace, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE | INHERITED_ACE));
        }
    }
    return inherited;
}

// The Windows error for a missing entry: its folder decides between the two.
DWORD MissingError(const std::string& hostPath) {
    struct stat info;
    return stat(ParentOf(hostPath).c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND
                                                                                 : ERROR_PATH_NOT_FOUND;
}

}  // namespace

BOOL AddAccessAllowedAceEx(PACL acl, DWORD revision, DWORD aceFlags, ACCESS_MASK mask, PSID sid) {
    const QvexPlatformScope platformScope;
    constexpr DWORD kInheritFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE | INHERIT_ONLY_ACE;
    if ((aceFlags & ~kInheritFlags) != 0) return Fail(ERROR_INVALID_FLAGS);
    if (acl == nullptr) return AddAccessAllowedAce(acl, revision, mask, sid);
    WORD count = acl->AceCount;
    if (!AddAccessAllowedAce(acl, revision, mask, sid)) return FALSE;
    // The new entry is the last one; set its flags in place.
    auto* base = reinterpret_cast<BYTE*>(acl);
    size_t offset = sizeof(ACL);
    for (WORD i = 0; i < count; ++i) {
        ACE_HEADER header;
        std::memcpy(&header, base + offset, sizeof header);
        offset += header.AceSize;
    }
    base[offset + offsetof(ACE_HEADER, AceFlags)] = static_cast<BYTE>(aceFlags);
    return TRUE;
}

BOOL AddAce(PACL acl, DWORD revision, DWORD startingIndex, LPVOID aceList, DWORD length) {
    const QvexPlatformScope platformScope;
    if (acl == nullptr || acl->AclSize < sizeof(ACL) || (aceList == nullptr && length != 0)) return Fail(ERROR_INVALID_PARAMETER);
    if (revision < ACL_REVISION || revision > 4) return Fail(ERROR_UNKNOWN_REVISION);
    std::string current(reinterpret_cast<const char*>(acl), acl->AclSize);
    std::vector<Ace> entries = EntriesOf(current);
    if (entries.size() != acl->AceCount) return Fail(ERROR_INVALID_ACL);
    std::string added(static_cast<const char*>(aceList), length);
    std::vector<Ace> adding;  // the list carries no header: walk it by entry sizes
    for (size_t offset = 0; offset < added.size();) {
        ACE_HEADER header;
        if (offset + sizeof header > added.size()) return Fail(ERROR_INVALID_PARAMETER);
        std::memcpy(&header, added.data() + offset, sizeof header);
        if (header.AceSize < sizeof header || offset + header.AceSize > added.size()) return Fail(ERROR_INVALID_PARAMETER);
        adding.push_back({header.AceFlags, added.substr(offset, header.AceSize)});
        offset += header.AceSize;
    }
    size_t at = startingIndex >= entries.size() ? entries.size() : startingIndex;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), adding.begin(), adding.end());
    std::string result = AclOf(entries);
    if (result.size() > acl->AclSize) return Fail(ERROR_ALLOTTED_SPACE_EXCEEDED);
    WORD size = acl->AclSize;
    BYTE aclRevision = acl->AclRevision;
    std::memcpy(acl, result.data(), result.size());
    acl->AclSize = size;
    acl->AclRevision = aclRevision;
    return TRUE;
}

BOOL SetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION securityInformation, PSECURITY_DESCRIPTOR descriptor) {
    const QvexPlatformScope platformScope;
    std::string host;
    if (!QvexMapPath(fileName, &host)) return Fail(ERROR_PATH_NOT_FOUND);
    struct stat info;
    if (lstat(host.c_str(), &info) != 0) return Fail(MissingError(host));
    Parts parts;
    if (!PartsOf(descriptor, &parts)) return Fail(ERROR_INVALID_SECURITY_DESCR);
    bool setOwner = securityInformation & OWNER_SECURITY_INFORMATION;
    bool setDacl = securityInformation & DACL_SECURITY_INFORMATION;
    if (setOwner && parts.owner == nullptr) return Fail(ERROR_INVALID_SECURITY_DESCR);

    // A writer that cannot take the store's lock writes nothing: unlocked, its
    // change could undo another's.
    QvexHostFileLock lock(StoreFolder() + "/.lock", &storeLock);
    if (!lock.Held()) return Fail(ERROR_ACCESS_DENIED);
    Entry entry;
    bool known = Lookup(host, &entry);
    if (!known) entry = Entry{};
    entry.inode = static_cast<uint64_t>(info.st_ino);
    // An administrator may always take ownership and rewrite the list.
    if (!QvexIdentityIsAdministrator()) {
        ACCESS_MASK needed = (setOwner ? ACCESS_MASK{WRITE_OWNER} : 0) | (setDacl ? ACCESS_MASK{WRITE_DAC} : 0);
        if (CheckAgainst(entry, needed) != ERROR_SUCCESS) return Fail(ERROR_ACCESS_DENIED);
    }
    if (setOwner) entry.owner.assign(static_cast<const char*>(parts.owner), GetLengthSid(parts.owner));
    if (setDacl) {
        entry.hasDacl = parts.daclPresent && parts.dacl != nullptr;
        entry.dacl = entry.hasDacl ? AclBytes(parts.dacl) : std::string();
    }
    if (!Store(host, entry)) return Fail(ERROR_ACCESS_DENIED);
    return TRUE;
}

BOOL GetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION requestedInformation, PSECURITY_DESCRIPTOR descriptor,
                      DWORD length, LPDWORD lengthNeeded) {
    const QvexPlatformScope platformScope;
    if (lengthNeeded == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    std::string host;
    if (!QvexMapPath(fileName, &host)) return Fail(ERROR_PATH_NOT_FOUND);
    struct stat info;
    if (lstat(host.c_str(), &info) != 0) return Fail(MissingError(host));
    Entry entry;
    bool known = Lookup(host, &entry);
    if (known && !QvexIdentityIsAdministrator() && CheckAgainst(entry, READ_CONTROL) != ERROR_SUCCESS) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    SECURITY_DESCRIPTOR_RELATIVE header{SECURITY_DESCRIPTOR_REVISION, 0, SE_SELF_RELATIVE, 0, 0, 0, 0};
    std::string body;
    if ((requestedInformation & OWNER_SECURITY_INFORMATION) && known && !entry.owner.empty()) {
        header.Owner = DWORD(sizeof header + body.size());
        body += entry.owner;
    }
    if ((requestedInformation & DACL_SECURITY_INFORMATION) && known && entry.hasDacl) {
        header.Control |= SE_DACL_PRESENT;
        header.Dacl = DWORD(sizeof header + body.size());
        body += entry.dacl;
    }
    DWORD needed = DWORD(sizeof header + body.size());
    *lengthNeeded = needed;
    if (descriptor == nullptr || length < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(descriptor, &header, sizeof header);
    std::memcpy(static_cast<BYTE*>(descriptor) + sizeof header, body.data(), body.size());
    return TRUE;
}

DWORD QvexCheckFileAccess(const std::string& hostPath, ACCESS_MASK desiredAccess) {
    const QvexPlatformScope platformScope;
    Entry entry;
    return Lookup(hostPath, &entry) ? CheckAgainst(entry, desiredAccess) : ERROR_SUCCESS;
}

DWORD QvexCheckFileDelete(const std::string& hostPath) {
    const QvexPlatformScope platformScope;
    if (QvexCheckFileAccess(hostPath, DELETE) == ERROR_SUCCESS) return ERROR_SUCCESS;
    return QvexCheckFileAccess(ParentOf(hostPath), FILE_DELETE_CHILD);
}

bool QvexSecureNewEntry(const std::string& hostPath, bool folder, const SECURITY_ATTRIBUTES* security) {
    const QvexPlatformScope platformScope;
    if (KeyOf(hostPath).empty()) return true;
    Entry entry;
    entry.inode = InodeOf(hostPath);
    Parts given;
    bool explicitParts = security != nullptr && PartsOf(security->lpSecurityDescriptor, &given);
    if (explicitParts && given.owner != nullptr) {
        entry.owner.assign(static_cast<const char*>(given.owner), GetLengthSid(given.owner));
    }
    std::vector<Ace> entries;
    bool nullDacl = explicitParts && given.daclPresent && given.dacl == nullptr;  // open to everyone, inherits nothing
    if (explicitParts && given.dacl != nullptr) entries = EntriesOf(AclBytes(given.dacl));
    Entry parent;
    if (!nullDacl && Lookup(ParentOf(hostPath), &parent)) {
        for (const Ace& ace : InheritedEntries(parent, folder)) entries.push_back(ace);
    }
    entry.hasDacl = !nullDacl && (!entries.empty() || (explicitParts && given.dacl != nullptr));
    if (entry.hasDacl) entry.dacl = AclOf(entries);
    // Most new entries have nothing to keep; only a stale line of the same path needs the store's lock.
    if (entry.owner.empty() && !entry.hasDacl) {
        std::lock_guard<std::recursive_mutex> guard(storeLock);
        if (LoadStore().count(KeyOf(hostPath)) == 0) return true;
    }
    QvexHostFileLock lock(StoreFolder() + "/.lock", &storeLock);
    if (!lock.Held()) return false;
    return Store(hostPath, entry);
}

bool QvexMoveEntrySecurity(const std::string& fromHostPath, const std::string& toHostPath) {
    const QvexPlatformScope platformScope;
    std::string from = KeyOf(fromHostPath), to = KeyOf(toHostPath);
    if (from.empty() || to.empty()) return true;
    auto below = [&](const std::string& key) { return key == from || key.compare(0, from.size() + 1, from + "/") == 0; };
    {
        std::lock_guard<std::recursive_mutex> guard(storeLock);
        const auto& store = LoadStore();
        bool any = store.count(to) != 0;
        for (const auto& item : store) any = any || below(item.first);
        if (!any) return true;
    }
    QvexHostFileLock lock(StoreFolder() + "/.lock", &storeLock);
    if (!lock.Held()) return false;
    auto store = LoadStore();
    std::map<std::string, Entry> moved;
    for (auto it = store.begin(); it != store.end();) {
        if (below(it->first)) {
            moved[to + it->first.substr(from.size())] = it->second;
            it = store.erase(it);
        } else {
            ++it;
        }
    }
    store.erase(to);  // a replaced target's own security goes with it
    for (auto& [key, entry] : moved) store[key] = entry;
    return SaveStore(store);
}

bool QvexKeepEntrySecurity(const std::string& hostPath, uint64_t oldInode) {
    const QvexPlatformScope platformScope;
    std::string key = KeyOf(hostPath);
    if (key.empty()) return true;
    auto kept = [&](const std::map<std::string, Entry>& store) {
        auto found = store.find(key);
        return found != store.end() && found->second.inode == oldInode;
    };
    {
        std::lock_guard<std::recursive_mutex> guard(storeLock);
        if (!kept(LoadStore())) return true;
    }
    QvexHostFileLock lock(StoreFolder() + "/.lock", &storeLock);
    if (!lock.Held()) return false;
    auto store = LoadStore();
    if (!kept(store)) return true;
    store[key].inode = InodeOf(hostPath);
    return SaveStore(store);
}

bool QvexForgetEntrySecurity(const std::string& hostPath) {
    const QvexPlatformScope platformScope;
    std::string key = KeyOf(hostPath);
    if (key.empty()) return true;
    {
        std::lock_guard<std::recursive_mutex> guard(storeLock);
        if (LoadStore().count(key) == 0) return true;
    }
    QvexHostFileLock lock(StoreFolder() + "/.lock", &storeLock);
    if (!lock.Held()) return false;
    auto store = LoadStore();
    store.erase(key);
    return SaveStore(store);
}
