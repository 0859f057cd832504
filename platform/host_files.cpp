// Host-side file helpers of the stand-in's persisted stores.

#include "platform/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <thread>
#include <set>
#include <unordered_map>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/allocation_scope.h"
#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/lock_word.h"
#include "platform/machine.h"
#include "platform/unicode.h"
#include "platform/wide_text.h"

namespace {

// The folders this process made, by identity; a forked child made none of them.
std::mutex gMadeLock;
pid_t gMadeBy = 0;
std::set<std::pair<dev_t, ino_t>>* MadeFolders() {
    static auto* made = new std::set<std::pair<dev_t, ino_t>>();
    return made;
}

void NoteMade(const struct stat& folder) {
    std::lock_guard<std::mutex> guard(gMadeLock);
    if (gMadeBy != QvexProcessId()) MadeFolders()->clear();
    gMadeBy = QvexProcessId();
    MadeFolders()->emplace(folder.st_dev, folder.st_ino);
}

bool MadeHere(const struct stat& folder) {
    std::lock_guard<std::mutex> guard(gMadeLock);
    return gMadeBy == QvexProcessId() && MadeFolders()->count({folder.st_dev, folder.st_ino}) != 0;
}

}  // namespace

void QvexNoteFolderMade(const std::string& path) {
    const QvexPlatformScope platformScope;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) NoteMade(info);
}

bool QvexFolderMadeHere(const std::string& path) {
    const QvexPlatformScope platformScope;
    const size_t slash = path.rfind('/');
    struct stat info;
    return slash != std::string::npos && slash > 0 && lstat(path.substr(0, slash).c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode) && MadeHere(info);
}

bool QvexMakeHostFolders(const std::string& folder) {
    const QvexPlatformScope platformScope;
    // Every lock and store change asks: an existing folder costs one look.
    struct stat info;
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            std::string part = folder.substr(0, at);
            // No umask widens a store's folder: only its maker's processes add to it.
            if (mkdir(part.c_str(), 0755) == 0) QvexNoteFolderMade(part);
            else if (errno != EEXIST) return false;
        }
    }
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// openat2 of `path` from folder `at` with `flags` (close-on-exec added) and `mode`
// for a file it makes, following no link; -1 with errno set (ELOOP for a link).
int OpenFollowingNoLink(int at, const char* path, int flags, mode_t mode, bool beneath) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS | (beneath ? RESOLVE_BENEATH : 0);
    return int(syscall(SYS_openat2, at, path, &how, sizeof how));
}

// The folder lookups of host path `path` start from: the machine root's, opened as
// the host names it (its own path is the host's, not the machine's), with the rest
// of `path` in *below; elsewhere the host's top folder. -1 with errno set when it
// cannot be opened or `path` is the root itself or no absolute path.
int OpenLookupBase(const std::string& path, std::string* below) {
    const std::string root = QvexGetMachineRoot();
    if (!root.empty() && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
        path[root.size()] == '/') {
        *below = path.substr(root.size() + 1);
        return open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (path.size() < 2 || path[0] != '/') {
        errno = ENOENT;
        return -1;
    }
    *below = path.substr(1);
    return open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Opens folder `path` for lookups and flushes, each step below the root opened from
// the one before refusing links; with `make`, steps that are missing are made
// 0755, and the last `lastMode`, whatever the umask. A last folder of this
// process's own with a mode other than `lastMode` is given it, so that a folder
// made by an older build or under another umask gets the fixed mode. -1 with errno
// set when a step is a link (ELOOP), missing, or cannot be made.
int OpenFolderSteps(const std::string& path, bool make, mode_t lastMode) {
    std::string below;
    int at = OpenLookupBase(path, &below);
    if (at < 0) return -1;
    for (size_t from = 0; from <= below.size();) {
        size_t end = below.find('/', from);
        if (end == std::string::npos) end = below.size();
        const std::string name = below.substr(from, end - from);
        from = end + 1;
        if (name.empty()) continue;
        const bool last = from > below.size();
        const mode_t mode = last ? lastMode : 0755;
        const bool made = make && mkdirat(at, name.c_str(), mode) == 0;
        if (make && !made && errno != EEXIST) {
            const int error = errno;
            close(at);
            errno = error;
            return -1;
        }
        // O_NOFOLLOW refuses the step where it is a link; a folder is opened to be
        // read where it can be, so that it can be flushed and given its mode.
        int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == EACCES) next = openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        close(at);
        if (next < 0) {
            errno = error;
            return -1;
        }
        at = next;
        struct stat info;
        if (made && fstat(at, &info) == 0) NoteMade(info);
        if ((made || (make && last && (mode & S_ISVTX) != 0)) && fstat(at, &info) == 0 && info.st_uid == geteuid() &&
            (info.st_mode & 07777) != mode && fchmod(at, mode) != 0) {
            // A folder that keeps another mode (a file system without modes) serves as it is.
        }
    }
    return at;
}

// Whether host path `path` names, itself no link, the file of device `device`
// and inode `inode`.
bool NamesFile(const std::string& path, dev_t device, ino_t inode) {
    struct stat named;
    return fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == device &&
           named.st_ino == inode;
}

}  // namespace

