// End-to-end: an outside program asks which statuses a printer supports through the
// loaded interface library, at the version the driver INI offers and the one it asks
// for, and learns its paper sizes with their names and dimensions and its output
// trays. It needs the library's handle exports; until the library has them, the
// scenarios are skipped.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/modules.h"
#include "tests/support/exc_library_fixture.h"

namespace {

using CheckVersionFn = int (*)(const char*);
using EnableFn = DWORD (*)(const char*);
using InitFn = int (*)(DWORD, const DWORD*);
using DisableFn = int (*)(DWORD);
using GetCapsFn = int (*)(DWORD, unsigned, void*);

class DriverInterfaceCaps : public LoadedExcLibraryTest {
protected:
    // Installs "Lineo Api" (a Lineo 520), whose shipped driver INI offers version 21,
    // and loads the library; the library's Enable (a library without it fails the test).
    EnableFn InstallOfferingVersion21() {
        if (InstallAndLoad(LineoModel::Lineo520, Brand::Vorna, u"Lineo Api") == nullptr) return nullptr;
        auto enable = reinterpret_cast<EnableFn>(GetProcAddress(library_, "QVEXDrvEnable"));
        EXPECT_NE(enable, nullptr) << "the library exports QVEXDrvEnable";
        if (enable == nullptr) return nullptr;
        return enable;
    }
};

TEST_F(DriverInterfaceCaps, StatusSupportFollowsTheVersionTheCallerAsksFor) {
    auto enable = InstallOfferingVersion21();
    ASSERT_NE(enable, nullptr);
    auto check = Export<CheckVersionFn>("QVEXDrvCheckAPIVer");
    auto init = Export<InitFn>("QVEXDrvInit");
    auto disable = Export<DisableFn>("QVEXDrvDisable");
    auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
    ASSERT_TRUE(check && init && disable && getCaps);

    EXPECT_EQ(check("Lineo Api"), 21);
    DWORD handle = enable("Lineo Api");
    ASSERT_NE(handle, 0u);
    // Without Init the version in force is still 3.
    EXPECT_EQ(getCaps(handle, 0, nullptr), 32);
    BYTE bits[64];
    std::memset(bits, 0, sizeof(bits));
    ASSERT_EQ(getCaps(handle, 0, bits), 32);
    EXPECT_EQ(bits[0], 0xFF);   // statuses 1-8
    EXPECT_EQ(bits[4], 0xE0);   // 33-35 and nothing above

    const DWORD request[2] = {0, 21};
    ASSERT_EQ(init(handle, request), 1);
    EXPECT_EQ(getCaps(handle, 0, nullptr), 64);
    std::memset(bits, 0, sizeof(bits));
    ASSERT_EQ(getCaps(handle, 0, bits), 64);
    EXPECT_EQ(bits[4], 0xF7);   // 33-36 and 38-40: 37 is never offered
    EXPECT_EQ(bits[32], 0xFD);  // 257-264 but 263
    EXPECT_EQ(bits[33], 0xF8);  // 265-269
    EXPECT_EQ(disable(handle), 1);
}

TEST_F(DriverInterfaceCaps, PaperSizesWithNamesAndDimensionsAndTheOutputTrays) {
    auto enable = InstallOfferingVersion21();
    ASSERT_NE(enable, nullptr);
    auto init = Export<InitFn>("QVEXDrvInit");
    auto disable = Export<DisableFn>("QVEXDrvDisable");
    auto getCaps = Export<GetCapsFn>("QVEXDrvGetCaps");
    ASSERT_TRUE(init && disable && getCaps);
    DWORD handle = enable("Lineo Api");
    ASSERT_NE(handle, 0u);
    const DWORD request[2] = {0, 21};
    ASSERT_EQ(init(handle, request), 1);

    // Tray 1, the default source, feeds A4, A5 and Letter: A3 and Ledger feed from
    // tray 2, A6 from the bypass tray only, custom and user sizes from tray 2 or the
    // bypass tray.
    const int count = getCaps(handle, 10, nullptr);
    ASSERT_EQ(count, 3);
    std::vector<DWORD> codes(count);
    ASSERT_EQ(getCaps(handle, 10, codes.data()), count);
    EXPECT_EQ(codes, (std::vector<DWORD>{9, 11, 1}));  // A4, A5, Letter
    ASSERT_EQ(getCaps(handle, 11, nullptr), count);
    std::vector<char> names(count * 64, 'x');
    ASSERT_EQ(getCaps(handle, 11, names.data()), count);
    for (int i = 0; i < count; ++i) EXPECT_NE(std::memchr(&names[i * 64], 0, 64), nullptr) << i;
    std::vector<LONG> sizes(count * 2);
    ASSERT_EQ(getCaps(handle, 12, sizes.data()), count);
    EXPECT_EQ(std::vector<LONG>(sizes.begin(), sizes.begin() + 4), (std::vector<LONG>{2100, 2970, 1480, 2100}));

    // Without a finisher the list is its leading 0 and the printer's own main and
    // face-up trays.
    ASSERT_EQ(getCaps(handle, 6, nullptr), 3);
    std::vector<DWORD> trays(3, 7);
    ASSERT_EQ(getCaps(handle, 6, trays.data()), 3);
    EXPECT_EQ(trays, (std::vector<DWORD>{0, 1, 2}));
    EXPECT_EQ(disable(handle), 1);
}

}  // namespace
