// The shared test fixture: a fresh machine root per test and printer installation.

#include "tests/support/machine_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/machine.h"
#include "platform/modules.h"
#include "platform/spooler.h"

namespace {

// The brands as driver names spell them, in the order of the driver's name list.
const char16_t* BrandInName(Brand brand) {
    static const char16_t* const names[] = {u"VORNA", u"PELTO", u"MIRANDELL", u"BOSKET",
                                            u"QAX",   u"KOLVANE", u"HALVESTOR"};
    static_assert(std::size(names) == 7);
    return names[static_cast<int>(brand)];
}

std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string InDriverFolder(const std::u16string& file) {
    return std::u16string(kDriverFilesFolder) + u"\\" + file;
}

// The model description written here for `model`, or a stand-in that only
// carries the version the driver expects.
std::string ModelDescriptionText(LineoModel model) {
    std::string fixture = std::string(QVEX_SOURCE_DIR) + "/tests/fixtures/models/QVL" +
                          std::to_string(static_cast<int>(model)) + ".QPD";
    std::ifstream in(fixture, std::ios::binary);
    if (!in) return "*FileVersion: \"7.99\"\n";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const char16_t* const kDependentFiles[] = {u"ZQ00C150.dll", u"QVEXEXC.DLL"};

}  // namespace

const char16_t kDriverFilesFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

std::u16string DriverName(LineoModel model, Brand brand) {
    return std::u16string(BrandInName(brand)) + u" Lineo " + Ascii(std::to_string(static_cast<int>(model))) +
           u" QVEX";
}

std::u16string ModelDescriptionFile(LineoModel model) {
    return u"QVL" + Ascii(std::to_string(static_cast<int>(model))) + u".QPD";
}

std::string HostPath(const std::u16string& windowsPath) {
    std::string host;
    EXPECT_TRUE(QvexMapPath(windowsPath.c_str(), &host)) << "no machine root for this path";
    return host;
}

void WriteMachineFile(const std::u16string& windowsPath, const std::string& bytes) {
    std::filesystem::path host = HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
}

void PutDriverFiles(LineoModel model) {
    for (const char16_t* library : {u"QVEXGR.DLL", u"QVEXUI.DLL", u"QVEXEXC.DLL", u"ZQ00C150.dll"})
        WriteMachineFile(InDriverFolder(library), "library stand-in\n");
    WriteMachineFile(InDriverFolder(u"QVEX_US.CHM"), "help stand-in\n");
    WriteMachineFile(InDriverFolder(ModelDescriptionFile(model)), ModelDescriptionText(model));
}

bool AddLineoDriver(LineoModel model, Brand brand) {
    std::u16string name = DriverName(model, brand);
    std::u16string environment = u"Windows x64";
    std::u16string driverPath = u"QVEXGR.DLL", configFile = u"QVEXUI.DLL", helpFile = u"QVEX_US.CHM";
    std::u16string dataFile = ModelDescriptionFile(model);
    std::u16string dependents;
    for (const char16_t* file : kDependentFiles) dependents += std::u16string(file) + u'\0';
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = driverPath.data();
    info.pDataFile = dataFile.data();
    info.pConfigFile = configFile.data();
    info.pHelpFile = helpFile.data();
    info.pDependentFiles = dependents.data();  // the string's own terminator ends the list
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) != FALSE;
}

void RegisterOwnLibraries() {
    std::string build = QVEX_BINARY_DIR;
    QvexRegisterOwnLibrary(u"QVEXGR.DLL", build + "/gr64/qvexgr.so");
    QvexRegisterOwnLibrary(u"QVEXUI.DLL", build + "/ui64/qvexui.so");
    QvexRegisterOwnLibrary(u"QVEXEXC.DLL", build + "/exclude/qvexexc.so");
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
    QvexResetPlatform();
    QvexSetMachineRoot("");
    if (!root_.empty()) std::filesystem::remove_all(root_);
}

HANDLE MachineTest::InstallPrinter(LineoModel model, Brand brand, const std::u16string& printerName) {
    PutDriverFiles(model);
    if (!AddLineoDriver(model, brand)) {
        ADD_FAILURE() << "AddPrinterDriverW failed with " << GetLastError();
        return nullptr;
    }
    std::u16string name = printerName.empty() ? DriverName(model, brand) : printerName;
    std::u16string driver = DriverName(model, brand);
    std::u16string port = u"LPT1:", processor = u"winprint", datatype = u"RAW";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (added == nullptr) {
        ADD_FAILURE() << "AddPrinterW failed with " << GetLastError();
        return nullptr;
    }
    ClosePrinter(added);
    return OpenPrinter(name);
}

HANDLE MachineTest::OpenPrinter(const std::u16string& printerName) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName.c_str(), &printer, nullptr)) return nullptr;
    printers_.push_back(printer);
    return printer;
}
