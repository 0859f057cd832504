// The current folder and full path names: names resolved by text against the
// current folder inside the machine root, with the two-call sizing rule.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "machine_root_fixture.h"
#include "platform/files.h"

namespace {

using CurrentFolder = MachineRootTest;

// Host makes real folders under the machine root, SetCurrentDirectoryW moves the current folder,
// and FullPath and Current read the results back as text. The current folder is state that carries
// from call to call, so an expectation depends on the last successful change before it. Both read
// helpers turn a failed or oversized answer into "(failed)", and Narrow makes names printable for
// failure messages.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

std::u16string FullPath(const std::u16string& name) {
    WCHAR buffer[MAX_PATH];
    DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH, buffer, nullptr);
    // An answer of MAX_PATH or more is the size needed, not a count of characters written, so the
    // buffer must not be read then.
    return length == 0 || length >= MAX_PATH ? u"(failed)" : std::u16string(buffer, length);
}

std::u16string Current() {
    WCHAR buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryW(MAX_PATH, buffer);
    return length == 0 || length >= MAX_PATH ? u"(failed)" : std::u16string(buffer, length);
}

TEST_F(CurrentFolder, FullPathsResolveByTextAgainstTheCurrentFolder) {
    std::filesystem::create_directories(Host("C/Spool/Jobs"));
    EXPECT_EQ(Current(), u"C:\\");
    EXPECT_EQ(FullPath(u"probe.tmp"), u"C:\\probe.tmp");
    // The folder was created as Spool\Jobs. It is found under another case, and the caller's
    // spelling is kept, with slashes turned to backslashes and the trailing one dropped.
    ASSERT_TRUE(SetCurrentDirectoryW(u"c:/spool\\JOBS\\"));
    EXPECT_EQ(Current(), u"c:\\spool\\JOBS");

    // These rows run with c:\spool\JOBS current. "C:probe.tmp" continues from that folder but
    // keeps its own capital drive letter, while "D:" starts at its root.
    struct {
        std::u16string name, full;
    } cases[] = {
        {u"probe.tmp", u"c:\\spool\\JOBS\\probe.tmp"},
        {u".\\new\\probe.tmp", u"c:\\spool\\JOBS\\new\\probe.tmp"},
        {u"..\\..\\..\\..\\probe.tmp", u"c:\\probe.tmp"},  // never above the drive
        {u"\\probe.tmp", u"c:\\probe.tmp"},
        {u"C:probe.tmp", u"C:\\spool\\JOBS\\probe.tmp"},
        {u"D:probe.tmp", u"D:\\probe.tmp"},
        {u"C:\\Windows\\System32\\..\\.\\Temp\\\\x.ini", u"C:\\Windows\\Temp\\x.ini"},
        {u"C:/Windows/..", u"C:\\"},
        {u"C:\\Windows\\Temp\\", u"C:\\Windows\\Temp\\"},
        {u"\\\\server\\share\\..\\x.ini", u"\\\\server\\share\\x.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(FullPath(c.name), c.full) << Narrow(c.name);

    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(GetFullPathNameW(u"", MAX_PATH, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
}

TEST_F(CurrentFolder, TooSmallBuffersAnswerTheNeededSize) {
    const std::u16string full = u"C:\\Windows\\x.ini";
    const DWORD length = static_cast<DWORD>(full.size());
    WCHAR buffer[MAX_PATH];
    LPWSTR filePart = nullptr;
    EXPECT_EQ(GetFullPathNameW(u"C:\\Windows\\Temp\\..\\x.ini", 0, nullptr, nullptr), length + 1);
    // The marker shows that a call with too small a buffer leaves it untouched.
    buffer[0] = u'#';
    EXPECT_EQ(GetFullPathNameW(u"C:\\Windows\\Temp\\..\\x.ini", length, buffer, &filePart), length + 1);
    EXPECT_EQ(buffer[0], u'#');
    // The resolved name has 16 characters: a size of 16 answers 17, and a size of 17 succeeds and
    // answers 16, without the terminator.
    EXPECT_EQ(GetFullPathNameW(u"C:\\Windows\\Temp\\..\\x.ini", length + 1, buffer, &filePart), length);
    EXPECT_EQ(std::u16string(buffer), full);
    ASSERT_NE(filePart, nullptr);
    EXPECT_EQ(std::u16string(filePart), u"x.ini");
    EXPECT_EQ(GetFullPathNameW(u"C:\\Windows\\", MAX_PATH, buffer, &filePart), 11u);
    // filePart still pointed at "x.ini" from the call before, so null proves that a name ending in
    // a backslash resets it.
    EXPECT_EQ(filePart, nullptr);

    EXPECT_EQ(GetCurrentDirectoryW(3, buffer), 4u);  // "C:\" and its terminator
    EXPECT_EQ(GetCurrentDirectoryW(4, buffer), 3u);
}

TEST_F(CurrentFolder, OnlyAnExistingFolderBecomesCurrent) {
    std::filesystem::create_directories(Host("C/Spool"));
    std::ofstream(Host("C/Spool/job.txt")) << "x";
    struct {
        std::u16string path;
        DWORD error;
    } cases[] = {
        {u"C:\\Spool\\Missing", ERROR_FILE_NOT_FOUND},
        {u"C:\\Missing\\Deeper", ERROR_PATH_NOT_FOUND},
        {u"C:\\Spool\\job.txt", ERROR_DIRECTORY},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(SetCurrentDirectoryW(c.path.c_str())) << Narrow(c.path);
        EXPECT_EQ(GetLastError(), c.error) << Narrow(c.path);
    }
    // The three refused changes must leave the starting folder in place, since the relative
    // "Spool" below resolves against it.
    EXPECT_EQ(Current(), u"C:\\");
    ASSERT_TRUE(SetCurrentDirectoryW(u"Spool"));
    EXPECT_EQ(Current(), u"C:\\Spool");
    ASSERT_TRUE(SetCurrentDirectoryW(u".."));
    EXPECT_EQ(Current(), u"C:\\");
}

}  // namespace