int QvexOpenBelowRoot(const std::string& path, int flags, mode_t mode) {
    const QvexPlatformScope platformScope;
    std::string below;
    const int at = OpenLookupBase(path, &below);
    if (at < 0) return -1;
    const int fd = OpenFollowingNoLink(at, below.c_str(), flags, mode, true);
    const int error = errno;
    close(at);
    errno = error;
    return fd;
}

int QvexOpenLockFile(const std::string& lockFile, const QvexLockFileModes& modes, struct stat* info) {
    const QvexPlatformScope platformScope;
    const size_t slash = lockFile.rfind('/');
    if (slash == std::string::npos || slash + 1 >= lockFile.size()) {
        errno = ENOENT;
        return -1;
    }
    const int folder = OpenFolderSteps(lockFile.substr(0, slash), true, modes.folder);
    if (folder < 0) return -1;
    const char* name = lockFile.c_str() + slash + 1;
    int fd = openat(folder, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, modes.file);
    if (fd < 0 && errno == EACCES && modes.readOnlyServes) fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    close(folder);
    if (fd < 0) {
        errno = error;
        return -1;
    }
    // A lock file is a plain file of one name: a second name (a hard link planted
    // to a file elsewhere) would let the lock word be written into that file.
    if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode) || info->st_nlink != 1) {
        close(fd);
        errno = ELOOP;
        return -1;
    }
    if (info->st_uid == geteuid() && (info->st_mode & 07777) != modes.file && fchmod(fd, modes.file) == 0)
        info->st_mode = (info->st_mode & ~mode_t(07777)) | modes.file;
    return fd;
}

namespace {

// The failure hook's allowance: bytes still to be written, or -1 with no hook.
std::atomic<long long> gWriteAllowance{-1};

}  // namespace

void QvexFailFileWritesAfter(long long bytes) {
    const QvexPlatformScope platformScope;
    gWriteAllowance = bytes < 0 ? -1 : bytes;
}

size_t QvexFileWriteAllowance(size_t count) {
    const QvexPlatformScope platformScope;
    long long left = gWriteAllowance.load();
    while (left >= 0) {
        const long long granted = static_cast<long long>(count) < left ? static_cast<long long>(count) : left;
        if (gWriteAllowance.compare_exchange_weak(left, left - granted)) return static_cast<size_t>(granted);
    }
    return count;
}

