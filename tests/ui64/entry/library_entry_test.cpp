// The printer-interface library as the print system meets it: loading runs only its
// loader entry, the exported DllMain keeps the library state only when a caller
// runs it, and the spooler reaches the document properties, the device
// capabilities and the printer events through the library.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/modules.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/winddiui.h"
#include "platform/wingdi.h"
#include "platform/dialogs.h"
#include "tests/support/machine_fixture.h"
#include "ui64/entry/library_state.h"

namespace {

using LibraryStateProc = BOOL (*)(HINSTANCE, DWORD, LPVOID);
using UpgradeProc = BOOL (*)(DWORD, LPBYTE);

class InterfaceLibrary : public MachineTest {
protected:
    std::u16string LibraryPath() const { return std::u16string(kDriverFilesFolder) + u"\\" + kInterfaceLibraryFile; }
    bool SettingsMutexFileExists() const {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::path(root_) / ".qvex" / "mutex";
        if (!std::filesystem::exists(folder, error)) return false;
        return !std::filesystem::is_empty(folder, error);
    }
};

TEST_F(InterfaceLibrary, LoadingRunsOnlyTheLoaderEntry) {
    InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    RegisterOwnLibraries();
    HMODULE module = LoadLibraryW(LibraryPath().c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_TRUE(QvexThreadLibraryCallsDisabled(module));
    EXPECT_NE(GetProcAddress(module, "DllMain"), nullptr);
    // The loader entry is named to the loader, not exported.
    EXPECT_EQ(GetProcAddress(module, "InterfaceLoaderEntry"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    // No settings code ran: the machine-wide settings mutex was never opened. The
    // core's sections and contexts would show as leaks of this process.
    EXPECT_FALSE(SettingsMutexFileExists());
    EXPECT_FALSE(QvexThreadLibraryCallsDisabled(module));
}

TEST_F(InterfaceLibrary, EntryPointsAnswerThroughTheLoadedLibrary) {
    InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    RegisterOwnLibraries();
    HMODULE module = LoadLibraryW(LibraryPath().c_str());
    ASSERT_NE(module, nullptr);
    auto upgrade = reinterpret_cast<UpgradeProc>(GetProcAddress(module, "DrvUpgradePrinter"));
    ASSERT_NE(upgrade, nullptr);
    SetLastError(0);
    EXPECT_FALSE(upgrade(2, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // A host that ran the library state lets it go before the last FreeLibrary.
    auto state = reinterpret_cast<LibraryStateProc>(GetProcAddress(module, "DllMain"));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state(module, DLL_PROCESS_ATTACH, nullptr));
    EXPECT_TRUE(state(module, DLL_PROCESS_DETACH, nullptr));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(InterfaceLibrary, ExportedDllMainKeepsTheLibraryStateOnlyForAttach) {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(0x180000000);
    struct {
        DWORD reason;
        HINSTANCE kept;
    } cases[] = {{DLL_PROCESS_ATTACH, instance}, {2, instance}, {3, instance}, {DLL_PROCESS_DETACH, instance}};
    for (const auto& c : cases) {
        EXPECT_TRUE(InterfaceLibraryState(instance, c.reason)) << c.reason;
        EXPECT_EQ(GetInterfaceModule(), c.kept) << c.reason;
    }
}

TEST_F(InterfaceLibrary, DocumentPropertiesOfTheSpoolerReachTheLibrary) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
    RegisterOwnLibraries();
    // Without the library file the library cannot be had.
    ASSERT_TRUE(DeleteFileW(LibraryPath().c_str()));
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0), -1);
    ASSERT_TRUE(WriteMachineFile(LibraryPath(), "library stand-in\n"));
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0), 1236);
    std::vector<BYTE> record(1236, 0);
    auto* output = reinterpret_cast<DEVMODEW*>(record.data());
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), output, nullptr, 0), 1236);
    // Without a prompt the printer's settings are merged and copied out, as OK would.
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), output, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(std::memcmp(record.data() + 220, "QVEX", 4), 0);
    EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr), 1236);
}

TEST_F(InterfaceLibrary, PrinterPropertiesOfTheSpoolerReachTheLibrary) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    // Without the library file the spooler has nothing to show.
    ASSERT_TRUE(DeleteFileW(LibraryPath().c_str()));
    EXPECT_FALSE(PrinterProperties(nullptr, printer));
    RegisterOwnLibraries();
    ASSERT_TRUE(WriteMachineFile(LibraryPath(), "library stand-in\n"));
    QvexAnswerSheet(IDCANCEL);
    EXPECT_FALSE(PrinterProperties(nullptr, printer)) << "the sheets were cancelled";
    EXPECT_EQ(QvexModalRunsOf(QvexModalKind::PropertySheet).size(), 1u);
}

TEST_F(InterfaceLibrary, DeviceCapabilitiesOfTheSpoolerReachTheLibrary) {
    ASSERT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna), nullptr);
    std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
    RegisterOwnLibraries();
    ASSERT_TRUE(WriteMachineFile(LibraryPath(), "library stand-in\n"));
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_VERSION, nullptr, nullptr), 0x401);
    WCHAR personality[32] = {};
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, DC_PERSONALITY, personality, nullptr), 1);
    EXPECT_EQ(std::u16string(personality), u"QVEX");
    EXPECT_EQ(DeviceCapabilitiesW(u"No such printer", nullptr, DC_VERSION, nullptr, nullptr), -1);
}

TEST_F(InterfaceLibrary, PrinterEventsOfTheSpoolerReachTheLibraryItKeeps) {
    ASSERT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna), nullptr);
    const std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
    RegisterOwnLibraries();
    EXPECT_FALSE(QvexRaisePrinterEvent(u"No such printer", PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_EQ(GetModuleHandleW(kInterfaceLibraryFile), nullptr);
    // Setting the printer up leaves contexts and model images in the library's
    // process-wide caches, which only its exported DllMain frees.
    EXPECT_TRUE(QvexRaisePrinterEvent(name.c_str(), PRINTER_EVENT_INITIALIZE, 0, 0));
    EXPECT_NE(GetModuleHandleW(kInterfaceLibraryFile), nullptr);
    // Let go of with the document-properties library: whatever the caches still held
    // would show as a leak of this process.
    QvexReleaseDocumentPropertiesLibrary();
    EXPECT_EQ(GetModuleHandleW(kInterfaceLibraryFile), nullptr);
}

}  // namespace
