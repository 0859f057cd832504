// Host-side file helpers of the stand-in's persisted stores.

#include "platform/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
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
#include <unordered_map>
#include <cstdio>

#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/lock_word.h"
#include "platform/machine.h"
#include "platform/unicode.h"
#include "platform/wide_text.h"

bool QvexMakeHostFolders(const std::string& folder) {
    // Every lock and store change asks: an existing folder costs one look.
    struct stat info;
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            std::string part = folder.substr(0, at);
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// The failure hook's allowance: bytes still to be written, or -1 with no hook.
std::atomic<long long> gWriteAllowance{-1};

}  // namespace

void QvexFailFileWritesAfter(long long bytes) {
    gWriteAllowance = bytes < 0 ? -1 : bytes;
}

size_t QvexFileWriteAllowance(size_t count) {
    long long left = gWriteAllowance.load();
    while (left >= 0) {
        const long long granted = static_cast<long long>(count) < left ? static_cast<long long>(count) : left;
        if (gWriteAllowance.compare_exchange_weak(left, left - granted)) return static_cast<size_t>(granted);
    }
    return count;
}

bool QvexReadHostDescriptor(int fd, std::string* bytes, size_t expected) {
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
    bytes->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

// Writes `bytes` into existing file `path` in place, for a folder that takes no new
// file: the file keeps everything it has but its bytes. A failure puts the old bytes
// back as far as it can.
bool RewriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    std::string old;
    bool done = QvexReadHostDescriptor(fd, &old, bytes.size());
    if (done) {
        done = WriteAllAt(fd, bytes, 0) && ftruncate(fd, off_t(bytes.size())) == 0 && fdatasync(fd) == 0;
        if (!done) {
            const int error = errno;
            if (WriteAllAt(fd, old, 0) && ftruncate(fd, off_t(old.size())) == 0) {
                // The old bytes are back.
            }
            errno = error;
        }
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

}  // namespace

void QvexFlushHostFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (fsync(fd) != 0) {
        // Some file systems cannot flush a folder; the rename stands as made.
    }
    close(fd);
}

bool QvexReplaceHostFile(const std::string& path, const std::string& bytes, mode_t mode, QvexReplaceFlush flush) {
    static std::atomic<unsigned> counter{0};
    struct stat old;
    const bool exists = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t wanted = exists ? (old.st_mode & 07777) : mode;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = path + ".qvextmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, wanted);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(path, bytes);
        return false;
    }
    auto fail = [&](int error) {
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        return false;
    };
    if (exists) {
        // The new file is the old one's: its mode (which the umask cut), owner and group.
        // An owner that cannot be given keeps the file where it is, written in place.
        if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0) {
            close(fd);
            unlink(temporary.c_str());
            return RewriteInPlace(path, bytes);
        }
        if (fchmod(fd, wanted) != 0) return fail(errno);
    }
    if (!WriteAllAt(fd, bytes, 0)) return fail(errno);
    // The data reach the disk before the rename can, where the rename replaces bytes
    // a crash must not lose: a new or empty file has none, and a crash leaves it
    // missing or empty, as it was.
    const bool durable = exists && old.st_size > 0 && flush == QvexReplaceFlush::WhereBytesAreReplaced;
    if (durable && fdatasync(fd) != 0) return fail(errno);
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    if (exists && !IsStoreFile(path)) QvexKeepEntrySecurity(path, static_cast<uint64_t>(old.st_ino));
    if (durable) QvexFlushHostFolder(path);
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
    gWholeSecondStamps = on;
}

QvexHostFileVersion QvexVersionOf(const struct stat& info) {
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
    // The times looked at under the lock before the write were of the coarse
    // clock's present tick at least: a file system that stamps finely after a look
    // stamped this write finely, later than anything looked at. The status read now
    // is such a look too, so any later change of the file takes a later time still,
    // and the version stands as read. The write's own time must be past the version
    // it changed, as a time set below is.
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
    static_assert(AT_FDCWD == -100, "the declaration's default is AT_FDCWD");
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return int(syscall(SYS_openat2, at, path.c_str(), &how, sizeof how));
}

namespace {

std::atomic<pid_t> gProcessId{0};

void ForgetProcessId() {
    gProcessId.store(0, std::memory_order_relaxed);
}

}  // namespace

pid_t QvexProcessId() {
    pid_t id = gProcessId.load(std::memory_order_relaxed);
    if (id != 0) return id;
    static const bool registered = pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0;
    id = getpid();
    // Without the fork handler every call asks the system.
    if (registered) gProcessId.store(id, std::memory_order_relaxed);
    return id;
}

