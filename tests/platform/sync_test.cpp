// Named mutexes of the stand-in: ownership nests, excludes other threads and
// other processes of the machine, and passes on as abandoned when its owner ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/sync.h"
#include "tests/support/machine_fixture.h"

namespace {

using NamedMutex = MachineTest;

const WCHAR kName[] = u"Global\\QvexMutexTse";

// The answer of a wait made on another thread.
DWORD WaitOnOtherThread(HANDLE mutex, DWORD milliseconds, bool release = false) {
    DWORD result = WAIT_FAILED;
    std::thread([&] {
        result = WaitForSingleObject(mutex, milliseconds);
        if (release && (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)) ReleaseMutex(mutex);
    }).join();
    return result;
}

TEST_F(NamedMutex, OwnerNestsAndOtherThreadsWait) {
    for (bool withRoot : {true, false}) {
        SCOPED_TRACE(withRoot ? "machine-wide" : "in this process only");
        if (!withRoot) QvexSetMachineRoot("");
        HANDLE first = CreateMutexW(nullptr, FALSE, kName);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        // A second handle of the name is the same mutex.
        HANDLE second = CreateMutexW(nullptr, FALSE, kName);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));

        EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(second, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(WaitOnOtherThread(second, 30), DWORD(WAIT_TIMEOUT));
        std::thread([&] {
            EXPECT_FALSE(ReleaseMutex(first));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
        }).join();
        EXPECT_TRUE(ReleaseMutex(first));
        EXPECT_EQ(WaitOnOtherThread(second, 30), DWORD(WAIT_TIMEOUT));  // still held once
        EXPECT_TRUE(ReleaseMutex(second));
        EXPECT_FALSE(ReleaseMutex(second));
        EXPECT_EQ(WaitOnOtherThread(second, 1000, true), WAIT_OBJECT_0);

        // A thread blocked in its wait gets the mutex as soon as it is released.
        ASSERT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
        DWORD waited = WAIT_FAILED;
        std::thread waiter([&] {
            waited = WaitForSingleObject(second, INFINITE);
            ReleaseMutex(second);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ReleaseMutex(first);
        waiter.join();
        EXPECT_EQ(waited, WAIT_OBJECT_0);
        CloseHandle(first);
        CloseHandle(second);
    }
}

TEST_F(NamedMutex, EndedOwnerLeavesItAbandoned) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
    EXPECT_EQ(WaitForSingleObject(mutex, 1000), DWORD(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(mutex));  // the waiter owns it
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

// Runs a child process that takes the mutex, tells the parent, and then releases
// it when told to (or ends without releasing it). Answers the parent's waits:
// one with a short time-out while the child holds it, one after.
std::pair<DWORD, DWORD> WaitsAgainstChild(bool childReleases) {
    int held[2], go[2];
    if (pipe(held) != 0 || pipe(go) != 0) return {WAIT_FAILED, WAIT_FAILED};
    pid_t child = fork();
    if (child == 0) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
        char byte = WaitForSingleObject(mutex, 5000) == WAIT_OBJECT_0 ? 'y' : 'n';
        (void)!write(held[1], &byte, 1);
        (void)!read(go[0], &byte, 1);
        if (childReleases) ReleaseMutex(mutex);
        _exit(0);
    }
    char byte = 0;
    (void)!read(held[0], &byte, 1);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    DWORD whileHeld = byte == 'y' ? WaitForSingleObject(mutex, 50) : WAIT_FAILED;
    (void)!write(go[1], "x", 1);
    DWORD after = WaitForSingleObject(mutex, 5000);
    if (after == WAIT_OBJECT_0 || after == WAIT_ABANDONED) ReleaseMutex(mutex);
    CloseHandle(mutex);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {held[0], held[1], go[0], go[1]}) close(fd);
    return {whileHeld, after};
}

TEST_F(NamedMutex, ExcludesOtherProcessesOfTheMachine) {
    EXPECT_EQ(WaitsAgainstChild(true), std::make_pair(DWORD(WAIT_TIMEOUT), DWORD(WAIT_OBJECT_0)));
    EXPECT_EQ(WaitsAgainstChild(false), std::make_pair(DWORD(WAIT_TIMEOUT), DWORD(WAIT_ABANDONED)));

    // Its lock file is taken alike by every user of the machine, each writing its
    // word, in a folder where none replaces another's file.
    struct stat info;
    ASSERT_EQ(stat((root_ + "/.qvex/mutex/global_5cqvexmutextse").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    ASSERT_EQ(stat((root_ + "/.qvex/mutex").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u);
}

// The lock file stays open between holds; one removed meanwhile (its machine root
// made again) is not the mutex any more, and the next hold takes the new one.
TEST_F(NamedMutex, ALockFileRemovedBetweenHoldsIsNotTrusted) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ReleaseMutex(mutex));
    ASSERT_EQ(unlink((root_ + "/.qvex/mutex/global_5cqvexmutextse").c_str()), 0);
    EXPECT_EQ(WaitsAgainstChild(true), std::make_pair(DWORD(WAIT_TIMEOUT), DWORD(WAIT_OBJECT_0)));
    CloseHandle(mutex);
}

TEST_F(NamedMutex, OpenFindsOnlyExistingNames) {
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\NoSuchMutex"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    HANDLE created = CreateMutexW(nullptr, TRUE, kName);  // owned from the start
    HANDLE opened = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, u"global\\qvexmutextse");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitOnOtherThread(opened, 20), DWORD(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(opened));
    EXPECT_EQ(WaitForSingleObject(created, 0xFFFF), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(created));
    CloseHandle(created);
    CloseHandle(opened);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

std::string LockFileOf(const std::string& root) {
    return root + "/.qvex/mutex/global_5cqvexmutextse";
}

// Runs `body` in a forked child and answers its exit status (-1 when it did not
// exit by itself).
template <typename Body>
int InChild(Body body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two processes counting in shared memory under the mutex, each with timed waits,
// lose no count: the waits neither fail nor let two holders in at once.
TEST_F(NamedMutex, TwoProcessesCountingUnderItLoseNoCount) {
    constexpr int kRounds = 400;
    auto* count = static_cast<volatile int*>(
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(count, MAP_FAILED);
    *count = 0;
    auto countRounds = [count] {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
        int failures = 0;
        for (int round = 0; round < kRounds; ++round) {
            if (WaitForSingleObject(mutex, 5000) != WAIT_OBJECT_0) {
                ++failures;
                continue;
            }
            const int seen = *count;
            if (round % 8 == 0) std::this_thread::yield();
            *count = seen + 1;
            ReleaseMutex(mutex);
        }
        CloseHandle(mutex);
        return failures;
    };
    pid_t child = fork();
    if (child == 0) _exit(countRounds());
    const int failures = countRounds();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(*count, 2 * kRounds);
    munmap(const_cast<int*>(count), sizeof(int));
}

// A holder killed while it holds the mutex leaves it abandoned to the next owner,
// once, even to a wait that cannot wait; while it lives, a wait times out.
TEST_F(NamedMutex, AHolderKilledHoldingItLeavesItAbandonedOnce) {
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t child = fork();
    if (child == 0) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
        const char byte = WaitForSingleObject(mutex, 5000) == WAIT_OBJECT_0 ? 'y' : 'n';
        (void)!write(held[1], &byte, 1);
        for (;;) pause();
    }
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), DWORD(WAIT_TIMEOUT));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(mutex, 60), DWORD(WAIT_TIMEOUT));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), DWORD(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Another process finds it plainly free.
    EXPECT_EQ(InChild([] {
                  HANDLE other = CreateMutexW(nullptr, FALSE, kName);
                  return WaitForSingleObject(other, 1000) == WAIT_OBJECT_0 ? 0 : 1;
              }),
              0);
    CloseHandle(mutex);
    close(held[0]);
    close(held[1]);
}

