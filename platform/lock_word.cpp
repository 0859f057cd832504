// The lock word of a lock file, shared by the stored files' locks and the named
// mutexes.

#include "platform/lock_word.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/allocation_scope.h"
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

// ---- faults of a lock file cut short ------------------------------------------
// A page of a shared mapping past the end of its file faults with SIGBUS when
// touched. Any user may cut a lock file, so each touch of a word runs under a
// guard of the thread's own: the handler sends a fault on the guarded page back to
// the guard's jump point, and hands any other fault to the handler that was there
// before (the default one ends the process as it would have).

struct FaultGuard {
    sigjmp_buf jump;
    const void* page;
};
thread_local FaultGuard* tGuard = nullptr;
struct sigaction gPreviousBusAction;

void OnBusFault(int signal, siginfo_t* info, void* context) {
    FaultGuard* guard = tGuard;
    const auto* at = static_cast<const char*>(info->si_addr);
    const auto* page = guard != nullptr ? static_cast<const char*>(guard->page) : nullptr;
    if (page != nullptr && at >= page && at < page + sizeof(QvexLockPage)) {
        tGuard = nullptr;
        siglongjmp(guard->jump, 1);
    }
    if ((gPreviousBusAction.sa_flags & SA_SIGINFO) != 0) {
        gPreviousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (gPreviousBusAction.sa_handler != SIG_DFL && gPreviousBusAction.sa_handler != SIG_IGN) {
        gPreviousBusAction.sa_handler(signal);
        return;
    }
    // The fault recurs on return, under the action there was before.
    sigaction(SIGBUS, &gPreviousBusAction, nullptr);
}

void CatchCutLockFiles() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action{};
        action.sa_sigaction = OnBusFault;
        // Not masked in the handler: the jump out leaves the thread's mask as it was.
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &gPreviousBusAction);
    });
}

}  // namespace

void QvexFlockRetrying(int fd, int operation) {
    const QvexPlatformScope platformScope;
    while (flock(fd, operation) != 0 && errno == EINTR) {
    }
}

namespace {

enum class Readied { Ready, NoMapping, Cut };

// One try at making lock file `fd`'s word ready and mapping it into *page; `Cut`
// when the file was cut short while it was looked at (nothing then stays mapped).
// Touches the page only under the thread's fault guard.
Readied ReadyLockPage(int fd, QvexOldLockMark oldMark, QvexLockPage** page) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return Readied::NoMapping;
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
            return Readied::NoMapping;
        }
    }
    void* mapped = mmap(nullptr, sizeof(QvexLockPage), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        unlock();
        return Readied::NoMapping;
    }
    auto* word = static_cast<QvexLockPage*>(mapped);
    FaultGuard guard;
    guard.page = word;
    if (sigsetjmp(guard.jump, 0) != 0) {
        // No flock is held on `fd` but the one taken here, so letting go is safe either way.
        munmap(mapped, sizeof(QvexLockPage));
        flock(fd, LOCK_UN);
        return Readied::Cut;
    }
    tGuard = &guard;
    if (__atomic_load_n(&word->magic, __ATOMIC_ACQUIRE) != kLockPageMagic) {
        if (!locked) QvexFlockRetrying(fd, LOCK_EX);
        locked = true;
        if (__atomic_load_n(&word->magic, __ATOMIC_ACQUIRE) != kLockPageMagic) {
            // Under flock no holder of the old way holds it, so a '1' was left by one
            // that died holding it; the next taker is told, as it was before. Any
            // other word stays: a file cut and grown again under a holder, or its
            // magic overwritten, keeps the holder's id where it still stands, and
            // garbage reads as a holder no open file shows alive.
            const bool leftHeld = oldMark == QvexOldLockMark::HeldByte && *reinterpret_cast<const char*>(word) == '1';
            if (leftHeld) __atomic_store_n(&word->word, kLeftByDeadHolder, __ATOMIC_RELAXED);
            __atomic_store_n(&word->magic, kLockPageMagic, __ATOMIC_RELEASE);
        }
    }
    tGuard = nullptr;
    unlock();
    *page = word;
    return Readied::Ready;
}

// How often a word cut short while it is made ready is made ready again.
constexpr int kReadyAttempts = 4;

}  // namespace

QvexLockPage* QvexMapLockPage(int fd, QvexOldLockMark oldMark) {
    const QvexPlatformScope platformScope;
    CatchCutLockFiles();
    struct flock alive{};
    alive.l_type = F_RDLCK;
    alive.l_whence = SEEK_SET;
    alive.l_start = kAliveBase + QvexProcessId();
    alive.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &alive) != 0) return nullptr;
    for (int attempt = 0; attempt < kReadyAttempts; ++attempt) {
        QvexLockPage* page = nullptr;
        switch (ReadyLockPage(fd, oldMark, &page)) {
        case Readied::Ready:
            return page;
        case Readied::NoMapping:
            return nullptr;
        case Readied::Cut:
            break;
        }
    }
    errno = EIO;
    return nullptr;
}

void QvexUnmapLockPage(QvexLockPage** page) {
    const QvexPlatformScope platformScope;
    if (*page != nullptr) munmap(*page, sizeof(QvexLockPage));
    *page = nullptr;
}

namespace {

// QvexTakeLockWord's wait, run under the caller's fault guard: it keeps no object
// that a jump out of it would have to end.
QvexWordTake TakeWord(QvexLockPage* page, int fd, bool forever, Clock::time_point deadline) {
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

}  // namespace

QvexWordTake QvexTakeLockWord(QvexLockPage* page, int fd, bool forever, Clock::time_point deadline) {
    const QvexPlatformScope platformScope;
    FaultGuard guard;
    guard.page = page;
    if (sigsetjmp(guard.jump, 0) != 0) return QvexWordTake::Cut;
    tGuard = &guard;
    const QvexWordTake taken = TakeWord(page, fd, forever, deadline);
    tGuard = nullptr;
    return taken;
}

void QvexReleaseLockWord(QvexLockPage* page) {
    const QvexPlatformScope platformScope;
    FaultGuard guard;
    guard.page = page;
    if (sigsetjmp(guard.jump, 0) != 0) return;  // cut short: there is no word to let go of
    tGuard = &guard;
    uint32_t* word = &page->word;
    const bool waiters = (__atomic_exchange_n(word, 0u, __ATOMIC_RELEASE) & kWaiters) != 0;
    tGuard = nullptr;
    // A cut page fails the wake (EFAULT) and wakes no one.
    if (waiters) Futex(word, FUTEX_WAKE, 1, nullptr);
}
