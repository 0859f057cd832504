// The package's files and unpack programs at setup: the files the driver INI lists
// are brought up to date without overwriting newer ones, and the unpack programs of
// the driver folder run hidden, in their folders, one after the other.

#include <gtest/gtest.h>

#include <string>

#include "core/store/printer_sections.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/winuser.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/install/expand_programs.h"
#include "ui64/install/package_files.h"

namespace {

const std::u16string kDriverIni = std::u16string(kDriverDir) + u"RI6RO172.ini";

class PackageFiles : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ctx_ = Make();
        ASSERT_NE(ctx_, nullptr);
        const WCHAR* code = StoreSettingsLanguageCode(ctx_);
        // The INI texts are built as narrow strings, so the language code is narrowed character by
        // character; this holds for plain ASCII codes. It names the section that the install
        // reads.
        language_.assign(code, code + std::char_traits<char16_t>::length(code));
    }
    static void SetWriteTime(const std::u16string& path, ULONGLONG time) {
        // The file must exist already, and SetFileTime needs a handle with write access to the
        // attributes, which GENERIC_WRITE includes.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // FILETIME holds the 64-bit time as two halves: the cast keeps the low 32 bits and the
        // shift brings down the high ones.
        FILETIME stamp{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &stamp));
        CloseHandle(file);
    }
    // A package file of the driver folder and a target copy of it, each with a time.
    void PutPair(const std::u16string& name, const std::u16string& target, ULONGLONG packageTime,
                 ULONGLONG targetTime) {
        // The content is written before the time is set, because a later write would replace the
        // time with the current one.
        PutFile(kDriverDir + name, "package");
        SetWriteTime(kDriverDir + name, packageTime);
        // A target time of 0 means that no target copy exists, so the install has to create it.
        if (targetTime == 0) return;
        PutFile(target, "target");
        SetWriteTime(target, targetTime);
    }

    SettingsContext* ctx_ = nullptr;
    std::string language_;
};

// Both are counts of 100 ns steps. They lie 10^16 steps, or 10^9 seconds, apart, so the rounding
// of file times cannot change their order.
constexpr ULONGLONG kOld = 120000000000000000ull, kNew = 130000000000000000ull;

// The file name of each listed target path picks the package file in the driver folder. Missing
// and older targets end as "package", the newer one stays "target", and the file listed at its
// place in the driver folder keeps its content.
TEST_F(PackageFiles, ListedFilesAreRefreshedWhenMissingOrOlderOnly) {
    PutPair(u"missing.dat", u"C:\\Out\\missing.dat", kNew, 0);
    PutPair(u"older.dat", u"C:\\Out\\older.dat", kNew, kOld);
    PutPair(u"newer.dat", u"C:\\Out\\newer.dat", kOld, kNew);
    PutFile(kDriverDir + std::u16string(u"same.dat"), "package");
    const std::string section = "[" + language_ + "]\r\n";
    const std::string list = "Installfiles1=C:\\Out\\missing.dat\r\nInstallfiles2=C:\\Out\\older.dat\r\n"
                             "Installfiles3=\r\nInstallfiles4=C:\\Out\\newer.dat\r\n"
                             "Installfiles5=C:\\Windows\\System32\\spool\\drivers\\x64\\3\\same.dat\r\n";

    // No count, or a count of 0: nothing is touched.
    for (const char* count : {"", "NumInstallfiles=0\r\n"}) {
        // The count line goes between the section header and the list, so all of it belongs to the
        // language section.
        PutFile(kDriverIni, section + count + list);
        // The result is 1 even when nothing was copied, so only the file contents show what
        // happened.
        EXPECT_EQ(InstallListedFiles(kDriverIni.c_str(), StoreSettingsLanguageCode(ctx_), ctx_), 1);
        EXPECT_EQ(FileText(u"C:\\Out\\missing.dat"), "<missing>");
        EXPECT_EQ(FileText(u"C:\\Out\\older.dat"), "target");
    }

    PutFile(kDriverIni, section + "NumInstallfiles=5\r\n" + list);
    EXPECT_EQ(InstallPackageFiles(ctx_, 0), 1);
    EXPECT_EQ(FileText(u"C:\\Out\\missing.dat"), "package");
    EXPECT_EQ(FileText(u"C:\\Out\\older.dat"), "package");
    EXPECT_EQ(FileText(u"C:\\Out\\newer.dat"), "target");
    EXPECT_EQ(FileText(kDriverDir + std::u16string(u"same.dat")), "package");
}

