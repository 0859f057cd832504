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
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/unicode.h"

namespace {

std::mutex rootLock;
std::string machineRoot;  // empty: fall back to QVEX_MACHINE_ROOT

bool IsSeparator(WCHAR c) {
    return c == u'\\' || c == u'/';
}


// A host folder's entry names as last read, with what tells whether the folder
// changed since: its identity and its change times.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::vector<std::pair<std::string, std::u16string>> names;  // as stored, and in UTF-16
};

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// File times move in clock ticks, so a folder changed again within the tick of its
// last change keeps its times. A listing is kept only when the folder's entries
// have not changed for this long: any later change of an entry then shows as a new
// modification time (and a new change time, which a restored modification time
// cannot hide).
constexpr long kQuietNanoseconds = 1000000000;
// Enough for the folders a program or test looks into; past it the listings are read again.
constexpr size_t kListingLimit = 256;

std::mutex listingLock;
std::unordered_map<std::string, FolderListing>& Listings() {
    static auto* listings = new std::unordered_map<std::string, FolderListing>();
    return *listings;
}

bool QuietSince(const timespec& time) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long elapsed = (static_cast<long long>(now.tv_sec) - time.tv_sec) * 1000000000LL + now.tv_nsec - time.tv_nsec;
    return elapsed >= kQuietNanoseconds;
}

// The names of host folder `folder` that equal `wanted` without regard to case:
// from its kept listing when the folder has not changed since, else read from the
// disk (and kept when the folder has been quiet).
std::vector<std::string> MatchingNames(const std::string& folder, const std::u16string& wanted) {
    std::vector<std::string> matches;
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return matches;
    {
        std::lock_guard<std::mutex> guard(listingLock);
        auto found = Listings().find(folder);
        if (found != Listings().end()) {
            const FolderListing& kept = found->second;
            if (kept.device == info.st_dev && kept.inode == info.st_ino && SameTime(kept.modified, info.st_mtim) &&
                SameTime(kept.changed, info.st_ctim)) {
                for (const auto& [stored, wide] : kept.names)
                    if (QvexNamesEqual(wide, wanted)) matches.push_back(stored);
                return matches;
            }
        }
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return matches;
    FolderListing listing{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim, {}};
    while (dirent* entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        std::u16string wide = QvexUtf8ToUtf16(candidate);
        if (QvexNamesEqual(wide, wanted)) matches.push_back(candidate);
        listing.names.emplace_back(std::move(candidate), std::move(wide));
    }
    closedir(dir);
    if (QuietSince(info.st_mtim)) {
        std::lock_guard<std::mutex> guard(listingLock);
        if (Listings().size() >= kListingLimit) Listings().clear();
        Listings()[folder] = std::move(listing);
    }
    return matches;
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
    std::vector<std::string> matches = MatchingNames(folder, QvexUtf8ToUtf16(name));
    if (matches.empty()) return {};
    return *std::min_element(matches.begin(), matches.end());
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
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (!root.empty()) {
        // The system drive is always there, as on a Windows machine.
        QvexMakeHostFolders(root + "/C");
        root = Absolute(root);
    }
    std::lock_guard<std::mutex> guard(rootLock);
    machineRoot = root;
}

std::string QvexGetMachineRoot() {
    {
        std::lock_guard<std::mutex> guard(rootLock);
        if (!machineRoot.empty()) return machineRoot;
    }
    const char* fromEnvironment = std::getenv("QVEX_MACHINE_ROOT");
    return fromEnvironment && fromEnvironment[0] ? Absolute(fromEnvironment) : std::string();
}

bool QvexMapPath(LPCWSTR windowsPath, std::string* hostPath) {
    if (windowsPath == nullptr || hostPath == nullptr) return false;
    // The names are views into the caller's path: mapping runs for every file call,
    // so it builds no string per component until the disk must be asked.
    const std::u16string_view path(windowsPath);
    std::string root = QvexGetMachineRoot();
    if (path.empty() || root.empty() || root[0] != '/') return false;

    // The anchor folders (drive letter, or UNC + server + share) and the rest.
    static constexpr char16_t kUnc[] = u"UNC";
    char16_t drive = 0;
    std::vector<std::u16string_view> names;
    names.reserve(16);
    size_t at = 0;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        names.emplace_back(kUnc);
        at = 2;
        for (int part = 0; part < 2; ++part) {
            size_t end = at;
            while (end < path.size() && !IsSeparator(path[end])) ++end;
            std::u16string_view name = path.substr(at, end - at);
            if (name.empty() || name == u"." || name == u"..") return false;
            names.push_back(name);
            at = end;
            if (at < path.size()) ++at;
        }
    } else if (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2]) &&
               ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))) {
        drive = QvexFoldCase(path[0]);
        names.emplace_back(&drive, 1);
        at = 3;
    } else {
        return false;  // relative, drive-relative ("C:x") or rooted on no drive ("\x")
    }

    // Lexical resolution of the rest: a ".." with nothing left to climb fails.
    const size_t anchorCount = names.size();
    while (at < path.size()) {
        size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        std::u16string_view name = path.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == u".") continue;
        if (name == u"..") {
            if (names.size() == anchorCount) return false;
            names.pop_back();
            continue;
        }
        names.push_back(name);
    }

    // A path that exists as spelt, through no link, is what the walk below would
    // find: each component's exact spelling wins and no link needs following.
    std::string spelt = root;
    spelt.reserve(root.size() + path.size() * 3 + names.size() + 4);
    for (std::u16string_view name : names) {
        spelt += '/';
        if (!QvexUtf16ToUtf8(name.data(), name.size(), &spelt)) return false;
    }
    if (ExistsWithoutLinks(spelt)) {
        *hostPath = std::move(spelt);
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

