// Critical sections and mutexes of the stand-in.
//
// A named mutex is one state per name in the process (owner thread, nesting
// count, waiters on a condition variable) plus, when a machine root is set, a
// lock file <root>/.qvex/mutex/<name spelled as a file name>, which makes it one
// mutex per machine. The process that owns the mutex holds the lock word mapped
// from the file (platform/lock_word.h), so a hold that meets no other process
// makes no system call for the lock itself; a process that died holding the word
// has its hold taken over by the next owner, which is told WAIT_ABANDONED. A file
// of the old layout (one byte, '1' while held) is given its word on first use, a
// '1' there still passing on as abandoned.
// The mutex folder is sticky and open to every user (01777) and each file 0666,
// whatever the umask, both reached through no link below the root: every user's
// process takes the same word, and none can replace another's file. A process that
// cannot open the file to read and write fails the wait (access denied) rather
// than hold some other lock.
// The lock file stays open between holds (the settings mutex is taken around
// every settings load and store): each hold takes it and then makes sure the
// name still leads to it (one look at the path: a file removed, or removed and
// made again, since it was opened is another mutex for every later opener), and
// opens it afresh when not.
// Ownership does not survive fork() (Windows has no fork): a forked child is no
// owner of what its parent held, and opens the lock file for itself.

#include "platform/sync.h"

#include "platform/host_files.h"
#include "platform/lock_word.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/allocation_scope.h"
#include "platform/machine.h"
#include "platform/wide_text.h"

namespace {

using Clock = std::chrono::steady_clock;

struct MutexState {
    std::mutex lock;
    std::condition_variable released;
    uint64_t owner = 0;        // owning thread, or the thread taking the lock file
    pid_t ownerProcess = 0;    // where `owner` took it: a forked child's copy is no owner
    unsigned count = 0;        // nesting depth; 0 while the lock file is being taken
    bool abandoned = false;
    std::string lockPath;  // empty: the mutex lives in this process only
    // The lock file: open as `fd` while owned here, or kept open as `idle` between
    // holds (touched only by the thread that has reserved the mutex), never both.
    int fd = -1;
    int idle = -1;
    pid_t opener = 0;  // the process that opened it: a forked child opens its own
    // Its identity, and its word mapped; null where the file is held with flock,
    // its first byte then marking a hold ('1') that can be written where `writable`.
    dev_t device = 0;
    ino_t inode = 0;
    QvexLockPage* page = nullptr;
    bool writable = false;

    ~MutexState() {
        // Dropped while still held (its owner ended): the word keeps this process's
        // id, which the closed file no longer shows alive, and a flock hold keeps its
        // '1', so the next owner in any process takes it as abandoned.
        if (fd >= 0) CloseLockFile(fd);
        if (idle >= 0) CloseLockFile(idle);
    }
    // Closes the lock file and unmaps its word (a forked child's copy of the
    // mapping only, where inherited).
    void CloseLockFile(int file) {
        QvexUnmapLockPage(&page);
        close(file);
    }
};

// The thread's identity for ownership. When a thread ends, the mutexes it still
// owns become abandoned.
struct ThreadRecord {
    uint64_t id;
    std::vector<std::shared_ptr<MutexState>> owned;

    ThreadRecord() {
        static std::atomic<uint64_t> next{1};
        id = next++;
    }
    ~ThreadRecord() {
        for (auto& state : owned) {
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->owner != id) continue;
            state->owner = 0;
            state->count = 0;
            state->abandoned = true;
            state->released.notify_one();
        }
    }
};

ThreadRecord& Self() {
    thread_local ThreadRecord self;
    return self;
}

struct MutexObject : WaitableObject {
    std::shared_ptr<MutexState> state;
    DWORD Wait(DWORD milliseconds) override;
};

std::mutex registryLock;
// Named states by key; a name lives while a handle or an owner holds its state.
std::unordered_map<std::string, std::weak_ptr<MutexState>>& Registry() {
    static auto* registry = new std::unordered_map<std::string, std::weak_ptr<MutexState>>();
    return *registry;
}

std::string MutexFolder() {
    std::string root = QvexGetMachineRoot();
    return root.empty() ? std::string() : root + "/.qvex/mutex";
}


// Flocks open lock file `file` until `deadline` (none: for ever): WAIT_OBJECT_0,
// WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
DWORD LockUntil(int file, bool forever, Clock::time_point deadline) {
    for (;;) {
        int rc = flock(file, forever ? LOCK_EX : LOCK_EX | LOCK_NB);
        if (rc == 0) return WAIT_OBJECT_0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        auto now = Clock::now();
        if (now >= deadline) return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(2)));
    }
}

