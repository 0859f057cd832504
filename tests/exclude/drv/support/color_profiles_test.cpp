// The colour-matching profiles, asked of the module data.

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
#include "exclude/drv/caps/caps_function_handlers.h"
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

// Stores colour profiles in the user INI and reads them back, first through the loading functions
// and then through the capability queries. A profile is a section whose name FormatCmmSection
// builds from its index, while the number of profiles is set separately with SetCmmCount. Both
// parts have to be in place before the profiles are asked for.
TEST_F(ApiServices, ColourProfilesComeThroughTheModuleData) {
    EXPECT_EQ(GetColorProfileCount(ctx_), 0);
    const std::u16string ini = GetUserIniPath(ctx_);
    const char16_t* names[] = {u"Vivid", u"Photo"};
    for (int i = 0; i < 2; ++i) {
        WCHAR section[64];
        FormatCmmSection(ctx_, section, 64, i);
        WritePrivateProfileStringW(section, u"qdmColorMatchingMode", names[i], ini.c_str());
        WritePrivateProfileStringW(section, u"wdmColorProfilePath", u"C:\\icc\\p.icm", ini.c_str());
    }
    // Set to match the two sections just written, indexes 0 and 1.
    SetCmmCount(ctx_, 2);
    EXPECT_EQ(GetColorProfileCount(ctx_), 2);
    WCHAR name[kColorProfileNameChars] = {};
    // Index 1 is loaded before 0, which shows that the index picks the profile and not the order
    // of the calls.
    ASSERT_EQ(LoadColorProfile(ctx_, 1, name), 1);
    EXPECT_EQ(std::u16string(name), u"Photo");
    ASSERT_EQ(LoadColorProfile(ctx_, 0, name), 1);
    EXPECT_EQ(std::u16string(name), u"Vivid");
}

// An outside program asking for the colour-matching choices gets the engine's colour
// tables, then one entry per stored profile with its name; a profile slot of the model
// that holds no profile is never offered.
TEST_F(ApiServices, ColourMatchingChoicesAreTheTablesThenTheStoredProfiles) {
    WCHAR section[64];
    FormatCmmSection(ctx_, section, 64, 0);
    // Only the name is written, with no profile path, and the profile is still expected among the
    // choices.
    WritePrivateProfileStringW(section, u"qdmColorMatchingMode", u"Office", GetUserIniPath(ctx_));
    SetCmmCount(ctx_, 1);
    // With no output buffer the call just returns the count, here 4 table entries plus 1 profile,
    // which sizes the buffers below.
    ASSERT_EQ(CapsColorMatchingModeList(ctx_, 281, nullptr), 5);
    std::vector<DWORD> values(5);
    ASSERT_EQ(CapsColorMatchingModeList(ctx_, 281, values.data()), 5);
    // The first four values belong to the tables and 200 to the stored profile at index 0.
    EXPECT_EQ(values, (std::vector<DWORD>{1, 2, 6, 0, 200}));
    // Names lie in fixed cells of 64 bytes in the same order as the values, so "Office" at index 4
    // starts at byte 256.
    std::vector<char> names(5 * 64);
    ASSERT_EQ(CapsColorMatchingModeNames(ctx_, 282, names.data()), 5);
    const char* expected[] = {"Standard", "Photographic", "Vivid", "Off", "Office"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(names.data() + i * 64, expected[i]) << i;
}

}  // namespace
