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
using NameFn = int (*)(const char*);
using EnableFn = DWORD (*)(const char*);
using InitFn = int (*)(DWORD, const void*);
using HandleFn = int (*)(DWORD);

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

TEST_F(ExcScenario, AProgramNegotiatesTheVersionKeepsQualityDataAndClosesItsHandle) {
    ASSERT_NE(InstallAndLoad(LineoModel::Lineo520, Brand::Vorna), nullptr);
    const std::u16string wide = DriverName(LineoModel::Lineo520, Brand::Vorna);
    const std::string name(wide.begin(), wide.end());
    auto checkVersion = Export<NameFn>("QVEXDrvCheckAPIVer");
    auto enable = Export<EnableFn>("QVEXDrvEnable");
    auto init = Export<InitFn>("QVEXDrvInit");
    auto lastError = Export<HandleFn>("QVEXDrvGetLastError");
    auto save = Export<HandleFn>("QVEXDrvSaveQualityData");
    auto restore = Export<HandleFn>("QVEXDrvRestoreQualityData");
    auto disable = Export<HandleFn>("QVEXDrvDisable");
    ASSERT_TRUE(checkVersion && enable && init && lastError && save && restore && disable);

    // The installed driver offers the version it implements; the program asks for an
    // older one and works at that.
    EXPECT_EQ(checkVersion(name.c_str()), 21);
    const DWORD handle = enable(name.c_str());
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(lastError(handle), -1) << "the version in force is still the one at load";
    const LONG record[2] = {0, 12};
    EXPECT_EQ(init(handle, record), 1);
    EXPECT_EQ(lastError(handle), 0);
    EXPECT_EQ(save(handle), 1);
    EXPECT_EQ(restore(handle), 1);
    EXPECT_EQ(disable(handle), 1);
    EXPECT_EQ(lastError(handle), -1);
    EXPECT_EQ(save(handle), 0);
    EXPECT_EQ(enable("No Such Printer"), 0u);
}

TEST_F(ExcScenario, AProgramKeepsACommandBaseAndLearnsWhatFollowsFromAChange) {
    ASSERT_NE(InstallAndLoad(LineoModel::Lineo520, Brand::Vorna), nullptr);
    const std::u16string wide = DriverName(LineoModel::Lineo520, Brand::Vorna);
    const std::string name(wide.begin(), wide.end());
    using OpenFn = void* (*)(const char*);
    using FreeFn = void (*)(void*);
    using SetFn = int (*)(void*, const char*, int*);
    using GetFn = int (*)(void*, int, char*, int*);
    auto open = Export<OpenFn>("ExcGetExclusive");
    auto free = Export<FreeFn>("ExcFreeExclusive");
    auto setBase = Export<SetFn>("ExcSetCommandBase");
    auto update = Export<SetFn>("ExcUpdateCommand");
    auto getBase = Export<GetFn>("ExcGetCommandBase");
    auto getChange = Export<GetFn>("ExcGetCommandChange");
    ASSERT_TRUE(open && free && setBase && update && getBase && getChange);

    void* handle = open(name.c_str());
    ASSERT_NE(handle, nullptr);
    const std::string base =
        "@PJL SET TRAY = TRAY1 \r\n@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
        "@PJL SET PAPER = A4 \r\n@PJL SET COLLATE = SORT \r\n@PJL SET STAPLE = OFF \r\n"
        "@PJL SET FORCEFEED = ALL \r\n";
    int size = -1;
    ASSERT_EQ(setBase(handle, base.c_str(), &size), 0);
    // Sorting off is a change that takes: the base follows it.
    EXPECT_EQ(update(handle, "@PJL SET COLLATE = OFF \r\n", &size), 0);
    // The feed follows the finishing: asking another one reports the one that stays.
    ASSERT_EQ(update(handle, "@PJL SET FORCEFEED = LEF \r\n", &size), 1);
    std::string changes(static_cast<size_t>(size), '\0');
    int needed = 0;
    ASSERT_EQ(getChange(handle, size, changes.data(), &needed), 0);
    EXPECT_STREQ(changes.c_str(), "@PJL SET FORCEFEED = ALL \r\n");
    ASSERT_EQ(getBase(handle, 0, nullptr, &needed), 1);
    std::string now(static_cast<size_t>(needed), '\0');
    ASSERT_EQ(getBase(handle, needed, now.data(), &needed), 0);
    EXPECT_NE(now.find("@PJL SET COLLATE = OFF \r\n"), std::string::npos) << now;
    EXPECT_NE(now.find("@PJL SET FORCEFEED = ALL \r\n"), std::string::npos) << now;
    free(handle);
}

}  // namespace
