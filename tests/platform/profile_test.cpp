// Profile (INI) functions: values written and read back with the Windows rules
// of trimming, quotes, cutting at the capacity and double-NUL lists, on files the
// stand-in writes and on files written by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "platform/codepage.h"
#include "platform/host_files.h"
#include "platform/profile.h"
#include "platform/unicode.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

const WCHAR kIni[] = u"C:\\Settings\\Test.ini";
const char kIniA[] = "C:\\Settings\\Test.ini";

class Profile : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        std::filesystem::create_directories(Host("C/Settings"));
    }
    std::string ReadFile() const {
        std::ifstream in(Host("C/Settings/Test.ini"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void PutFile(const std::string& bytes) const {
        std::ofstream(Host("C/Settings/Test.ini"), std::ios::binary) << bytes;
    }
    std::u16string Get(LPCWSTR section, LPCWSTR key, LPCWSTR def = u"") const {
        WCHAR buffer[256];
        DWORD n = GetPrivateProfileStringW(section, key, def, buffer, 256, kIni);
        return std::u16string(buffer, n);
    }
};

TEST_F(Profile, ValuesRoundTripWithCaseInsensitiveNamesAndCrLfLines) {
    EXPECT_TRUE(WritePrivateProfileStringW(u"Printer", u"Count", u"2", kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(u"US", u"Models", u"Lineo", kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(u"printer", u"Name", u"Office 1", kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(u"PRINTER", u"COUNT", u"3", kIni));  // the stored key keeps its spelling
    EXPECT_EQ(ReadFile(), "[Printer]\r\nCount=3\r\nName=Office 1\r\n[US]\r\nModels=Lineo\r\n");

    EXPECT_EQ(Get(u"pRiNtEr", u"count"), u"3");
    EXPECT_EQ(Get(u" Printer ", u" Name "), u"Office 1");
    EXPECT_EQ(GetPrivateProfileIntW(u"printer", u"COUNT", 9, kIni), 3u);

    char buffer[32];
    EXPECT_EQ(GetPrivateProfileStringA("us", "models", "", buffer, sizeof buffer, kIniA), 5u);
    EXPECT_STREQ(buffer, "Lineo");
    EXPECT_TRUE(WritePrivateProfileStringA("US", "Extra", "x y", kIniA));
    EXPECT_EQ(Get(u"US", u"Extra"), u"x y");
}

TEST_F(Profile, HandWrittenFileWithLfLinesIsTrimmedAndUnquoted) {
    PutFile("; comment\n[S]\n  key1  =  value with blanks  \nq=\"quoted \"\ns='single'\nhalf=\"open\n"
            "empty=\nbare\n\n[T]\nk=t\n");
    EXPECT_EQ(Get(u"S", u"key1"), u"value with blanks");
    EXPECT_EQ(Get(u"S", u"q"), u"quoted ");
    EXPECT_EQ(Get(u"S", u"s"), u"single");
    EXPECT_EQ(Get(u"S", u"half"), u"\"open");
    EXPECT_EQ(Get(u"S", u"empty", u"def"), u"");
    EXPECT_EQ(Get(u"S", u"bare", u"def"), u"def");  // a line without '=' has no value
    EXPECT_EQ(Get(u"S", u"missing", u"def  "), u"def");
    EXPECT_EQ(Get(u"T", u"k"), u"t");

    // A change rewrites only what it touches; the other lines keep their bytes,
    // line ends included, and the new line ends in CRLF.
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"new", u"1", kIni));
    EXPECT_EQ(ReadFile(), "; comment\n[S]\n  key1  =  value with blanks  \nq=\"quoted \"\ns='single'\n"
                          "half=\"open\nempty=\nbare\nnew=1\r\n\n[T]\nk=t\n");
}

TEST_F(Profile, IntegersParseLeadingNumbers) {
    PutFile("[N]\na=12\nb=-7\nc=0x1F\nd=abc\ne=\nf=42 apples\ng=-2147483648\nh=\"5\"\n");
    struct {
        const char* key;
        UINT expected;
    } cases[] = {{"a", 12}, {"b", UINT(-7)}, {"c", 31}, {"d", 0}, {"e", 99},
                 {"f", 42}, {"g", 0x80000000u}, {"h", 5}, {"missing", 99}};
    for (auto c : cases) {
        std::u16string key(c.key, c.key + std::strlen(c.key));
        EXPECT_EQ(GetPrivateProfileIntW(u"N", key.c_str(), 99, kIni), c.expected) << c.key;
    }
    EXPECT_EQ(GetPrivateProfileIntA("N", "b", 0, kIniA), UINT(-7));
}

TEST_F(Profile, CutValuesAndListsAnswerTheDocumentedCounts) {
    PutFile("[One]\nalpha=abcdef\nbeta=2\n[Two]\n");
    WCHAR buffer[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"One", u"alpha", u"", buffer, 7, kIni), 6u);
    EXPECT_EQ(std::u16string(buffer), u"abcdef");
    EXPECT_EQ(GetPrivateProfileStringW(u"One", u"alpha", u"", buffer, 4, kIni), 3u);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(GetPrivateProfileStringW(u"One", u"missing", u"defaults", buffer, 5, kIni), 4u);
    EXPECT_EQ(std::u16string(buffer), u"defa");

    // Key names: "alpha\0beta\0\0" needs 12; cut lists end in two NULs and answer size - 2.
    EXPECT_EQ(GetPrivateProfileStringW(u"One", nullptr, u"", buffer, 12, kIni), 11u);
    EXPECT_EQ(std::u16string(buffer, 12), std::u16string(u"alpha\0beta\0\0", 12));
    EXPECT_EQ(GetPrivateProfileStringW(u"One", nullptr, u"", buffer, 9, kIni), 7u);
    EXPECT_EQ(std::u16string(buffer, 9), std::u16string(u"alpha\0b\0\0", 9));

    // Section names, and the lines of a section.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 16, kIni), 8u);
    EXPECT_EQ(std::u16string(buffer, 9), std::u16string(u"One\0Two\0\0", 9));
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 5, kIni), 3u);
    EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"One\0\0", 5));
    EXPECT_EQ(GetPrivateProfileSectionW(u"one", buffer, 16, kIni), 14u);  // "beta=2" is cut
    EXPECT_EQ(std::u16string(buffer, 16), std::u16string(u"alpha=abcdef\0b\0\0", 16));
    WCHAR whole[32];
    EXPECT_EQ(GetPrivateProfileSectionW(u"one", whole, 32, kIni), 20u);
    EXPECT_EQ(std::u16string(whole, 21), std::u16string(u"alpha=abcdef\0beta=2\0\0", 21));
    EXPECT_EQ(GetPrivateProfileSectionW(u"Two", whole, 32, kIni), 0u);
    EXPECT_EQ(whole[0], 0);
    EXPECT_EQ(whole[1], 0);

    char bytes[8];
    EXPECT_EQ(GetPrivateProfileStringA("One", "alpha", "", bytes, 4, kIniA), 3u);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(GetPrivateProfileStringA("One", nullptr, "", bytes, 8, kIniA), 6u);
    EXPECT_EQ(std::string(bytes, 8), std::string("alpha\0\0\0", 8));
}

