// The platform's environment table: seeded from the process, changed without
// touching the real environment, with the Windows buffer-size answers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using EnvironmentTest = MachineRootTest;

// Reads and changes the platform's environment table and checks the lengths
// GetEnvironmentVariableW reports. Reading takes two calls: the first returns the characters
// needed with the terminator, the second the length without it, and a first answer of 0 is turned
// into a marker for an unset name.
std::u16string Read(LPCWSTR name) {
    DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) return u"<unset>";
    std::u16string value(needed, u'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), needed);
    EXPECT_EQ(length, needed - 1);
    value.resize(length);
    return value;
}

TEST_F(EnvironmentTest, PathSetThroughThePlatformLeavesTheRealEnvironmentAlone) {
    const char* real = std::getenv("PATH");
    std::string before = real ? real : "";
    std::u16string path = Read(u"PATH");
    ASSERT_NE(path, u"<unset>");
    std::u16string longer = path + u";C:\\Windows\\System32\\spool\\drivers\\x64\\3";
    ASSERT_TRUE(SetEnvironmentVariableW(u"Path", longer.c_str()));
    // Set as "Path" and read as "path", so names are matched without regard to case.
    EXPECT_EQ(Read(u"path"), longer);
    real = std::getenv("PATH");
    EXPECT_EQ(before, real ? real : "");

    QvexResetPlatform();
    // The reset brings back the value seeded from the process, not an empty table.
    EXPECT_EQ(Read(u"PATH"), path);
}

TEST_F(EnvironmentTest, SizesMissingNamesAndRemoval) {
    ASSERT_TRUE(SetEnvironmentVariableW(u"QVEX_TEST_VALUE", u"abc"));
    WCHAR small[3];
    // "abc" needs 4 characters with its terminator. A buffer of 3 gets that size back, while one
    // of 4 gets the length 3.
    EXPECT_EQ(GetEnvironmentVariableW(u"QVEX_TEST_VALUE", small, 3), 4u);
    WCHAR fits[4];
    EXPECT_EQ(GetEnvironmentVariableW(u"QVEX_TEST_VALUE", fits, 4), 3u);
    EXPECT_EQ(std::u16string(fits), u"abc");
    // An empty value still counts as set, yet its length is 0, the same return as for a missing
    // name.
    ASSERT_TRUE(SetEnvironmentVariableW(u"QVEX_TEST_VALUE", u""));
    EXPECT_EQ(GetEnvironmentVariableW(u"QVEX_TEST_VALUE", fits, 4), 0u);
    EXPECT_EQ(fits[0], 0);
    ASSERT_TRUE(SetEnvironmentVariableW(u"QVEX_TEST_VALUE", nullptr));
    // Cleared first because a return of 0 is ambiguous; only the last error tells a missing
    // variable from an empty one.
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(u"QVEX_TEST_VALUE", fits, 4), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
