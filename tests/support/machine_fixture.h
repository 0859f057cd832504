// The shared test fixture: each test gets a fresh machine root, and installs the
// printers it needs the way an administrator would (driver files into the driver
// folder, the driver, the printer), then opens them like any program does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "tools/printer_install.h"

// The host path of a Windows path under the current machine root.
std::string HostPath(const std::u16string& windowsPath);
// The bytes of a file under the source tree, e.g. "tests/fixtures/value_check.qpd";
// empty when it cannot be read.
std::string ReadSourceFile(const std::string& relativePath);
// The keys of the entries the installed-options page of a shipped printer lists
// ("410", "520" or "630"), in the page's order, from its model description's
// list; empty when the description has none.
std::vector<std::string> InstalledOptionsPageKeys(const std::string& printer);
// Writes `bytes` over the start of the file at `path` in place and puts its last
// write time back, as a careless tool might: only the file's change time tells of
// the write.
void RewriteKeepingWriteTime(const std::u16string& path, const std::string& bytes);
// Maps the system's own three libraries to the shared libraries of this build.
void RegisterOwnLibraries();

// Makes `record` the default settings record of `printer` in the spooler the way the
// interface library does: the printer's level-2 information with the record in it,
// handed back through SetPrinterW on a handle that may change the printer.
void StorePrinterDefaultRecord(HANDLE printer, std::vector<BYTE> record);

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a printer of `model` and `brand` named `printerName` (by default
    // the driver name), set up through the printer event INITIALIZE when asked, and
    // answers it opened; the fixture closes it.
    HANDLE InstallPrinter(LineoModel model, Brand brand, const std::u16string& printerName = u"",
                          PrinterSetup setup = PrinterSetup::Plain);
    // As InstallPrinter, into a machine root that has nothing installed yet, for the
    // many tests that only use a newly set-up printer: the first test of this build to
    // install this printer keeps a copy of the machine root the installation left, and
    // later tests start from a file copy of it. The copy is made again when the test
    // program, the libraries or the files an installation reads change.
    HANDLE InstallPrinterFromCopy(LineoModel model, Brand brand, const std::u16string& printerName = u"",
                                  PrinterSetup setup = PrinterSetup::Plain);
    // Opens an installed printer; null when it cannot. The fixture closes it.
    HANDLE OpenPrinter(const std::u16string& printerName);

    std::string root_;

private:
    std::vector<HANDLE> printers_;
};
