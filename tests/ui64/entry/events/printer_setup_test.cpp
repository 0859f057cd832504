// Printer setup through the spooler stand-in's install and the setup kinds directly:
// the stored state a new local printer is left with, the default record of the batch
// kind, which steps an upgrade and a connection's first use leave out, the model
// database of a connection, and a package step that fails for want of memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/feature_modules.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/ini_files.h"
#include "core/store/paths.h"
#include "core/store/registry_data.h"
#include "platform/file_security.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"
#include "tests/support/module_recorder.h"
#include "tests/support/setup_service_doubles.h"
#include "ui64/install/batch_install.h"
#include "ui64/install/package_files.h"
#include "ui64/install/printer_keys.h"
#include "ui64/install/printer_setup.h"
#include "ui64/sync/server_sync.h"

namespace {

using Names = std::vector<std::string>;

constexpr char16_t kSetupPrinter[] = u"Setup 520";
// The fixture's printer.
constexpr char16_t kInstalled[] = u"VORNA Lineo 520 QVEX";

class PrinterSetupTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (HasFatalFailure()) return;
        gRecorder = ModuleRecorder{};
        // The spooler stand-in raises the printer events in the built library.
        RegisterOwnLibraries();
    }
    void TearDown() override {
        // The recording table comes out before the base teardown, so nothing done there is
        // answered by a callback a test left in gRecorder.
        QvexUseFeatureModuleTable(nullptr, 0);
        gRecorder = ModuleRecorder{};
        ContextTest::TearDown();
    }
    static std::vector<BYTE> DataOf(HANDLE printer, const std::u16string& name) {
        DWORD needed = 0, type = 0;
        // The first call has no buffer and serves to learn the size. Only "not found" ends the
        // search, because the expected result for an existing value is an error saying that more
        // room is needed. An empty vector can therefore mean a missing value or one of zero
        // length.
        if (GetPrinterDataW(printer, name.c_str(), &type, nullptr, 0, &needed) == ERROR_FILE_NOT_FOUND) return {};
        std::vector<BYTE> bytes(needed);
        GetPrinterDataW(printer, name.c_str(), &type, bytes.data(), needed, &needed);
        return bytes;
    }
    static std::u16string TextOf(HANDLE printer, const std::u16string& name) {
        std::vector<BYTE> bytes = DataOf(printer, name);
        // Fewer than two bytes cannot hold one UTF-16 character. Longer data is read up to its
        // terminating null, so this suits values stored as text only.
        return bytes.size() < 2 ? u"<none>" : std::u16string(reinterpret_cast<const char16_t*>(bytes.data()));
    }
    static std::u16string Read(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
        WCHAR text[300] = {};
        // An entry that exists but is empty comes back as an empty string, apart from the missing
        // one. The buffer holds 299 characters and the terminator, and longer text is cut.
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", text, 300, file.c_str());
        return text;
    }
    // The installed printer's shared user settings INI.
    std::u16string UserIni() {
        // The path is known only to a context, so one is built for the question and destroyed
        // again. The path is copied into a string first, and stays empty if no context could be
        // made.
        SettingsContext* ctx = Create();
        std::u16string path = ctx != nullptr ? GetUserIniPath(ctx) : u"";
        if (ctx != nullptr) DisposeSettingsContext(ctx, kReleaseDestroy);
        return path;
    }
    // The calls of the services `of`, in order.
    static Names Seen(const SetupServiceDoubles& doubles, const Names& of) {
        Names names;
        // Calls to services not named in `of` are ignored. Naming a service there but not in the
        // expected list is how a test demands that it was not called.
        for (const auto& call : doubles.Calls())
            if (std::find(of.begin(), of.end(), call.name) != of.end()) names.push_back(call.name);
        return names;
    }
};

