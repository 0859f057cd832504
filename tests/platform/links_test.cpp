// Links under the machine root: a folder listing shows planted links as reparse
// points, deleting a link leaves its target, a hard-linked file counts two names,
// and no link leads a stand-in call out of the root.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/links.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using Links = MachineRootTest;

// Collects the attributes of each entry by name, so the order of the listing does not matter. A
// pattern that finds nothing gives an empty map. Looking up an absent name with [] yields 0, which
// differs from every attribute value the tests expect, so a missing entry fails its check.
std::map<std::u16string, DWORD> Listing(LPCWSTR pattern) {
    std::map<std::u16string, DWORD> entries;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    // The first find call has already filled in an entry, so it is stored before the next one is
    // asked for.
    do entries[data.cFileName] = data.dwFileAttributes;
    while (FindNextFileW(find, &data));
    FindClose(find);
    return entries;
}

TEST_F(Links, PlantedLinksAreReparsePointsAndGoWithoutTheirTargets) {
    std::filesystem::create_directories(Host("C/data/keep"));
    std::ofstream(Host("C/data/target.txt")) << "target";
    std::ofstream(Host("C/data/keep/k.txt")) << "kept";
    std::filesystem::create_directories(Host("C/scan"));
    ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\scan\\file.lnk", u"C:\\data\\target.txt", 0));
    // The relative target counts from the folder that holds the link: from C:\scan, ..\data\keep
    // is C:\data\keep. Reading the attributes of dir\k.txt below proves that it resolves.
    ASSERT_TRUE(CreateSymbolicLinkW(u"C:\\scan\\dir", u"..\\data\\keep", SYMBOLIC_LINK_FLAG_DIRECTORY));
    ASSERT_TRUE(CreateHardLinkW(u"C:\\scan\\hard.txt", u"C:\\data\\target.txt", nullptr));
    // The name is taken, so the call fails and the first link stays as it was, still leading to
    // the keep folder.
    EXPECT_FALSE(CreateSymbolicLinkW(u"C:\\scan\\dir", u"C:\\data", SYMBOLIC_LINK_FLAG_DIRECTORY));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));

    auto entries = Listing(u"C:\\scan\\*");
    EXPECT_EQ(entries[u"dir"], DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_EQ(entries[u"file.lnk"], DWORD(FILE_ATTRIBUTE_REPARSE_POINT));
    // A hard link is one more name of the file itself, so it shows no reparse point, unlike the
    // two symbolic links.
    EXPECT_EQ(entries[u"hard.txt"], DWORD(FILE_ATTRIBUTE_NORMAL));
    // The name is asked for in capitals, though the link was made in small letters: lookup ignores
    // case. The attributes are the link's own, not those of its target.
    EXPECT_EQ(GetFileAttributesW(u"C:\\scan\\DIR"), DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_EQ(GetFileAttributesW(u"C:\\scan\\dir\\k.txt"), DWORD(FILE_ATTRIBUTE_NORMAL));  // reached through the link

    HANDLE file = CreateFileW(u"C:\\data\\target.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info{};
    ASSERT_TRUE(GetFileInformationByHandle(file, &info));
    // The two names are target.txt and hard.txt; the symbolic link to the same file adds none.
    EXPECT_EQ(info.nNumberOfLinks, 2u);
    // Opened with share mode 0, the file is let go before one of its names is deleted below.
    CloseHandle(file);

    EXPECT_FALSE(DeleteFileW(u"C:\\scan\\dir"));  // a folder link goes with RemoveDirectoryW
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // The converse of the refusal above: a file link goes with DeleteFileW, and RemoveDirectoryW
    // reports that it is no directory.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\scan\\file.lnk"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\scan\\dir"));
    EXPECT_TRUE(DeleteFileW(u"C:\\scan\\file.lnk"));
    EXPECT_TRUE(DeleteFileW(u"C:\\scan\\hard.txt"));
    // The targets are looked for on the host itself, so the answer does not depend on the calls
    // under test.
    EXPECT_TRUE(std::filesystem::exists(Host("C/data/keep/k.txt")));
    EXPECT_TRUE(std::filesystem::exists(Host("C/data/target.txt")));
    EXPECT_EQ(Listing(u"C:\\scan\\*").size(), 2u);  // "." and ".."
}

TEST_F(Links, NoLinkLeadsOutOfTheRoot) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char outside[] = "/tmp/qvex-outside-XXXXXX";
    ASSERT_NE(mkdtemp(outside), nullptr);
    std::ofstream(std::string(outside) + "/secret.txt") << "outside";
    std::filesystem::create_directories(Host("C/data"));
    ASSERT_EQ(symlink(outside, Host("C/data/out").c_str()), 0);  // planted behind the stand-in's back
    ASSERT_EQ(symlink((std::string(outside) + "/secret.txt").c_str(), Host("C/data/secret.lnk").c_str()), 0);

    EXPECT_EQ(CreateFileW(u"C:\\data\\out\\secret.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // CREATE_ALWAYS would empty the file behind the link if it were followed. The text read back
    // at the end shows that it was not.
    EXPECT_EQ(CreateFileW(u"C:\\data\\secret.lnk", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CopyFileW(u"C:\\data\\secret.lnk", u"C:\\data\\copy.txt", FALSE));
    auto entries = Listing(u"C:\\data\\*");
    EXPECT_EQ(entries[u"out"], DWORD(FILE_ATTRIBUTE_REPARSE_POINT));  // listed, never followed
    EXPECT_EQ(entries[u"secret.lnk"], DWORD(FILE_ATTRIBUTE_REPARSE_POINT));
    // From C/data on the host, one step up is C, two are the machine root and three lie above it,
    // so the link is refused when it is made.
    EXPECT_FALSE(CreateSymbolicLinkW(u"C:\\data\\up", u"..\\..\\..\\etc", SYMBOLIC_LINK_FLAG_DIRECTORY));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    std::ifstream secret(std::string(outside) + "/secret.txt");
    std::string text;
    secret >> text;
    EXPECT_EQ(text, "outside");
    // This folder lies outside the machine root, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

}  // namespace
