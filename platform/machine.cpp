// The machine root and the mapping of Windows paths onto it. Every path the
// stand-in touches comes through QvexMapPath, which resolves "." and ".." by text
// before looking at the disk, so no Windows path can name anything outside the root.

#include "platform/machine.h"

#include "platform/host_files.h"
#include "platform/links.h"
#include "platform/printer_dc.h"
#include "platform/processes.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/unicode.h"

namespace {

std::mutex rootLock;
std::string machineRoot;  // empty: fall back to QVEX_MACHINE_ROOT
// Counts the roots set, so that a thread's copy of the root knows when it is stale.
std::atomic<unsigned> rootGeneration{1};

bool IsSeparator(WCHAR c) {
    return c == u'\\' || c == u'/';
}


// A folder's entries by folded name, each the first spelling in byte order, as
// read when the folder was the version noted. Files that are missing as spelt are
// looked for often (a setting's INI file that was never written): a folder listed
// once answers them until an entry is added, removed or renamed, which changes the
// folder's times.
struct FolderListing {
    QvexHostFileVersion version;
    // Whether `entries` lists the whole folder; else it holds the names scanned for
    // and found, and `missing` those scanned for and not found.
    bool listed = false;
    std::unordered_map<std::u16string, std::string> entries;
    std::vector<std::u16string> missing;
};

std::u16string FoldedName(const std::string& name) {
    std::u16string folded = QvexUtf8ToUtf16(name);
    for (char16_t& c : folded) c = QvexFoldCase(c);
    return folded;
}

// Enough for the folders a print session looks in; past it the listings go.
constexpr size_t kListingLimit = 64;

// Whether entry `candidate` of a folder is named `wanted` (folded) without regard
// to case. A name in ASCII is compared as it is read; another is decoded into
// `scratch`, reused between calls, so that a scan makes no string per entry.
bool NamesFolded(const char* candidate, const std::u16string& wanted, std::u16string* scratch) {
    size_t i = 0;
    // An ASCII byte is one UTF-16 unit of the same value, so a prefix in ASCII
    // compares unit by unit with the decoded name.
    for (; candidate[i] != 0 && static_cast<unsigned char>(candidate[i]) < 0x80; ++i)
        if (i >= wanted.size() || QvexFoldCase(static_cast<char16_t>(candidate[i])) != wanted[i]) return false;
    if (candidate[i] == 0) return i == wanted.size();
    *scratch = QvexUtf8ToUtf16(candidate);
    if (scratch->size() != wanted.size()) return false;
    for (size_t k = 0; k < wanted.size(); ++k)
        if (QvexFoldCase((*scratch)[k]) != wanted[k]) return false;
    return true;
}

// Names a folder version is scanned for before it is listed whole.
constexpr size_t kScansBeforeListing = 4;

// The entry of `folder` named `name` without regard to case; empty when there is
// none or the folder cannot be read. A folder whose entries change between looks (a
// file written and removed per call) is scanned for the names asked, each answer
// kept with the version; only a version asked for several names is listed whole, so
// that a folder in use by many calls answers from its listing while one that keeps
// changing costs no listing of its thousands of entries per change.
std::string FindInListing(const std::string& folder, const std::string& name) {
    static std::mutex lock;
    static auto* listings = new std::unordered_map<std::string, std::shared_ptr<const FolderListing>>();
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    const std::u16string wanted = FoldedName(name);
    std::shared_ptr<const FolderListing> kept;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = listings->find(folder);
        if (found != listings->end() && QvexIsKeptVersion(found->second->version, info)) kept = found->second;
    }
    if (kept != nullptr && kept->listed) {
        auto found = kept->entries.find(wanted);
        return found == kept->entries.end() ? std::string() : found->second;
    }
    if (kept != nullptr) {
        auto found = kept->entries.find(wanted);
        if (found != kept->entries.end()) return found->second;
        auto none = std::find(kept->missing.begin(), kept->missing.end(), wanted);
        if (none != kept->missing.end()) return {};
    }
    const bool listWhole = kept != nullptr && kept->entries.size() + kept->missing.size() >= kScansBeforeListing;

    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return {};
    // The times are those looked at before the read: a change while it is read
    // leaves a version no later look matches.
    auto fresh = kept != nullptr && !listWhole ? std::make_shared<FolderListing>(*kept) : std::make_shared<FolderListing>();
    fresh->version = QvexVersionOf(info);
    fresh->listed = listWhole;
    std::string match;
    std::u16string scratch;
    while (dirent* entry = readdir(dir)) {
        const char* candidate = entry->d_name;
        if (std::strcmp(candidate, ".") == 0 || std::strcmp(candidate, "..") == 0) continue;
        if (listWhole) {
            auto [at, added] = fresh->entries.emplace(FoldedName(candidate), candidate);
            if (!added && candidate < at->second) at->second = candidate;
        } else if (NamesFolded(candidate, wanted, &scratch) && (match.empty() || candidate < match)) {
            match = candidate;
        }
    }
    closedir(dir);
    if (listWhole) {
        auto found = fresh->entries.find(wanted);
        if (found != fresh->entries.end()) match = found->second;
    } else if (match.empty()) {
        fresh->missing.push_back(wanted);
    } else {
        fresh->entries.emplace(wanted, match);
    }
    std::lock_guard<std::mutex> guard(lock);
    if (listings->size() >= kListingLimit && listings->count(folder) == 0) listings->clear();
    (*listings)[folder] = std::move(fresh);
    return match;
}