// True when the owner of `path` is the Administrators alias (S-1-5-32-544).
bool OwnedByAdministrators(const std::u16string& path) {
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
    // The first call fails by design and reports the size needed. A size still at 0 means that the
    // descriptor could not be read at all, for example because the path does not exist.
    if (needed == 0) return false;
    std::vector<BYTE> bytes(needed);
    if (!GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, bytes.data(), needed, &needed)) return false;
    SECURITY_DESCRIPTOR_RELATIVE header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // In a self-relative descriptor Owner is a byte offset from the start of the buffer, not a
    // pointer, and 0 stands for no owner.
    const BYTE* sid = bytes.data() + header.Owner;
    DWORD alias = 0;
    // Byte 1 of a SID counts its sub-authorities, bytes 2 to 7 hold the authority with the highest
    // byte first, and the sub-authorities follow as four-byte numbers from byte 8. For
    // S-1-5-32-544 that gives a count of 2, a 5 in byte 7 and 544 at byte 12.
    if (header.Owner == 0 || sid[1] != 2 || sid[7] != 5) return false;
    std::memcpy(&alias, sid + 12, 4);
    return alias == 544;
}

TEST_F(PrinterSetupTest, InstallingALocalPrinterLeavesItsStoredState) {
    // A section left behind by an earlier printer of the same name.
    ASSERT_TRUE(WriteMachineFile(u"C:\\_qvex\\ZQ00C171.ini", "[Setup 520]\r\nBidiTray=1\r\n"));
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna, kSetupPrinter, PrinterSetup::Initialise);
    ASSERT_NE(printer, nullptr);

    EXPECT_TRUE(OwnedByAdministrators(u"C:\\_qvex"));
    EXPECT_EQ(TextOf(printer, u"QVEXPrinterName"), kSetupPrinter);
    EXPECT_EQ(TextOf(printer, u"DriverName"), DriverName(LineoModel::Lineo520, Brand::Vorna));
    EXPECT_EQ(TextOf(printer, u"HelpFileName"), u"QVEX_US.CHM");
    EXPECT_NE(TextOf(printer, u"LogFileName"), u"<none>");
    for (const char16_t* bidi : {u"BidiFlag", u"BidiExFlag", u"BidiFunc"}) {
        std::vector<BYTE> value = DataOf(printer, bidi);
        // Needed because the loop below would pass without checking anything if the value were
        // missing. The message takes eight characters, which cuts "BidiExFlag" to "BidiExFl".
        ASSERT_FALSE(value.empty()) << std::string(bidi, bidi + 8);
        for (BYTE b : value) EXPECT_EQ(b, 0);
    }
    // The print log's machine-wide defaults.
    WCHAR folder[MAX_PATH] = {};
    // Checks that the value can be read, not which folder it names.
    EXPECT_EQ(ReadMachineRegistryValue(u"Software\\Vorna\\PrintLog", u"LogFileDirectory", folder, sizeof folder), 1);
    // The model is filed in the model database with its data library.
    EXPECT_EQ(Read(u"C:\\Windows\\System32\\vrndb.ini", u"Lineo 520", u"ResDll"),
              kModelRecord.slots[kSlotDataLibraryName].text);
    // The install has to clear the section planted at the start, or the new printer would inherit
    // the BidiTray setting of its predecessor.
    EXPECT_EQ(Read(u"C:\\_qvex\\ZQ00C171.ini", kSetupPrinter, u"BidiTray"), u"<none>");
}

TEST_F(PrinterSetupTest, TheBatchKindReturnsTheDefaultKindsRecord) {
    const UINT size = GetDevmodeTotalSize();
    // The fills differ in every bit, so a byte that either kind leaves unwritten makes the
    // comparison fail, even if both leave out the same one.
    std::vector<BYTE> defaults(size, 0xAA), batch(size, 0x55);
    ASSERT_EQ(SetUpPrinter(printer_, reinterpret_cast<DEVMODEW*>(defaults.data()), 0), 1);
    ASSERT_EQ(SetUpPrinter(printer_, reinterpret_cast<DEVMODEW*>(batch.data()), 5), 1);
    EXPECT_EQ(defaults, batch);
    EXPECT_NE(defaults, std::vector<BYTE>(size, 0xAA));
}