namespace {

// Opens `lockFile` for locking, with its folders; -1 when it cannot be opened.
int OpenLockFile(const std::string& lockFile) {
    QvexMakeHostFolders(lockFile.substr(0, lockFile.rfind('/')));
    return open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// True when `kept` still names `lockFile` as it is on disk for this process: a file
// removed with its machine root, or one inherited over fork, is opened afresh.
bool IsKeptLockUsable(const QvexKeptLockFile& kept, const std::string& lockFile) {
    struct stat info;
    return kept.fd >= 0 && kept.owner == QvexProcessId() && kept.path == lockFile && fstat(kept.fd, &info) == 0 &&
           info.st_nlink > 0;
}

}  // namespace

QvexHostFileLock::QvexHostFileLock(const std::string& lockFile, std::recursive_mutex* inProcess,
                                   QvexKeptLockFile* kept)
    : inProcess_(inProcess), kept_(inProcess != nullptr ? kept : nullptr) {
    if (inProcess_ != nullptr) inProcess_->lock();
    if (lockFile.empty()) {
        kept_ = nullptr;
        return;
    }
    if (kept_ == nullptr) {
        fd_ = OpenLockFile(lockFile);
        if (fd_ >= 0) QvexFlockRetrying(fd_, LOCK_EX);
        return;
    }
    if (kept_->depth++ > 0) return;  // a nested hold: the file is locked already
    if (!IsKeptLockUsable(*kept_, lockFile)) {
        // An inherited descriptor is only closed: unlocking it would free the parent's lock.
        if (kept_->fd >= 0) close(kept_->fd);
        kept_->fd = OpenLockFile(lockFile);
        kept_->path = lockFile;
        kept_->owner = QvexProcessId();
    }
    if (kept_->fd >= 0) QvexFlockRetrying(kept_->fd, LOCK_EX);
}

QvexHostFileLock::~QvexHostFileLock() {
    if (kept_ != nullptr) {
        if (--kept_->depth == 0 && kept_->fd >= 0) flock(kept_->fd, LOCK_UN);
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
    // The word (platform/lock_word.h), mapped; null where the file is held with
    // flock instead.
    QvexLockPage* page = nullptr;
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

// Opens the state's lock file afresh when it is not open in this process or (unless
// `vouched`) was removed with its machine root. Called by the holder only.
void OpenStoredLockFile(QvexStoredFileLock::State* state, bool vouched) {
    struct stat info;
    if (state->fd >= 0 && state->opener == QvexProcessId() &&
        (vouched || (fstat(state->fd, &info) == 0 && info.st_nlink > 0)))
        return;
    if (state->fd >= 0 && state->opener != QvexProcessId()) {
        // Inherited over fork: closed only, as unlocking it would free the parent's
        // lock (and the parent's byte lock stays with the parent's open file).
        UnmapLockPage(state);
        close(state->fd);
        state->fd = -1;
    } else {
        CloseStoredLockFile(state);
    }
    QvexMakeHostFolders(state->lockFile.substr(0, state->lockFile.rfind('/')));
    state->fd = open(state->lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (state->fd >= 0) state->page = QvexMapLockPage(state->fd, QvexOldLockMark::None);
    if (state->fd < 0) state->fd = open(state->lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    state->opener = QvexProcessId();
    if (state->fd >= 0) ++gKeptLockFiles;
}

}  // namespace

QvexStoredFileLock::State* QvexStoredFileLock::StateFor(const std::string& hostPath) {
    return StoredLockState(hostPath);
}

QvexStoredFileLock::QvexStoredFileLock(const std::string& hostPath, bool exclusive, bool lockFileVouchedFor)
    : QvexStoredFileLock(StoredLockState(hostPath), exclusive, lockFileVouchedFor) {}

QvexStoredFileLock::QvexStoredFileLock(State* state, bool exclusive, bool lockFileVouchedFor) : state_(state) {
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
    if (state_->lockFile.empty()) return;
    if (first) OpenStoredLockFile(state_, lockFileVouchedFor);
    if (state_->page != nullptr) {
        // The word is one holder's: a shared hold is an exclusive one, so there is
        // nothing to make exclusive.
        if (first) QvexTakeLockWord(state_->page, state_->fd, true, std::chrono::steady_clock::time_point::max());
    } else if ((first || upgrade) && state_->fd >= 0) {
        QvexFlockRetrying(state_->fd, exclusive ? LOCK_EX : LOCK_SH);
    }
}

QvexStoredFileLock::~QvexStoredFileLock() {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (--state_->depth > 0) return;
    if (state_->page != nullptr) QvexReleaseLockWord(state_->page);
    else if (state_->fd >= 0) flock(state_->fd, LOCK_UN);
    if (state_->fd >= 0) {
        if (gKeptLockFiles.load() > kKeptLockFiles) CloseStoredLockFile(state_);
    }
    state_->owner = std::thread::id();
    state_->exclusive = false;
    state_->freed.notify_one();
}

int QvexHexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string QvexEscapeHostText(const std::u16string& text, bool escapeComma) {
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