// The entry of host folder `folder` named `name` without regard to case: the exact
// spelling when it exists, else the first match in byte order, else empty.
// `plain` tells whether the entry was looked at and is no link.
std::string FindEntry(const std::string& folder, const std::string& name, bool* plain) {
    struct stat info;
    std::string exact = folder + "/" + name;
    *plain = false;
    if (lstat(exact.c_str(), &info) == 0) {
        *plain = !S_ISLNK(info.st_mode);
        return name;
    }
    return FindInListing(folder, name);
}

// True when host path `path` exists with every component spelt as given and none
// of them a link: one look at the disk instead of one per component.
bool ExistsWithoutLinks(const std::string& path) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd < 0) return false;  // also where the system has no openat2: the walk answers
    close(int(fd));
    return true;
}

// The absolute spelling of an existing folder, so that later changes of the
// working folder cannot move the root; `folder` as given when it does not exist.
std::string Absolute(const std::string& folder) {
    char* resolved = realpath(folder.c_str(), nullptr);
    if (resolved == nullptr) return folder;
    std::string result = resolved;
    std::free(resolved);
    return result;
}

}  // namespace

void QvexSetMachineRoot(const std::string& folder) {
    const QvexPlatformScope platformScope;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (!root.empty()) {
        // The system drive is always there, as on a Windows machine.
        QvexMakeHostFolders(root + "/C");
        root = Absolute(root);
    }
    std::lock_guard<std::mutex> guard(rootLock);
    machineRoot = root;
    rootGeneration.fetch_add(1, std::memory_order_release);
}

std::string QvexGetMachineRoot() {
    const QvexPlatformScope platformScope;
    {
        std::lock_guard<std::mutex> guard(rootLock);
        if (!machineRoot.empty()) return machineRoot;
    }
    const char* fromEnvironment = std::getenv("QVEX_MACHINE_ROOT");
    return fromEnvironment && fromEnvironment[0] ? Absolute(fromEnvironment) : std::string();
}

bool QvexIsMachineRoot(const std::string& root) {
    const QvexPlatformScope platformScope;
    {
        std::lock_guard<std::mutex> guard(rootLock);
        if (!machineRoot.empty()) return machineRoot == root;
    }
    return QvexGetMachineRoot() == root;
}

namespace {

// The machine root for a mapping, as a copy kept for the thread while no other root
// is set: every file call maps a path, and a copy per call would cost more than the
// mapping's text work. The environment's root is looked up afresh each time.
const std::string& RootForMapping() {
    thread_local std::string kept;
    thread_local unsigned keptGeneration = 0;  // 0: not from a set root
    if (keptGeneration != 0 && keptGeneration == rootGeneration.load(std::memory_order_acquire)) return kept;
    {
        std::lock_guard<std::mutex> guard(rootLock);
        if (!machineRoot.empty()) {
            kept = machineRoot;
            keptGeneration = rootGeneration.load(std::memory_order_relaxed);
            return kept;
        }
    }
    keptGeneration = 0;
    kept = QvexGetMachineRoot();
    return kept;
}

// The lexical part of the mapping: the names of `windowsPath` under the root, with
// "." and ".." resolved by text, and the host path they spell. No look at the disk.
bool SpellPath(std::u16string_view path, const std::string& root, char16_t* drive,
               std::vector<std::u16string_view>* names, std::string* spelt) {
    if (path.empty() || root.empty() || root[0] != '/') return false;

    // The anchor folders (drive letter, or UNC + server + share) and the rest.
    static constexpr char16_t kUnc[] = u"UNC";
    names->reserve(16);
    size_t at = 0;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        names->emplace_back(kUnc);
        at = 2;
        for (int part = 0; part < 2; ++part) {
            size_t end = at;
            while (end < path.size() && !IsSeparator(path[end])) ++end;
            std::u16string_view name = path.substr(at, end - at);
            if (name.empty() || name == u"." || name == u"..") return false;
            names->push_back(name);
            at = end;
            if (at < path.size()) ++at;
        }
    } else if (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2]) &&
               ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))) {
        *drive = QvexFoldCase(path[0]);
        names->emplace_back(drive, 1);
        at = 3;
    } else {
        return false;  // relative, drive-relative ("C:x") or rooted on no drive ("\x")
    }

    // Lexical resolution of the rest: a ".." with nothing left to climb fails.
    const size_t anchorCount = names->size();
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::u16string_view name = path.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == u".") continue;
        if (name == u"..") {
            if (names->size() == anchorCount) return false;
            names->pop_back();
            continue;
        }
        names->push_back(name);
    }

    *spelt = root;
    spelt->reserve(root.size() + path.size() * 3 + names->size() + 4);
    for (std::u16string_view name : *names) {
        *spelt += '/';
        if (!QvexUtf16ToUtf8(name.data(), name.size(), spelt)) return false;
    }
    return true;
}

}  // namespace

