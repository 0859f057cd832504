// The shared test fixture: each test gets a fresh machine root, and installs the
// printers it needs the way an administrator would (driver files into the driver
// folder, the driver, the printer), then opens them like any program does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wintypes.h"

// The three printer models and the seven brands they are sold under.
enum class LineoModel { Lineo410 = 410, Lineo520 = 520, Lineo630 = 630 };
enum class Brand { Vorna, Pelto, Mirandell, Bosket, Qax, Kolvane, Halvestor };

// The driver name of a model under a brand, e.g. "VORNA Lineo 520 QVEX".
std::u16string DriverName(LineoModel model, Brand brand);
// The model description file of a model, e.g. "QVL520.QPD".
std::u16string ModelDescriptionFile(LineoModel model);
// The folder the driver's files are installed in.
extern const char16_t kDriverFilesFolder[];

// The host path of a Windows path under the current machine root.
std::string HostPath(const std::u16string& windowsPath);
// Writes `bytes` to the file at `windowsPath`, creating its folders.
void WriteMachineFile(const std::u16string& windowsPath, const std::string& bytes);
// Puts the driver's files for `model` into the driver folder: the three libraries,
// the model description (the one in tests/fixtures/models when there is one), the
// help file and the terminal-server query library.
void PutDriverFiles(LineoModel model);
// Installs the driver for `model` under `brand` (its files must be in place).
bool AddLineoDriver(LineoModel model, Brand brand);
// Maps the system's own three libraries to the shared libraries of this build.
void RegisterOwnLibraries();

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a printer of `model` and `brand` named `printerName` (by default
    // the driver name) and answers it opened; the fixture closes it.
    HANDLE InstallPrinter(LineoModel model, Brand brand, const std::u16string& printerName = u"");
    // Opens an installed printer; null when it cannot. The fixture closes it.
    HANDLE OpenPrinter(const std::u16string& printerName);

    std::string root_;

private:
    std::vector<HANDLE> printers_;
};