bool QvexReadHostDescriptor(int fd, std::string* bytes, size_t expected) {
    const QvexPlatformScope platformScope;
    // One byte past the size expected, so a file that grew since is read on; a short
    // read is the end of a regular file, so a file of the expected size takes one call.
    bytes->resize(expected + 1);
    size_t have = 0;
    for (;;) {
        if (have == bytes->size()) bytes->resize(bytes->size() * 2);
        const ssize_t got = pread(fd, bytes->data() + have, bytes->size() - have, off_t(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            bytes->clear();
            return false;
        }
        have += size_t(got);
        if (got == 0 || have < bytes->size()) break;
    }
    bytes->resize(have);
    return true;
}

bool QvexHostDescriptorHolds(int fd, const std::string& bytes) {
    const QvexPlatformScope platformScope;
    // Kept for the thread: a check runs on every look at a file changed within the
    // clock tick, and is neither allocated nor zeroed each time.
    constexpr size_t kPiece = size_t(1) << 17;
    thread_local std::unique_ptr<char[]> piece(new char[kPiece]);
    size_t have = 0;
    for (;;) {
        // One byte more than is left, so a file longer than `bytes` shows; a short
        // read is the end of a regular file, so a file of that size takes one call.
        const size_t want = std::min(kPiece, bytes.size() - have + 1);
        const ssize_t got = pread(fd, piece.get(), want, off_t(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || size_t(got) > bytes.size() - have) return false;
        if (std::memcmp(piece.get(), bytes.data() + have, size_t(got)) != 0) return false;
        have += size_t(got);
        if (size_t(got) < want) return have == bytes.size();
    }
}

bool QvexReadHostFile(const std::string& path, std::string* bytes) {
    const QvexPlatformScope platformScope;
    bytes->clear();
    const int fd = QvexOpenHostFile(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat info;
    const bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                      QvexReadHostDescriptor(fd, bytes, size_t(info.st_size));
    close(fd);
    if (!read) bytes->clear();
    return read;
}

namespace {

// Writes all of `bytes` at `offset` of `fd`; false with errno set when it fails.
bool WriteAllAt(int fd, const std::string& bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t allowed = QvexFileWriteAllowance(bytes.size() - done);
        ssize_t put = allowed == 0 ? (errno = ENOSPC, -1) : pwrite(fd, bytes.data() + done, allowed, offset + off_t(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Writes `bytes` into existing file `name` of open folder `folder` in place, for a
// folder that takes no new file: the file keeps everything it has but its bytes. A
// failure puts the old bytes back as far as it can. A link there is not followed.
bool RewriteInPlace(int folder, const char* name, const std::string& bytes) {
    const int fd = openat(folder, name, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::string old;
    struct stat info;
    bool done = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && QvexReadHostDescriptor(fd, &old, bytes.size());
    if (done) {
        done = WriteAllAt(fd, bytes, 0) && ftruncate(fd, off_t(bytes.size())) == 0 && fdatasync(fd) == 0;
        if (!done) {
            const int error = errno;
            if (WriteAllAt(fd, old, 0) && ftruncate(fd, off_t(old.size())) == 0) {
                // The old bytes are back.
            }
            errno = error;
        }
    } else if (errno == 0) {
        errno = EACCES;
    }
    const int error = errno;
    close(fd);
    errno = error;
    return done;
}

// True for a file under the stand-in's own store folder, which keeps no access entries.
bool IsStoreFile(const std::string& path) {
    const std::string root = QvexGetMachineRoot();
    return root.empty() || path.compare(0, root.size() + 7, root + "/.qvex/") == 0;
}

// The folder of `path` opened as OpenFolderSteps opens it (no link below the
// root), with the file's own name in *name.
int OpenFolderOf(const std::string& path, std::string* name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 >= path.size()) {
        errno = ENOENT;
        return -1;
    }
    *name = path.substr(slash + 1);
    if (slash == 0) return open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (path.compare(0, slash, QvexGetMachineRoot()) == 0) {
        return open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return OpenFolderSteps(path.substr(0, slash), false, 0755);
}

constexpr char kTemporaryMark[] = ".qvextmp";
// A temporary copy this young may still be its writer's, whatever the process
// table says (a writer in another process namespace shows there as no process).
constexpr time_t kLeftoverAge = 30;
// How often one process looks through one folder for leftovers.
constexpr time_t kLeftoverLookEvery = 60;

// When process `pid` started, by the real-time clock; false when there is no such
// process to be seen.
bool ProcessStart(pid_t pid, timespec* started) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0) return false;
    text[got] = 0;
    // The fields after the command's closing parenthesis: state is the 3rd field
    // of the line, the start time (clock ticks since boot) the 22nd.
    const char* p = std::strrchr(text, ')');
    for (int field = 2; p != nullptr && field < 22; ++field) {
        p = std::strchr(p, ' ');
        if (p != nullptr) ++p;
    }
    unsigned long long ticks = 0;
    if (p == nullptr || std::sscanf(p, "%llu", &ticks) != 1) return false;
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0) return false;
    timespec real{}, boot{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const long double since = (boot.tv_sec + boot.tv_nsec / 1e9L) - static_cast<long double>(ticks) / perSecond;
    const long double at0 = (real.tv_sec + real.tv_nsec / 1e9L) - since;
    started->tv_sec = time_t(at0);
    started->tv_nsec = long((at0 - static_cast<long double>(started->tv_sec)) * 1e9L);
    return true;
}

// Whether entry `name` of open folder `folder` is a temporary copy whose writer is
// gone: old enough, and of no process now, or of one that started after the copy
// was last written (its id given again).
// The marks of the writers' temporary copies, each followed by its writer's
// process id in the base given and '-': this file's own, and the core's INI
// rewrites' (which replace their file with MoveFileExW).
constexpr struct {
    const char* mark;
    int base;
} kTemporaryMarks[] = {{kTemporaryMark, 10}, {".qvx~", 16}};

bool IsLeftover(int folder, const char* name, time_t now) {
    const char* mark = nullptr;
    const char* digits = nullptr;
    int base = 10;
    for (const auto& kind : kTemporaryMarks)
        if ((mark = std::strstr(name, kind.mark)) != nullptr) {
            digits = mark + std::strlen(kind.mark);
            base = kind.base;
            break;
        }
    if (mark == nullptr || mark == name) return false;
    char* end = nullptr;
    const long id = std::strtol(digits, &end, base);
    if (end == digits || *end != '-' || id <= 0 || pid_t(id) == QvexProcessId()) return false;
    struct stat info;
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_mtim.tv_sec > now - kLeftoverAge)
        return false;
    timespec started{};
    if (!ProcessStart(pid_t(id), &started)) return kill(pid_t(id), 0) != 0 && errno == ESRCH;
    return started.tv_sec > info.st_mtim.tv_sec + 1;
}

// When this process last looked through each folder for leftovers.
std::mutex gLookedLock;
std::unordered_map<std::string, time_t>* Looked() {
    static auto* looked = new std::unordered_map<std::string, time_t>();
    return looked;
}

// Whether this process is to look through folder `folderPath` for leftovers now:
// at its first write there, and then at most once a minute.
bool DueForLeftoverLook(const std::string& folderPath, time_t now) {
    auto* looked = Looked();
    std::lock_guard<std::mutex> guard(gLookedLock);
    if (looked->size() > 256) looked->clear();
    auto [at, added] = looked->emplace(folderPath, now);
    if (!added && at->second > now - kLeftoverLookEvery && at->second <= now) return false;
    at->second = now;
    return true;
}

// Removes from open folder `folder` the temporary copies that writers killed in a
// rewrite left.
void RemoveLeftovers(int folder, time_t now) {
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
        close(listing);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        if (IsLeftover(folder, entry->d_name, now) && unlinkat(folder, entry->d_name, 0) != 0) {
            // Another writer removed it first, or the folder takes no change from us.
        }
    }
    closedir(entries);
}

}  // namespace

void QvexForgetLeftoverLooks() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(gLookedLock);
    Looked()->clear();
}

void QvexRemoveLeftoverCopies(const std::string& path) {
    const QvexPlatformScope platformScope;
    const time_t now = time(nullptr);
    if (!DueForLeftoverLook(path.substr(0, path.rfind('/')), now)) return;
    std::string name;
    const int folder = OpenFolderOf(path, &name);
    if (folder < 0) return;
    RemoveLeftovers(folder, now);
    close(folder);
}

namespace {

// Runs `step` on the folders of `from` and `to`, each opened as OpenFolderOf opens
// it, with the two names; false with errno set when a folder cannot be opened.
template <class Step>
bool InBothFolders(const std::string& from, const std::string& to, Step step) {
    std::string fromName, toName;
    const int fromFolder = OpenFolderOf(from, &fromName);
    if (fromFolder < 0) return false;
    const int toFolder = OpenFolderOf(to, &toName);
    bool done = toFolder >= 0 && step(fromFolder, fromName.c_str(), toFolder, toName.c_str());
    const int error = errno;
    close(fromFolder);
    if (toFolder >= 0) close(toFolder);
    errno = error;
    return done;
}

bool BelowRoot(const std::string& path) {
    const std::string root = QvexGetMachineRoot();
    return !root.empty() && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

}  // namespace

int QvexOpenHostFile(const std::string& path, int flags, mode_t mode) {
    const QvexPlatformScope platformScope;
    if (BelowRoot(path)) return QvexOpenBelowRoot(path, flags, mode);
    return open(path.c_str(), flags | O_CLOEXEC, mode);
}

bool QvexRenameHostFile(const std::string& from, const std::string& to) {
    const QvexPlatformScope platformScope;
    return InBothFolders(from, to, [](int fromFolder, const char* fromName, int toFolder, const char* toName) {
        return renameat(fromFolder, fromName, toFolder, toName) == 0;
    });
}

bool QvexLinkHostFile(const std::string& from, const std::string& to) {
    const QvexPlatformScope platformScope;
    return InBothFolders(from, to, [](int fromFolder, const char* fromName, int toFolder, const char* toName) {
        return linkat(fromFolder, fromName, toFolder, toName, 0) == 0;
    });
}

void QvexFlushHostFolder(const std::string& path) {
    const QvexPlatformScope platformScope;
    std::string name;
    const int fd = OpenFolderOf(path, &name);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && MadeHere(info)) {
        close(fd);
        return;
    }
    if (fsync(fd) != 0) {
        // Some file systems cannot flush a folder; the rename stands as made.
    }
    close(fd);
}

namespace {

// The mode of a new file in a folder of status `folder`.
mode_t FileModeOfFolder(const struct stat& folder) {
    return (folder.st_mode & 0444) | (folder.st_mode & S_IWUSR);
}

}  // namespace

mode_t QvexNewFileMode(const std::string& path) {
    const QvexPlatformScope platformScope;
    const size_t slash = path.rfind('/');
    struct stat folder;
    if (slash == std::string::npos || stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &folder) != 0) return 0644;
    return FileModeOfFolder(folder);
}

bool QvexReplaceHostFile(const std::string& path, const std::string& bytes, mode_t mode, QvexReplaceFlush flush) {
    const QvexPlatformScope platformScope;
    static std::atomic<unsigned> counter{0};
    // Every step is taken in the folder opened once, below the root through no
    // link: a link put on the way meanwhile leads nothing elsewhere.
    std::string name;
    const int folder = OpenFolderOf(path, &name);
    if (folder < 0) return false;
    struct FolderCloser {
        int fd;
        ~FolderCloser() {
            const int error = errno;
            close(fd);
            errno = error;
        }
    } closer{folder};
    const time_t now = time(nullptr);
    if (DueForLeftoverLook(path.substr(0, path.rfind('/')), now)) RemoveLeftovers(folder, now);
    struct stat old;
    const bool exists = fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    struct stat folderInfo;
    const mode_t wanted = exists                             ? (old.st_mode & 07777)
                          : mode != 0                        ? mode
                          : fstat(folder, &folderInfo) == 0 ? FileModeOfFolder(folderInfo)
                                                             : 0644;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = name + kTemporaryMark + std::to_string(QvexProcessId()) + "-" + std::to_string(counter++);
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, wanted);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(folder, name.c_str(), bytes);
        return false;
    }
    auto fail = [&](int error) {
        close(fd);
        unlinkat(folder, temporary.c_str(), 0);
        errno = error;
        return false;
    };
    if (exists) {
        // The new file is the old one's: its mode (which the umask cut), owner and group.
        // An owner that cannot be given keeps the file where it is, written in place.
        if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0) {
            close(fd);
            unlinkat(folder, temporary.c_str(), 0);
            return RewriteInPlace(folder, name.c_str(), bytes);
        }
        if (fchmod(fd, wanted) != 0) return fail(errno);
    } else if (fchmod(fd, wanted) != 0) {
        // The umask cut or widened nothing the caller asked for.
        return fail(errno);
    }
    if (!WriteAllAt(fd, bytes, 0)) return fail(errno);
    // The data reach the disk before the rename can, where the rename replaces bytes
    // a crash must not lose: a new or empty file has none, and a crash leaves it
    // missing or empty, as it was.
    // Nor where this process made the folder: its entry has reached no disk.
    const bool durable = exists && old.st_size > 0 && flush == QvexReplaceFlush::WhereBytesAreReplaced &&
                         !(fstat(folder, &folderInfo) == 0 && MadeHere(folderInfo));
    if (durable && fdatasync(fd) != 0) return fail(errno);
    if (close(fd) != 0 || renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        int error = errno;
        unlinkat(folder, temporary.c_str(), 0);
        errno = error;
        return false;
    }
    if (exists && !IsStoreFile(path)) QvexKeepEntrySecurity(path, static_cast<uint64_t>(old.st_ino));
    if (durable && fsync(folder) != 0) {
        // Some file systems cannot flush a folder; the rename stands as made.
    }
    return true;
}

