// The lock of one stored file across processes: two processes adding keys one
// call each lose none, a holder in another process keeps a change out until it
// lets go, whether it holds through the lock itself or through LockFileEx as the
// INI text engine does, and a holder that is killed holding it stops no one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/host_files.h"
#include "platform/profile.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

const WCHAR kIni[] = u"C:\\Settings\\Shared.ini";

class StoredFileLock : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        std::filesystem::create_directories(Host("C/Settings"));
    }
    std::string IniHost() const { return Host("C/Settings/Shared.ini"); }
    std::u16string Get(LPCWSTR section, LPCWSTR key) const {
        WCHAR buffer[64];
        DWORD n = GetPrivateProfileStringW(section, key, u"", buffer, 64, kIni);
        return std::u16string(buffer, n);
    }
};

std::u16string Digits(int i) {
    const std::string text = std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

// Writes `count` keys "K<i>=<i>" into `section`, one call each; false when one fails.
bool AddKeys(LPCWSTR section, int count) {
    for (int i = 0; i < count; ++i)
        if (!WritePrivateProfileStringW(section, (u"K" + Digits(i)).c_str(), Digits(i).c_str(), kIni)) return false;
    return true;
}

TEST_F(StoredFileLock, TwoProcessesAddingKeysOneCallEachLoseNone) {
    constexpr int kKeys = 300;
    ASSERT_TRUE(WritePrivateProfileStringW(u"Parent", u"Kept", u"1", kIni));
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        close(go[1]);
        if (read(go[0], &byte, 1) != 1) _exit(3);
        _exit(AddKeys(u"Child", kKeys) ? 0 : 1);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    EXPECT_TRUE(AddKeys(u"Parent", kKeys));
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int lost = 0;
    for (LPCWSTR section : {u"Parent", u"Child"})
        for (int i = 0; i < kKeys; ++i) lost += Get(section, (u"K" + Digits(i)).c_str()) != Digits(i);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(Get(u"Parent", u"Kept"), u"1");
}

// A child takes the file's lock, as the lock itself or through LockFileEx on a
// handle of the file, writes a key by hand under it, and then holds it until it is
// killed: a change of the parent made meanwhile waits, sees the child's key, and
// goes on once the child is gone, whether the parent asked before or after.
TEST_F(StoredFileLock, AHolderKilledHoldingItKeepsChangesOutUntilItDiesAndStopsNoOneAfter) {
    const struct {
        const char* what;
        bool throughLockFileEx;
        bool askBeforeTheKill;
    } cases[] = {
        {"the lock itself, asked while it holds", false, true},
        {"LockFileEx, asked while it holds", true, true},
        {"the lock itself, asked after its death", false, false},
        {"LockFileEx, asked after its death", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(IniHost());
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"a", u"1", kIni));
        EXPECT_EQ(Get(u"S", u"a"), u"1");
        int held[2];
        ASSERT_EQ(pipe(held), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(held[0]);
            std::unique_ptr<QvexStoredFileLock> lock;
            HANDLE file = INVALID_HANDLE_VALUE;
            if (c.throughLockFileEx) {
                file = CreateFileW(kIni, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                OVERLAPPED whole{};
                if (file == INVALID_HANDLE_VALUE || !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, ~0u, ~0u, &whole))
                    _exit(2);
            } else {
                lock = std::make_unique<QvexStoredFileLock>(IniHost(), true);
            }
            std::ofstream(IniHost(), std::ios::binary | std::ios::app) << "b=2\r\n";
            if (write(held[1], "h", 1) != 1) _exit(3);
            for (;;) pause();
        }
        close(held[1]);
        char byte = 0;
        ASSERT_EQ(read(held[0], &byte, 1), 1);
        close(held[0]);
        auto change = [] { return WritePrivateProfileStringW(u"S", u"c", u"3", kIni); };
        std::future<BOOL> asked;
        if (c.askBeforeTheKill) {
            asked = std::async(std::launch::async, change);
            EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout)
                << "the change did not wait for the holder";
        }
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!c.askBeforeTheKill) asked = std::async(std::launch::async, change);
        ASSERT_EQ(asked.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the change never went on";
        EXPECT_TRUE(asked.get());
        std::ifstream in(IniHost(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "[S]\r\na=1\r\nb=2\r\nc=3\r\n");
    }
}

}  // namespace
