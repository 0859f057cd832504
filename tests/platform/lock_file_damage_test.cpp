// Lock and mutex files damaged by a local user while processes use them: cut
// short, grown, replaced or overwritten with garbage under a writing process, no
// process crashes or hangs, and afterwards the lock still excludes every writer
// that takes it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/profile.h"
#include "platform/sync.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

const WCHAR kIni[] = u"C:\\Settings\\Shared.ini";
const WCHAR kMutexName[] = u"probe";

std::u16string Digits(int i) {
    const std::string text = std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

enum class Damage { Cut, Grown, Replaced, Garbage };

// Does `damage` to the file at `path` as another local user could.
void DoDamage(const std::string& path, Damage damage) {
    switch (damage) {
    case Damage::Cut:
        if (truncate(path.c_str(), 0) != 0) return;
        break;
    case Damage::Grown:
        if (truncate(path.c_str(), 1 << 20) != 0) return;
        break;
    case Damage::Replaced: {
        const std::string aside = path + ".new";
        const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0) return;
        close(fd);
        if (rename(aside.c_str(), path.c_str()) != 0) unlink(aside.c_str());
        break;
    }
    case Damage::Garbage: {
        const int fd = open(path.c_str(), O_WRONLY);
        if (fd < 0) return;
        static uint32_t seed = 12345;
        uint32_t junk[4];
        for (uint32_t& word : junk) word = seed = seed * 1103515245u + 12345u;
        if (pwrite(fd, junk, sizeof junk, 0) != ssize_t(sizeof junk)) {
            // A file removed meanwhile takes nothing.
        }
        close(fd);
        break;
    }
    }
}

// One pass of the lock's work: an INI key written (the stored file's lock), or the
// named mutex taken and let go; true when it succeeded.
using Work = bool (*)(int i);

bool WriteKey(int i) {
    return WritePrivateProfileStringW(u"Child", (u"K" + Digits(i % 50)).c_str(), Digits(i).c_str(), kIni);
}

bool TakeMutex(int) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    if (mutex == nullptr) return false;
    const DWORD waited = WaitForSingleObject(mutex, 2000);
    const bool held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    if (held) ReleaseMutex(mutex);
    CloseHandle(mutex);
    return held;
}

// Forks a process doing `work` `passes` times while this one damages `file` over
// and over; answers how the process ended: "exited" or what killed or held it.
std::string RunUnderDamage(Work work, int passes, const std::string& file, Damage damage) {
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        for (int i = 0; i < passes; ++i) work(i);
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "exited";
            return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "failed";
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return "hung";
        }
        DoDamage(file, damage);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

// Two processes each do `passes` read-change-writes under the lock (keys added to
// the INI file, or a shared counter counted up under the mutex); answers the
// changes lost to an overlap, or -1 when a process failed.
int LostUnderTwoWriters(bool mutex, int passes) {
    auto* counter = static_cast<int*>(mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (counter == MAP_FAILED) return -1;
    *counter = 0;
    auto count = [&] {
        for (int i = 0; i < passes; ++i) {
            if (mutex) {
                HANDLE handle = CreateMutexW(nullptr, FALSE, kMutexName);
                if (handle == nullptr || WaitForSingleObject(handle, INFINITE) == WAIT_FAILED) return false;
                const int seen = *counter;
                std::this_thread::yield();
                *counter = seen + 1;
                ReleaseMutex(handle);
                CloseHandle(handle);
            } else {
                // Each write reads the file, adds its key and writes it back under
                // the lock: an overlap would lose the other's key.
                if (!WritePrivateProfileStringW(u"Both", (u"P" + Digits(getpid()) + u"-" + Digits(i)).c_str(), u"1", kIni))
                    return false;
            }
        }
        return true;
    };
    const pid_t child = fork();
    if (child == 0) _exit(count() ? 0 : 1);
    const bool mine = count();
    int status = -1;
    waitpid(child, &status, 0);
    int lost = 0;
    if (mutex) {
        lost = 2 * passes - *counter;
    } else {
        // Every key either process added is in the file: no write undid another's.
        for (const pid_t writer : {getpid(), child})
            for (int i = 0; i < passes; ++i) {
                WCHAR value[8];
                GetPrivateProfileStringW(u"Both", (u"P" + Digits(writer) + u"-" + Digits(i)).c_str(), u"", value, 8, kIni);
                lost += std::u16string(value) != u"1";
            }
    }
    munmap(counter, sizeof(int));
    if (!mine || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return lost;
}

class LockFileDamage : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        std::filesystem::create_directories(Host("C/Settings"));
    }
    // The INI file's lock file: named by a hash of its path, which anyone can work out.
    std::string LockFileOfIni() const {
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : Host("C/Settings/Shared.ini")) hash = (hash ^ c) * 1099511628211ull;
        char name[17];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
        return Host(".qvex/locks/") + name;
    }
};

TEST_F(LockFileDamage, ADamagedLockOrMutexFileCrashesAndHangsNoWriterAndStillExcludes) {
    const struct {
        const char* what;
        bool mutex;
        Damage damage;
    } cases[] = {
        {"a lock file cut short", false, Damage::Cut},
        {"a lock file grown", false, Damage::Grown},
        {"a lock file replaced", false, Damage::Replaced},
        {"a lock file filled with garbage", false, Damage::Garbage},
        {"a mutex file cut short", true, Damage::Cut},
        {"a mutex file grown", true, Damage::Grown},
        {"a mutex file replaced", true, Damage::Replaced},
        {"a mutex file filled with garbage", true, Damage::Garbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QvexResetPlatform();
        // This process has the file open and its word mapped before the damage.
        const std::string file = c.mutex ? Host(".qvex/mutex/probe") : LockFileOfIni();
        ASSERT_TRUE(c.mutex ? TakeMutex(0) : WriteKey(0));
        EXPECT_EQ(RunUnderDamage(c.mutex ? TakeMutex : WriteKey, 300, file, c.damage), "exited");
        // Left damaged: the next take of this process meets the damage too.
        DoDamage(file, c.damage);
        EXPECT_TRUE(c.mutex ? TakeMutex(1) : WriteKey(1)) << "the damage outlived it";
        EXPECT_EQ(LostUnderTwoWriters(c.mutex, 150), 0);
    }
}

}  // namespace