namespace {

// The test switch that drops the sub-second part of the times looked at.
std::atomic<bool> gWholeSecondStamps{false};

timespec Stamp(const timespec& time) {
    return gWholeSecondStamps.load(std::memory_order_relaxed) ? timespec{time.tv_sec, 0} : time;
}

}  // namespace

void QvexUseWholeSecondStamps(bool on) {
    const QvexPlatformScope platformScope;
    gWholeSecondStamps = on;
}

QvexHostFileVersion QvexVersionOf(const struct stat& info) {
    const QvexPlatformScope platformScope;
    QvexHostFileVersion version;
    version.device = info.st_dev;
    version.inode = info.st_ino;
    version.size = info.st_size;
    version.modified = Stamp(info.st_mtim);
    version.changed = Stamp(info.st_ctim);
    // The file system stamps with the coarse clock: a time not before its present
    // tick may be shared by a write still to come.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    auto before = [&](const timespec& t) {
        return t.tv_sec < now.tv_sec || (t.tv_sec == now.tv_sec && t.tv_nsec < now.tv_nsec);
    };
    const bool wholeSeconds = version.modified.tv_nsec == 0 && version.changed.tv_nsec == 0;
    version.racy = wholeSeconds || !before(version.modified) || !before(version.changed);
    return version;
}

