// Stored files among links, cleaners, restores and other users: no link below the
// machine root is followed to a lock file, a mutex file or the stored file itself;
// the lock stays one lock after its folder is removed, for two host users and
// after the root is moved aside and restored; lock folders and files keep fixed
// modes under any umask; a write stamps no time ahead of the clock; and a rewrite
// killed half-way leaves nothing behind for good. A store's writer (the registry,
// the spooler, the file security store) that cannot take its lock writes nothing.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "platform/sync.h"
#include "tests/platform/machine_root_fixture.h"
#include "tests/support/machine_fixture.h"

namespace {

const WCHAR kIni[] = u"C:\\Settings\\Shared.ini";
const char kOutsideText[] = "[S]\r\nk=outside\r\n";

std::u16string Digits(int i) {
    const std::string text = std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes `count` keys "K<i>=<i>" into `section`, one call each; false when one fails.
bool AddKeys(LPCWSTR section, int count) {
    for (int i = 0; i < count; ++i)
        if (!WritePrivateProfileStringW(section, (u"K" + Digits(i)).c_str(), Digits(i).c_str(), kIni)) return false;
    return true;
}

// Runs `work` in a child process, started once the parent has begun its own part
// (`parent`), and answers the child's exit status (0: it did all its work).
template <class Child, class Parent>
int AlongsideChild(Child work, Parent parent) {
    int go[2];
    if (pipe(go) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        char byte = 0;
        close(go[1]);
        if (read(go[0], &byte, 1) != 1) _exit(3);
        _exit(work() ? 0 : 1);
    }
    close(go[0]);
    if (write(go[1], "g", 1) != 1) return -1;
    close(go[1]);
    parent();
    int status = -1;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class StoredFileSafety : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        std::filesystem::create_directories(Host("C/Settings"));
        char folder[] = "/tmp/qvex-outside-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        outside_ = folder;
    }
    void TearDown() override {
        std::filesystem::remove_all(outside_);
        MachineRootTest::TearDown();
    }
    std::string IniHost() const { return Host("C/Settings/Shared.ini"); }
    // The lock file of the INI file: named by a hash of its path, which anyone can
    // work out.
    std::string LockFileOfIni() const {
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : IniHost()) hash = (hash ^ c) * 1099511628211ull;
        char name[17];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
        return Host(".qvex/locks/") + name;
    }
    std::u16string Get(LPCWSTR section, LPCWSTR key) const {
        WCHAR buffer[64];
        DWORD n = GetPrivateProfileStringW(section, key, u"", buffer, 64, kIni);
        return std::u16string(buffer, n);
    }
    // A private file outside the root, as a user keeps one.
    std::string PrivateOutsideFile() const {
        const std::string path = outside_ + "/private";
        std::ofstream(path, std::ios::binary) << kOutsideText;
        chmod(path.c_str(), 0600);
        return path;
    }
    int Lost(LPCWSTR section, int count) const {
        int lost = 0;
        for (int i = 0; i < count; ++i) lost += Get(section, (u"K" + Digits(i)).c_str()) != Digits(i);
        return lost;
    }

    std::string outside_;
};