TEST_F(Profile, MissingFilesGiveTheDefaultAndNeedTheirFolderToBeWritten) {
    WCHAR buffer[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"fallback \t ", buffer, 16, u"C:\\Nowhere\\x.ini"), 8u);
    EXPECT_EQ(std::u16string(buffer), u"fallback");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", nullptr, buffer, 16, kIni), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", -5, kIni), UINT(-5));

    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\Nowhere\\x.ini"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(std::filesystem::exists(Host("C/Settings/Test.ini")));
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u"c:\\settings\\Test.ini"));
    EXPECT_EQ(ReadFile(), "[S]\r\nk=v\r\n");
}

// One key's read answers its count and leaves the last error as the Windows call
// does, also for a file that is missing, then written by another hand, then gone.
TEST_F(Profile, OneKeyReadsLeaveTheirLastError) {
    struct Case {
        const char* file;  // nullptr: no file
        LPCWSTR section, key, def;
        DWORD size, count;
        std::u16string text;
        DWORD error;
    };
    const Case cases[] = {
        {"[A]\nk= 'quoted' \n", u" a ", u"K ", u"", 16, 6, u"quoted", ERROR_SUCCESS},
        {"[A]\nk=value\n", u"A", u"k", u"", 4, 3, u"val", ERROR_MORE_DATA},
        {"[A]\nk=value\n", u"A", u"k", u"", 6, 5, u"value", ERROR_SUCCESS},
        {"[A]\nk\n", u"A", u"k", u"none  ", 16, 4, u"none", ERROR_FILE_NOT_FOUND},
        {"[A]\nk=1\n", u"B", u"k", u"d", 16, 1, u"d", ERROR_FILE_NOT_FOUND},
        {"[A]\nk=1\n", u"A", u"j", u"long default", 5, 4, u"long", ERROR_MORE_DATA},
        {nullptr, u"A", u"k", u"d", 16, 1, u"d", ERROR_FILE_NOT_FOUND},
        {"[A]\nk=back\n", u"A", u"k", u"d", 16, 4, u"back", ERROR_SUCCESS},
        {nullptr, u"A", u"k", nullptr, 16, 0, u"", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        if (c.file != nullptr) PutFile(c.file);
        else std::filesystem::remove(Host("C/Settings/Test.ini"));
        WCHAR buffer[16];
        SetLastError(12345);
        EXPECT_EQ(GetPrivateProfileStringW(c.section, c.key, c.def, buffer, c.size, kIni), c.count) << c.count;
        EXPECT_EQ(std::u16string(buffer), c.text);
        EXPECT_EQ(GetLastError(), c.error) << std::string(c.file ? c.file : "(none)");
    }
}

TEST_F(Profile, NullNamesDeleteKeysAndSections) {
    PutFile("[A]\nx=1\ny=2\n\n[B]\nz=3\n[C]\nw=4\n");
    EXPECT_TRUE(WritePrivateProfileStringW(u"a", u"X", nullptr, kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(u"b", nullptr, nullptr, kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(u"gone", nullptr, nullptr, kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(u"A", u"gone", nullptr, kIni));
    EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, kIni));  // the flush
    EXPECT_EQ(ReadFile(), "[A]\ny=2\n\n[C]\nw=4\n");
    EXPECT_EQ(Get(u"B", u"z", u"none"), u"none");
}

TEST_F(Profile, WholeSectionsAreWrittenAndRead) {
    PutFile("[A]\nold=1\n[B]\nb=2\n");
    EXPECT_TRUE(WritePrivateProfileSectionW(u"a", u"p=1\0q=two words\0", kIni));
    EXPECT_TRUE(WritePrivateProfileSectionW(u"New", u"n=3\0", kIni));
    EXPECT_EQ(ReadFile(), "[A]\np=1\r\nq=two words\r\n[B]\nb=2\n[New]\r\nn=3\r\n");
    EXPECT_TRUE(WritePrivateProfileSectionA("B", nullptr, kIniA));
    char buffer[32];
    EXPECT_EQ(GetPrivateProfileSectionA("A", buffer, 32, kIniA), 16u);
    EXPECT_EQ(std::string(buffer, 17), std::string("p=1\0q=two words\0\0", 17));
    EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer, 32, kIniA), 6u);
    EXPECT_EQ(std::string(buffer, 7), std::string("A\0New\0\0", 7));
}