bool QvexIsKeptVersion(const QvexHostFileVersion& kept, const struct stat& info) {
    const QvexPlatformScope platformScope;
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return !kept.racy && kept.device == info.st_dev && kept.inode == info.st_ino && kept.size == info.st_size &&
           same(kept.modified, Stamp(info.st_mtim)) && same(kept.changed, Stamp(info.st_ctim));
}

namespace {

bool Later(const timespec& a, const timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

timespec CoarseNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// File systems whose times come from this kernel's clock. On them a stamp later
// than the coarse clock was taken from the fine clock, which such a file system does
// only where it gives every change after a look at a file's times a later time than
// the one looked at. Elsewhere (network and user-space file systems) times come from
// another clock and prove nothing.
bool StampsByThisKernel(unsigned long type) {
    constexpr unsigned long kExt4 = 0xEF53, kXfs = 0x58465342, kBtrfs = 0x9123683E, kTmpfs = 0x01021994;
    return type == kExt4 || type == kXfs || type == kBtrfs || type == kTmpfs;
}

// What each device's stamps have shown: how many writes in a row that a fine
// stamp was due to did not take one, or that the device is not to be asked.
constexpr int kNotThisKernel = -1, kCoarseStamps = -2;
constexpr int kMissesToGiveUp = 3;
std::mutex gStampLock;
std::unordered_map<dev_t, int> gStampHabits;

int StampHabit(int fd, dev_t device) {
    std::lock_guard<std::mutex> guard(gStampLock);
    auto found = gStampHabits.find(device);
    if (found != gStampHabits.end()) return found->second;
    struct statfs fs;
    const int habit = fstatfs(fd, &fs) == 0 && StampsByThisKernel(static_cast<unsigned long>(fs.f_type)) ? 0 : kNotThisKernel;
    gStampHabits.emplace(device, habit);
    return habit;
}

void NoteStamp(dev_t device, bool fine) {
    std::lock_guard<std::mutex> guard(gStampLock);
    int& habit = gStampHabits[device];
    if (habit < 0) return;
    habit = fine ? 0 : habit + 1 >= kMissesToGiveUp ? kCoarseStamps : habit + 1;
}

}  // namespace

bool QvexSettleOwnWrite(int fd, const struct stat& before, struct stat* info, QvexHostFileVersion* version) {
    const QvexPlatformScope platformScope;
    // The times looked at under the lock before the write were of the coarse
    // clock's present tick at least: a file system that stamps finely after a look
    // stamped this write finely, later than anything looked at. The status read now
    // is such a look too, so any later change of the file takes a later time still,
    // and the version stands as read. The write's own time must be past the version
    // it changed, as a time set below is.
    // A clock stepped back behind the version changed: the write's own stamp is
    // the present, and no time set here may lead it into the future.
    timespec fineNow{};
    clock_gettime(CLOCK_REALTIME, &fineNow);
    if (Later(before.st_mtim, fineNow) || Later(before.st_ctim, fineNow)) {
        if (fstat(fd, info) != 0) return false;
        *version = QvexVersionOf(*info);
        return true;
    }
    int habit = 0;
    if (!gWholeSecondStamps.load(std::memory_order_relaxed) && !Later(CoarseNow(), before.st_ctim) &&
        (habit = StampHabit(fd, before.st_dev)) >= 0) {
        if (fstat(fd, info) != 0) return false;
        const bool fine = info->st_mtim.tv_sec == info->st_ctim.tv_sec &&
                          info->st_mtim.tv_nsec == info->st_ctim.tv_nsec && info->st_ctim.tv_nsec != 0 &&
                          Later(info->st_ctim, CoarseNow()) && Later(info->st_mtim, before.st_mtim);
        if (!fine || habit != 0) NoteStamp(before.st_dev, fine);
        if (fine) {
            *version = QvexVersionOf(*info);
            version->racy = false;
            return true;
        }
    }
    // The fine clock read after the write is not before the time the write stamped,
    // so the file keeps its place among files written before it; and it is after
    // the time of the version changed, so no two versions set this way share it.
    // That time was not ahead of the clock, so the one set is at most a nanosecond
    // ahead.
    timespec set{};
    clock_gettime(CLOCK_REALTIME, &set);
    timespec after = before.st_mtim;
    if (++after.tv_nsec == 1000000000) {
        after.tv_nsec = 0;
        ++after.tv_sec;
    }
    if (set.tv_sec < after.tv_sec || (set.tv_sec == after.tv_sec && set.tv_nsec < after.tv_nsec)) set = after;
    const timespec times[2] = {{0, UTIME_OMIT}, set};
    const bool settled = futimens(fd, times) == 0;
    if (fstat(fd, info) != 0) return false;
    *version = QvexVersionOf(*info);
    // A write stamps both times alike, so a version whose two times differ is one
    // no later write leaves. Whole-second times hide a later write whatever they
    // are, and a time the file system rounded may be rounded alike by another.
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    const timespec modified = Stamp(info->st_mtim), changed = Stamp(info->st_ctim);
    if (settled && modified.tv_nsec != 0 && same(modified, set) && !same(modified, changed)) version->racy = false;
    return true;
}

int QvexOpenWithoutLinks(const std::string& path, int flags, int at) {
    const QvexPlatformScope platformScope;
    static_assert(AT_FDCWD == -100, "the declaration's default is AT_FDCWD");
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return int(syscall(SYS_openat2, at, path.c_str(), &how, sizeof how));
}

namespace {

std::atomic<pid_t> gProcessId{0};

void ForgetProcessId() {
    const QvexPlatformScope platformScope;
    gProcessId.store(0, std::memory_order_relaxed);
}

}  // namespace

pid_t QvexProcessId() {
    const QvexPlatformScope platformScope;
    pid_t id = gProcessId.load(std::memory_order_relaxed);
    if (id != 0) return id;
    static const bool registered = pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0;
    id = getpid();
    // Without the fork handler every call asks the system.
    if (registered) gProcessId.store(id, std::memory_order_relaxed);
    return id;
}

namespace {

// How often a lock is taken afresh when its file was removed (or replaced) under
// the taker before giving up: each time the file was there when opened.
constexpr int kLockAttempts = 16;

// A store's flock lock file: in the store's own folder, readable by all (flock
// takes a file open to read as one open to write, so every user takes one lock).
constexpr QvexLockFileModes kStoreLockModes{0755, 0644, true};

// Takes the flock of `lockFile` exclusively through *fd (open already, or -1 to
// open it), and makes sure, once it holds it, that the path still names the file
// held: a lock file removed with its folder or its root, or replaced, since it was
// opened is no lock for the next opener, and is opened afresh and taken again.
// False, with nothing held and *fd closed, when it cannot be held.
bool FlockNamedFile(const std::string& lockFile, int* fd, dev_t* device, ino_t* inode) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (*fd < 0) {
            struct stat info;
            *fd = QvexOpenLockFile(lockFile, kStoreLockModes, &info);
            if (*fd < 0) return false;
            *device = info.st_dev;
            *inode = info.st_ino;
        }
        QvexFlockRetrying(*fd, LOCK_EX);
        if (NamesFile(lockFile, *device, *inode)) return true;
        flock(*fd, LOCK_UN);
        close(*fd);
        *fd = -1;
    }
    return false;
}

}  // namespace

