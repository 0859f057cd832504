// How the model offers the resolution, which the settings record export and the
// resolution status follow: a list of resolutions in dpi, a number chosen through
// the combined setting, or not at all.

#include <gtest/gtest.h>

#include <string>

#include "core/settings/setting_id_names.h"
#include "exclude/drv/support/devmode_merge_api.h"
#include "tests/support/own_model_fixture.h"

namespace {

struct ResolutionCase {
    const char* name;
    const char* item;     // replaces the shipped QPD_DstResolutionW item; empty: no item
    ULONGLONG value;      // qdmDstResolutionW before the question
    int mode;
};

class ResolutionForm : public OwnModelContextTest, public ::testing::WithParamInterface<ResolutionCase> {
protected:
    std::string ModelText() override {
        std::string text = ReadSourceFile("models/QVL520.QPD");
        const size_t begin = text.find("*OpenUI *QPD_DstResolutionW:");
        const std::string close = "*CloseUI: *QPD_DstResolutionW\n";
        const size_t end = text.find(close, begin);
        if (begin == std::string::npos || end == std::string::npos) return text;
        return text.replace(begin, end + close.size() - begin, GetParam().item);
    }
};

TEST_P(ResolutionForm, FollowsTheItemOfTheDestinationResolution) {
    Set(kId_qdmDstResolutionW, GetParam().value);
    EXPECT_EQ(GetResolutionMode(ctx_), GetParam().mode) << GetParam().item;
}

INSTANTIATE_TEST_SUITE_P(
    Items, ResolutionForm,
    ::testing::Values(
        ResolutionCase{"List", "*OpenUI *QPD_DstResolutionW: PickOne\n*DefaultQPD_DstResolutionW: 600\n"
                       "*QPD_DstResolutionW 600: \"\"\n*QPD_DstResolutionW 1200: \"\"\n*CloseUI: *QPD_DstResolutionW\n",
                       600, 0},
        ResolutionCase{"Number", "*OpenUI *QPD_DstResolutionW: Numeric\n*NumericValue: 0 \"1 600 300 1200 1 1 1 1\"\n"
                       "*CloseUI: *QPD_DstResolutionW\n",
                       600, 1},
        ResolutionCase{"NumberZero", "*OpenUI *QPD_DstResolutionW: Numeric\n*NumericValue: 0 \"1 600 300 1200 1 1 1 1\"\n"
                       "*CloseUI: *QPD_DstResolutionW\n",
                       0x10000, -1},
        ResolutionCase{"Boolean", "*OpenUI *QPD_DstResolutionW: Boolean\n*DefaultQPD_DstResolutionW: False\n"
                       "*CloseUI: *QPD_DstResolutionW\n",
                       600, -1},
        ResolutionCase{"NoItem", "", 600, -1}),
    [](const ::testing::TestParamInfo<ResolutionCase>& info) { return std::string(info.param.name); });

}  // namespace