mode_t ModeOf(const std::string& path) {
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A link planted where a lock file, the mutex's file or a stored file is to be
// opened or made, to a private file outside the root or to none, is not followed:
// the write or the wait fails, the file outside keeps its bytes and its mode, and a
// dangling link makes no file. The registry's and the file security store's writers
// cannot take their lock through a link at it, and write nothing; a file the engine
// makes with CreateFileW is not made or written through a link either.
TEST_F(StoredFileSafety, ALinkAtALockFileTheMutexFileOrTheStoredFileIsNotFollowed) {
    enum Where { kLockFile, kMutexFile, kStoredFile, kRegistryLock, kSecurityLock, kCreatedFile };
    const struct {
        const char* what;
        Where where;
        bool dangling;
    } cases[] = {
        {"a link at the lock file", kLockFile, false},
        {"a dangling link at the lock file", kLockFile, true},
        {"a link at the mutex file", kMutexFile, false},
        {"a dangling link at the mutex file", kMutexFile, true},
        {"a link at the stored file", kStoredFile, false},
        {"a dangling link at the stored file", kStoredFile, true},
        {"a link at the registry's lock file", kRegistryLock, false},
        {"a dangling link at the registry's lock file", kRegistryLock, true},
        {"a link at the file security store's lock file", kSecurityLock, false},
        {"a dangling link at the file security store's lock file", kSecurityLock, true},
        {"a link where CreateFileW makes a file", kCreatedFile, false},
        {"a dangling link where CreateFileW makes a file", kCreatedFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QvexResetPlatform();
        std::filesystem::remove_all(Host(".qvex"));
        std::filesystem::remove(IniHost());
        const std::string target = c.dangling ? outside_ + "/made" : PrivateOutsideFile();
        std::string at;
        switch (c.where) {
        case kLockFile: at = LockFileOfIni(); break;
        case kMutexFile: at = Host(".qvex/mutex/probe"); break;
        case kStoredFile: at = IniHost(); break;
        case kRegistryLock: at = Host(".qvex/registry/.lock"); break;
        case kSecurityLock: at = Host(".qvex/security/.lock"); break;
        case kCreatedFile: at = Host("C/Settings/Made.dat"); break;
        }
        std::filesystem::create_directories(at.substr(0, at.rfind('/')));
        std::filesystem::remove(at);
        ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0);
        switch (c.where) {
        case kMutexFile: {
            HANDLE mutex = CreateMutexW(nullptr, FALSE, u"probe");
            ASSERT_NE(mutex, nullptr);
            EXPECT_EQ(WaitForSingleObject(mutex, 0), DWORD(WAIT_FAILED));
            CloseHandle(mutex);
            break;
        }
        case kRegistryLock: {
            HKEY key = nullptr;
            EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &key, nullptr),
                      LONG{ERROR_ACCESS_DENIED});
            const DWORD one = 1;
            EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                                     sizeof one),
                      LONG{ERROR_ACCESS_DENIED});
            // No hive was written beside the lock file.
            int hives = 0;
            for (const auto& entry : std::filesystem::directory_iterator(Host(".qvex/registry")))
                hives += entry.path().filename() != ".lock";
            EXPECT_EQ(hives, 0);
            break;
        }
        case kSecurityLock: {
            std::ofstream(IniHost(), std::ios::binary) << "[S]\r\n";
            SECURITY_DESCRIPTOR open;
            InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
            SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
            EXPECT_FALSE(SetFileSecurityW(kIni, DACL_SECURITY_INFORMATION, &open));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
            EXPECT_FALSE(std::filesystem::exists(Host(".qvex/security/files.txt")));
            break;
        }
        case kCreatedFile:
            for (const DWORD disposition : {DWORD{CREATE_ALWAYS}, DWORD{OPEN_ALWAYS}, DWORD{CREATE_NEW}}) {
                HANDLE made = CreateFileW(u"C:\\Settings\\Made.dat", GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
                EXPECT_EQ(made, INVALID_HANDLE_VALUE) << disposition;
                if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
            }
            break;
        default:
            EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"mine", kIni));
            EXPECT_EQ(Get(u"S", u"k"), u"") << "a read took the file outside";
            break;
        }
        if (c.dangling) {
            EXPECT_FALSE(std::filesystem::exists(target)) << "a file was made outside the root";
        } else {
            EXPECT_EQ(ReadAll(target), kOutsideText);
            EXPECT_EQ(ModeOf(target), 0600u);
        }
    }
}

// The spooler's writers cannot take their lock through a link planted at it (to a
// private file outside the root, or to none): a printer data write, a form added and
// a job started answer failure, the printer keeps its data, and the file outside
// keeps its bytes, or is not made.
using StoredSpoolerSafety = MachineTest;

TEST_F(StoredSpoolerSafety, SpoolerWritersThatCannotTakeTheirLockWriteNothing) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    const DWORD stored = 7, changed = 8;
    ASSERT_EQ(SetPrinterDataW(printer, u"Probe", REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored),
              DWORD(ERROR_SUCCESS));
    char folder[] = "/tmp/qvex-outside-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string outside = folder, lock = root_ + "/.qvex/spooler/.lock";
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a private file");
        const std::string target = outside + (dangling ? "/made" : "/private");
        if (!dangling) {
            std::ofstream(target, std::ios::binary) << kOutsideText;
            chmod(target.c_str(), 0600);
        }
        std::filesystem::remove(lock);
        ASSERT_EQ(symlink(target.c_str(), lock.c_str()), 0);
        EXPECT_EQ(SetPrinterDataW(printer, u"Probe", REG_DWORD, reinterpret_cast<const BYTE*>(&changed), sizeof changed),
                  DWORD(ERROR_ACCESS_DENIED));
        QvexSetIdentity(true, u"admin");
        std::u16string name = u"Proof";
        FORM_INFO_1W form{FORM_USER, name.data(), SIZEL{300000, 400000}, RECTL{0, 0, 300000, 400000}};
        EXPECT_FALSE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        std::u16string document = u"Probe";
        DOC_INFO_1W doc{document.data(), nullptr, nullptr};
        EXPECT_EQ(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
        DWORD type = 0, value = 0, size = 0;
        EXPECT_EQ(GetPrinterDataW(printer, u"Probe", &type, reinterpret_cast<BYTE*>(&value), sizeof value, &size),
                  DWORD(ERROR_SUCCESS));
        EXPECT_EQ(value, stored);
        if (dangling) EXPECT_FALSE(std::filesystem::exists(target)) << "a file was made outside the root";
        else EXPECT_EQ(ReadAll(target), kOutsideText);
    }
    std::filesystem::remove(lock);
    std::filesystem::remove_all(outside);
}

// Another process swaps the stored file for a link to a file outside the root and
// back while this one writes and reads it: no read answers what the file outside
// holds, and that file is never written.
TEST_F(StoredFileSafety, AStoredFileSwappedForALinkDuringWritesLeadsNowhereElse) {
    const std::string outside = PrivateOutsideFile();
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"mine", kIni));
    const std::string aside = IniHost() + ".aside", link = IniHost() + ".link";
    const int status = AlongsideChild(
        [&] {
            for (int i = 0; i < 1000; ++i) {
                if (rename(IniHost().c_str(), aside.c_str()) != 0) return false;
                if (symlink(outside.c_str(), link.c_str()) != 0 || rename(link.c_str(), IniHost().c_str()) != 0)
                    return false;
                std::this_thread::yield();
                if (rename(aside.c_str(), IniHost().c_str()) != 0) return false;
            }
            return true;
        },
        [&] {
            int readOutside = 0;
            for (int i = 0; i < 1000; ++i) {
                WritePrivateProfileStringW(u"S", u"k", i % 2 ? u"mine" : u"also mine", kIni);
                readOutside += Get(u"S", u"k") == u"outside";
            }
            EXPECT_EQ(readOutside, 0);
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadAll(outside), kOutsideText);
    EXPECT_EQ(ModeOf(outside), 0600u);
}

// The lock folder is removed (a cleaner of temporary files) while this process keeps
// the INI file and its lock file open; then it and another process add keys at
// once: both take the lock made anew, and no key is lost.
TEST_F(StoredFileSafety, ALockFolderRemovedUnderAHolderStaysOneLock) {
    constexpr int kKeys = 200;
    ASSERT_TRUE(WritePrivateProfileStringW(u"Parent", u"Kept", u"1", kIni));
    EXPECT_EQ(Get(u"Parent", u"Kept"), u"1");
    std::filesystem::remove_all(Host(".qvex/locks"));
    const int status = AlongsideChild([] { return AddKeys(u"Child", kKeys); },
                                      [] { EXPECT_TRUE(AddKeys(u"Parent", kKeys)); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lost(u"Parent", kKeys) + Lost(u"Child", kKeys), 0);
    EXPECT_EQ(Get(u"Parent", u"Kept"), u"1");
}

// Two host users write one INI file at once, the first under a narrow umask: the
// lock folder and files take fixed modes every writer can use, both take the same
// lock, and no key is lost.
TEST_F(StoredFileSafety, TwoHostUsersShareOneLock) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as a second host user needs root";
    constexpr int kKeys = 150;
    constexpr uid_t kOther = 65534;
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    const mode_t before = umask(077);
    const BOOL first = WritePrivateProfileStringW(u"Parent", u"Kept", u"1", kIni);
    umask(before);
    ASSERT_TRUE(first);
    ASSERT_EQ(chmod(IniHost().c_str(), 0666), 0);
    EXPECT_EQ(ModeOf(Host(".qvex")), 0755u);
    EXPECT_EQ(ModeOf(Host(".qvex/locks")), 01777u);
    EXPECT_EQ(ModeOf(LockFileOfIni()), 0666u);
    const int status = AlongsideChild(
        [] {
            if (setgid(kOther) != 0 || setuid(kOther) != 0) return false;
            QvexResetProfiles();  // a process of its own: nothing of the parent's kept
            return AddKeys(u"Child", kKeys);
        },
        [] { EXPECT_TRUE(AddKeys(u"Parent", kKeys)); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lost(u"Parent", kKeys) + Lost(u"Child", kKeys), 0);
}

// The machine root is moved aside and restored from a copy while this process
// holds its INI file open: the next write goes to the file at the root's path, and
// the copy moved aside is left as it was.
TEST_F(StoredFileSafety, AWriteAfterTheRootIsRestoredReachesTheRestoredFile) {
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"a", u"1", kIni));
    EXPECT_EQ(Get(u"S", u"a"), u"1");
    const std::string aside = root_ + ".aside";
    ASSERT_EQ(rename(root_.c_str(), aside.c_str()), 0);
    std::filesystem::copy(aside, root_, std::filesystem::copy_options::recursive);
    EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"b", u"2", kIni));
    EXPECT_EQ(Get(u"S", u"b"), u"2");
    EXPECT_EQ(ReadAll(IniHost()), "[S]\r\na=1\r\nb=2\r\n");
    EXPECT_EQ(ReadAll(aside + "/C/Settings/Shared.ini"), "[S]\r\na=1\r\n");
    std::filesystem::remove_all(aside);
}

// Under umask 0 the lock folders are sticky and their files 0666, not open to
// replacement by any user.
TEST_F(StoredFileSafety, UnderUmaskZeroLockFoldersAreStickyAndFilesFixed) {
    const mode_t before = umask(0);
    const BOOL written = WritePrivateProfileStringW(u"S", u"a", u"1", kIni);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"probe");
    const DWORD waited = WaitForSingleObject(mutex, 0);
    umask(before);
    EXPECT_TRUE(written);
    ASSERT_EQ(waited, DWORD(WAIT_OBJECT_0));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_EQ(ModeOf(Host(".qvex")), 0755u);
    EXPECT_EQ(ModeOf(Host(".qvex/locks")), 01777u);
    EXPECT_EQ(ModeOf(LockFileOfIni()), 0666u);
    EXPECT_EQ(ModeOf(Host(".qvex/mutex")), 01777u);
    EXPECT_EQ(ModeOf(Host(".qvex/mutex/probe")), 0666u);
}

// After the clock steps back (the file's time an hour ahead of it), writes stamp
// the present, not a time past the file's.
TEST_F(StoredFileSafety, AfterTheClockStepsBackAWriteStampsNoTimeAhead) {
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"a", u"1", kIni));
    timespec ahead{};
    clock_gettime(CLOCK_REALTIME, &ahead);
    ahead.tv_sec += 3600;
    const timespec times[2] = {ahead, ahead};
    ASSERT_EQ(utimensat(AT_FDCWD, IniHost().c_str(), times, 0), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"a", Digits(i).c_str(), kIni));
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        struct stat info{};
        ASSERT_EQ(stat(IniHost().c_str(), &info), 0);
        // Ahead of the clock by no more than a clock tick.
        EXPECT_LE(info.st_mtim.tv_sec, now.tv_sec + 1) << "write " << i;
        EXPECT_EQ(Get(u"S", u"a"), Digits(i));
    }
}

// The temporary copy a writer killed in a rewrite left is removed by the next
// writer of the file; a copy too young to tell from a live writer's, and other
// files, stay.
TEST_F(StoredFileSafety, AKilledRewritesLeftoverIsRemovedByTheNextWriter) {
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string stem = IniHost() + ".qvextmp" + std::to_string(dead);
    const std::string old = stem + "-0", young = stem + "-1", other = Host("C/Settings/notes.txt");
    for (const std::string& path : {old, young, other}) std::ofstream(path) << "[S]\r\nhalf";
    timespec past{};
    clock_gettime(CLOCK_REALTIME, &past);
    past.tv_sec -= 120;
    const timespec times[2] = {past, past};
    ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"a", u"1", kIni));
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(young));
    EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
