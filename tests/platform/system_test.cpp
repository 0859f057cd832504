// System information: folder names with their size rules, the version record and
// its checks, and tick counts, real and injected.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/machine.h"
#include "platform/system.h"

namespace {

// Exercises Win32-style system queries: folder names, version records and checks, tick counts,
// process and thread ids, rounded multiplication and the local time. Several tests first inject a
// value through a Qvex setter, then read it back through the ordinary Windows call, so results do
// not depend on the host. That injected state outlives the call that set it and is shared by the
// tests of the process, so it has to be put back: the fixture does so after each of its tests, and
// the clock test, which has no fixture, resets it itself.
class System : public ::testing::Test {
protected:
    // GoogleTest calls this even when a failed ASSERT leaves the test body early, so an injected
    // version or tick count does not reach the next test.
    void TearDown() override { QvexResetSystem(); }
};

TEST_F(System, FolderNamesFollowTheSizeRules) {
    WCHAR buffer[32];
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 32), 10u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Windows");
    // Success answers the length without the terminator: 19 characters and the terminator just
    // fill a buffer of 20. Failure answers the size including it, which is how a caller tells the
    // two apart.
    EXPECT_EQ(GetSystemDirectoryW(buffer, 20), 19u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\system32");
    EXPECT_EQ(GetSystemDirectoryW(buffer, 19), 20u);  // no room for the terminator: the size needed
    EXPECT_EQ(GetWindowsDirectoryW(nullptr, 0), 11u);
}

TEST_F(System, VersionRecordsOfEitherSize) {
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof(ex);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 10u);
    EXPECT_EQ(ex.dwMinorVersion, 0u);
    EXPECT_EQ(ex.dwBuildNumber, 19045u);
    EXPECT_EQ(ex.dwPlatformId, DWORD{VER_PLATFORM_WIN32_NT});
    EXPECT_EQ(ex.wSuiteMask, VER_SUITE_SINGLEUSERTS);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    // The size field stays zero here; the answer's size is the one its caller passed in, as
    // checked below.
    OSVERSIONINFOEXW old{};
    old.dwMajorVersion = 5;
    old.dwPlatformId = VER_PLATFORM_WIN32_NT;
    old.wServicePackMajor = 3;
    old.szCSDVersion[0] = u'S';
    QvexSetVersion(old);
    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof(plain);
    ASSERT_TRUE(GetVersionExW(&plain));
    // Five DWORDs (20 bytes) and 128 UTF-16 units (256 bytes) make 276, the size that marks the
    // shorter record.
    EXPECT_EQ(plain.dwOSVersionInfoSize, 276u);
    EXPECT_EQ(plain.dwMajorVersion, 5u);
    EXPECT_EQ(plain.szCSDVersion[0], u'S');

    // 100 matches neither record size. The right size is restored before the next query so that
    // its failure comes from the injected one.
    plain.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&plain));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    plain.dwOSVersionInfoSize = sizeof(plain);
    QvexFailVersionQuery(true);
    EXPECT_FALSE(GetVersionExW(&plain));
}