// True when the lock file's name still leads to the file `state` opened (and is no
// link): a lock file removed, or made again, since it was opened is another mutex
// for every later opener.
bool StillNamed(const MutexState& state) {
    struct stat named{};
    return lstat(state.lockPath.c_str(), &named) == 0 && named.st_dev == state.device && named.st_ino == state.inode;
}

// HoldLockFile's answer for a lock file cut short under its word: nothing is held,
// and the file is to be opened and made ready afresh.
constexpr DWORD kCutShort = 0xFFFF0001u;

// Takes open lock file `file` of `state` until `deadline` (none: for ever): its
// word, or flock where it has none. WAIT_OBJECT_0; WAIT_ABANDONED when the word's
// holder had died holding it; WAIT_TIMEOUT, or WAIT_FAILED with the last error set;
// kCutShort.
DWORD HoldLockFile(MutexState* state, int file, bool forever, Clock::time_point deadline) {
    if (state->page == nullptr) return LockUntil(file, forever, deadline);
    switch (QvexTakeLockWord(state->page, file, forever, deadline)) {
    case QvexWordTake::Taken:
        return WAIT_OBJECT_0;
    case QvexWordTake::TakenFromDeadHolder:
        return WAIT_ABANDONED;
    case QvexWordTake::TimedOut:
        break;
    case QvexWordTake::Cut:
        return kCutShort;
    }
    return WAIT_TIMEOUT;
}

// Lets go of lock file `file` of `state`, held; a flock hold's mark is cleared
// where `clearMark`.
void LetGoOfLockFile(MutexState* state, int file, bool clearMark) {
    if (state->page != nullptr) {
        QvexReleaseLockWord(state->page);
        return;
    }
    if (clearMark && state->writable && pwrite(file, "0", 1, 0) != 1) state->writable = false;
    flock(file, LOCK_UN);
}

// Takes the lock file kept open from an earlier hold until `deadline`, when there
// is one for this process and its name still leads to it. WAIT_OBJECT_0 or
// WAIT_ABANDONED with the file in *fd; WAIT_TIMEOUT or WAIT_FAILED (the file is kept
// for the next try); kOpenAfresh when the kept file cannot serve (it is closed, and
// the caller opens the file afresh).
constexpr DWORD kOpenAfresh = 0xFFFF0000u;
DWORD TakeKeptLockFile(MutexState* state, bool forever, Clock::time_point deadline, int* fd) {
    const int file = state->idle;
    if (file < 0) return kOpenAfresh;
    state->idle = -1;
    if (state->opener != QvexProcessId()) {
        // Inherited over fork: only closed, as letting go of it would free the
        // parent's hold.
        state->CloseLockFile(file);
        return kOpenAfresh;
    }
    const DWORD held = HoldLockFile(state, file, forever, deadline);
    if (held == WAIT_TIMEOUT || held == WAIT_FAILED) {
        state->idle = file;
        return held;
    }
    if (held == kCutShort) {
        state->CloseLockFile(file);
        return kOpenAfresh;
    }
    if (!StillNamed(*state)) {
        LetGoOfLockFile(state, file, false);
        state->CloseLockFile(file);
        return kOpenAfresh;
    }
    *fd = file;
    return held;
}

// The mutex folder every user's process adds to, and its files, which each opens
// to read and write (the word is taken by writing it).
constexpr QvexLockFileModes kMutexFileModes{01777, 0666, false};
// How often a lock file removed under the taker is opened afresh before giving up.
constexpr int kOpenAttempts = 16;