TEST_F(Profile, DoubleBytePageValuesAreStoredInTheAnsiPage) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    const std::u16string value = u"\u30D7\u30EA\u30F3\u30BF";  // four katakana
    EXPECT_TRUE(WritePrivateProfileStringW(u"\u65E5\u672C", u"Name", value.c_str(), kIni));
    EXPECT_EQ(ReadFile(), "[\x93\xFA\x96{]\r\nName=\x83v\x83\x8A\x83\x93\x83^\r\n");
    EXPECT_EQ(Get(u"\u65E5\u672C", u"name"), value);

    char bytes[16];
    EXPECT_EQ(GetPrivateProfileStringA("\x93\xFA\x96{", "Name", "", bytes, 16, kIniA), 8u);
    EXPECT_STREQ(bytes, "\x83v\x83\x8A\x83\x93\x83^");
    // A cut never splits a double-byte character: 4 bytes fit in 6, not 5.
    EXPECT_EQ(GetPrivateProfileStringA("\x93\xFA\x96{", "Name", "", bytes, 6, kIniA), 4u);
    EXPECT_STREQ(bytes, "\x83v\x83\x8A");
}

TEST_F(Profile, Utf16FilesAreReadAndWrittenAsUtf16) {
    std::u16string text = u"[S]\r\nk=\u20AC\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) bytes += std::string{char(c & 0xFF), char(c >> 8)};
    PutFile(bytes);
    EXPECT_EQ(Get(u"S", u"k"), u"\u20AC");
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"j", u"\u0152", kIni));
    std::u16string more = u"j=\u0152\r\n";
    for (char16_t c : more) bytes += std::string{char(c & 0xFF), char(c >> 8)};
    EXPECT_EQ(ReadFile(), bytes);
}