// A list that claims the highest count names a few files: each key the section has
// below the count is read, in any case and order, and nothing past the count.
TEST_F(PackageFiles, AHugeCountInstallsTheListedKeysOnly) {
    // The zero time leaves all five targets missing; a target that exists afterwards was therefore
    // made by the install.
    for (const char16_t* name : {u"one.dat", u"two.dat", u"far.dat", u"past.dat", u"zero.dat"})
        PutPair(name, std::u16string(u"C:\\Out\\") + name, kNew, 0);
    PutFile(u"C:\\Out\\other.dat", "other");  // the targets' folder
    // Key 40000 lies below the count of 65534 and is installed, while 65535 lies above it. Number
    // 0 and the zero-padded 007 do not count as list numbers, so zero.dat stays missing, and
    // Installfiles3 has no equals sign and thus no value.
    PutFile(kDriverIni, "[" + language_ + "]\r\nNumInstallfiles=65534\r\n"
                        "INSTALLFILES40000=C:\\Out\\far.dat\r\ninstallfiles2=C:\\Out\\two.dat\r\n"
                        "Installfiles1 = C:\\Out\\one.dat\r\nInstallfiles65535=C:\\Out\\past.dat\r\n"
                        "Installfiles0=C:\\Out\\zero.dat\r\nInstallfiles007=C:\\Out\\zero.dat\r\nInstallfiles3\r\n");
    EXPECT_EQ(InstallListedFiles(kDriverIni.c_str(), StoreSettingsLanguageCode(ctx_), ctx_), 1);
    const struct {
        const char16_t* path;
        const char* text;
    } expected[] = {{u"C:\\Out\\one.dat", "package"}, {u"C:\\Out\\two.dat", "package"},
                    {u"C:\\Out\\far.dat", "package"}, {u"C:\\Out\\past.dat", "<missing>"},
                    {u"C:\\Out\\zero.dat", "<missing>"}};
    for (const auto& e : expected) EXPECT_EQ(FileText(e.path), e.text) << e.text;
}

TEST_F(PackageFiles, UnpackProgramsOfTheDriverFolderRunHiddenInTheirFolders) {
    for (const char16_t* name : {u"unpack.exe", u"tool.exe", u"unregistered.exe"})
        PutFile(kDriverDir + std::u16string(name), "MZ");
    // This program lies one folder above the driver folder. It is registered below like the
    // others, so its absence from the starts shows that it was refused, not that it could not run.
    PutFile(u"C:\\Windows\\System32\\spool\\drivers\\x64\\x.exe", "MZ");
    for (const char16_t* name : {u"unpack.exe", u"tool.exe", u"x.exe"})
        QvexRegisterProgram(name, [](const QvexProgramStart&) { return DWORD{0}; });
    // An empty SystemDir1 does not end its list, nor does a program that cannot be started end the
    // other: SystemDir2 and DriverDir3 still run. DriverDir1 and DriverDir4 reach x.exe by a
    // relative and by a full path, and DriverDir5 names a folder; none of them is started.
    PutFile(kDriverIni,
            "[Expand File]\r\nSystemDirfiles=2\r\nSystemDir1=\r\nSystemDir2=unpack.exe\r\n"
            "DriverDirfiles=5\r\nDriverDir1=..\\x.exe\r\nDriverDir2=unregistered.exe\r\nDriverDir3=tool.exe\r\n"
            "DriverDir4=C:\\Windows\\System32\\spool\\drivers\\x64\\x.exe\r\nDriverDir5=..\r\n");

    RunExpandPrograms(ctx_);
    const auto starts = QvexProgramStarts();
    // This has to be fatal, because the loop below indexes two entries.
    ASSERT_EQ(starts.size(), 2u);
    const std::u16string folder = kDriverDir;
    // Both programs are loaded from the driver folder. The key decides the current directory
    // alone: the system folder for SystemDir, the driver folder for DriverDir. The SystemDir list
    // runs first.
    const struct {
        std::u16string program, current;
    } expected[] = {{folder + u"unpack.exe", u"C:\\Windows\\system32"}, {folder + u"tool.exe", folder}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(starts[i].applicationName, expected[i].program);
        EXPECT_EQ(starts[i].commandLine, u"");
        EXPECT_EQ(starts[i].currentDirectory, expected[i].current);
        EXPECT_TRUE(starts[i].showWindowGiven);
        EXPECT_EQ(starts[i].showWindow, static_cast<WORD>(SW_HIDE));
        EXPECT_FALSE(starts[i].inheritHandles);
        EXPECT_EQ(starts[i].creationFlags, 0u);
        EXPECT_TRUE(starts[i].ended);  // waited for before the next one
    }
}

}  // namespace
