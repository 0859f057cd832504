// The walks over a PickOne item's options.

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

// Runs the option walks on an item with two options, the orientation, and on item 246, which has
// none. A walk returns its number of options, or -1 for an item it cannot walk, while the lookup
// by value answers 0 in both failing cases.
TEST_F(ApiServices, OptionWalksTakePickOneItemsOnly) {
    WORD values[8] = {};
    EXPECT_EQ(EnumOptionValuesAll(ctx_, values, kId_dmOrientation), 2);
    EXPECT_EQ((std::vector<WORD>{values[0], values[1]}), (std::vector<WORD>{1, 2}));
    // The answer is neither the value nor its position: value 2, second in the walk, gives 2027.
    EXPECT_EQ(FindOptionByValue(ctx_, kId_dmOrientation, 2), 2027);
    EXPECT_EQ(FindOptionByValue(ctx_, kId_dmOrientation, 9), 0);
    // A Boolean item has no options to walk.
    EXPECT_EQ(EnumOptionValues(ctx_, values, 246, 0), -1);
    EXPECT_EQ(EnumOptionNames(ctx_, nullptr, 64, 246, 0), -1);
    EXPECT_EQ(FindOptionByValue(ctx_, 246, 1), 0);
    // The count comes back even without a buffer, so the names can be counted before room is made.
    EXPECT_EQ(EnumOptionNamesAll(ctx_, nullptr, 64, kId_dmOrientation), 2);
}

}  // namespace