// Lines a change does not touch keep their bytes even where decoding them and
// encoding them again would not give the same bytes back.
TEST_F(Profile, UntouchedLinesKeepTheirBytes) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    const std::string lead = "[S]\r\nname=abc\x82\r\nother=\x82\n";  // lone lead bytes at line ends
    PutFile(lead);
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"1", kIni));
    EXPECT_EQ(ReadFile(), lead + "k=1\r\n");
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", nullptr, kIni));
    EXPECT_EQ(ReadFile(), lead);
    ASSERT_TRUE(QvexSetAnsiCodePage(1252));

    // An odd-length UTF-16 file keeps its last byte, still last; a last line without
    // a line end gets one only when a line comes after it.
    auto utf16 = [](const std::u16string& text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) bytes += std::string{char(c & 0xFF), char(c >> 8)};
        return bytes;
    };
    PutFile(utf16(u"[S]\r\nk=1\n[T]\r\nt=2") + "\x41");
    EXPECT_EQ(Get(u"T", u"t"), u"2");
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"3", kIni));
    EXPECT_EQ(ReadFile(), utf16(u"[S]\r\nk=3\r\n[T]\r\nt=2") + "\x41");
    EXPECT_TRUE(WritePrivateProfileStringW(u"T", u"u", u"4", kIni));
    EXPECT_EQ(ReadFile(), utf16(u"[S]\r\nk=3\r\n[T]\r\nt=2\r\nu=4\r\n") + "\x41");
    EXPECT_EQ(Get(u"T", u"u"), u"4");
}

TEST_F(Profile, ReadOnlyFilesRefuseWrites) {
    PutFile("[S]\nk=1\n");
    std::filesystem::permissions(Host("C/Settings/Test.ini"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"2", kIni));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"1", kIni));  // no change, no write
    EXPECT_EQ(Get(u"S", u"k"), u"1");
}