// A lock file of the old layout (one mark byte, '1' while held) still serves: a
// '1' its holder left passes on as abandoned once, and the file then excludes
// other processes as any.
TEST_F(NamedMutex, ALockFileOfTheOldLayoutStillServes) {
    for (auto [mark, first] : {std::pair{'0', DWORD(WAIT_OBJECT_0)}, std::pair{'1', DWORD(WAIT_ABANDONED)}}) {
        SCOPED_TRACE(mark);
        QvexResetSync();
        ASSERT_TRUE(QvexMakeHostFolders(root_ + "/.qvex/mutex"));
        std::ofstream(LockFileOf(root_), std::ios::binary | std::ios::trunc) << mark;
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
        EXPECT_EQ(WaitForSingleObject(mutex, 0), first);
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex));
        EXPECT_EQ(WaitsAgainstChild(true), std::make_pair(DWORD(WAIT_TIMEOUT), DWORD(WAIT_OBJECT_0)));
        CloseHandle(mutex);
    }
}

// A lock file removed and made again since this process kept it open is the
// mutex by its new file: a hold of the old one would not exclude the new one's
// holder.
TEST_F(NamedMutex, ALockFileMadeAgainBetweenHoldsIsTheNewOne) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ReleaseMutex(mutex));
    ASSERT_EQ(unlink(LockFileOf(root_).c_str()), 0);
    std::ofstream(LockFileOf(root_), std::ios::binary) << '0';
    EXPECT_EQ(WaitsAgainstChild(true), std::make_pair(DWORD(WAIT_TIMEOUT), DWORD(WAIT_OBJECT_0)));
    CloseHandle(mutex);
}

// A forked child owns nothing its parent held: it neither nests into the hold nor
// frees it by a release.
TEST_F(NamedMutex, AForkedChildNeitherOwnsNorFreesItsParentsHold) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(InChild([mutex] {
                  if (WaitForSingleObject(mutex, 0) != WAIT_TIMEOUT) return 1;
                  if (ReleaseMutex(mutex) || GetLastError() != ERROR_NOT_OWNER) return 2;
                  return WaitForSingleObject(mutex, 30) == WAIT_TIMEOUT ? 0 : 3;
              }),
              0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(InChild([mutex] { return WaitForSingleObject(mutex, 1000) == WAIT_OBJECT_0 ? 0 : 1; }), 0);
    CloseHandle(mutex);
}

}  // namespace
