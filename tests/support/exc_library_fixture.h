// The interface library for other programs driven as an outside program drives it:
// the printer installed, the library loaded from the driver folder by its installed
// name, and every call made through an export resolved by name.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "tests/support/machine_fixture.h"

class LoadedExcLibraryTest : public MachineTest {
protected:
    void TearDown() override;

    // Installs a printer (as InstallPrinter does) and loads the library; the
    // printer's handle, or null with the test failed.
    HANDLE InstallAndLoad(LineoModel model, Brand brand, const std::u16string& printerName = u"");
    // Loads the library from the driver folder of the installed printers, for a
    // scenario that changes the installed files first; the test fails when it cannot.
    // The fixture frees it at the end of the test.
    HMODULE LoadExcLibrary();
    // Frees the library before the test ends (its unload is part of the scenario).
    BOOL FreeExcLibrary();

    // Export `name` as a function of type `Fn`; null with the test failed, naming
    // the export, when the library does not export it.
    template <typename Fn>
    Fn Export(const char* name) {
        return reinterpret_cast<Fn>(ExportAddress(name));
    }
    FARPROC ExportAddress(const char* name);

    HMODULE library_ = nullptr;
};