// Parsed files are kept between calls; a write by anyone else must still show at
// once: in place at the same size within the same clock tick, after the clock moved
// on, and through the profile functions of another process.
TEST_F(Profile, KeptFilesGiveWayToOtherWriters) {
    EXPECT_TRUE(WritePrivateProfileStringW(u"Printer", u"Count", u"2", kIni));
    EXPECT_EQ(Get(u"Printer", u"Count"), u"2");
    PutFile("[Printer]\r\nCount=7\r\n");
    EXPECT_EQ(Get(u"Printer", u"Count"), u"7");
    EXPECT_TRUE(WritePrivateProfileStringW(u"Printer", u"Name", u"A", kIni));
    EXPECT_EQ(ReadFile(), "[Printer]\r\nCount=7\r\nName=A\r\n");

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Get(u"Printer", u"Name"), u"A");  // kept with times now older than the clock
    PutFile("[Printer]\r\nCount=7\r\nName=B\r\n");
    EXPECT_EQ(Get(u"Printer", u"Name"), u"B");

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(WritePrivateProfileStringW(u"Printer", u"Name", u"Child", kIni) ? 0 : 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Get(u"Printer", u"Name"), u"Child");

    std::filesystem::remove(Host("C/Settings/Test.ini"));
    EXPECT_EQ(Get(u"Printer", u"Name", u"gone"), u"gone");
}

// A read hold answers its file's keys as of one look, sees another writer's change
// as soon as it ends, lets its file go at a write of its own thread, and holds
// nothing for another file.
TEST_F(Profile, AReadHoldAnswersAsOfOneLookAndTheNextReadSeesChanges) {
    PutFile("[Printer]\r\nCount=7\r\nName=A\r\n");
    const WCHAR kOther[] = u"C:\\Settings\\Other.ini";
    {
        const QvexProfileReadHold hold(kIni);
        const QvexProfileReadHold inner(kOther);  // holds nothing while the outer lives
        EXPECT_EQ(GetPrivateProfileIntW(u"Printer", u"Count", 0, kIni), 7u);
        PutFile("[Printer]\r\nCount=8\r\nName=B\r\n");
        EXPECT_EQ(Get(u"Printer", u"Name"), u"A");
        EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", kOther));
        EXPECT_EQ(Get(u"Printer", u"Name"), u"B");  // a write of this thread lets the file go
        EXPECT_TRUE(WritePrivateProfileStringW(u"Printer", u"Name", u"C", kIni));
        EXPECT_EQ(Get(u"Printer", u"Name"), u"C");
        PutFile("[Printer]\r\nName=D\r\n");
        EXPECT_EQ(Get(u"Printer", u"Name"), u"C");
        WCHAR other[8];
        EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", other, 8, kOther), 1u);
        std::ofstream(Host("C/Settings/Other.ini"), std::ios::binary) << "[S]\r\nk=w\r\n";
        EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", other, 8, kOther), 1u);
        EXPECT_EQ(std::u16string(other), u"w");
    }
    EXPECT_EQ(Get(u"Printer", u"Name"), u"D");
}

// A change the stand-in writes itself is trusted without a look at the bytes; so
// within one clock tick, where the file's times alone cannot tell versions apart,
// every version must still differ: the stand-in's own, another process's made the
// same way, and one written by hand in between.
TEST_F(Profile, ChangesWithinOneClockTickAreAllSeen) {
    const std::string host = Host("C/Settings/Test.ini");
    // Another process's change at the same size: in place, then settled as the
    // stand-in settles its own, or (`settled` false) a plain write.
    auto otherChange = [&](const char* value, bool settled) {
        const int fd = open(host.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat before, after;
        ASSERT_EQ(fstat(fd, &before), 0);
        const std::string bytes = std::string("[S]\r\nk=") + value + "\r\n";
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        QvexHostFileVersion version;
        if (settled) {
            EXPECT_TRUE(QvexSettleOwnWrite(fd, before, &after, &version));
        }
        close(fd);
    };
    auto tickStart = [] {
        timespec first{}, now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &first);
        do clock_gettime(CLOCK_REALTIME_COARSE, &now);
        while (now.tv_sec == first.tv_sec && now.tv_nsec == first.tv_nsec);
        return now;
    };
    auto sameTick = [](const timespec& start) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec == start.tv_sec && now.tv_nsec == start.tv_nsec;
    };
    int inOneTick[2] = {0, 0};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const timespec start = tickStart();
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"aaaa", kIni));
        EXPECT_EQ(Get(u"S", u"k"), u"aaaa");
        if (round % 2 == 0) {
            otherChange("bbbb", true);
            EXPECT_EQ(Get(u"S", u"k"), u"bbbb");
            ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"cccc", kIni));
            EXPECT_EQ(Get(u"S", u"k"), u"cccc");
        } else {
            otherChange("bbbb", false);
            otherChange("cccc", true);
            EXPECT_EQ(Get(u"S", u"k"), u"cccc");
        }
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"n", u"1", kIni));
        EXPECT_EQ(ReadFile(), "[S]\r\nk=cccc\r\nn=1\r\n");
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"n", nullptr, kIni));
        if (sameTick(start)) ++inOneTick[round % 2];
    }
    EXPECT_GT(inOneTick[0], 0);
    EXPECT_GT(inOneTick[1], 0);
}

