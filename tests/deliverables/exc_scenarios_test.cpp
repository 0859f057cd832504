// End-to-end scenarios of the interface library for other programs: each installs a
// printer, loads the library as an outside program does and calls it only through
// its exports and the platform. Each runs in a process of its own, so the library's
// process-wide state starts as at load.

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>

#include "platform/modules.h"
#include "tests/support/exc_library_fixture.h"

namespace {

using ExcScenario = LoadedExcLibraryTest;
using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);

TEST_F(ExcScenario, LoadsFromTheDriverFolderResolvesItsEntryAndUnloads) {
    ASSERT_NE(InstallAndLoad(LineoModel::Lineo520, Brand::Vorna), nullptr);
    std::u16string installed = std::u16string(kDriverFilesFolder) + u"\\" + kApiLibraryFile;
    EXPECT_EQ(GetModuleHandleW(installed.c_str()), library_);
    EXPECT_NE(Export<DllMainFn>("DllMain"), nullptr);

    // A name the library does not export fails the scenario, naming the export.
    static auto* self = this;
    EXPECT_NONFATAL_FAILURE(self->ExportAddress("QVEXDrvNoSuchCall"), "exports no QVEXDrvNoSuchCall");

    EXPECT_TRUE(FreeExcLibrary());
    EXPECT_EQ(GetModuleHandleW(installed.c_str()), nullptr);
}

}  // namespace
