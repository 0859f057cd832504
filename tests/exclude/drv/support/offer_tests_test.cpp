// Whether a setting, option or dialog control may be offered, as the model's rules say.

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

// Puts the support layer's yes-or-no questions to one settings context: may a setting be selected,
// is a dialog control usable, which item node applies, and do the user macro and terminal-services
// conditions hold. The steps share ctx_, so a value or flag set for one question stays in force
// until a later step overwrites it.
TEST_F(ApiServices, OfferTestsAskTheModelsRules) {
    EXPECT_EQ(IsSettingSelectable(ctx_, kId_dmOrientation, 0, kOfferNotDisabled | kOfferNotRestricted), 1);
    EXPECT_EQ(IsSettingSelectable(ctx_, kId_qdmLoadShare, 0, 0), 0);  // no item in this model
    EXPECT_EQ(IsDialogControlUsable(ctx_, 1002, 0x7FFF, 0), 0);
    // An item the model lacks gives node 0; for one it has, the effective node must equal the
    // plain GetItemNode answer.
    EXPECT_EQ(GetEffectiveItemNode(kId_qdmLoadShare, ctx_), 0u);
    EXPECT_EQ(GetEffectiveItemNode(kId_dmOrientation, ctx_), GetItemNode(kId_dmOrientation, ctx_));

    // Trying a value in mode 1: with no alert of the item holding, the tried value stays.
    SetFieldValue(ctx_, kId_dmOrientation, 1);
    EXPECT_EQ(SelectsAlertMessage(ctx_, kId_dmOrientation, 10205, 2, 1), 0);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmOrientation), 2u);

    EXPECT_FALSE(IsUserMacro160(ctx_));
    SetFieldValue(ctx_, kId_qdmUseUserMacro, 1);
    SetFieldValue(ctx_, kId_qdmUserPrintMacro, 160);
    EXPECT_TRUE(IsUserMacro160(ctx_));

    SetTSEFlag(ctx_, 1);
    SetAdminFlag(ctx_, 1);
    EXPECT_TRUE(IsTerminalServicesContext(ctx_));
    // The non-admin question depends on both flags: with the TSE flag at 1, admin 1 answers false
    // and admin 0 answers true.
    EXPECT_FALSE(IsTerminalServicesNonAdmin(ctx_));
    SetAdminFlag(ctx_, 0);
    EXPECT_TRUE(IsTerminalServicesNonAdmin(ctx_));
    SetTSEFlag(ctx_, 0);
    EXPECT_FALSE(IsTerminalServicesContext(ctx_));
}

}  // namespace
