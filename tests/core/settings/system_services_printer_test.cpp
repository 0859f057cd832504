// The core's system services on an installed printer: printer information, the
// remote and attribute tests, the terminal-services and administrator answers and
// the global settings mutex.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "core/settings/core_locks.h"
#include "core/settings/platform_checks.h"
#include "core/settings/printer_info.h"
#include "core/settings/settings_context.h"
#include "core/store/paths.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "tests/support/machine_fixture.h"

namespace {

// A context shell holding just the working record the system services read.
struct ContextShell {
    // The shell owns the record and the context only points to it, so the shell must outlive each
    // use of its context.
    std::unique_ptr<WorkingRecord> working = std::make_unique<WorkingRecord>();
    SettingsContext ctx{};
    explicit ContextShell(HANDLE printer) {
        ctx.printer = printer;
        ctx.working = working.get();
        // With both switches at 1 the services really take the mutex and check the identity; a
        // test sets one to 0 to have that step skipped.
        working->mutexSwitch = 1;
        working->administratorSwitch = 1;
    }
};

class SystemServices : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();  // the settings mutex handle of an earlier machine is gone
    }
    void TearDown() override {
        // Teardown reverses the setup: the core detaches while the machine it attached to still
        // exists.
        CoreProcessDetach();
        MachineTest::TearDown();
    }
};

TEST_F(SystemServices, PrinterInformationComesInBlocksOfTheNeededSize) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::u16string(info->pDriverName), u"VORNA Lineo 520 QVEX");
    // The block belongs to the caller and is released with GlobalFree, which also ends the life of
    // the strings read through it.
    GlobalFree(info);
    auto* driver = static_cast<DRIVER_INFO_3W*>(AllocPrinterDriverInfo(printer, 3));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(std::u16string(driver->pDataFile), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QVL520.QPD");
    GlobalFree(driver);

    WCHAR folder[MAX_PATH];
    EXPECT_EQ(std::u16string(GetDriverDirectoryOfPrinter(folder, MAX_PATH, printer)),
              u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");
    // Without a printer the folder query falls back to a fixed-looking default under w32x86,
    // whereas the information query below gives null.
    EXPECT_EQ(std::u16string(GetDriverDirectoryOfPrinter(folder, MAX_PATH, nullptr)),
              u"C:\\Windows\\system32\\spool\\drivers\\w32x86\\2\\");
    EXPECT_EQ(AllocPrinterInfo(nullptr, 2), nullptr);
}

TEST_F(SystemServices, PrinterInformationIsCachedOnceInTheWorkingRecord) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo410, Brand::Qax, u"Office");
    ContextShell shell(printer);
    // The first question fills the cache. A stored 2 stands for the answer "not remote", which
    // keeps it apart from the zero of a fresh record.
    EXPECT_EQ(IsRemotePrinter(&shell.ctx), 0);
    EXPECT_EQ(shell.working->printerInfo.remote, 2u);
    EXPECT_EQ(IsBidiEnabled(&shell.ctx), 0u);
    EXPECT_EQ(shell.working->printerInfo.attributesKnown, 1u);

    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    ASSERT_NE(info, nullptr);
    std::u16string server = u"\\\\server";
    // The block is altered to contradict the cache: a server name and the bidirectional attribute.
    // If either were taken over, the checks of remote and IsBidiEnabled below would change. The
    // server string must live until the caching call is done.
    info->pServerName = server.data();
    info->Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    CachePrinterInfo2(info, &shell.ctx);  // names fill in; what is known stays
    EXPECT_EQ(std::u16string(shell.working->printerName), u"Office");
    EXPECT_EQ(std::u16string(shell.working->driverName), u"QAX Lineo 410 QVEX");
    EXPECT_EQ(shell.working->printerInfo.remote, 2u);
    EXPECT_EQ(IsBidiEnabled(&shell.ctx), 0u);
    GlobalFree(info);
}

TEST_F(SystemServices, RemoteTestFailsClosedWhenTheSpoolerCannotAnswer) {
    InstallPrinter(LineoModel::Lineo630, Brand::Bosket);
    ContextShell shell(nullptr);  // no printer handle: the spooler answers nothing
    EXPECT_EQ(IsRemotePrinter(&shell.ctx), 0);
    EXPECT_EQ(shell.working->printerInfo.remote, 2u);
    // With every mask bit set, an answer of 0 means that no attribute is reported at all. Unlike
    // the remote answer, the failed query is not recorded as known.
    EXPECT_EQ(TestPrinterAttributes(0xFFFFFFFF, &shell.ctx), 0u);
    EXPECT_EQ(shell.working->printerInfo.attributesKnown, 0u);
}

TEST_F(SystemServices, TerminalServicesFollowTheDriversQueryLibrary) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    QvexSetTerminalServerQueryAnswer(1);
    EXPECT_EQ(IsTerminalServicesPrinter(printer), 1);
    // The same printer handle now gets a different answer, so the earlier 1 was not kept.
    QvexSetTerminalServerQueryAnswer(0);
    EXPECT_EQ(IsTerminalServicesPrinter(printer), 0);
    // The answer goes back to 1 first, so the 0 after the removal can come only from the missing
    // library.
    QvexSetTerminalServerQueryAnswer(1);
    std::filesystem::remove(HostPath(std::u16string(kDriverFilesFolder) + u"\\ZQ00C150.dll"));
    EXPECT_EQ(IsTerminalServicesPrinter(printer), 0);  // missing library: no
}

