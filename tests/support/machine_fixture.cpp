// The shared test fixture: a fresh machine root per test and printer installation.

#include "tests/support/machine_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/model/model_image_cache.h"
#include "core/settings/context_cache.h"
#include "core/settings/printer_info.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/spooler.h"

std::string HostPath(const std::u16string& windowsPath) {
    std::string host;
    EXPECT_TRUE(QvexMapPath(windowsPath.c_str(), &host)) << "no machine root for this path";
    return host;
}

void RewriteKeepingWriteTime(const std::u16string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME written{};
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
    {
        std::fstream out(HostPath(path), std::ios::in | std::ios::out | std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

std::string ReadSourceFile(const std::string& relativePath) {
    std::ifstream in(std::string(QVEX_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RegisterOwnLibraries() {
    RegisterOwnLibraries(QVEX_BINARY_DIR);
}

void StorePrinterDefaultRecord(HANDLE printer, std::vector<BYTE> record) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    ASSERT_NE(info, nullptr);
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(info->pPrinterName, &admin, &defaults));
    info->pDevMode = reinterpret_cast<LPDEVMODEW>(record.data());
    EXPECT_TRUE(SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(info), 0));
    GlobalFree(info);
    ClosePrinter(admin);
}

void MachineTest::SetUp() {
    QvexResetPlatform();
    std::filesystem::path machines = std::filesystem::path(QVEX_BINARY_DIR) / "test-machines";
    std::filesystem::create_directories(machines);
    std::string folder = (machines / "machine-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    root_ = folder;
    QvexSetMachineRoot(root_);
}

void MachineTest::TearDown() {
    for (HANDLE printer : printers_) ClosePrinter(printer);
    printers_.clear();
    // Cached contexts and model images belong to this machine; the next test's
    // machine uses the same Windows paths.
    FlushContextCache(1);
    FreeModelImageCache();
    QvexResetPlatform();
    QvexSetMachineRoot("");
    if (!root_.empty()) std::filesystem::remove_all(root_);
}

HANDLE MachineTest::InstallPrinter(LineoModel model, Brand brand, const std::u16string& printerName,
                                   PrinterSetup setup) {
    if (!InstallLineoPrinter(model, brand, printerName, setup)) {
        ADD_FAILURE() << "installing the printer failed with " << GetLastError();
        return nullptr;
    }
    return OpenPrinter(printerName.empty() ? DriverName(model, brand) : printerName);
}

HANDLE MachineTest::OpenPrinter(const std::u16string& printerName) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) return nullptr;
    printers_.push_back(printer);
    return printer;
}
