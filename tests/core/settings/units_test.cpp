// Length conversions with the rounding users see, and the display-unit view of
// settings on a printer's context.

#include <gtest/gtest.h>

#include "core/settings/field_access.h"
#include "core/settings/units.h"
#include "tests/support/context_fixture.h"

namespace {

TEST(Units, PureConversionsTruncateExactlyAndNeverDivideByZero) {
    // LONGLONG holds the unsigned and the signed results alike. Worked rows: 4724 * 254 / 1200 =
    // 999.9 gives 999, and 4725 * 600 / 1200 = 2362.5 gives 2362. The largest count times 254
    // needs a 64-bit product.
    struct {
        const char* what;
        LONGLONG got, want;
    } cases[] = {
        {"4724 dots at 1200 dpi in 0.1 mm", DotsToTenthMmUnsigned(4724, 1200), 999},
        {"dpi 0", DotsToTenthMmUnsigned(4724, 0), 0},
        {"largest count, no overflow", DotsToTenthMmUnsigned(0xFFFFFFFFu, 1200), 909101410},
        {"signed truncates toward zero", DotsToTenthMm(-4724, 1200), -999},
        {"signed dpi 0", DotsToTenthMm(-4724, 0), 0},
        {"1000 tenths at 1200 dpi", TenthMmToDotsUnsigned(1000, 1200), 4724},
        {"large tenths, no overflow", TenthMmToDotsUnsigned(900000000, 1200), 4251968503},
        {"signed tenths", TenthMmToDots(-1000, 1200), -4724},
        {"dots to 1/100 inch", DotsToHundredthInch(1199, 1200), 99},
        {"1/100 inch, dpi 0", DotsToHundredthInch(1200, 0), 0},
        {"1/100 inch, dpi 99", DotsToHundredthInch(1200, 99), 0},
        {"1/100 inch, dpi 1", DotsToHundredthInch(1200, 1), 0},
        {"1/100 inch to dots", HundredthInchToDots(850, 600), 5100},
        {"rescale 1200 -> 600", RescaleDots(4725, 1200, 600), 2362},
        {"rescale large, no overflow", RescaleDots(0xFFFFFFFFu, 2400, 1200), 2147483647},
        {"rescale from 0", RescaleDots(4725, 0, 600), 0},
        {"rescale to 0", RescaleDots(4725, 1200, 0), 0},
        {"muldiv", MulDivOrMinusOne(4960, 100, 7015), 70},
        {"muldiv 64-bit intermediate", MulDivOrMinusOne(2000000000, 3, 4), 1500000000},
        {"muldiv negative truncates toward zero", MulDivOrMinusOne(-7, 1, 2), -3},
        {"muldiv by 0", MulDivOrMinusOne(4960, 100, 0), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Units, DisplayConversionsRoundTheWayUsersSee) {
    // Storing truncates and then drops to an even count; showing rounds up. So 999 tenths at 1200
    // dpi is 4719.7, cut to 4719, stored as 4718, and 4718 is 998.6 tenths, shown as 999 again.
    struct {
        DWORD flag, value, dpi, toInternal, toDisplay;
    } cases[] = {
        // flag, display value entered, dpi -> stored; stored value at that dpi shown as
        {kUnitMetric, 1000, 1200, 4724, 1000},
        {kUnitMetric, 999, 1200, 4718, 999},  // 4719 is odd
        {kUnitMetric, 0, 1200, 0, 0},
        {kUnitMetric, 1000, 600, 2362, 1000},
        {kUnitInch, 850, 1200, 10200, 850},
        {kUnitInch, 1, 1200, 12, 1},
        {kUnitMetric | kUnitInch, 1000, 1200, 4724, 1000},  // metric wins
        {0, 1000, 1200, 0, 0},
        {4, 1000, 1200, 0, 0},
    };
    for (const auto& c : cases) {
        const DWORD stored = DisplayToInternalUnits(c.flag, c.value, c.dpi);
        EXPECT_EQ(stored, c.toInternal) << c.flag << " " << c.value << " @" << c.dpi;
        EXPECT_EQ(InternalToDisplayUnits(c.flag, stored, c.dpi), c.toDisplay) << c.flag << " " << c.value;
    }
    EXPECT_EQ(InternalToDisplayUnits(kUnitInch, 1, 1200), 1u);
    EXPECT_EQ(InternalToDisplayUnits(kUnitMetric, 0, 1200), 0u);
    // The largest counts answer at once with the covering display value.
    EXPECT_EQ(InternalToDisplayUnits(kUnitMetric, 0xFFFFFFFFu, 1200), 909101411u);
    // 4294967295 / 12 is 357913941.25, rounded up.
    EXPECT_EQ(InternalToDisplayUnits(kUnitInch, 0xFFFFFFFFu, 1200), 357913942u);
    EXPECT_EQ(InternalToDisplayUnits(kUnitMetric, 0xFFFFFFFFu, 0), 0u);
}

// The display value found by counting up from the truncated one, as users have always
// been shown it.
DWORD CountedDisplayValue(DWORD flag, DWORD value, DWORD dpi) {
    // The search works in 1200 dpi units whatever dpi the value came in.
    const DWORD c = RescaleDots(value, dpi, 1200);
    // The truncated value is a close start from below: for 4724 dots it is 999, which converts
    // back to 4719 and is too small, so the loop moves on to 1000, which gives 4724.
    DWORD i = (flag & kUnitMetric) ? DotsToTenthMmUnsigned(c, 1200) : DotsToHundredthInch(c, 1200);
    for (; i < 0xFFFFFFFFu; ++i) {
        const DWORD back = (flag & kUnitMetric) ? TenthMmToDotsUnsigned(i, 1200) : HundredthInchToDots(i, 1200);
        if (back >= c) return i;
    }
    return i;
}

TEST(Units, DirectCeilingShowsWhatCountingUpShowed) {
    for (DWORD dpi : {1200u, 600u, 300u, 2400u, 400u}) {
        // The odd step visits odd and even counts; at 2400 dpi an odd count loses half a dot when
        // rescaled to 1200.
        for (DWORD value = 0; value < 60000; value += 7) {
            ASSERT_EQ(InternalToDisplayUnits(kUnitMetric, value, dpi), CountedDisplayValue(kUnitMetric, value, dpi))
                << value << " @" << dpi;
            ASSERT_EQ(InternalToDisplayUnits(kUnitInch, value, dpi), CountedDisplayValue(kUnitInch, value, dpi))
                << value << " @" << dpi;
        }
    }
}

TEST(Units, AnEnteredValueIsStoredEvenAndNeverShowsAsMore) {
    for (DWORD flag : {kUnitMetric, kUnitInch})
        for (DWORD entered = 0; entered < 30000; entered += 3) {
            // Truncation and the even step only lower the stored count, so rounding up on display
            // can return to the entered value but not pass it.
            const DWORD stored = DisplayToInternalUnits(flag, entered, 1200);
            ASSERT_EQ(stored % 2, 0u) << flag << " " << entered;
            ASSERT_LE(InternalToDisplayUnits(flag, stored, 1200), entered) << flag << " " << entered;
        }
}

class DisplayUnitsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        ctx_ = Create(0, kModeCommandBase);
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        // The context goes first, while the base fixture is still set up.
        DisposeSettingsContext(ctx_, kReleaseDestroy);
        ContextTest::TearDown();
    }
    SettingsContext* ctx_ = nullptr;
};

TEST_F(DisplayUnitsTest, CustomPaperLimitsShowRoundedInward) {
    // Inward means the low limit rounds up and the high one down: 100.0 mm is 3.937 inch, shown as
    // 394, and 487.7 mm is 19.2008 inch, shown as 1920.
    struct {
        DWORD unit;
        WORD id;
        LONG low, high;
    } cases[] = {
        {0, 939, 1000, 3302}, {0, 940, 1397, 4877}, {1, 939, 394, 1300}, {1, 940, 550, 1920},
    };
    for (const auto& c : cases) {
        SetFieldValue(ctx_, 171, c.unit);
        LONG low = -1, high = -1;
        ASSERT_EQ(GetFreeSizeRangeInDisplayUnits(ctx_, c.id, &low, &high), 1) << c.id;
        EXPECT_EQ(low, c.low) << c.unit << " " << c.id;
        EXPECT_EQ(high, c.high) << c.unit << " " << c.id;
    }
    LONG low = -1, high = -1;
    // A setting without a free range answers 0 and leaves the low output as the caller set it.
    EXPECT_EQ(GetFreeSizeRangeInDisplayUnits(ctx_, 941, &low, &high), 0);
    EXPECT_EQ(low, -1);
}

TEST_F(DisplayUnitsTest, SettingsConvertInTheContextsUnitWithTheirSign) {
    SetFieldValue(ctx_, 171, 0);
    EXPECT_EQ(IsMetricDisplayUnit(ctx_), 1);
    // With id 0 the value passed in is converted; with a real id, as for 939 below, the stored
    // setting is read and the 0 passed is ignored.
    EXPECT_EQ(GetFieldInDisplayUnits(ctx_, 0, 4724), 1000);
    EXPECT_EQ(GetFieldInDisplayUnits(ctx_, 0, -4724), -1000);
    // The magnitude is converted as for a positive entry, 999 to 4718, and the sign is put back.
    EXPECT_EQ(SetFieldFromDisplayUnits(ctx_, 0, -999), -4718);
    EXPECT_EQ(SetFieldFromDisplayUnits(ctx_, 939, 1000), 4724);
    EXPECT_EQ(GetFieldValue(ctx_, 939), 4724u);
    EXPECT_EQ(GetFieldInDisplayUnits(ctx_, 939, 0), 1000);

    SetFieldValue(ctx_, 171, 1);
    EXPECT_EQ(IsMetricDisplayUnit(ctx_), 0);
    // Changing the unit leaves the stored dots alone: 4724 / 12 = 393.7, shown as 394.
    EXPECT_EQ(GetFieldInDisplayUnits(ctx_, 939, 0), 394);
    EXPECT_EQ(SetFieldFromDisplayUnits(ctx_, 940, 1100), 13200);
    EXPECT_EQ(GetFieldValue(ctx_, 940), 13200u);
}

}  // namespace
