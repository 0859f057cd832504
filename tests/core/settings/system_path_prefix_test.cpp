// Configured paths with a system prefix become paths on this machine.

#include <string>

#include "core/settings/system_path_prefix.h"
#include "tests/support/machine_fixture.h"

namespace {

using SystemPathPrefix = MachineTest;

TEST_F(SystemPathPrefix, PrefixesExpandAndOtherPathsFail) {
    // The answer is 1 for a path that already has a drive, the drive letter after an expansion and
    // 0 otherwise. A 0 leaves an unknown path as it was but empties one that did not fit.
    struct { std::u16string in; int capacity; int answer; std::u16string out; } cases[] = {
        {u"D:\\info.ini", 260, 1, u"D:\\info.ini"},
        {u"%SystemRoot%\\info.ini", 260, u'C', u"C:\\Windows\\\\info.ini"},
        {u"%SYSTEMROOT%info.ini", 260, u'C', u"C:\\Windows\\info.ini"},
        {u"%SYSTEMDRIVE%data\\info.ini", 260, u'C', u"C:\\data\\info.ini"},
        {u"%SYSTEMROOT%info.ini", 15, 0, u""},  // does not fit: emptied
        {u"info.ini", 260, 0, u"info.ini"},
        {u"%WINDIR%\\info.ini", 260, 0, u"%WINDIR%\\info.ini"},
    };
    for (auto& c : cases) {
        // The path is expanded in place. The array is larger than any capacity passed and zeroed,
        // so the copied text is terminated.
        WCHAR path[520] = {};
        std::copy(c.in.begin(), c.in.end(), path);
        EXPECT_EQ(ExpandSystemPathPrefix(path, c.capacity, nullptr), c.answer) << std::string(c.in.begin(), c.in.end());
        EXPECT_EQ(std::u16string(path), c.out) << std::string(c.in.begin(), c.in.end());
    }
}

// The file-path form keeps the rest as written behind the drive root ("C:\\x"); a
// folder setting is stored as "C:\x", and the drive-only form leaves "%SYSTEMROOT%".
TEST_F(SystemPathPrefix, FormsExpandTheirPrefixes) {
    using F = SystemPrefixForm;
    // The capacity counts the terminator: "C:\data" has 7 characters, so 8 is enough and 7 fails.
    // The file-path form at 15 fails because its result would need 17.
    struct { std::u16string in; F form; int capacity; int answer; std::u16string out; } cases[] = {
        {u"%SYSTEMDRIVE%\\data", F::kFilePath, 260, kSystemPrefixExpanded, u"C:\\\\data"},
        {u"%SystemDrive%\\data", F::kFolderSetting, 260, kSystemPrefixExpanded, u"C:\\data"},
        {u"%systemdrive%\\data", F::kFolderSettingDriveOnly, 260, kSystemPrefixExpanded, u"C:\\data"},
        {u"%SYSTEMROOT%\\data", F::kFolderSetting, 260, kSystemPrefixExpanded, u"C:\\Windows\\data"},
        {u"%SYSTEMROOT%\\data", F::kFolderSettingDriveOnly, 260, kSystemPrefixAbsent, u"-"},
        {u"D:\\data", F::kFolderSetting, 260, kSystemPrefixAbsent, u"-"},
        {u"%SYSTEMDRIVE%\\data", F::kFolderSetting, 8, kSystemPrefixExpanded, u"C:\\data"},  // exactly fits
        {u"%SYSTEMDRIVE%\\data", F::kFolderSetting, 7, kSystemPrefixFailed, u""},
        {u"%SYSTEMROOT%\\data", F::kFilePath, 15, kSystemPrefixFailed, u""},
    };
    for (auto& c : cases) {
        // The dash marks an untouched output: it must survive when the prefix is absent, while a
        // failed expansion replaces it with an empty string.
        WCHAR out[260] = {u'-'};
        EXPECT_EQ(ExpandSystemPrefix(c.in.c_str(), out, c.capacity, c.form), c.answer)
            << std::string(c.in.begin(), c.in.end());
        EXPECT_EQ(std::u16string(out), c.out) << std::string(c.in.begin(), c.in.end());
    }
}

}  // namespace