QvexHostFileLock::QvexHostFileLock(const std::string& lockFile, std::recursive_mutex* inProcess,
                                   QvexKeptLockFile* kept)
    : inProcess_(inProcess), kept_(inProcess != nullptr ? kept : nullptr) {
    const QvexPlatformScope platformScope;
    if (inProcess_ != nullptr) inProcess_->lock();
    if (lockFile.empty()) {
        kept_ = nullptr;
        held_ = true;
        return;
    }
    if (kept_ == nullptr) {
        dev_t device = 0;
        ino_t inode = 0;
        held_ = FlockNamedFile(lockFile, &fd_, &device, &inode);
        return;
    }
    if (kept_->depth++ > 0) {  // a nested hold: the file is locked already
        held_ = kept_->held;
        return;
    }
    if (kept_->fd >= 0 && (kept_->owner != QvexProcessId() || kept_->path != lockFile)) {
        // An inherited descriptor is only closed: unlocking it would free the parent's lock.
        close(kept_->fd);
        kept_->fd = -1;
    }
    kept_->path = lockFile;
    kept_->owner = QvexProcessId();
    held_ = kept_->held = FlockNamedFile(lockFile, &kept_->fd, &kept_->device, &kept_->inode);
}

QvexHostFileLock::~QvexHostFileLock() {
    const QvexPlatformScope platformScope;
    if (kept_ != nullptr) {
        if (--kept_->depth == 0 && kept_->fd >= 0 && kept_->held) flock(kept_->fd, LOCK_UN);
        if (kept_->depth == 0) kept_->held = false;
    } else if (fd_ >= 0) {
        close(fd_);
    }
    if (inProcess_ != nullptr) inProcess_->unlock();
}

