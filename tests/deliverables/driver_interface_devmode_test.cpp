// End-to-end: an outside program reads a printer's settings record through the
// loaded interface library as its defaults, its stored settings and its current
// settings, and merges a record of its own with a user paper size.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/modules.h"
#include "tests/support/exc_library_fixture.h"

namespace {

using EnableFn = DWORD (*)(const char*);
using InitFn = int (*)(DWORD, const DWORD*);
using DisableFn = int (*)(DWORD);
using GetDevmodeFn = int (*)(DWORD, int, void*);
using GetDevmodeExFn = int (*)(DWORD, int, void*, const void*);
using GetLastErrorFn = int (*)(DWORD);

using DriverInterfaceDevmode = LoadedExcLibraryTest;

// Control runs from Enable through Init to the reads, then the merge and Disable. The handle from
// Enable goes into every later call, and the mode number selects what a devmode call does.
TEST_F(DriverInterfaceDevmode, AProgramReadsAndMergesThePrintersSettingsRecord) {
    ASSERT_NE(InstallAndLoad(LineoModel::Lineo520, Brand::Vorna, u"Lineo Record"), nullptr);
    auto enable = Export<EnableFn>("QVEXDrvEnable");
    auto init = Export<InitFn>("QVEXDrvInit");
    auto disable = Export<DisableFn>("QVEXDrvDisable");
    auto getDevmode = Export<GetDevmodeFn>("QVEXDrvGetDevmode");
    auto getDevmodeEx = Export<GetDevmodeExFn>("QVEXDrvGetDevmodeEx");
    auto lastError = Export<GetLastErrorFn>("QVEXDrvGetLastError");
    ASSERT_TRUE(enable && init && disable && getDevmode && getDevmodeEx && lastError);

    const DWORD handle = enable("Lineo Record");
    ASSERT_NE(handle, 0u);
    // The second element is the version asked for, here 21.
    const DWORD request[2] = {0, 21};
    ASSERT_EQ(init(handle, request), 1);

    // 1236 bytes is the whole record: 220 of public DEVMODEW (dmSize) plus 1016 of driver data
    // (dmDriverExtra).
    std::vector<BYTE> record(1236);
    for (int mode : {1, 2, 4}) {
        // Cleared on each pass, so the checks cannot pass on bytes left by the previous mode.
        std::memset(record.data(), 0, record.size());
        // With a null buffer the call only answers the size needed.
        ASSERT_EQ(getDevmode(handle, mode, nullptr), 1236) << mode;
        ASSERT_EQ(getDevmode(handle, mode, record.data()), 1236) << mode;
        const auto* out = reinterpret_cast<const DEVMODEW*>(record.data());
        EXPECT_EQ(out->dmSize, 220) << mode;
        EXPECT_EQ(out->dmDriverExtra, 1016) << mode;
        // The driver's part starts right after the public 220 bytes, and its first four bytes are
        // this tag.
        EXPECT_EQ(std::memcmp(record.data() + 220, "QVEX", 4), 0) << mode;
    }

    // The record still holds what mode 4, the last pass, returned, so the merge input is a
    // complete record with only the paper changed.
    auto* own = reinterpret_cast<DEVMODEW*>(record.data());
    // Width and length count only if their field bits are set; the paper size bit is cleared so
    // that the dimensions describe the sheet.
    own->dmFields = (own->dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~static_cast<DWORD>(DM_PAPERSIZE);
    own->dmPaperSize = 256;
    // DEVMODE lengths are in tenths of a millimetre: 2100 by 2970 is 210 x 297 mm.
    own->dmPaperWidth = 2100;
    own->dmPaperLength = 2970;
    std::vector<BYTE> merged(1236);
    // Mode 8 takes the caller's record as input and writes the result to a separate buffer.
    ASSERT_EQ(getDevmodeEx(handle, 8, merged.data(), record.data()), 1236);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(merged.data())->dmPaperWidth, 2100);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(merged.data())->dmPaperLength, 2970);
    // The current settings now hold the merged size.
    ASSERT_EQ(getDevmode(handle, 4, record.data()), 1236);
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(record.data())->dmPaperWidth, 2100);

    // A merge without an input record answers -1, and the reason is then read from the same
    // handle, so this must precede Disable.
    EXPECT_EQ(getDevmodeEx(handle, 8, merged.data(), nullptr), -1);
    EXPECT_EQ(lastError(handle), 5);
    EXPECT_EQ(disable(handle), 1);
}

}  // namespace
