// Files on the machine root: dispositions and their errors, reading and writing,
// attributes, copies and moves, folders, searches and read-only mappings.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine_root_fixture.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/system.h"

namespace {

// Write and Read go straight to the host's file system, past the calls under test. A test can so
// prepare files and check results without trusting the functions it examines.
class Files : public MachineRootTest {
protected:
    // Parent folders are made as needed, and a file already there is replaced by the new content.
    void Write(const std::string& relative, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream(Host(relative), std::ios::binary) << content;
    }
    // A missing file reads as an empty string, the same as an empty file, so tests that care about
    // the difference ask std::filesystem::exists.
    std::string Read(const std::string& relative) {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Files, DispositionsOnMissingAndExistingFiles) {
    // Each row gives one disposition with the file missing or present. The two that open an
    // existing file and still report ERROR_ALREADY_EXISTS are successes: the handle is good, and
    // the code merely tells that the file was there.
    struct {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        std::string contentAfter;  // of a file that held "old"
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const auto& c : cases) {
        // Both spellings are removed because the host may keep them as two files: rows that start
        // from nothing create F.TXT, the others write f.txt.
        std::filesystem::remove(Host("C/f.txt"));
        std::filesystem::remove(Host("C/F.TXT"));
        if (c.exists) Write("C/f.txt", "old");
        // The odd value shows that a successful open sets the error to ERROR_SUCCESS itself and
        // does not leave the old code standing.
        SetLastError(1234);
        HANDLE file = CreateFileW(u"c:\\F.TXT", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " exists " << c.exists;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition << " exists " << c.exists;
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        // A row where nothing existed and nothing was opened has no file to look at. Otherwise an
        // existing file keeps its spelling, f.txt, while a new one takes the spelling of the call,
        // F.TXT.
        if (c.exists || c.opens) {
            EXPECT_EQ(Read(c.exists ? "C/f.txt" : "C/F.TXT"), c.contentAfter) << c.disposition;
        }
    }
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

TEST_F(Files, OpenFailuresNameTheirCause) {
    std::filesystem::create_directories(Host("C/dir"));
    Write("C/locked.txt", "x");
    // Taking away the host's write permission is what makes this file read-only for the calls
    // below.
    chmod(Host("C/locked.txt").c_str(), 0444);
    // Asking to read does not save CREATE_ALWAYS on the locked file, since it would empty it.
    // TRUNCATE_EXISTING without write access is refused as a bad parameter, although this test
    // never creates f.txt: the arguments are judged before the file is looked for.
    struct {
        const char16_t* path;
        DWORD access, disposition, error;
    } cases[] = {
        {u"C:\\missing\\f.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"C:\\missing\\f.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"C:\\dir", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"C:\\locked.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"C:\\locked.txt", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"C:\\..\\..\\escaped.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"relative.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"C:\\f.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {u"C:\\f.txt", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateFileW(c.path, c.access, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }
    // Climbing with ".." must not reach the host folder above the machine root, so the file is
    // looked for there too.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_).parent_path() / "escaped.txt"));
    // The refused CREATE_ALWAYS must not have emptied the file on its way to failing.
    EXPECT_EQ(Read("C/locked.txt"), "x");
}

// An open for reading alone of a file that exists as spelt is answered by the open
// itself; every other spelling, a missing file and a folder go the long way. Both
// answer alike, and the handle reads and never writes.
TEST_F(Files, OpensForReadingAnswerAsAnyOpen) {
    Write("C/Data/File.txt", "x");
    std::filesystem::create_directories(Host("C/Data/Sub"));
    // The rows pair exact spellings with other cases, forward slashes and a "." part. An access of
    // 0 opens the file but gives no right to read, and a path that goes on below a file counts as
    // a missing path, not a missing file.
    struct {
        const char16_t* path;
        DWORD access, disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {u"C:\\Data\\File.txt", GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS},
        {u"c:/data/./FILE.TXT", GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS},
        {u"C:\\Data\\File.txt", GENERIC_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {u"C:\\DATA\\file.txt", GENERIC_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {u"C:\\Data\\File.txt", 0, OPEN_EXISTING, true, ERROR_SUCCESS},
        {u"C:\\Data\\Sub", GENERIC_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
        {u"C:\\Data\\Sub", GENERIC_READ, OPEN_ALWAYS, false, ERROR_ACCESS_DENIED},
        {u"C:\\Data\\Other.txt", GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {u"C:\\Data\\File.txt\\x", GENERIC_READ, OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        const std::string name(c.path, c.path + std::char_traits<char16_t>::length(c.path));
        SetLastError(1234);
        HANDLE file = CreateFileW(c.path, c.access, FILE_SHARE_READ, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << name << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << name << " " << c.disposition;
        if (file == INVALID_HANDLE_VALUE) continue;
        char buffer[4] = {};
        DWORD done = 0;
        // Reading works just when read access was asked for. In the row with access 0 the call
        // fails and the count stays 0, so the string compared next is empty.
        EXPECT_EQ(ReadFile(file, buffer, sizeof(buffer), &done, nullptr), c.access != 0) << name;
        EXPECT_EQ(std::string(buffer, done), c.access != 0 ? "x" : "") << name;
        EXPECT_FALSE(WriteFile(file, "y", 1, &done, nullptr)) << name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << name;
        EXPECT_TRUE(CloseHandle(file));
    }
    EXPECT_EQ(Read("C/Data/File.txt"), "x");
    // OPEN_EXISTING on the missing name must fail without leaving a new file behind.
    EXPECT_FALSE(std::filesystem::exists(Host("C/Data/Other.txt")));
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

TEST_F(Files, ReadWriteSeekSizeAndTimes) {
    HANDLE file = CreateFileW(u"C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    // Six bytes skip "hello ", so the read that follows gets the 5 bytes of "world", fewer than
    // the 16 asked for.
    EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "world");
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));  // at the end: TRUE with 0
    EXPECT_EQ(done, 0u);

    // The value 7 is there to be overwritten: a call that left the high half alone would be
    // noticed.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 11u);
    EXPECT_EQ(high, 0u);
    // Counted back from the end, 11 - 6 = 5. SetEndOfFile then cuts the file at that pointer,
    // leaving "hello".
    EXPECT_EQ(SetFilePointer(file, -6, nullptr, FILE_END), 5u);
    ASSERT_TRUE(SetEndOfFile(file));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 5);
    LARGE_INTEGER distance{}, position{};
    // The pointer still stands at 5 after the cut, so moving by -2 gives 3.
    distance.QuadPart = -2;
    ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_CURRENT));
    EXPECT_EQ(position.QuadPart, 3);
    SetLastError(0);
    // From 3, a move by -10 would end at -7, before the start of the file. The return value alone
    // could also be the low half of a valid position, so the error is checked with it.
    EXPECT_EQ(SetFilePointer(file, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_TRUE(FlushFileBuffers(file));

    // 2021-03-04 05:06:07 UTC, in 100-ns units since 1601.
    const ULONGLONG ticks = 132593823670000000ULL;
    // A FILETIME holds the 64-bit count in two halves: the cast keeps the low 32 bits, and the
    // shift brings down the high ones.
    FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // The null pointers leave the creation and access times unchanged; just the write time is set.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    FILETIME lastWrite{}, created{};
    ASSERT_TRUE(GetFileTime(file, &created, nullptr, &lastWrite));
    EXPECT_EQ(lastWrite.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(lastWrite.dwHighDateTime, written.dwHighDateTime);
    EXPECT_NE(created.dwHighDateTime, 0u);
    // The change time is the clock's at the last change, the write time set back too.
    FILE_BASIC_INFO basic{};
    ASSERT_TRUE(GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic));
    EXPECT_EQ(basic.LastWriteTime.QuadPart, static_cast<LONGLONG>(ticks));
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // The two halves are joined again into one number, so that it can be compared with ChangeTime.
    const LONGLONG clock = static_cast<LONGLONG>((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    EXPECT_LE(basic.ChangeTime.QuadPart, clock);
    // In units of 100 ns, 600000000 is 60 seconds.
    EXPECT_GT(basic.ChangeTime.QuadPart, clock - 600000000LL);  // within the last minute
    EXPECT_EQ(basic.FileAttributes, DWORD{FILE_ATTRIBUTE_NORMAL});
    // The handle's record names the host file it is open on.
    BY_HANDLE_FILE_INFORMATION record{};
    ASSERT_TRUE(GetFileInformationByHandle(file, &record));
    struct stat host{};
    ASSERT_EQ(stat(Host("C/data.bin").c_str(), &host), 0);
    // The volume serial number is the low 32 bits of the host's device number, and the two index
    // halves together give the inode number.
    EXPECT_EQ(record.dwVolumeSerialNumber, static_cast<DWORD>(host.st_dev));
    EXPECT_EQ((ULONGLONG{record.nFileIndexHigh} << 32) | record.nFileIndexLow, static_cast<ULONGLONG>(host.st_ino));
    EXPECT_EQ(record.nNumberOfLinks, 1u);
    EXPECT_EQ(record.nFileSizeLow, 5u);
    EXPECT_EQ(record.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
    SetLastError(0);
    // A buffer one byte too short is refused. The by-name checks further down still compare
    // against this record, so the refused calls must leave it as it was filled before.
    EXPECT_FALSE(GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic - 1));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    EXPECT_FALSE(GetFileInformationByHandleEx(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(1), &basic, sizeof basic));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(CloseHandle(file));
    // The host file itself now holds the five bytes, so the cut reached the disk and not just the
    // handle's view of the size.
    EXPECT_EQ(Read("C/data.bin"), "hello");

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(u"C:\\DATA.BIN", GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);

    // By name, one look tells what a handle's two records tell, in any letter case.
    for (const char16_t* name : {u"C:\\data.bin", u"C:\\DATA.BIN"}) {
        FILE_STAT_BASIC_INFORMATION byName{};
        ASSERT_TRUE(GetFileInformationByName(name, FileStatBasicByNameInfo, &byName, sizeof byName));
        EXPECT_EQ(static_cast<ULONGLONG>(byName.FileId.QuadPart),
                  (ULONGLONG{record.nFileIndexHigh} << 32) | record.nFileIndexLow);
        EXPECT_EQ(byName.VolumeSerialNumber.QuadPart, LONGLONG{record.dwVolumeSerialNumber});
        EXPECT_EQ(byName.EndOfFile.QuadPart, 5);
        EXPECT_EQ(byName.LastWriteTime.QuadPart, basic.LastWriteTime.QuadPart);
        // The change times agree only if nothing since the handle's record was taken, closing the
        // handle included, has changed the file.
        EXPECT_EQ(byName.ChangeTime.QuadPart, basic.ChangeTime.QuadPart);
        EXPECT_EQ(byName.NumberOfLinks, 1u);
        EXPECT_EQ(byName.FileAttributes, DWORD{FILE_ATTRIBUTE_NORMAL});
    }
    // One row each for a missing file, an unsupported class and a size one byte short; the last
    // two name a file that exists, so the arguments alone cause the refusal.
    struct {
        const char16_t* name;
        FILE_INFO_BY_NAME_CLASS infoClass;
        DWORD size;
        DWORD error;
    } refused[] = {
        {u"C:\\missing.bin", FileStatBasicByNameInfo, sizeof(FILE_STAT_BASIC_INFORMATION), ERROR_FILE_NOT_FOUND},
        {u"C:\\data.bin", static_cast<FILE_INFO_BY_NAME_CLASS>(0), sizeof(FILE_STAT_BASIC_INFORMATION),
         ERROR_INVALID_PARAMETER},
        {u"C:\\data.bin", FileStatBasicByNameInfo, sizeof(FILE_STAT_BASIC_INFORMATION) - 1, ERROR_BAD_LENGTH},
    };
    for (const auto& r : refused) {
        FILE_STAT_BASIC_INFORMATION byName{};
        SetLastError(0);
        EXPECT_FALSE(GetFileInformationByName(r.name, r.infoClass, &byName, r.size));
        EXPECT_EQ(GetLastError(), r.error);
    }

    // Access follows the handle's rights; closed handles are refused.
    HANDLE reader = CreateFileW(u"C:\\data.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader));
    ASSERT_TRUE(CloseHandle(reader));
    // No other handle is opened after the close, so the old value cannot have come to mean another
    // file.
    EXPECT_FALSE(ReadFile(reader, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, AttributesCopiesMovesAndDeletes) {
    Write("C/dir/a.txt", "alpha");
    Write("C/dir/b.txt", "beta");
    EXPECT_EQ(GetFileAttributesW(u"C:\\DIR"), DWORD{FILE_ATTRIBUTE_DIRECTORY});
    EXPECT_EQ(GetFileAttributesW(u"C:\\dir\\A.TXT"), DWORD{FILE_ATTRIBUTE_NORMAL});
    EXPECT_EQ(GetFileAttributesW(u"C:\\dir\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(u"C:\\none\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // The read-only attribute blocks both deleting the file and copying over it. It is cleared
    // again below, since later steps overwrite this same file.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\dir\\a.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(u"C:\\dir\\a.txt"), DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_FALSE(DeleteFileW(u"C:\\dir\\a.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFileW(u"C:\\dir\\b.txt", u"C:\\dir\\a.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesW(u"C:\\dir\\a.txt", FILE_ATTRIBUTE_NORMAL));

    // With TRUE as the last argument the copy refuses an existing target. Here the file is
    // writable again, so the code is ERROR_FILE_EXISTS and not the access error from before.
    EXPECT_FALSE(CopyFileW(u"C:\\dir\\b.txt", u"C:\\dir\\a.txt", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // Both names mean one file in different letter case. Emptying the target first would destroy
    // the source, so the content is checked afterwards.
    EXPECT_FALSE(CopyFileW(u"C:\\dir\\a.txt", u"c:\\DIR\\A.txt", FALSE));  // onto itself: left whole
    EXPECT_EQ(Read("C/dir/a.txt"), "alpha");
    ASSERT_TRUE(CopyFileW(u"C:\\dir\\b.txt", u"C:\\dir\\c.txt", TRUE));
    EXPECT_EQ(Read("C/dir/c.txt"), "beta");

    // Without MOVEFILE_REPLACE_EXISTING a move onto an existing file fails, and with
    // ERROR_ALREADY_EXISTS where the copy gave ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileExW(u"C:\\dir\\c.txt", u"C:\\dir\\a.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(MoveFileExW(u"C:\\dir\\c.txt", u"C:\\dir\\a.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Read("C/dir/a.txt"), "beta");
    EXPECT_FALSE(std::filesystem::exists(Host("C/dir/c.txt")));

    // The wrong letter case still finds and deletes b.txt, which is why the next call finds
    // nothing under its right name.
    ASSERT_TRUE(DeleteFileW(u"C:\\dir\\B.txt"));
    EXPECT_FALSE(DeleteFileW(u"C:\\dir\\b.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW(u"C:\\dir"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Files, FoldersAreCreatedAndRemoved) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows", nullptr));
    EXPECT_FALSE(CreateDirectoryW(u"c:\\WINDOWS", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // One call makes one folder; the missing parent a is not created along with b.
    EXPECT_FALSE(CreateDirectoryW(u"C:\\a\\b", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\windows\\Temp", nullptr));
    // The folder keeps the spelling it was first created with, Windows, although Temp was added
    // through the lower-case name.
    EXPECT_TRUE(std::filesystem::is_directory(Host("C/Windows/Temp")));
    // A folder must be empty to be removed, so Temp has to go before its parent does.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Windows"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\Windows\\Temp"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\Windows"));
    // The root of the drive cannot be removed even though it is empty by now, and its host folder
    // must still stand.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\"));
    EXPECT_TRUE(std::filesystem::is_directory(Host("C")));
}

// Returns the names in the order they are reported. After a full walk the error is the one that
// ended it, normally ERROR_NO_MORE_FILES; if the search could not start, the list is empty and the
// error tells why.
std::vector<std::u16string> FindAll(const char16_t* pattern, DWORD* error) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return names;
    }
    // FindFirstFileW has already filled in the first entry, so it is stored before the next is
    // asked for. The error is taken right after the loop, before FindClose can change it.
    do names.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    *error = GetLastError();
    EXPECT_TRUE(FindClose(find));
    return names;
}

TEST_F(Files, FindMatchesWildcardsWithoutRegardToCase) {
    // The files are written against the order of their names, so the lists expected below show
    // that results come sorted and not as created.
    Write("C/Drv/gamma.txt", "g");
    Write("C/Drv/beta.INI", "bb");
    Write("C/Drv/Alpha.ini", "a");
    std::filesystem::create_directories(Host("C/Drv/sub"));
    using Names = std::vector<std::u16string>;
    DWORD error = 0;
    EXPECT_EQ(FindAll(u"C:\\drv\\*.ini", &error), (Names{u"Alpha.ini", u"beta.INI"}));
    EXPECT_EQ(error, DWORD{ERROR_NO_MORE_FILES});
    // The question mark stands for exactly one character, here the b of beta.INI. Forward slashes
    // and other letter cases are accepted in the folder part.
    EXPECT_EQ(FindAll(u"c:/DRV/?ETA.*", &error), (Names{u"beta.INI"}));
    EXPECT_EQ(FindAll(u"C:\\Drv\\*", &error), (Names{u".", u"..", u"Alpha.ini", u"beta.INI", u"gamma.txt", u"sub"}));
    EXPECT_EQ(FindAll(u"C:\\Drv\\SUB", &error), (Names{u"sub"}));  // a plain name finds that entry
    EXPECT_EQ(FindAll(u"C:\\*", &error), (Names{u"Drv"}));           // a drive root has no "." or ".."
    // A pattern that matches nothing in an existing folder gives ERROR_FILE_NOT_FOUND; a folder
    // that is itself missing gives ERROR_PATH_NOT_FOUND.
    EXPECT_TRUE(FindAll(u"C:\\Drv\\*.doc", &error).empty());
    EXPECT_EQ(error, DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_TRUE(FindAll(u"C:\\None\\*", &error).empty());
    EXPECT_EQ(error, DWORD{ERROR_PATH_NOT_FOUND});

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"C:\\Drv\\b*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // The entry found is beta.INI, whose content "bb" is 2 bytes long.
    EXPECT_EQ(data.nFileSizeLow, 2u);
    EXPECT_EQ(data.dwFileAttributes, DWORD{FILE_ATTRIBUTE_NORMAL});
    EXPECT_TRUE(FindClose(find));
    // The first close ended the search, so the same handle is now refused.
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, MapsWholeFilesReadOnly) {
    Write("C/model.bin", "MODEL-DATA");
    Write("C/empty.bin", "");
    HANDLE file = CreateFileW(u"C:\\model.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A size of 0 in both halves means the whole file, and the length of 0 in MapViewOfFile maps
    // through to its end.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    // The view outlives both handles.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    // The length is given because mapped bytes have no terminating zero: "MODEL-DATA" is 10
    // characters. Reading them after both closes shows that the view holds on to the file's
    // content by itself.
    EXPECT_EQ(std::string(static_cast<const char*>(view), 10), "MODEL-DATA");
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The view is already gone, so its address is no longer known and a second unmapping is
    // refused.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);

    HANDLE empty = CreateFileW(u"C:\\empty.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    SetLastError(0);
    // With sizes of 0 the mapping would take the file's own length, and an empty file leaves
    // nothing to map.
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, 4 /* read-write */, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(CloseHandle(empty));
    // The count covers the mapping handle as well as the two files, and a refused mapping must not
    // leave a handle open.
    EXPECT_EQ(QvexOpenHandleCount(), 0u);
}

}  // namespace