// ---- the lock of one stored file ----------------------------------------------

// The in-process side of one lock file: which thread holds it and how deeply, and
// the lock file kept open between holds with its word mapped.
struct QvexStoredFileLock::State {
    std::mutex lock;
    std::condition_variable freed;
    std::thread::id owner;
    int depth = 0;
    bool exclusive = false;
    std::string lockFile;  // empty: this process's threads only
    int fd = -1;
    pid_t opener = 0;  // the process that opened fd: a forked child opens its own
    dev_t device = 0;  // and which file it is
    ino_t inode = 0;
    // The word (platform/lock_word.h), mapped; null where the file is held with
    // flock instead.
    QvexLockPage* page = nullptr;
    bool held = false;  // the present hold has the lock file (or needs none)
    bool confirmed = false;  // and the lock file was found to have its name
};

namespace {

// Lock files kept open at most; past it a lock file is closed after its hold.
constexpr int kKeptLockFiles = 32;
std::atomic<int> gKeptLockFiles{0};

// The lock file of host file `hostPath`: named by a hash of its path under the
// machine root's lock folder; empty without a machine root.
std::string StoredLockFile(const std::string& hostPath) {
    const std::string root = QvexGetMachineRoot();
    if (root.empty()) return {};
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : hostPath) hash = (hash ^ c) * 1099511628211ull;
    // Spelt out by hand: every hold of a stored file's lock names its lock file.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string lockFile = root + "/.qvex/locks/0123456789abcdef";
    for (size_t i = lockFile.size(); i-- > lockFile.size() - 16; hash >>= 4) lockFile[i] = kDigits[hash & 15];
    return lockFile;
}

QvexStoredFileLock::State* StoredLockState(const std::string& hostPath) {
    // Also runs in a constructor's initialiser, before the constructor's own scope.
    const QvexPlatformScope platformScope;
    static std::mutex tableLock;
    static auto* table = new std::unordered_map<std::string, std::unique_ptr<QvexStoredFileLock::State>>();
    std::string lockFile = StoredLockFile(hostPath);
    const std::string key = lockFile.empty() ? "\n" + hostPath : lockFile;
    std::lock_guard<std::mutex> guard(tableLock);
    auto& state = (*table)[key];
    if (state == nullptr) {
        state = std::make_unique<QvexStoredFileLock::State>();
        state->lockFile = std::move(lockFile);
    }
    return state.get();
}

// Lets go of the mapped word (this process's copy of the mapping only).
void UnmapLockPage(QvexStoredFileLock::State* state) {
    QvexUnmapLockPage(&state->page);
}

void CloseStoredLockFile(QvexStoredFileLock::State* state) {
    if (state->fd < 0) return;
    UnmapLockPage(state);
    close(state->fd);
    state->fd = -1;
    --gKeptLockFiles;
}

// The stored files' lock files: one folder every writer of the machine adds to,
// so sticky (no one replaces or removes another's lock file), and lock files every
// writer opens to read and write, as the word is taken by writing it.
constexpr QvexLockFileModes kWordLockModes{01777, 0666, false};

// Opens the state's lock file when it is not open in this process; false when it
// cannot be opened to read and write. Called by the holder only.
bool OpenStoredLockFile(QvexStoredFileLock::State* state) {
    if (state->fd >= 0 && state->opener == QvexProcessId()) return true;
    if (state->fd >= 0) {
        // Inherited over fork: closed only, as unlocking it would free the parent's
        // lock (and the parent's byte lock stays with the parent's open file).
        UnmapLockPage(state);
        close(state->fd);
        state->fd = -1;
    }
    struct stat info;
    state->fd = QvexOpenLockFile(state->lockFile, kWordLockModes, &info);
    state->opener = QvexProcessId();
    if (state->fd < 0) return false;
    state->device = info.st_dev;
    state->inode = info.st_ino;
    ++gKeptLockFiles;
    state->page = QvexMapLockPage(state->fd, QvexOldLockMark::None);
    // A file cut short each time it was made ready takes no hold: flock would
    // not exclude the processes that hold its word.
    if (state->page == nullptr && errno == EIO) {
        CloseStoredLockFile(state);
        return false;
    }
    return true;
}