// A file kept open between calls is used only while its path names it: a file put
// in its place is read and written instead, and a link put in the path that leads
// out of the machine root serves and takes nothing.
TEST_F(Profile, KeptOpenFilesFollowTheirPathAndNoLinkLeadsOut) {
    const std::string host = Host("C/Settings/Test.ini");
    const std::string outside = std::string(::testing::TempDir()) + "qvex-profile-outside-" + std::to_string(getpid());
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/Test.ini", std::ios::binary) << "[S]\r\nk=out\r\n";
    auto outsideBytes = [&] {
        std::ifstream in(outside + "/Test.ini", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };

    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"1", kIni));
    EXPECT_EQ(Get(u"S", u"k"), u"1");
    std::ofstream(host + ".new", std::ios::binary) << "[S]\r\nk=2\r\n";
    ASSERT_EQ(std::rename((host + ".new").c_str(), host.c_str()), 0);
    EXPECT_EQ(Get(u"S", u"k"), u"2");
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"3", kIni));
    EXPECT_EQ(ReadFile(), "[S]\r\nk=3\r\n");

    // The folder moved away and a link to a folder outside left in its place.
    std::filesystem::rename(Host("C/Settings"), Host("C/Moved"));
    std::filesystem::create_directory_symlink(outside, Host("C/Settings"));
    EXPECT_EQ(Get(u"S", u"k", u"none"), u"none");
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"4", kIni));
    std::filesystem::remove(Host("C/Settings"));
    std::filesystem::rename(Host("C/Moved"), Host("C/Settings"));
    EXPECT_EQ(Get(u"S", u"k"), u"3");

    // The file itself replaced by a link to a file outside.
    std::filesystem::remove(host);
    std::filesystem::create_symlink(outside + "/Test.ini", host);
    EXPECT_EQ(Get(u"S", u"k", u"none"), u"none");
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"5", kIni));
    EXPECT_EQ(outsideBytes(), "[S]\r\nk=out\r\n");
    std::filesystem::remove_all(outside);
}

