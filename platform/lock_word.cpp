// The lock word of a lock file, shared by the stored files' locks and the named
// mutexes.

#include "platform/lock_word.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "platform/host_files.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kLockPageMagic = 0x4B4C5851u;
constexpr uint32_t kWaiters = 0x80000000u;
// The holder a word of the old layout gets when its file says a holder died holding
// it: above every process id the system gives, so never alive.
constexpr uint32_t kLeftByDeadHolder = 0x7FFFFFFFu;
constexpr off_t kAliveBase = off_t(1) << 40;
// How long a waiter sleeps before it looks whether the holder is still alive.
constexpr long kHolderLookNanoseconds = 20'000'000;

// True unless the file shows, by no byte lock of any open file, that process `id`
// is gone.
bool HolderAlive(int fd, uint32_t id) {
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kAliveBase + off_t(id);
    probe.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return true;
    return probe.l_type != F_UNLCK;
}

long Futex(uint32_t* word, int operation, uint32_t value, const timespec* timeout) {
    return syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
}

bool Exchange(uint32_t* word, uint32_t* seen, uint32_t value) {
    return __atomic_compare_exchange_n(word, seen, value, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

}  // namespace

void QvexFlockRetrying(int fd, int operation) {
    while (flock(fd, operation) != 0 && errno == EINTR) {
    }
}

QvexLockPage* QvexMapLockPage(int fd, QvexOldLockMark oldMark) {
    struct flock alive{};
    alive.l_type = F_RDLCK;
    alive.l_whence = SEEK_SET;
    alive.l_start = kAliveBase + QvexProcessId();
    alive.l_len = 1;
    struct stat info;
    if (fcntl(fd, F_OFD_SETLK, &alive) != 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    bool locked = false;
    auto unlock = [&] {
        if (locked) flock(fd, LOCK_UN);
        locked = false;
    };
    // A page past the end of the file cannot be touched: the file gets its bytes first.
    if (info.st_size < off_t(sizeof(QvexLockPage))) {
        QvexFlockRetrying(fd, LOCK_EX);
        locked = true;
        if (fstat(fd, &info) != 0 ||
            (info.st_size < off_t(sizeof(QvexLockPage)) && ftruncate(fd, off_t(sizeof(QvexLockPage))) != 0)) {
            unlock();
            return nullptr;
        }
    }
    void* mapped = mmap(nullptr, sizeof(QvexLockPage), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        unlock();
        return nullptr;
    }
    auto* page = static_cast<QvexLockPage*>(mapped);
    if (__atomic_load_n(&page->magic, __ATOMIC_ACQUIRE) != kLockPageMagic) {
        if (!locked) QvexFlockRetrying(fd, LOCK_EX);
        locked = true;
        if (__atomic_load_n(&page->magic, __ATOMIC_ACQUIRE) != kLockPageMagic) {
            // Under flock no holder of the old way holds it, so a '1' was left by one
            // that died holding it; the next taker is told, as it was before.
            const bool leftHeld = oldMark == QvexOldLockMark::HeldByte && *reinterpret_cast<const char*>(page) == '1';
            __atomic_store_n(&page->word, leftHeld ? kLeftByDeadHolder : 0u, __ATOMIC_RELAXED);
            __atomic_store_n(&page->magic, kLockPageMagic, __ATOMIC_RELEASE);
        }
    }
    unlock();
    return page;
}

void QvexUnmapLockPage(QvexLockPage** page) {
    if (*page != nullptr) munmap(*page, sizeof(QvexLockPage));
    *page = nullptr;
}

QvexWordTake QvexTakeLockWord(QvexLockPage* page, int fd, bool forever, Clock::time_point deadline) {
    uint32_t* word = &page->word;
    const uint32_t self = uint32_t(QvexProcessId());
    uint32_t seen = 0;
    if (Exchange(word, &seen, self)) return QvexWordTake::Taken;
    bool look = false, lookedAtDeadline = false;
    for (;;) {
        if (seen == 0) {
            // Taken marked: others may still wait, and the release wakes one.
            if (Exchange(word, &seen, self | kWaiters)) return QvexWordTake::Taken;
            continue;
        }
        // The word shows this process's own id only when an ended process of the
        // same id left it; the look tells that from another open file of ours.
        const uint32_t holder = seen & ~kWaiters;
        const bool probe = look || holder == self || holder == kLeftByDeadHolder;
        if (probe && !HolderAlive(fd, holder)) {
            if (Exchange(word, &seen, self | kWaiters)) return QvexWordTake::TakenFromDeadHolder;
            look = false;
            continue;
        }
        look = false;
        long nap = kHolderLookNanoseconds;
        if (!forever) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                // One look at the holder before giving up, unless just made.
                if (probe || lookedAtDeadline) return QvexWordTake::TimedOut;
                lookedAtDeadline = look = true;
                seen = __atomic_load_n(word, __ATOMIC_RELAXED);
                continue;
            }
            nap = std::min<long>(nap, long(left));
        }
        if ((seen & kWaiters) == 0) {
            if (!__atomic_compare_exchange_n(word, &seen, seen | kWaiters, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED))
                continue;
            seen |= kWaiters;
        }
        const timespec wait{0, nap};
        look = Futex(word, FUTEX_WAIT, seen, &wait) != 0 && errno == ETIMEDOUT;
        seen = __atomic_load_n(word, __ATOMIC_RELAXED);
    }
}

void QvexReleaseLockWord(QvexLockPage* page) {
    uint32_t* word = &page->word;
    if ((__atomic_exchange_n(word, 0u, __ATOMIC_RELEASE) & kWaiters) != 0) Futex(word, FUTEX_WAKE, 1, nullptr);
}