// Opens and takes the lock file until `deadline` (none: for ever), making sure once
// it holds it that its name still leads to it. Answers WAIT_OBJECT_0 or
// WAIT_ABANDONED with the file in *fd, else WAIT_TIMEOUT or WAIT_FAILED with the
// last error set.
DWORD TakeLockFile(MutexState* state, bool forever, Clock::time_point deadline, int* fd) {
    int file = -1;
    DWORD held = TakeKeptLockFile(state, forever, deadline, &file);
    if (held == WAIT_TIMEOUT || held == WAIT_FAILED) return held;
    for (int attempt = 0; held == kOpenAfresh; ++attempt) {
        struct stat info{};
        file = attempt < kOpenAttempts ? QvexOpenLockFile(state->lockPath, kMutexFileModes, &info) : -1;
        if (file < 0) {
            SetLastError(attempt >= kOpenAttempts || errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        state->writable = true;
        state->opener = QvexProcessId();
        state->device = info.st_dev;
        state->inode = info.st_ino;
        state->page = QvexMapLockPage(file, QvexOldLockMark::HeldByte);
        // A file cut short each time it was made ready is not held with flock,
        // which would not exclude the processes that hold its word.
        held = state->page == nullptr && errno == EIO ? kCutShort : HoldLockFile(state, file, forever, deadline);
        if (held == WAIT_TIMEOUT || held == WAIT_FAILED) {
            state->idle = file;  // kept for the next try
            return held;
        }
        if (held == kCutShort) {
            state->CloseLockFile(file);
            held = kOpenAfresh;
        } else if (!StillNamed(*state)) {
            LetGoOfLockFile(state, file, false);
            state->CloseLockFile(file);
            held = kOpenAfresh;
        }
    }
    if (state->page == nullptr) {
        char mark = 0;
        if (pread(file, &mark, 1, 0) == 1 && mark == '1') held = WAIT_ABANDONED;
        if (state->writable && pwrite(file, "1", 1, 0) != 1) state->writable = false;
    }
    *fd = file;
    return held;
}

// A hold made in the process this one was forked from is not this process's: the
// child forgets it, and closes the inherited lock file without letting go of it.
void ForgetInheritedHold(MutexState* state) {
    const pid_t self = QvexProcessId();
    if (state->owner != 0 && state->ownerProcess != self) {
        state->owner = 0;
        state->count = 0;
    }
    if (state->fd >= 0 && state->opener != self) {
        state->CloseLockFile(state->fd);
        state->fd = -1;
        state->abandoned = false;
    }
}

// Acquires `state` for the calling thread within `milliseconds`.
DWORD Acquire(const std::shared_ptr<MutexState>& state, DWORD milliseconds) {
    ThreadRecord& me = Self();
    std::unique_lock<std::mutex> guard(state->lock);
    ForgetInheritedHold(state.get());
    if (state->owner == me.id && state->count > 0) {
        ++state->count;
        return WAIT_OBJECT_0;
    }
    bool forever = milliseconds == INFINITE;
    auto deadline = forever ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
    while (state->owner != 0) {
        if (forever) {
            state->released.wait(guard);
        } else if (state->released.wait_until(guard, deadline) == std::cv_status::timeout && state->owner != 0) {
            return WAIT_TIMEOUT;
        }
    }
    // Reserve the mutex in this process, then take the machine-wide lock file
    // without holding the state lock so that other threads can time out meanwhile.
    state->owner = me.id;
    state->ownerProcess = QvexProcessId();
    bool abandoned = state->abandoned;
    state->abandoned = false;
    if (!state->lockPath.empty() && state->fd < 0) {
        guard.unlock();
        int fd = -1;
        DWORD taken = TakeLockFile(state.get(), forever, deadline, &fd);
        guard.lock();
        if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) {
            state->owner = 0;
            state->abandoned = abandoned;
            state->released.notify_one();
            return taken;
        }
        state->fd = fd;
        abandoned = abandoned || taken == WAIT_ABANDONED;
    }
    state->count = 1;
    me.owned.push_back(state);
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

DWORD MutexObject::Wait(DWORD milliseconds) {
    return Acquire(state, milliseconds);
}

// The registry key of `name`: its lock file, or the folded name without a root.
std::string KeyOf(std::u16string_view name) {
    std::string folder = MutexFolder();
    std::string file = widetext::FileNameOf(name);
    return folder.empty() ? "\x01" + file : folder + "/" + file;
}

HANDLE NewMutexHandle(std::shared_ptr<MutexState> state) {
    auto object = std::make_shared<MutexObject>();
    object->state = std::move(state);
    return QvexNewHandle(std::move(object));
}

// Locks the critical section's owner field against torn reads by other threads.
HANDLE LoadOwner(const CRITICAL_SECTION* section) {
    return __atomic_load_n(&section->owningThread, __ATOMIC_ACQUIRE);
}
void StoreOwner(CRITICAL_SECTION* section, HANDLE owner) {
    __atomic_store_n(&section->owningThread, owner, __ATOMIC_RELEASE);
}
HANDLE ThreadTag() {
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(Self().id));
}

}  // namespace

BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD spinCount) {
    const QvexPlatformScope platformScope;
    if (section == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *section = CRITICAL_SECTION{};
    section->lock = new std::recursive_mutex();
    section->spinCount = spinCount;
    return TRUE;
}

void InitializeCriticalSection(CRITICAL_SECTION* section) {
    const QvexPlatformScope platformScope;
    InitializeCriticalSectionAndSpinCount(section, 0);
}

// A section that was never initialised (or was deleted) is not entered.
void EnterCriticalSection(CRITICAL_SECTION* section) {
    const QvexPlatformScope platformScope;
    if (section == nullptr || section->lock == nullptr) return;
    static_cast<std::recursive_mutex*>(section->lock)->lock();
    StoreOwner(section, ThreadTag());
    ++section->lockCount;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) {
    const QvexPlatformScope platformScope;
    if (section == nullptr || section->lock == nullptr) return FALSE;
    if (!static_cast<std::recursive_mutex*>(section->lock)->try_lock()) return FALSE;
    StoreOwner(section, ThreadTag());
    ++section->lockCount;
    return TRUE;
}

// Leaving a section the thread does not own is ignored rather than corrupting it.
void LeaveCriticalSection(CRITICAL_SECTION* section) {
    const QvexPlatformScope platformScope;
    if (section == nullptr || section->lock == nullptr || LoadOwner(section) != ThreadTag()) return;
    if (--section->lockCount == 0) StoreOwner(section, nullptr);
    static_cast<std::recursive_mutex*>(section->lock)->unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* section) {
    const QvexPlatformScope platformScope;
    if (section == nullptr || section->lock == nullptr) return;
    delete static_cast<std::recursive_mutex*>(section->lock);
    *section = CRITICAL_SECTION{};
}

HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL initialOwner, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    std::shared_ptr<MutexState> state;
    bool existed = false;
    if (name != nullptr && name[0] != 0) {
        size_t length = widetext::Length(name);
        if (length > MAX_PATH) {
            SetLastError(ERROR_INVALID_NAME);
            return nullptr;
        }
        std::string key = KeyOf(std::u16string_view(name, length));
        std::lock_guard<std::mutex> guard(registryLock);
        auto& slot = Registry()[key];
        state = slot.lock();
        existed = state != nullptr;
        if (!existed) {
            state = std::make_shared<MutexState>();
            if (key[0] != '\x01') state->lockPath = key;
            slot = state;
        }
    } else {
        state = std::make_shared<MutexState>();
    }
    // A mutex that another process holds already exists there: no initial
    // ownership, as for a name in use in this process.
    if (initialOwner && !existed) {
        DWORD taken = Acquire(state, 0);
        if (taken == WAIT_TIMEOUT) existed = true;
        else if (taken == WAIT_FAILED) return nullptr;
    }
    HANDLE handle = NewMutexHandle(std::move(state));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    const QvexPlatformScope platformScope;
    if (name == nullptr || name[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string key = KeyOf(std::u16string_view(name, widetext::Length(name)));
    std::shared_ptr<MutexState> state;
    {
        std::lock_guard<std::mutex> guard(registryLock);
        auto it = Registry().find(key);
        if (it != Registry().end()) state = it->second.lock();
        // Known to another process of this machine when its lock file is there.
        struct stat info;
        if (state == nullptr && key[0] != '\x01' && lstat(key.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            state = std::make_shared<MutexState>();
            state->lockPath = key;
            Registry()[key] = state;
        }
    }
    if (state == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return NewMutexHandle(std::move(state));
}

BOOL ReleaseMutex(HANDLE mutex) {
    const QvexPlatformScope platformScope;
    auto object = QvexLookupHandleAs<MutexObject>(mutex);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ThreadRecord& me = Self();
    MutexState& state = *object->state;
    std::lock_guard<std::mutex> guard(state.lock);
    ForgetInheritedHold(&state);
    if (state.owner != me.id || state.count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--state.count > 0) return TRUE;
    if (state.fd >= 0) {
        LetGoOfLockFile(&state, state.fd, true);
        // Kept for the next hold; the owner reserved the mutex, so no other thread
        // of this process touches it until the owner field below is cleared.
        state.idle = state.fd;
        state.fd = -1;
    }
    state.owner = 0;
    for (auto it = me.owned.begin(); it != me.owned.end(); ++it) {
        if (it->get() == &state) {
            me.owned.erase(it);
            break;
        }
    }
    state.released.notify_one();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    const QvexPlatformScope platformScope;
    auto object = QvexLookupHandleAs<WaitableObject>(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(milliseconds);
}

void QvexResetSync() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(registryLock);
    Registry().clear();
}
