// New stored files and the copies writers leave: every kind of new stored file has
// the mode its folder's files have whatever the umask, and a printer record's
// appends remove the copies of rewrites killed midway as its rewrites do.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/host_files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tests/platform/machine_root_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

using NewStoredFiles = MachineRootTest;

TEST_F(NewStoredFiles, EveryKindHasItsFoldersFileModeWhateverTheUmask) {
    const struct {
        const char* what;
        const char* file;  // below the root
        std::function<bool()> make;
    } kinds[] = {
        {"an INI file", "C/Settings/New.ini",
         [] { return WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\Settings\\New.ini") != FALSE; }},
        {"a file CreateFileW makes", "C/Settings/Made.dat",
         [] {
             HANDLE file = CreateFileW(u"C:\\Settings\\Made.dat", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
             return file != INVALID_HANDLE_VALUE && CloseHandle(file);
         }},
        {"a registry hive", ".qvex/registry/machine.reg",
         [] {
             HKEY key = nullptr;
             const bool made = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &key, nullptr) == ERROR_SUCCESS;
             if (made) RegCloseKey(key);
             return made;
         }},
        {"the font list", "C/Windows/Fonts/families.tsv",
         [] { return QvexAddFontFamily(u"Mine", TRUE, ANSI_CHARSET) != FALSE; }},
    };
    const struct {
        mode_t umask;
        mode_t folder;
        mode_t file;
    } modes[] = {{0, 0755, 0644}, {0, 0777, 0644}, {077, 0750, 0640}, {0, 0700, 0600}};
    for (const auto& mode : modes) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + " in a folder of mode " + std::to_string(mode.folder) +
                         " under umask " + std::to_string(mode.umask));
            QvexResetPlatform();
            std::filesystem::remove_all(Host("C"));
            std::filesystem::remove_all(Host(".qvex/registry"));
            const std::string file = Host(kind.file), folder = file.substr(0, file.rfind('/'));
            std::filesystem::create_directories(folder);
            ASSERT_EQ(chmod(folder.c_str(), mode.folder), 0);
            const mode_t before = umask(mode.umask);
            const bool made = kind.make();
            umask(before);
            ASSERT_TRUE(made);
            EXPECT_EQ(ModeOf(file), mode.file);
        }
    }
}

// A rewrite of the printer's record killed midway left its temporary copy; the
// next change of the printer's data, an append, removes it, and leaves a copy too
// young to tell from a live writer's.
using PrinterRecordLeftovers = MachineTest;

TEST_F(PrinterRecordLeftovers, AnAppendRemovesAKilledRewritesCopy) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    std::string record;
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/.qvex/spooler/printers"))
        if (entry.path().extension() == ".printer") record = entry.path().string();
    ASSERT_FALSE(record.empty());
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string old = record + ".qvextmp" + std::to_string(dead) + "-0";
    const std::string young = record + ".qvextmp" + std::to_string(dead) + "-1";
    for (const std::string& path : {old, young}) std::ofstream(path) << "name=half";
    timespec past{};
    clock_gettime(CLOCK_REALTIME, &past);
    past.tv_sec -= 120;
    const timespec times[2] = {past, past};
    ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    // As a process that has not looked through the folder within the minute.
    QvexForgetLeftoverLooks();
    const std::string before = [&] {
        std::ifstream in(record, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const DWORD value = 7;
    ASSERT_EQ(SetPrinterDataW(printer, u"Probe", REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              DWORD(ERROR_SUCCESS));
    std::ifstream in(record, std::ios::binary);
    const std::string after(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(after.compare(0, before.size(), before), 0) << "the change was no append";
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(young));
    std::filesystem::remove(young);
}

// A core INI rewrite killed midway left its temporary copy (named with its
// writer's process id in hexadecimal); the next file moved or replaced into place
// in that folder removes it.
TEST_F(NewStoredFiles, AMoveIntoPlaceRemovesAKilledIniRewritesCopy) {
    std::filesystem::create_directories(Host("C/_qvex"));
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", unsigned(dead));
    const std::string copy = Host("C/_qvex/Z.ini.qvx~") + hex + "-0";
    std::ofstream(copy) << "[S]\r\nhalf";
    std::ofstream(Host("C/_qvex/Z.ini.new")) << "[S]\r\nk=1\r\n";
    timespec past{};
    clock_gettime(CLOCK_REALTIME, &past);
    past.tv_sec -= 120;
    const timespec times[2] = {past, past};
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    QvexForgetLeftoverLooks();
    ASSERT_TRUE(MoveFileExW(u"C:\\_qvex\\Z.ini.new", u"C:\\_qvex\\Z.ini", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(std::filesystem::exists(copy));
    // And by a file replaced in place with ReplaceFileW, as the rewrites replace theirs.
    std::ofstream(copy) << "[S]\r\nhalf";
    ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    std::ofstream(Host("C/_qvex/Z.ini.new")) << "[S]\r\nk=2\r\n";
    QvexForgetLeftoverLooks();
    ASSERT_TRUE(ReplaceFileW(u"C:\\_qvex\\Z.ini", u"C:\\_qvex\\Z.ini.new", nullptr, 0, nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace
