// Kept copies of stored files (INI files, registry hives, folder listings) on a
// file system whose times keep whole seconds only: a change made by another writer
// within the same second, at the same size, is seen, and no write is applied to a
// copy it made stale.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/host_files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

class WholeSecondStamps : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        QvexUseWholeSecondStamps(true);
        std::filesystem::create_directories(Host("C/Data"));
    }
    void TearDown() override {
        QvexUseWholeSecondStamps(false);
        MachineRootTest::TearDown();
    }
    // Waits for the start of a second and then past the clock tick of a look, so a
    // kept copy made now and a change made right after share their whole second.
    static void StartOfASecond() {
        timespec now{};
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            clock_gettime(CLOCK_REALTIME, &now);
        } while (now.tv_nsec > 300000000 || now.tv_nsec < 50000000);
    }
    // Replaces the first `from` in host file `relative` with `to` (as long) in place,
    // as another writer would, behind the stand-in's back.
    void ChangeInPlace(const std::string& relative, const std::string& from, const std::string& to) const {
        std::fstream file(Host(relative), std::ios::in | std::ios::out | std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        const size_t at = text.str().find(from);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(from.size(), to.size());
        file.seekp(std::streamoff(at));
        file.write(to.data(), std::streamsize(to.size()));
    }
    static std::u16string IniValue(LPCWSTR key) {
        WCHAR buffer[64];
        DWORD n = GetPrivateProfileStringW(u"S", key, u"", buffer, 64, u"C:\\Data\\kept.ini");
        return std::u16string(buffer, n);
    }
    static std::u16string RegistryValue(LPCWSTR name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<none>";
        WCHAR buffer[64] = {};
        DWORD type = 0, size = sizeof buffer - sizeof(WCHAR);
        const LONG read = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        return read == ERROR_SUCCESS ? std::u16string(buffer) : u"<none>";
    }
    static LONG SetRegistryValue(LPCWSTR name, const std::u16string& text) {
        HKEY key = nullptr;
        LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr);
        if (result != ERROR_SUCCESS) return result;
        result = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                DWORD((text.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
        return result;
    }
};

TEST_F(WholeSecondStamps, AnIniChangeInTheSameSecondIsSeenAndNotWrittenOver) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        StartOfASecond();
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"aaaa", u"C:\\Data\\kept.ini"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(IniValue(u"k"), u"aaaa");
        ChangeInPlace("C/Data/kept.ini", "aaaa", "bbbb");
        EXPECT_EQ(IniValue(u"k"), u"bbbb");
        ChangeInPlace("C/Data/kept.ini", "bbbb", "cccc");
        ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"n", u"1", u"C:\\Data\\kept.ini"));
        QvexResetProfiles();
        EXPECT_EQ(IniValue(u"k"), u"cccc");
        EXPECT_EQ(IniValue(u"n"), u"1");
    }
}

TEST_F(WholeSecondStamps, AHiveChangeOfAnotherProcessInTheSameSecondIsSeenAndNotWrittenOver) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        StartOfASecond();
        ASSERT_EQ(SetRegistryValue(u"V", u"aaaa"), ERROR_SUCCESS);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(RegistryValue(u"V"), u"aaaa");
        // Two writes of another process: the second file may take the first one's
        // number again (the file systems that keep whole seconds reuse them).
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(SetRegistryValue(u"V", u"bbbb") == ERROR_SUCCESS && SetRegistryValue(u"V", u"cccc") == ERROR_SUCCESS ? 0 : 1);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(RegistryValue(u"V"), u"cccc");
        ASSERT_EQ(SetRegistryValue(u"W", u"1"), ERROR_SUCCESS);
        QvexResetPlatform();
        EXPECT_EQ(RegistryValue(u"V"), u"cccc");
        EXPECT_EQ(RegistryValue(u"W"), u"1");
    }
}

TEST_F(WholeSecondStamps, AFileAddedToAFolderInTheSameSecondIsFound) {
    std::ofstream(Host("C/Data/one.txt")) << "1";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string name = "new" + std::to_string(round) + ".txt";
        const std::u16string upper = u"C:\\Data\\NEW" + std::u16string(1, char16_t(u'0' + round)) + u".TXT";
        StartOfASecond();
        EXPECT_EQ(GetFileAttributesW(u"C:\\Data\\ONE.TXT"), DWORD(FILE_ATTRIBUTE_NORMAL));
        EXPECT_EQ(GetFileAttributesW(upper.c_str()), INVALID_FILE_ATTRIBUTES);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(GetFileAttributesW(upper.c_str()), INVALID_FILE_ATTRIBUTES);
        std::ofstream(Host("C/Data/" + name)) << "x";
        EXPECT_EQ(GetFileAttributesW(upper.c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));
    }
}

}  // namespace