TEST_F(System, VerifyVersionInfoChecksSuitesAndVersions) {
    // The type mask selects the fields to compare, and one condition serves them all. Major
    // decides before minor: 10.0 passes "6.1 or later" although its minor 0 is below 1.
    struct {
        const char* what;
        DWORD major, minor;
        WORD servicePack, suite;
        BYTE product;
        DWORD typeMask;
        BYTE condition;
        BOOL expected;
    } cases[] = {
        {"terminal suite", 0, 0, 0, VER_SUITE_TERMINAL, 0, VER_SUITENAME, VER_AND, FALSE},
        {"single-user suite", 0, 0, 0, VER_SUITE_SINGLEUSERTS, 0, VER_SUITENAME, VER_AND, TRUE},
        {"both suites, all", 0, 0, 0, VER_SUITE_TERMINAL | VER_SUITE_SINGLEUSERTS, 0, VER_SUITENAME, VER_AND, FALSE},
        {"both suites, any", 0, 0, 0, VER_SUITE_TERMINAL | VER_SUITE_SINGLEUSERTS, 0, VER_SUITENAME, VER_OR, TRUE},
        {"6.1 or later", 6, 1, 0, 0, 0, VER_MAJORVERSION | VER_MINORVERSION, VER_GREATER_EQUAL, TRUE},
        {"10.1 or later", 10, 1, 0, 0, 0, VER_MAJORVERSION | VER_MINORVERSION, VER_GREATER_EQUAL, FALSE},
        {"10.0 SP1 or later", 10, 0, 1, 0, 0, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
         VER_GREATER_EQUAL, FALSE},
        {"exactly 5", 5, 0, 0, 0, 0, VER_MAJORVERSION, VER_EQUAL, FALSE},
        {"server", 0, 0, 0, 0, VER_NT_SERVER, VER_PRODUCT_TYPE, VER_EQUAL, FALSE},
        {"workstation", 0, 0, 0, 0, VER_NT_WORKSTATION, VER_PRODUCT_TYPE, VER_EQUAL, TRUE},
    };
    for (const auto& c : cases) {
        OSVERSIONINFOEXW wanted{};
        wanted.dwOSVersionInfoSize = sizeof(wanted);
        wanted.dwMajorVersion = c.major;
        wanted.dwMinorVersion = c.minor;
        wanted.wServicePackMajor = c.servicePack;
        wanted.wSuiteMask = c.suite;
        wanted.wProductType = c.product;
        ULONGLONG mask = 0;
        // The condition mask keeps a condition per field, so each selected bit needs its own call;
        // major and minor together take two.
        for (DWORD bit = 1; bit <= 0x80; bit <<= 1) {
            if (c.typeMask & bit) mask = VerSetConditionMask(mask, bit, c.condition);
        }
        // Clears the error so that one left by an earlier row cannot satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(VerifyVersionInfoW(&wanted, c.typeMask, mask), c.expected) << c.what;
        if (!c.expected) {
            EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION) << c.what;
        }
    }

    OSVERSIONINFOEXW terminal{};
    terminal.dwMajorVersion = 5;
    terminal.wServicePackMajor = 3;
    terminal.wSuiteMask = VER_SUITE_TERMINAL;
    QvexSetVersion(terminal);
    OSVERSIONINFOEXW wanted{};
    wanted.wSuiteMask = VER_SUITE_TERMINAL;
    EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND)));
    // The installed version stands on the left of the comparison: service pack 3 is less than the
    // wanted 4, so VER_LESS holds. The suite still set in the record is not compared, as the type
    // mask omits it.
    wanted.dwMajorVersion = 5;
    wanted.wServicePackMajor = 4;
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_LESS);
    EXPECT_TRUE(VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_SERVICEPACKMAJOR, mask));

    // A type mask selecting no field is an invalid call, reported differently from a version that
    // does not match.
    EXPECT_FALSE(VerifyVersionInfoW(&wanted, 0, mask));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(System, InjectedTickCountWrapsAndSleepAdvancesIt) {
    // Starts 0x100 ticks before the 32-bit wrap. Sleep brings it to 0xFFFFFF80, and adding 0x180
    // gives 0x100000100, of which the 32-bit count keeps 0x100.
    QvexSetTickCount(0xFFFFFF00u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
    Sleep(0x80);
    EXPECT_EQ(GetTickCount(), 0xFFFFFF80u);
    QvexAdvanceTickCount(0x180);
    EXPECT_EQ(GetTickCount(), 0x100u);
    EXPECT_EQ(GetTickCount64(), 0x100000100ull);

    QvexUseRealTickCount();
    ULONGLONG before = GetTickCount64();
    Sleep(20);
    // One millisecond less than the sleep is accepted, since both readings are cut to whole
    // milliseconds.
    EXPECT_GE(GetTickCount64() - before, 19u);
    EXPECT_EQ(GetTickCount(), static_cast<DWORD>(GetTickCount64()));
}

TEST_F(System, ProcessAndThreadIds) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    DWORD mine = GetCurrentThreadId();
    DWORD other = 0;
    // The join comes before the read of the id, so the two threads do not race on it.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_NE(other, 0u);
}

}  // namespace

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndAnswersMinusOneOnFailure) {
    // The product may exceed 32 bits as long as the quotient fits: 0x40000000 * 4 / 2 is
    // 0x80000000, one too many, while the row of three 0x7FFFFFFF succeeds. The lowest INT is
    // written as a subtraction because its magnitude does not fit an INT literal.
    struct { INT number, numerator, denominator, expected; } cases[] = {
        {10, 3, 4, 8},          // 7.5 rounds up
        {-10, 3, 4, -8},        // -7.5 rounds away from zero
        {10, -3, -4, 8},
        {7, 1, 3, 2},           // 2.33
        {5, 1, 3, 2},           // 1.67
        {100, 0, 7, 0},
        {1, 1, 0, -1},          // divisor 0
        {0x7FFFFFFF, 2, 1, -1}, // does not fit
        {0x40000000, 4, 2, -1},
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
        {-0x7FFFFFFF - 1, 1, 1, -0x7FFFFFFF - 1},
    };
    for (auto c : cases) {
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
    }
}

TEST(LocalTime, FixedClockIsReadUntilReset) {
    SYSTEMTIME fixed{};
    fixed.wYear = 2026;
    fixed.wMonth = 12;
    fixed.wDay = 13;
    fixed.wHour = 20;
    fixed.wMinute = 48;
    fixed.wSecond = 5;
    fixed.wMilliseconds = 7;
    QvexSetLocalTime(fixed);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2026);
    EXPECT_EQ(now.wDay, 13);
    EXPECT_EQ(now.wDayOfWeek, 0);  // a Sunday
    EXPECT_EQ(now.wMinute, 48);
    EXPECT_EQ(now.wMilliseconds, 7);

    // After the reset the real clock answers, so the checks can only bound the values.
    QvexResetSystem();
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wMonth, 12);
}

}  // namespace