// Takes the state's lock file, opening it as needed, and makes sure once it holds
// it that its path still names it: a lock file removed with its folder or its root
// (or replaced) since it was opened is not the one later takers open, so it is let
// go and the one there now is taken. Where the caller vouches for the root (it
// looks, under the lock, at a stored file the root holds), the file is not looked
// at here: the caller asks Confirmed() before it touches the stored file on the
// disk. False, with nothing held, when none can be.
bool TakeStoredLockFile(QvexStoredFileLock::State* state, bool exclusive, bool vouched) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (!OpenStoredLockFile(state)) return false;
        // The word is one holder's: a shared hold is an exclusive one. A lock file
        // cut short under the wait is opened and made ready again.
        if (state->page != nullptr &&
            QvexTakeLockWord(state->page, state->fd, true, std::chrono::steady_clock::time_point::max()) ==
                QvexWordTake::Cut) {
            CloseStoredLockFile(state);
            continue;
        }
        if (state->page == nullptr) QvexFlockRetrying(state->fd, exclusive ? LOCK_EX : LOCK_SH);
        state->confirmed = !vouched;
        if (vouched || NamesFile(state->lockFile, state->device, state->inode)) return true;
        if (state->page != nullptr) QvexReleaseLockWord(state->page);
        else flock(state->fd, LOCK_UN);
        CloseStoredLockFile(state);
    }
    return false;
}

}  // namespace

QvexStoredFileLock::State* QvexStoredFileLock::StateFor(const std::string& hostPath) {
    const QvexPlatformScope platformScope;
    return StoredLockState(hostPath);
}

QvexStoredFileLock::QvexStoredFileLock(const std::string& hostPath, bool exclusive, bool rootVouchedFor)
    : QvexStoredFileLock(StoredLockState(hostPath), exclusive, rootVouchedFor) {
    const QvexPlatformScope platformScope;
}

QvexStoredFileLock::QvexStoredFileLock(State* state, bool exclusive, bool rootVouchedFor) : state_(state) {
    const QvexPlatformScope platformScope;
    bool first = false, upgrade = false;
    {
        std::unique_lock<std::mutex> guard(state_->lock);
        const std::thread::id self = std::this_thread::get_id();
        state_->freed.wait(guard, [&] { return state_->depth == 0 || state_->owner == self; });
        first = state_->depth++ == 0;
        state_->owner = self;
        upgrade = !first && exclusive && !state_->exclusive;
        if (first || upgrade) state_->exclusive = exclusive;
    }
    // Only the holder touches the lock file, so it needs no lock of its own here.
    if (first) state_->held = state_->lockFile.empty() || TakeStoredLockFile(state_, exclusive, rootVouchedFor);
    else if (upgrade && state_->held && state_->page == nullptr && state_->fd >= 0) QvexFlockRetrying(state_->fd, LOCK_EX);
    held_ = state_->held;
}

bool QvexStoredFileLock::Confirmed() {
    const QvexPlatformScope platformScope;
    // Only the holder's thread asks, and only it touches the state's file.
    if (!held_) return false;
    if (state_->confirmed || state_->fd < 0) return true;
    struct stat info;
    state_->confirmed = fstat(state_->fd, &info) == 0 && info.st_nlink > 0;
    return state_->confirmed;
}

QvexStoredFileLock::~QvexStoredFileLock() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(state_->lock);
    if (--state_->depth > 0) return;
    if (state_->held && state_->fd >= 0) {
        if (state_->page != nullptr) QvexReleaseLockWord(state_->page);
        else flock(state_->fd, LOCK_UN);
    }
    state_->held = false;
    if (state_->fd >= 0) {
        if (gKeptLockFiles.load() > kKeptLockFiles) CloseStoredLockFile(state_);
    }
    state_->owner = std::thread::id();
    state_->exclusive = false;
    state_->freed.notify_one();
}

int QvexHexDigitValue(char c) {
    const QvexPlatformScope platformScope;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string QvexEscapeHostText(const std::u16string& text, bool escapeComma) {
    const QvexPlatformScope platformScope;
    std::string out;
    for (char c : widetext::ToUtf8(text)) {
        if (c == '%' || c == '\n' || c == '\r' || (escapeComma && c == ',')) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02x", static_cast<unsigned char>(c));
            out += code;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string QvexUnescapeHostText(const std::string& text) {
    const QvexPlatformScope platformScope;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && QvexHexDigitValue(text[i + 1]) >= 0 &&
            QvexHexDigitValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(QvexHexDigitValue(text[i + 1]) * 16 + QvexHexDigitValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return QvexUtf8ToUtf16(out);
}
