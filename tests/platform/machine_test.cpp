// Windows paths map onto the machine root, resolving existing names without regard
// to case, and no path reaches outside the root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "machine_root_fixture.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/system.h"

namespace {

using MachinePath = MachineRootTest;

TEST_F(MachinePath, MapsDrivesAndSharesOntoTheRoot) {
    std::filesystem::create_directories(Host("C/Windows/System32"));
    std::filesystem::create_directories(Host("UNC/Srv/Share"));
    // Names found on disk take the disk's spelling and missing ones keep the caller's: with only
    // System32 made, c:\windows\SYSTEM32\Spool ends in System32/Spool. Drive letters come out in
    // upper case, and shares go under UNC.
    struct {
        const char16_t* windows;
        const char* host;
    } cases[] = {
        {u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\X.ini", "C/Windows/System32/spool/drivers/x64/3/X.ini"},
        {u"c:\\windows\\SYSTEM32\\Spool", "C/Windows/System32/Spool"},
        {u"c:/WINDOWS/system32/", "C/Windows/System32"},
        {u"C:\\Windows\\.\\Temp\\..\\System32\\\\a.ini", "C/Windows/System32/a.ini"},
        {u"C:\\", "C"},
        {u"d:\\data\\F.txt", "D/data/F.txt"},
        {u"\\\\srv\\share\\f", "UNC/Srv/Share/f"},
        {u"//SRV/SHARE/Dir/../g", "UNC/Srv/Share/g"},
    };
    for (const auto& c : cases) {
        std::string host;
        ASSERT_TRUE(QvexMapPath(c.windows, &host)) << c.host;
        EXPECT_EQ(host, Host(c.host));
    }
}

// A ".." may not climb above the drive or the share: in C:\a\..\..\x the first one cancels a and
// the second has nothing left to cancel, so the whole path is refused, not clamped to C:\x.
TEST_F(MachinePath, RefusesEscapesAndRelativePaths) {
    const char16_t* refused[] = {
        u"C:\\..\\..\\etc\\passwd", u"C:\\a\\..\\..\\x", u"\\\\srv\\share\\..\\..\\x", u"\\\\srv\\..\\x",
        u"\\\\..\\share\\x", u"\\\\srv", u"\\\\srv\\", u"relative\\x.ini", u"\\rooted\\x", u"C:drive-relative",
        u"", u"1:\\x",
    };
    for (const char16_t* path : refused) {
        // A refused path must leave the output as it was, so this marker has to survive the call.
        std::string host = "untouched";
        EXPECT_FALSE(QvexMapPath(path, &host));
        EXPECT_EQ(host, "untouched");
    }
    EXPECT_FALSE(QvexMapPath(nullptr, nullptr));
}

// A folder quiet for long enough has its listing kept for lookups without regard to
// case; an entry added, removed or renamed afterwards must still be seen.
TEST_F(MachinePath, ChangesToAFolderWhoseListingIsKeptAreSeen) {
    std::filesystem::create_directories(Host("C/Data"));
    std::ofstream(Host("C/Data/First.ini")) << "1";
    auto quiet = [&] {
        // UTIME_OMIT leaves the access time alone; only the modified time moves, to 1,000,000
        // seconds after the start of 1970, so the folder counts as quiet without the test waiting.
        struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};  // modified long ago
        ASSERT_EQ(utimensat(AT_FDCWD, Host("C/Data").c_str(), times, 0), 0);
    };
    auto map = [](const char16_t* path) {
        std::string host;
        EXPECT_TRUE(QvexMapPath(path, &host));
        return host;
    };
    quiet();
    EXPECT_EQ(map(u"C:\\data\\FIRST.INI"), Host("C/Data/First.ini"));
    EXPECT_EQ(map(u"C:\\data\\second.ini"), Host("C/Data/second.ini"));  // missing: spelt as given

    // Creating the file moves the folder's modified time to now, so a listing kept from the
    // lookups above, which lacks Second.ini, must not answer the next one.
    std::ofstream(Host("C/Data/Second.ini")) << "2";
    EXPECT_EQ(map(u"C:\\data\\SECOND.ini"), Host("C/Data/Second.ini"));
    // This sets the same modified time as the first call though the entries now differ, so that
    // time alone cannot tell the two states apart.
    quiet();
    EXPECT_EQ(map(u"C:\\data\\second.INI"), Host("C/Data/Second.ini"));
    std::filesystem::rename(Host("C/Data/Second.ini"), Host("C/Data/Third.ini"));
    EXPECT_EQ(map(u"C:\\data\\second.ini"), Host("C/Data/second.ini"));
    EXPECT_EQ(map(u"C:\\data\\THIRD.ini"), Host("C/Data/Third.ini"));
    quiet();
    std::filesystem::remove(Host("C/Data/First.ini"));
    EXPECT_EQ(map(u"C:\\data\\first.ini"), Host("C/Data/first.ini"));
}

// A folder's first look scans it for the one name and a later look of the same
// version answers from a listing: both pick the first spelling in byte order.
TEST_F(MachinePath, TheScanAndTheListingPickTheSameSpelling) {
    std::filesystem::create_directories(Host("C/Twice"));
    // "B" (0x42) sorts before "b" (0x62), so B.ini must win over b.ini, while c.INI has no rival.
    // The host folder has to tell case apart to hold both.
    for (const char* name : {"b.ini", "B.ini", "c.INI"}) std::ofstream(Host("C/Twice/") + name) << "x";
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Host("C/Twice").c_str(), times, 0), 0);
    for (int look = 0; look < 3; ++look) {
        std::string host;
        ASSERT_TRUE(QvexMapPath(u"C:\\twice\\B.INI", &host));
        EXPECT_EQ(host, Host("C/Twice/B.ini")) << look;
        ASSERT_TRUE(QvexMapPath(u"C:\\twice\\C.ini", &host));
        EXPECT_EQ(host, Host("C/Twice/c.INI")) << look;
    }
}

TEST_F(MachinePath, FallsBackToTheEnvironmentAndFailsWithoutARoot) {
    QvexSetMachineRoot("");
    // With the set root cleared, a value inherited from the shell would still give a path, so it
    // has to go before the failing lookup.
    unsetenv("QVEX_MACHINE_ROOT");
    std::string host;
    EXPECT_FALSE(QvexMapPath(u"C:\\x", &host));
    setenv("QVEX_MACHINE_ROOT", root_.c_str(), 1);
    ASSERT_TRUE(QvexMapPath(u"C:\\x", &host));
    EXPECT_EQ(host, Host("C/x"));
    // The environment belongs to the whole process, so leaving this set would let later tests find
    // a root they never chose.
    unsetenv("QVEX_MACHINE_ROOT");
    QvexSetMachineRoot(root_);
}

TEST_F(MachinePath, ResetPlatformPutsEveryAreaBack) {
    QvexSetAnsiCodePage(932);
    QvexSetTickCount(5);
    QvexFailVersionQuery(true);
    // The test never closes this handle: the reset itself must drop it for the open count to reach
    // 0.
    HANDLE file = CreateFileW(u"C:\\open.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);

    QvexResetPlatform();
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    EXPECT_TRUE(GetVersionExW(&version));
    ULONGLONG before = GetTickCount64();
    Sleep(2);
    // A count still fixed at 5 would compare equal here, so a rise shows that ticks follow time
    // again.
    EXPECT_GT(GetTickCount64(), before);
}

}  // namespace
