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

// A change of the writer's own is trusted at once only when no later write can
// leave the same version: its modification time is set past the version it changed
// and apart from its change time, which a write always stamps alike. A same-size
// write right after it, within the clock tick, always shows.
TEST_F(HostFiles, OwnChangesTakeTimesNoLaterWriteLeaves) {
    auto fine = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now;
    };
    auto shifted = [](timespec t, long long nanoseconds) {
        long long total = t.tv_nsec + nanoseconds;
        t.tv_sec += time_t(total / 1000000000);
        t.tv_nsec = long(total % 1000000000);
        if (t.tv_nsec < 0) {
            t.tv_nsec += 1000000000;
            --t.tv_sec;
        }
        return t;
    };
    auto before = [](const timespec& a, const timespec& b) {
        return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
    };
    struct {
        const char* what;
        long long back;  // the changed version's times, that far before the present
        bool wholeSeconds;
        bool trusted;
    } cases[] = {
        {"a version of seconds ago", 2000000000, false, true},
        // The clock stepped back: the write keeps the present's stamp, trusted or not
        // by the usual rule.
        {"a version timed ahead of the clock", -1000000000, false, true},
        {"with whole-second times", 2000000000, true, false},
    };
    const std::string path = Host("file.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QvexUseWholeSecondStamps(c.wholeSeconds);
        for (int round = 0; round < 20; ++round) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "abc";
            const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const timespec start = fine();
            struct stat old{}, after{}, later{};
            old.st_ctim = old.st_mtim = shifted(start, -c.back);
            ASSERT_EQ(pwrite(fd, "x", 1, 0), 1);
            QvexHostFileVersion version;
            ASSERT_TRUE(QvexSettleOwnWrite(fd, old, &after, &version));
            const timespec end = fine();
            if (c.back > 0) {
                EXPECT_EQ(!version.racy, c.trusted);
                if (c.trusted) {
                    EXPECT_TRUE(before(start, after.st_mtim) && before(after.st_mtim, end));
                }
            } else {
                EXPECT_TRUE(before(after.st_mtim, end)) << "a time ahead of the clock";
            }
            if (c.trusted && !version.racy) {
                ASSERT_EQ(pwrite(fd, "y", 1, 0), 1);
                ASSERT_EQ(fstat(fd, &later), 0);
                EXPECT_FALSE(QvexIsKeptVersion(version, later));
            }
            close(fd);
        }
        QvexUseWholeSecondStamps(false);
    }
}

// A change made right after a look at the file, as a change under the lock is, may
// be trusted by the very time its write took (where the file system stamps finely
// after a look) or by a time set apart. Either way a later write of the same size,
// even one that puts the modification time back as it was, shows.
TEST_F(HostFiles, AChangeRightAfterALookIsToldFromEveryLaterWrite) {
    const std::string path = Host("file.bin");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "abc";
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        struct stat look{}, after{}, later{};
        ASSERT_EQ(fstat(fd, &look), 0);
        ASSERT_EQ(pwrite(fd, "x", 1, 0), 1);
        QvexHostFileVersion version;
        ASSERT_TRUE(QvexSettleOwnWrite(fd, look, &after, &version));
        EXPECT_FALSE(version.racy);
        EXPECT_TRUE(QvexIsKeptVersion(version, after));
        const bool hidden = round % 2 == 0;
        ASSERT_EQ(pwrite(fd, "y", 1, 0), 1);
        if (hidden) {
            const timespec times[2] = {{0, UTIME_OMIT}, after.st_mtim};
            ASSERT_EQ(futimens(fd, times), 0);
        }
        ASSERT_EQ(fstat(fd, &later), 0);
        EXPECT_EQ(later.st_size, after.st_size);
        EXPECT_FALSE(QvexIsKeptVersion(version, later)) << (hidden ? "time put back" : "plain write");
    }
    close(fd);
}

}  // namespace
