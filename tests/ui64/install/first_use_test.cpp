// First use and install stamps: which copy is newer by the stamps' time texts, no
// stamp at all without terminal services, a client copy of a newer settings version
// left alone, and a terminal-server user without a profile let through.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings/platform_checks.h"
#include "core/settings/settings_context.h"
#include "core/store/paths.h"
#include "platform/modules.h"
#include "platform/profile.h"
#include "tests/support/persistence_fixture.h"
#include "ui64/base/interface_paths.h"
#include "ui64/install/first_use.h"

namespace {

std::u16string Read(const std::u16string& file, const std::u16string& key) {
    WCHAR text[300] = {};
    GetPrivateProfileStringW(kPrinterSection, key.c_str(), u"<none>", text, 300, file.c_str());
    return text;
}

class FirstUse : public PersistenceTest {
protected:
    // The terminal-server answer lives outside the fixture object, so it is switched off here for
    // the tests that follow, whatever the outcome of this one.
    void TearDown() override {
        UseTerminalServices(false);
        PersistenceTest::TearDown();
    }
    static void UseTerminalServices(bool on) {
        QvexSetTerminalServerQueryAnswer(on ? 1 : 0);
        // The platform checks keep their answers; without this reset they could go on giving the
        // one from before the switch.
        ResetPlatformAnswers();
    }
    // The printer's shared (mode 0) or per-user (mode 1) settings INI.
    std::u16string IniPath(int mode) {
        WCHAR path[MAX_PATH] = {};
        EXPECT_TRUE(BuildUserSettingsIniPath(path, MAX_PATH, mode, printer_, nullptr));
        return path;
    }
    void Put(const std::u16string& file, const std::u16string& key, const std::u16string& value) {
        // Writing an INI value does not create missing folders, and the per-user folder may not
        // exist yet.
        std::filesystem::create_directories(std::filesystem::path(HostPath(file)).parent_path());
        ASSERT_TRUE(WritePrivateProfileStringW(kPrinterSection, key.c_str(), value.c_str(), file.c_str()));
    }
};

TEST_F(FirstUse, NoStampIsWrittenWithoutTerminalServices) {
    // Each target answers 1 although nothing is written: having no terminal services is a normal
    // case, not a failure.
    for (int target : {kStampShared, kStampPerUser, kStampSharedFirst}) {
        EXPECT_EQ(WriteInstallStamp(printer_, 1, target), 1);
        EXPECT_EQ(Read(IniPath(0), u"DrvInstTime"), u"<none>");
        EXPECT_EQ(Read(IniPath(1), u"DrvInstTime"), u"<none>");
    }
}

TEST_F(FirstUse, TheStampsOnATerminalServerSayWhoseCopyIsNewer) {
    UseTerminalServices(true);
    ASSERT_EQ(WriteInstallStamp(printer_, 1, kStampSharedFirst), 1);
    const std::u16string stamp = Read(IniPath(0), u"DrvInstTime");
    // Year, month, day, hour, minute and second as 14 digits, such as 20260301120000. With the
    // fixed width, comparing the texts orders them by time.
    ASSERT_EQ(stamp.size(), 14u);
    // A first install writes the same stamp under both keys; later installs can then be told apart
    // from it.
    EXPECT_EQ(Read(IniPath(0), u"DrvFirstInstTime"), stamp);
    EXPECT_EQ(Read(IniPath(0), u"DrvInstType"), u"1");
    EXPECT_EQ(Read(IniPath(0), u"DrvInstVersion"), kModelRecord.slots[kSlotModelFileVersion].text);

    struct {
        const char* what;
        const char16_t* userTime;  // null: no per-user INI
        const char16_t* sharedFirst;
        const char16_t* sharedTime;
        // Matters only when the user's stamp lies between the two shared ones: 20260201 is after
        // the first install on 20260101 but before the last on 20260301, which gives
        // "reinstalled", or "admin changed" with this flag.
        bool adminChange;
        int kind;
    } cases[] = {
        {"no per-user copy", nullptr, u"20260101000000", u"20260101000000", false, kFirstUseNew},
        {"same stamp", u"20260301120000", u"20260101000000", u"20260301120000", false, kFirstUseCurrent},
        {"older than the first install", u"20251231235959", u"20260101000000", u"20260101000000", false, kFirstUseNew},
        {"user stamp missing", u"", u"20260101000000", u"20260101000000", false, kFirstUseNew},
        {"installed again later", u"20260201000000", u"20260101000000", u"20260301000000", false,
         kFirstUseReinstalled},
        {"installed again by the administrator", u"20260201000000", u"20260101000000", u"20260301000000", true,
         kFirstUseAdminChanged},
    };
    for (const auto& c : cases) {
        // Clears the stamp of the row before, so that the row with a null time really has no
        // per-user file.
        std::filesystem::remove(HostPath(IniPath(1)));
        if (c.userTime != nullptr) Put(IniPath(1), u"DrvInstTime", c.userTime);
        Put(IniPath(0), u"DrvFirstInstTime", c.sharedFirst);
        Put(IniPath(0), u"DrvInstTime", c.sharedTime);
        const DWORD admin = c.adminChange ? 1 : 0;
        // Written in every row, 0 included, so that a 1 can't carry over into a later row.
        SetPrinterDataW(printer_, u"AdminChange", REG_DWORD, reinterpret_cast<const BYTE*>(&admin), sizeof admin);
        // Starts at a value no row expects, so a call that succeeds without setting the kind is
        // noticed.
        int kind = -1;
        EXPECT_EQ(GetFirstUseKind(printer_, &kind), 1) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
    }
}

TEST_F(FirstUse, AClientCopyOfANewerSettingsVersionIsLeftAloneWhenTheDriverVersionMatches) {
    const std::u16string ini = u"C:\\_qvex\\client.ini";
    Put(ini, u"QstVersion", u"350");
    // Takes the driver's own version text, so the two sides match whatever the model record says.
    Put(ini, u"DrvInstVersion", kModelRecord.slots[kSlotModelFileVersion].text);
    const std::string before = FileText(ini);
    EXPECT_TRUE(UpdateClientSharedIni(printer_, ini.c_str(), kPrinterSection));
    // The whole text is compared, so a single added or changed key would fail the test.
    EXPECT_EQ(FileText(ini), before);
}

TEST_F(FirstUse, ATerminalServerUserWithoutAProfileIsLetThrough) {
    UseTerminalServices(true);
    // Without this library the user's profile folder can't be found. The check must still answer
    // 1, or such a user could not use the printer.
    std::filesystem::remove(HostPath(u"C:\\Windows\\System32\\USERENV.dll"));
    EXPECT_EQ(RunFirstUseCheck(printer_, 1, nullptr), 1);
    EXPECT_EQ(CheckFirstUseOfPrinter(printer_), 1);
}

}  // namespace
