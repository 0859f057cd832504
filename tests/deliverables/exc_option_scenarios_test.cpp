// End-to-end scenarios of the command-base interface's questions: which values a
// keyword can take on the base an outside program holds, which options the printer's
// hardware offers, what a tray holds, and the stored watermarks as command lines; and
// a command-base handle that outlives a driver-interface handle on the same printer.
// Each loads the interface library as an outside program does and calls only its
// exports and the platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/exc_library_fixture.h"

namespace {

using ExcOptionScenario = LoadedExcLibraryTest;
using OpenFn = void* (*)(const char*);
using FreeFn = void (*)(void*);
using SetFn = int (*)(void*, const char*, int*);
using GetFn = int (*)(void*, int, char*, int*);
using ValueFn = int (*)(void*, const char*, int, int, char*, int*);
using QueryFn = int (*)(void*, const char*, int, char*, int*);
using WaterMarkFn = int (*)(void*, int, int, char*, int*);
using EnableFn = DWORD (*)(const char*);
using HandleFn = int (*)(DWORD);

constexpr const char* kBase =
    "@PJL SET TRAY = TRAY1 \r\n@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
    "@PJL SET PAPER = A4 \r\n@PJL SET COLLATE = OFF \r\n@PJL SET STAPLE = OFF \r\n";

// The texts of a multi-string.
std::vector<std::string> Texts(const std::string& list) {
    std::vector<std::string> texts;
    for (size_t at = 0; at < list.size() && list[at] != 0; at += texts.back().size() + 1)
        texts.emplace_back(list.c_str() + at);
    return texts;
}

std::string PrinterName() {
    const std::u16string wide = DriverName(LineoModel::Lineo520, Brand::Vorna);
    return std::string(wide.begin(), wide.end());
}

TEST_F(ExcOptionScenario, AProgramAsksWhichValuesKeepItsBaseIntact) {
    ASSERT_NE(InstallAndLoad(LineoModel::Lineo520, Brand::Vorna), nullptr);
    auto open = Export<OpenFn>("ExcGetExclusive");
    auto free = Export<FreeFn>("ExcFreeExclusive");
    auto setBase = Export<SetFn>("ExcSetCommandBase");
    auto getBase = Export<GetFn>("ExcGetCommandBase");
    auto values = Export<ValueFn>("ExcGetCommandValue");
    ASSERT_TRUE(open && free && setBase && getBase && values);
    void* handle = open(PrinterName().c_str());
    ASSERT_NE(handle, nullptr);
    int size = 0;
    ASSERT_GE(setBase(handle, kBase, &size), 0);

    auto list = [&](const char* keyword, int filter) {
        int needed = 0;
        EXPECT_GE(values(handle, keyword, filter, 0, nullptr, &needed), 0);
        std::string text(static_cast<size_t>(needed), '\0');
        if (needed > 0) {
            EXPECT_EQ(values(handle, keyword, filter, needed, text.data(), &needed), 0);
        }
        return Texts(text);
    };
    const auto all = list("COLLATE", 0);
    EXPECT_EQ(all, (std::vector<std::string>{"SORT", "ROTATEALL", "SHIFT", "OFF"}));
    // The filtered list is part of the full one and holds the value the base has.
    const auto clean = list("COLLATE", 1);
    for (const std::string& text : clean) EXPECT_NE(std::find(all.begin(), all.end(), text), all.end()) << text;
    EXPECT_NE(std::find(clean.begin(), clean.end(), "OFF"), clean.end());
    // A numeric keyword answers its range and step.
    EXPECT_EQ(list("COPIES", 0).size(), 3u);
    // Listing changed nothing of the base.
    int needed = 0;
    ASSERT_EQ(getBase(handle, 0, nullptr, &needed), 1);
    std::string now(static_cast<size_t>(needed), '\0');
    ASSERT_EQ(getBase(handle, needed, now.data(), &needed), 0);
    EXPECT_STREQ(now.c_str(), kBase);
    free(handle);
}

TEST_F(ExcOptionScenario, AProgramReadsOptionsAndValuesWhileTheDriverInterfaceComesAndGoes) {
    ASSERT_NE(InstallAndLoad(LineoModel::Lineo520, Brand::Vorna), nullptr);
    auto open = Export<OpenFn>("ExcGetExclusive");
    auto free = Export<FreeFn>("ExcFreeExclusive");
    auto option = Export<QueryFn>("ExcGetPrinterOption");
    auto value = Export<QueryFn>("ExcGetPrinterValue");
    auto waterMarks = Export<WaterMarkFn>("ExcGetWaterMarkList");
    auto enable = Export<EnableFn>("QVEXDrvEnable");
    auto disable = Export<HandleFn>("QVEXDrvDisable");
    ASSERT_TRUE(open && free && option && value && waterMarks && enable && disable);
    void* handle = open(PrinterName().c_str());
    ASSERT_NE(handle, nullptr);

    // The driver interface opens and closes its own handle on the same printer.
    const DWORD api = enable(PrinterName().c_str());
    ASSERT_NE(api, 0u);
    EXPECT_EQ(disable(api), 1);

    int needed = -1;
    ASSERT_EQ(option(handle, "TRAY", 0, nullptr, &needed), 1);
    std::string trays(static_cast<size_t>(needed), '\0');
    ASSERT_EQ(option(handle, "TRAY", needed, trays.data(), &needed), 0);
    EXPECT_FALSE(Texts(trays).empty());
    EXPECT_EQ(option(handle, "COPIES", 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);

    ASSERT_EQ(value(handle, "MEMORYSIZE", 0, nullptr, &needed), 1);
    std::string memory(static_cast<size_t>(needed), '\0');
    ASSERT_EQ(value(handle, "MEMORYSIZE", needed, memory.data(), &needed), 0);
    EXPECT_STREQ(memory.c_str(), "1024MB");

    // The driver ships five fixed text stamps: they are listed, and no image stamp.
    ASSERT_EQ(waterMarks(handle, 0, 0, nullptr, &needed), 1);
    std::string stamps(static_cast<size_t>(needed), '\0');
    ASSERT_EQ(waterMarks(handle, 0, needed, stamps.data(), &needed), 0);
    EXPECT_EQ(Texts(stamps).size(), 5u);
    EXPECT_NE(stamps.find("CONFIDENTIAL"), std::string::npos);
    EXPECT_EQ(waterMarks(handle, 1, 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
    free(handle);
    EXPECT_EQ(value(handle, "MEMORYSIZE", 0, nullptr, &needed), -1);
}

}  // namespace
