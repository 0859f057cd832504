// The optional functions a printer's driver INI switches on, the extended
// capabilities that follow them and the version in force, and the fixed tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/ini_files.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/color_profiles.h"
#include "exclude/drv/support/load_share_table.h"
#include "exclude/drv/support/offer_tests.h"
#include "exclude/drv/support/option_enums.h"
#include "exclude/drv/support/settings_fixups.h"
#include "platform/devmode.h"
#include "platform/profile.h"
#include "tests/exclude/drv/api_fixture.h"

namespace {

// Checks how switches in the driver INI, the version given to Init and stored field values decide
// which optional functions and capabilities are on. The fixture's context is shared by the calls
// within a test, so each INI write or Init has to precede the questions that depend on it. The
// last test needs no printer and reads only constant tables.
TEST_F(ApiServices, TheDriverIniSwitchesOptionalFunctionsOn) {
    // The value is a sum of bits: 1025 is 1 + 1024 and turns on function 1 and the extended
    // switch, while 6 is 2 + 4 and turns on functions 2 and 3. Without the key all four are off.
    struct {
        const char* ini;
        int f1, f2, f3, f400;
    } cases[] = {
        {"", 0, 0, 0, 0},
        {"[QVEXAPI]\nQVEXAPIFunc1=1025\n", 1, 0, 0, 1},
        {"[QVEXAPI]\nQVEXAPIFunc1=6\n", 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        WriteDriverIni(c.ini);
        EXPECT_EQ(IsApiFunction1On(ctx_), c.f1) << c.ini;
        EXPECT_EQ(IsApiFunction2On(ctx_), c.f2) << c.ini;
        EXPECT_EQ(IsApiFunction3On(ctx_), c.f3) << c.ini;
        EXPECT_EQ(IsApiFunctionSwitchOn(ctx_, kApiFunctionExtended4), c.f400) << c.ini;
    }
}

TEST_F(ApiServices, ExtendedCapabilitiesFollowTheVersionInForce) {
    SwitchOptionalApiFunctions(u"1024");
    QVEXDrvCheckAPIVer(name_.c_str());
    // The switch alone is not enough: with 1024 set, function 4 is still refused at version 16 and
    // granted from 17. The header and footer lock stays 0 in all three rows.
    struct {
        LONG version;
        int function4, headerFooter;
    } cases[] = {{16, 0, 0}, {17, 1, 0}, {18, 1, 0}};
    for (const auto& c : cases) {
        Init(handle_, c.version);
        EXPECT_EQ(CapsExtendedFunction4(ctx_, 0x40000, nullptr), c.function4) << c.version;
        EXPECT_EQ(CapsHeaderFooterLock(ctx_, 0x50000, nullptr), c.headerFooter) << c.version;
    }
    // Here the answer follows the stored field, with version 18 still in force from the last row.
    SetFieldValue(ctx_, kId_qdmMachineTypeColor, 1);
    EXPECT_EQ(CapsMachineTypeColor(ctx_, 0x30000, nullptr), 1);
    SetFieldValue(ctx_, kId_qdmMachineTypeColor, 0);
    EXPECT_EQ(CapsMachineTypeColor(ctx_, 0x30000, nullptr), 0);
}

TEST(ApiTables, PaletteTraySlotsAndWatermarkKinds) {
    // A number outside the palette gives null, so callers must test the pointer before reading a
    // colour.
    EXPECT_EQ(FindPaletteColor(7), nullptr);
    const PaletteColor* cyan = FindPaletteColor(4);
    ASSERT_NE(cyan, nullptr);
    EXPECT_EQ((std::vector<int>{cyan->red, cyan->green, cyan->blue}), (std::vector<int>{0, 255, 255}));
    EXPECT_EQ(std::vector<LONG>(kCaps30ValueList, kCaps30ValueList + kCaps30ValueCount),
              (std::vector<LONG>{1, 2, 3, 128}));
    // Codes are not unique: slots 27 and 28 both carry 4, so a code cannot be turned back into a
    // single slot.
    std::vector<int> slotsOfCode4;
    for (int i = 0; i < kTraySlotCount; ++i)
        if (kTraySlotCodes[i] == 4) slotsOfCode4.push_back(i);
    EXPECT_EQ(slotsOfCode4, (std::vector<int>{27, 28}));
    EXPECT_EQ(kTraySlotCodes[3], 256);
    EXPECT_EQ(kTraySlotCodes[29], 286);
}

}  // namespace
