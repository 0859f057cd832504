// End-to-end: an outside program changes statuses of a printer through the loaded
// interface library; a change the model's rules refuse leaves the settings record as
// it was, and a change whose rules touch another status reports that status.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/deliverables/status_scenario_fixture.h"

namespace {

TEST_F(StatusSetScenario, APaperTheTrayCannotFeedIsRefusedAndNothingChanges) {
    Open(LineoModel::Lineo520);
    ASSERT_EQ(Set(2, {kTray1}), 0);
    const std::vector<BYTE> before = CurrentRecord();
    // A6 feeds from the bypass tray only.
    EXPECT_EQ(Set(7, {kPaperA6}), -1);
    EXPECT_EQ(lastError_(handle_), 7);
    EXPECT_EQ(CurrentRecord(), before);
    for (BYTE bits : changed_) EXPECT_EQ(bits, 0);
}

// The shipped rules only restrict the staple positions on A6; this printer's own
// description also turns stapling off when A6 is chosen.
TEST_F(StatusSetScenario, APaperWhoseRulesStopTheStapleReportsTheStaple) {
    Open(LineoModel::Lineo630, DescriptionWhereA6StopsTheStaple());
    ASSERT_EQ(Set(2, {kBypassTray}), 0);
    ASSERT_EQ(Set(20, {kStapleLeftTop}), 0);
    ASSERT_EQ(Set(7, {kPaperA6}), 0);
    EXPECT_TRUE(Changed(20));
    EXPECT_FALSE(Changed(7));
}

}  // namespace
