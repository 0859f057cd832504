// Enable's steps: the load-share rows each printer's model offers.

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

// Two printers whose model descriptions offer different load-share values: what
// each Enable finds stays available.
class LoadShareModels : public ApiTest {
protected:
    // Writes a changed copy of the model's description into the driver folder, with a load-share
    // option and its rules added. The options are parted by single spaces and leave out
    // LoadShare_0, which is put in here as the default. The test calls this after Install and
    // before Enable, whose effect on the table it measures.
    void OfferLoadShare(LineoModel model, const std::string& options) {
        const std::u16string file = ModelDescriptionFile(model);
        std::string text = ReadSourceFile("models/" + std::string(file.begin(), file.end()));
        const std::string after = "*CloseUI: *QPD_Orientation\n";
        text.insert(text.find(after) + after.size(),
                    "*OpenUI *QPD_LoadShare: PickOne\n*DefaultQPD_LoadShare: LoadShare_0\n"
                    "*QPD_LoadShare: IDList{ LoadShare_0 " + options + " }\n*CloseUI: *QPD_LoadShare\n");
        std::string rules = "*Item 90=LoadShareRules: { {LoadShare_0 NULL NULL NULL}";
        // Cuts one name per pass. For "LoadShare_1 LoadShare_18" the first ends at 11 and the next
        // starts at 12; no further space is found, so the second ends at 24 and the start moves to
        // 25, which stops the loop.
        for (size_t at = 0; at < options.size();) {
            size_t end = options.find(' ', at);
            if (end == std::string::npos) end = options.size();
            rules += " {" + options.substr(at, end - at) + " NULL NULL NULL}";
            at = end + 1;
        }
        rules += " }\n*Exclusive: { QPD_LoadShare NULL NULL LoadShareRules NULL NULL NULL NULL }\n";
        text.insert(text.find("*CommandString 1"), rules);
        ASSERT_TRUE(WriteMachineFile(std::u16string(kDriverFilesFolder) + u"\\" + file, text));
    }
    // Values come in the order of the table's rows, not by number, which is why the expected lists
    // have 16 before 1.
    std::vector<DWORD> Available() {
        std::vector<DWORD> values;
        for (const LoadShareRow& row : gLoadShareTable)
            if (row.available) values.push_back(row.settingValue);
        return values;
    }
};

// The table is shared by all handles, so the second Enable adds 1 and 18 to the 0 and 16 already
// there, and the 0 that both models offer appears once. The handles are closed from a copy of the
// fixture's list, so the loop doesn't depend on that list staying unchanged.
TEST_F(LoadShareModels, EveryEnableAddsWhatItsModelOffers) {
    const std::string a = Install(LineoModel::Lineo520);
    const std::string b = Install(LineoModel::Lineo410);
    OfferLoadShare(LineoModel::Lineo520, "LoadShare_16");
    OfferLoadShare(LineoModel::Lineo410, "LoadShare_1 LoadShare_18");
    EXPECT_TRUE(Available().empty());
    ASSERT_NE(Enable(a), 0u);
    EXPECT_EQ(Available(), (std::vector<DWORD>{0, 16}));
    ASSERT_NE(Enable(b), 0u);
    EXPECT_EQ(Available(), (std::vector<DWORD>{0, 16, 1, 18}));
    // Closing the handles clears nothing.
    for (ApiHandle handle : std::vector<ApiHandle>(handles_)) Disable(handle);
    EXPECT_EQ(Available(), (std::vector<DWORD>{0, 16, 1, 18}));
}

}  // namespace