TEST_F(PrinterSetupTest, AnUpgradeAndAConnectionsFirstUseLeaveOutTheirSteps) {
    // Kind 2 runs the steps listed here in full. Kind 6 runs the batch install in its upgrade
    // form, and leaves out the log settings, the server registration and the version entry. Kind 7
    // leaves out only the clearing of the server registration.
    struct {
        int kind;
        Names steps;
        bool installVersion;
    } cases[] = {
        {2, {"RunBatchInstall", "WriteLogSettings", "ClearServerRegistration"}, true},
        {6, {"RunBatchInstall(upgrade)"}, false},
        {7, {"RunBatchInstall", "WriteLogSettings"}, true},
    };
    // Fetched before any doubles exist, so the context built for it adds no calls to a case's
    // record.
    const std::u16string ini = UserIni();
    for (const auto& c : cases) {
        // A null text deletes the entry, so a version written for one kind cannot be taken for the
        // work of the next.
        WritePrivateProfileStringW(kInstalled, u"DrvInstVersion", nullptr, ini.c_str());
        SetupServiceDoubles doubles;
        doubles.Answer("PrepareBatchInstall", 1);
        doubles.Answer("RunBatchInstall", 1);
        doubles.Answer("RunBatchInstall(upgrade)", 1);
        doubles.Answer("GetServerServiceConnectionState", 1);
        doubles.Answer("ClearServerRegistration", 1);
        doubles.Watch("WriteLogSettings");
        ASSERT_EQ(SetUpPrinter(printer_, nullptr, c.kind), 1);
        // SyncWithPrintServer is in the filter but in none of the expected lists, so a recorded
        // call to it fails the case.
        const Names seen = Seen(doubles, {"RunBatchInstall", "RunBatchInstall(upgrade)", "WriteLogSettings",
                                          "ClearServerRegistration", "SyncWithPrintServer"});
        EXPECT_EQ(seen, c.steps) << "kind " << c.kind;
        EXPECT_EQ(Read(ini, kInstalled, u"DrvInstVersion") != u"<none>", c.installVersion) << "kind " << c.kind;
    }
}

TEST_F(PrinterSetupTest, AConnectionRegistersItsModelOnlyWhenAModuleAsks) {
    QvexUseFeatureModuleTable(kRecordingTable, kFeatureModuleCount);
    for (bool asked : {false, true}) {
        gRecorder = ModuleRecorder{};
        // Captures `asked` by value because the callback is stored in a global. The recorder adds
        // a call to its list before it runs the callback, so calls.back() is the event being
        // answered, and writing to its record hands the answer back to the setup.
        gRecorder.onEvent = [asked](SettingsContext*, int row, DWORD event) {
            // One module answers: the record's second word becomes 1.
            if (asked && row == 3 && event == 49) static_cast<ULONGLONG*>(gRecorder.calls.back().record)[1] = 1;
        };
        SetupServiceDoubles doubles;
        doubles.Watch("RegisterModelInDatabase");
        ASSERT_EQ(SetUpPrinter(printer_, nullptr, 2), 1);
        // The event goes out in both rounds, so a missing registration in the first is due to the
        // unanswered record and not to an event that was never sent.
        EXPECT_GT(gRecorder.Count(true, 49), 0) << asked;
        EXPECT_EQ(doubles.Find("RegisterModelInDatabase") != nullptr, asked);
    }
}

TEST_F(PrinterSetupTest, APackageStepWithoutMemorySkipsItsSubStepsButNotTheLaterSteps) {
    QvexUseFeatureModuleTable(kRecordingTable, kFeatureModuleCount);
    SetupServiceDoubles doubles;
    // The answer 0 stands in for the package step that ran out of memory.
    doubles.Answer("InstallPackageFiles", 0);
    for (const char* name : {"PrepareBatchInstall", "RegisterModelInDatabase", "RepairUserLists", "WriteLogSettings"})
        doubles.Watch(name);
    // Removed first, so that finding the value at the end proves this run wrote it.
    DeletePrinterDataW(printer_, u"BidiFlag");
    ASSERT_EQ(SetUpPrinter(printer_, nullptr, 1), 1);
    // PrepareBatchInstall and RegisterModelInDatabase are watched but not expected: they belong to
    // the package step and fall away with it. The repair of the user lists and the log settings
    // still follow, and the setup as a whole returns 1.
    EXPECT_EQ(Seen(doubles, {"InstallPackageFiles", "PrepareBatchInstall", "RegisterModelInDatabase",
                             "RepairUserLists", "WriteLogSettings"}),
              (Names{"InstallPackageFiles", "RepairUserLists", "WriteLogSettings"}));
    // The modules still receive event 48 although the package step failed.
    EXPECT_GT(gRecorder.Count(true, 48), 0);
    EXPECT_FALSE(DataOf(printer_, u"BidiFlag").empty());
}

}  // namespace
