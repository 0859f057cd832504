// The public paper size against the display unit: a millimetre display keeps the
// tenths of a millimetre, an inch display converts both ways without growing.

#include <gtest/gtest.h>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "exclude/drv/support/status_paper_units.h"
#include "tests/exclude/drv/dispatch/dispatch_fixture.h"

namespace {

using StatusPaperUnits = DispatchTest;

TEST_F(StatusPaperUnits, AMillimetreDisplayKeepsTheValues) {
    SetFieldValue(ctx_, kId_qdmDspUnit, 0);
    for (LONG v : {0, 1, 2100, 2970, -5, 32760}) {
        EXPECT_EQ(PublicPaperToDisplayUnits(ctx_, v), v);
        EXPECT_EQ(DisplayUnitsToPublicPaper(ctx_, v), v);
    }
}

TEST_F(StatusPaperUnits, AnInchDisplayConvertsThroughDots) {
    SetFieldValue(ctx_, kId_qdmDspUnit, 1);
    struct { LONG inch, tenthMm; } cases[] = {
        {850, 2159}, {1100, 2794}, {0, 0}, {1, 3}, {-850, -2159}, {1169, 2970}};
    for (auto c : cases) {
        EXPECT_EQ(DisplayUnitsToPublicPaper(ctx_, c.inch), c.tenthMm) << c.inch;
        // What a program set in inches reads back as it set it.
        EXPECT_EQ(PublicPaperToDisplayUnits(ctx_, DisplayUnitsToPublicPaper(ctx_, c.inch)), c.inch) << c.inch;
    }
    for (LONG inch = 1; inch <= 5000; ++inch)
        ASSERT_EQ(PublicPaperToDisplayUnits(ctx_, DisplayUnitsToPublicPaper(ctx_, inch)), inch);
    // A size set in millimetres reads in whole hundredths of an inch, not above it.
    EXPECT_EQ(PublicPaperToDisplayUnits(ctx_, 2100), 826);
    EXPECT_EQ(PublicPaperToDisplayUnits(ctx_, 2970), 1169);
}

}  // namespace