// A file whose Windows path names its folder in another letter case is kept open
// too, and follows what the mapping finds: a folder of the exact spelling, or of
// a spelling that comes first, made beside it takes the reads and the changes,
// and the file kept open is left as it was.
TEST_F(Profile, AFileFoundUnderAnotherSpellingFollowsTheFoldersBesideIt) {
    const WCHAR kOtherCase[] = u"C:\\SETTINGS\\Test.ini";
    auto get = [&](LPCWSTR def = u"") {
        WCHAR buffer[64];
        DWORD n = GetPrivateProfileStringW(u"S", u"k", def, buffer, 64, kOtherCase);
        return std::u16string(buffer, n);
    };
    auto bytesOf = [&](const std::string& path) {
        std::ifstream in(Host(path), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Past the clock tick of the folders' making, so that their times can be trusted.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"1", kOtherCase));
    EXPECT_EQ(get(), u"1");
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"n", u"2", kOtherCase));
    EXPECT_EQ(ReadFile(), "[S]\r\nk=1\r\nn=2\r\n");

    // Each folder a spelling the mapping takes before "Settings": the exact one,
    // then one that comes first in byte order.
    for (const char* folder : {"C/SETTINGS", "C/SETtings"}) {
        SCOPED_TRACE(folder);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(get(), u"1");
        std::filesystem::create_directories(Host(folder));
        std::ofstream(Host(std::string(folder) + "/Test.ini"), std::ios::binary) << "[S]\r\nk=new\r\n";
        EXPECT_EQ(get(), u"new");
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"m", u"3", kOtherCase));
        EXPECT_EQ(bytesOf(std::string(folder) + "/Test.ini"), "[S]\r\nk=new\r\nm=3\r\n");
        std::filesystem::remove_all(Host(folder));
        EXPECT_EQ(get(), u"1");
    }
    EXPECT_EQ(ReadFile(), "[S]\r\nk=1\r\nn=2\r\n");
}

// A folder of the path put aside and another put in its place, from the file's own
// folder up to the drive's: the file in the new folder is read and written, and the
// one kept open is left as it was.
TEST_F(Profile, AFolderOfThePathReplacedLeadsToTheNewFile) {
    for (const char* folder : {"C/Settings", "C"}) {
        SCOPED_TRACE(folder);
        std::filesystem::remove_all(Host("C/Settings"));
        std::filesystem::create_directories(Host("C/Settings"));
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"1", kIni));
        EXPECT_EQ(Get(u"S", u"k"), u"1");
        std::filesystem::rename(Host(folder), Host("Aside"));
        std::filesystem::create_directories(Host("C/Settings"));
        PutFile("[S]\r\nk=2\r\n");
        EXPECT_EQ(Get(u"S", u"k"), u"2");
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"n", u"3", kIni));
        EXPECT_EQ(ReadFile(), "[S]\r\nk=2\r\nn=3\r\n");
        std::ifstream aside(Host(std::string("Aside") + (folder == std::string("C") ? "/Settings" : "") + "/Test.ini"),
                            std::ios::binary);
        std::ostringstream text;
        text << aside.rdbuf();
        EXPECT_EQ(text.str(), "[S]\r\nk=1\r\n");
        std::filesystem::remove_all(Host("Aside"));
    }
}

// A machine root removed and made again while a file of it is kept open: the file
// and its lock file are new, and neither this process's change nor another's made
// in between is written over with what was kept.
TEST_F(Profile, AMachineRootMadeAgainLeavesNothingKeptOpenInUse) {
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"a", u"1", kIni));
    EXPECT_EQ(Get(u"S", u"a"), u"1");
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(Host("C/Settings"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(WritePrivateProfileStringW(u"S", u"b", u"2", kIni) ? 0 : 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"c", u"3", kIni));
    EXPECT_EQ(ReadFile(), "[S]\r\nb=2\r\nc=3\r\n");
    EXPECT_EQ(Get(u"S", u"a", u"none"), u"none");
}

}  // namespace

