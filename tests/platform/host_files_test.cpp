// The comparison of an open host file with bytes kept of it, which decides whether a
// kept copy still stands: only the very same bytes pass, whatever the file's length
// against the pieces it is read in. And the times a writer's own change leaves,
// which let a kept copy stand without that comparison.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>

#include "platform/host_files.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

class HostFiles : public MachineRootTest {};

TEST_F(HostFiles, AnOpenFileHoldsOnlyTheVeryBytesKept) {
    // Longer than one piece of the comparison, so its later pieces count too.
    std::string large(200000, 'x');
    for (size_t i = 0; i < large.size(); i += 97) large[i] = char('a' + i % 26);
    std::string lastByte = large;
    lastByte.back() = 'y';
    struct {
        const char* what;
        std::string file, kept;
        bool holds;
    } cases[] = {
        {"both empty", "", "", true},
        {"the same bytes", large, large, true},
        {"the last byte differs", lastByte, large, false},
        {"the file is one byte longer", large + "z", large, false},
        {"the file is one byte shorter", large.substr(1), large, false},
        {"the file is empty", "", "a", false},
        {"nothing kept of a file with bytes", "a", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(Host("file.bin"), std::ios::binary | std::ios::trunc) << c.file;
        const int fd = open(Host("file.bin").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(QvexHostDescriptorHolds(fd, c.kept), c.holds);
        close(fd);
    }
}

// A change of the writer's own is trusted at once only when its modification time
// is one no other version of the clock tick has or can get: a write stamps the tick
// or later, and each change set back takes a time below the one before it.
TEST_F(HostFiles, OwnChangesTakeTimesNoOtherVersionOfTheirTickHas) {
    auto coarse = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now;
    };
    auto minus = [](timespec t, long nanoseconds) {
        t.tv_nsec -= nanoseconds;
        while (t.tv_nsec < 0) {
            t.tv_nsec += 1000000000;
            --t.tv_sec;
        }
        return t;
    };
    struct {
        const char* what;
        long ctimeBack, mtimeBack;  // the times before the change, that far before the tick
        bool wholeSeconds;
        long expectedBack;  // where the time is set, that far before the tick; -1: untrusted
    } cases[] = {
        {"the first change of the tick", 2000000000, 2000000000, false, 1},
        {"after a change of the tick set back", 0, 5, false, 6},
        {"after a plain write of the tick", 0, 0, false, -1},
        {"with whole-second times", 2000000000, 2000000000, true, -1},
    };
    const std::string path = Host("file.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QvexUseWholeSecondStamps(c.wholeSeconds);
        bool measured = false;
        for (int attempt = 0; attempt < 100 && !measured; ++attempt) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "abc";
            const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const timespec now = coarse();
            struct stat before{}, after{};
            before.st_ctim = minus(now, c.ctimeBack);
            before.st_mtim = minus(now, c.mtimeBack);
            ASSERT_EQ(pwrite(fd, "x", 1, 0), 1);
            QvexHostFileVersion version;
            ASSERT_TRUE(QvexSettleOwnWrite(fd, before, &after, &version));
            close(fd);
            const timespec end = coarse();
            if (end.tv_sec != now.tv_sec || end.tv_nsec != now.tv_nsec) continue;  // the tick ended meanwhile
            measured = true;
            if (c.expectedBack < 0) {
                EXPECT_TRUE(version.racy);
                // A plain write's time is left as stamped, so no version set back has it.
                if (!c.wholeSeconds) {
                    EXPECT_FALSE(after.st_mtim.tv_sec < now.tv_sec ||
                                 (after.st_mtim.tv_sec == now.tv_sec && after.st_mtim.tv_nsec < now.tv_nsec));
                }
            } else {
                EXPECT_FALSE(version.racy);
                const timespec expected = minus(now, c.expectedBack);
                EXPECT_EQ(after.st_mtim.tv_sec, expected.tv_sec);
                EXPECT_EQ(after.st_mtim.tv_nsec, expected.tv_nsec);
            }
        }
        QvexUseWholeSecondStamps(false);
        EXPECT_TRUE(measured);
    }
}

}  // namespace