TEST_F(SystemServices, AdministratorAnswerFollowsTheIdentityUnlessTheContextSkipsIt) {
    QvexSetIdentity(true, u"admin");
    EXPECT_EQ(CheckAdministratorAccess(), 1);
    EXPECT_EQ(HasAdminRights(nullptr), 1);
    QvexSetIdentity(false, u"user");
    EXPECT_EQ(CheckAdministratorAccess(), 0);
    ContextShell shell(nullptr);
    EXPECT_EQ(HasAdminRights(&shell.ctx), 0);
    // The identity is still the ordinary user, so the 1 below comes from the switch: a skipped
    // check counts as having the rights.
    shell.working->administratorSwitch = 0;  // created with build-level bit 0x200
    EXPECT_EQ(HasAdminRights(&shell.ctx), 1);
}

// True when another thread can take the settings mutex within 50 ms.
bool AnotherThreadTakesTheSettingsMutex() {
    bool gotIt = false;
    // A mutex belongs to a thread, and its owner may take it again without waiting, so the probe
    // needs a thread of its own. Joining before the return makes reading gotIt free of a race.
    std::thread other([&] {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kSettingsMutexName);
        if (mutex == nullptr) return;
        gotIt = WaitForSingleObject(mutex, 50) != WAIT_TIMEOUT;
        // The probing thread must release the mutex itself, before it ends, because ownership
        // cannot be handed to another thread.
        if (gotIt) ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    other.join();
    return gotIt;
}

TEST_F(SystemServices, SettingsMutexNestsInOneThreadAndExcludesOthers) {
    // Two acquisitions and one release leave a count of one, so the probe must time out; the last
    // release brings the count to zero.
    AcquireSettingsMutex(nullptr);
    AcquireSettingsMutex(nullptr);
    ReleaseSettingsMutex(nullptr);
    EXPECT_FALSE(AnotherThreadTakesTheSettingsMutex());  // still held once
    ReleaseSettingsMutex(nullptr);
}

TEST_F(SystemServices, ContextWithoutTheMutexSwitchNeverWaitsOrReleases) {
    ContextShell shell(nullptr);
    shell.working->mutexSwitch = 0;  // created with build-level bit 0x100
    // This thread takes the mutex first, so a context that did wait would be stuck until the
    // release further down.
    AcquireSettingsMutex(nullptr);
    std::promise<void> passed;
    std::future<void> returned = passed.get_future();
    std::thread other([&] {
        AcquireSettingsMutex(&shell.ctx);  // returns at once although another thread holds it
        passed.set_value();
        ReleaseSettingsMutex(&shell.ctx);  // and releases nothing
    });
    // The time limit turns a wrong wait into a failed check instead of a test that hangs.
    const bool atOnce = returned.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(atOnce) << "the context without the switch waited for the mutex";
    // If the other thread is stuck, joining it here would deadlock, since this thread still holds
    // the mutex. In that case the join comes after the release.
    if (atOnce) other.join();
    // This thread still holds the mutex: another thread cannot take it.
    EXPECT_FALSE(AnotherThreadTakesTheSettingsMutex());
    ReleaseSettingsMutex(nullptr);
    if (!atOnce) other.join();
}

TEST_F(SystemServices, SettingsMutexExcludesAnotherProcess) {
    // The two processes share no variables after the fork, so directories serve as their signals.
    std::filesystem::path held = root_ + "/held", released = root_ + "/released";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CoreProcessAttach();
        AcquireSettingsMutex(nullptr);
        std::filesystem::create_directories(held);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The signal is made before the mutex is released. A parent that truly waited must
        // therefore find it; one that got in early, during the 300 ms sleep, would not.
        std::filesystem::create_directories(released);
        ReleaseSettingsMutex(nullptr);
        // Leaves at once, so the child does not go on to run the test program's remaining tests
        // and cleanup.
        _exit(0);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The parent must not compete for the mutex until the child has it; the deadline keeps a
    // failed child from blocking the test for good.
    while (!std::filesystem::exists(held) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(held));
    AcquireSettingsMutex(nullptr);
    EXPECT_TRUE(std::filesystem::exists(released));  // we got it only after the child let go
    ReleaseSettingsMutex(nullptr);
    int status = 0;
    // Collects the child and its exit status, so a crash in the child fails the test too.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SystemServices, DriverLibrariesRunTheCoreEntryOnLoadAndUnload) {
    InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    RegisterOwnLibraries();
    // The printer-interface library has a loader entry of its own instead (tests/ui64).
    for (const char16_t* name : {kGraphicsLibraryFile, kApiLibraryFile}) {
        // On Windows a DllMain that refuses the attach makes LoadLibraryW fail, so a non-null
        // module also shows that the entry accepted the load.
        HMODULE module = LoadLibraryW((std::u16string(kDriverFilesFolder) + u"\\" + name).c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        EXPECT_NE(GetProcAddress(module, "DllMain"), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
}

}  // namespace