// A file found missing is remembered until its folder changes: one that appears by
// hand, under the exact or another spelling, one written through the profile calls,
// and one in a folder put in place of the first, are each read at once.
TEST_F(Profile, AMissingFileIsReadAsSoonAsItAppears) {
    auto hand = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(Host("C/Settings/" + name), std::ios::binary) << bytes;
    };
    struct {
        const char* how;
        std::function<void()> make;
        std::u16string value;
    } cases[] = {
        {"by hand", [&] { hand("Test.ini", "[S]\r\nk=exact\r\n"); }, u"exact"},
        {"by hand, another spelling", [&] { hand("TEST.INI", "[S]\r\nk=upper\r\n"); }, u"upper"},
        {"through a write", [&] { ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"written", kIni)); }, u"written"},
        {"in a folder put in place",
         [&] {
             std::filesystem::rename(Host("C/Settings"), Host("Aside"));
             std::filesystem::create_directories(Host("C/Settings"));
             hand("Test.ini", "[S]\r\nk=replaced\r\n");
         },
         u"replaced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::filesystem::remove_all(Host("Aside"));
        std::filesystem::remove_all(Host("C/Settings"));
        std::filesystem::create_directories(Host("C/Settings"));
        // Past the clock tick of the folder's making, so that its times can be trusted.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(Get(u"S", u"k", u"none"), u"none");
        EXPECT_EQ(Get(u"S", u"k", u"none"), u"none");
        c.make();
        EXPECT_EQ(Get(u"S", u"k", u"none"), c.value);
    }
    std::filesystem::remove_all(Host("Aside"));
}

// What a change keeps of a file is what the file holds: writes made one after
// another on one file leave the bytes and answers that the same writes leave when
// each is made on a fresh copy of the file, read from the disk. A name the ANSI page
// cannot spell finds what was written under it, as the file spells it.
TEST_F(Profile, WhatAChangeKeepsIsWhatTheFileHolds) {
    struct Write {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    };
    struct Case {
        const char* what;
        bool utf16;
        std::vector<Write> writes;
        Write read;  // its value is the answer
    };
    const Case cases[] = {
        {"a section name the ANSI page cannot spell", false,
         {{u"\u0080mp", u"a", u""}, {u"\u0080mp", u"", u""}, {u"\u0080mp", u"b", u"2"}}, {u"\u0080mp", u"b", u"2"}},
        {"a key the ANSI page cannot spell", false, {{u"S", u"\u0080k", u"1"}, {u"S", u"\u0080k", u"2"}},
         {u"S", u"?k", u"2"}},
        {"a value with a line feed", false, {{u"S", u"k", u"a\nb=c"}, {u"S", u"b", u"d"}}, {u"S", u"k", u"a"}},
        {"a value with a line feed, UTF-16", true, {{u"S", u"k", u"a\nb=c"}, {u"S", u"b", u"d"}},
         {u"S", u"b", u"d"}},
    };
    auto bytesOf = [](const std::u16string& text, bool utf16) {
        if (!utf16) return QvexWideToAnsiString(text);
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) bytes += std::string{char(c & 0xFF), char(c >> 8)};
        return bytes;
    };
    auto hand = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(Host("C/Settings/" + name), std::ios::binary) << bytes;
    };
    auto fileAt = [&](const std::string& name) {
        std::ifstream in(Host("C/Settings/" + name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    auto answer = [](const Write& read, LPCWSTR file) {
        WCHAR buffer[64];
        DWORD n = GetPrivateProfileStringW(read.section, read.key, u"none", buffer, 64, file);
        return std::u16string(buffer, n);
    };
    int copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string start = bytesOf(u"[S]\r\n", c.utf16);
        PutFile(start);
        std::string copy = start;
        for (const Write& w : c.writes) {
            EXPECT_TRUE(WritePrivateProfileStringW(w.section, w.key, w.value, kIni));
            // The same write on a copy of the file that no call has read before.
            const std::string name = "Copy" + std::to_string(++copies) + ".ini";
            hand(name, copy);
            const std::u16string path = u"C:\\Settings\\" + QvexUtf8ToUtf16(name);
            EXPECT_TRUE(WritePrivateProfileStringW(w.section, w.key, w.value, path.c_str()));
            copy = fileAt(name);
        }
        EXPECT_EQ(ReadFile(), copy);
        const std::string last = "Copy" + std::to_string(++copies) + ".ini";
        hand(last, copy);
        EXPECT_EQ(answer(c.read, kIni), c.read.value);
        EXPECT_EQ(answer(c.read, (u"C:\\Settings\\" + QvexUtf8ToUtf16(last)).c_str()), c.read.value);
    }
}