bool QvexSpellPath(LPCWSTR windowsPath, std::string* spelt) {
    const QvexPlatformScope platformScope;
    if (windowsPath == nullptr || spelt == nullptr) return false;
    char16_t drive = 0;
    // Kept for the thread: the names only live through the call.
    thread_local std::vector<std::u16string_view> names;
    names.clear();
    return SpellPath(windowsPath, RootForMapping(), &drive, &names, spelt);
}

bool QvexMapPath(LPCWSTR windowsPath, std::string* hostPath) {
    const QvexPlatformScope platformScope;
    if (windowsPath == nullptr || hostPath == nullptr) return false;
    // The names are views into the caller's path: mapping runs for every file call,
    // so it builds no string per component until the disk must be asked.
    const std::string& root = RootForMapping();
    char16_t drive = 0;
    thread_local std::vector<std::u16string_view> names;
    names.clear();
    std::string spelt;
    if (!SpellPath(windowsPath, root, &drive, &names, &spelt)) return false;

    // A path that exists as spelt, through no link, is what the walk below would
    // find: each component's exact spelling wins and no link needs following.
    if (ExistsWithoutLinks(spelt)) {
        *hostPath = std::move(spelt);
        return true;
    }
    // A file missing as spelt in a folder that exists as spelt, through no link, is
    // looked for in that folder alone: the walk below would find the same folder.
    const size_t lastSlash = spelt.rfind('/');
    if (names.size() > 1 && lastSlash > root.size() && ExistsWithoutLinks(spelt.substr(0, lastSlash))) {
        bool plain = false;
        const std::string last = spelt.substr(lastSlash + 1);
        std::string found = FindEntry(spelt.substr(0, lastSlash), last, &plain);
        std::string result = spelt.substr(0, lastSlash + 1) + (found.empty() ? last : found);
        if (!found.empty() && !plain && !QvexLinksStayInRoot(root, result)) return false;
        *hostPath = std::move(result);
        return true;
    }

    // Each existing component takes the spelling found on disk; once one is
    // missing, the rest keep the spelling given.
    std::string result = root;
    bool resolving = true, noLinks = true;
    for (std::u16string_view name : names) {
        std::string utf8;
        if (!QvexUtf16ToUtf8(name.data(), name.size(), &utf8)) return false;
        if (resolving) {
            bool plain = false;
            std::string found = FindEntry(result, utf8, &plain);
            if (found.empty()) resolving = false;
            else utf8 = found;
            noLinks = noLinks && (plain || found.empty());
        }
        result += "/" + utf8;
    }
    // A link planted under the root must not lead the mapping out of it. When every
    // existing component was just seen to be no link, there is none to follow.
    if (!noLinks && !QvexLinksStayInRoot(root, result)) return false;
    *hostPath = result;
    return true;
}

void QvexResetPlatform() {
    const QvexPlatformScope platformScope;
    // Areas that hold handles or modules go first, so their objects are released
    // before the handle table forgets what is left. A running program double may
    // still use the other areas, so processes end first; then windows, whose
    // destruction messages may still call any area.
    QvexResetProcesses();
    QvexResetUser();
    QvexResetDialogArea();
    QvexResetGdi();
    QvexResetPalettes();
    QvexResetResourceData();
    QvexResetThemes();
    QvexResetEngine();
    QvexResetPrinterDcs();
    QvexResetSpooler();
    QvexResetPrinterIdentity();
    QvexResetModules();
    QvexResetRegistry();
    QvexResetSync();
    QvexResetSecurity();
    QvexResetFiles();
    QvexResetCurrentFolder();
    QvexResetProfiles();
    QvexResetSystem();
    QvexResetLocale();
    QvexResetEnvironment();
    QvexResetCodePages();
    QvexResetHandles();
    QvexResetHeap();
}

