// The spooler's lock between processes, with its lock file kept open between a
// process's changes: a change waits for another process that holds the lock file
// now at the lock's path, after that file was replaced and after a fork.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/spooler.h"
#include "platform/spooler_store.h"
#include "tests/support/machine_fixture.h"

namespace {

using SpoolerLock = MachineTest;

bool StoreValue(HANDLE printer, DWORD value) {
    return SetPrinterDataW(printer, u"Probe", REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

// The parent stores a value (its lock file now kept open), the lock file is replaced
// by a new one or left as it is, and a forked child takes the lock and holds it for a
// while: the parent's next change must wait for the child, which it would not if it
// locked a replaced file it kept, or if the child locked the open file it inherited
// (one open file's lock is every holder's).
TEST_F(SpoolerLock, AChangeWaitsForAnotherProcessHoldingTheLockFileNowAtItsPath) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    const std::string lock = root_ + "/.qvex/spooler/.lock", released = root_ + "/released";
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "lock file replaced" : "lock file as it was");
        std::filesystem::remove(released);
        ASSERT_TRUE(StoreValue(printer, 1));
        if (replaced) {
            const std::string fresh = lock + ".new";
            const int made = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(made, 0);
            close(made);
            ASSERT_EQ(rename(fresh.c_str(), lock.c_str()), 0);
        }
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            bool held = false;
            {
                const QvexSpoolerLock hold;
                held = hold.Held();
                if (write(ready[1], "h", 1) != 1) _exit(2);
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                const int marker = open(released.c_str(), O_WRONLY | O_CREAT, 0644);
                if (marker >= 0) close(marker);
            }
            _exit(held ? 0 : 1);
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        EXPECT_TRUE(StoreValue(printer, 2));
        EXPECT_TRUE(std::filesystem::exists(released)) << "the change did not wait for the other process's hold";
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

}  // namespace
