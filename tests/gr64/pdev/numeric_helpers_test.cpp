// The numeric helpers the text and drawing code share: the generated tables, sine
// and cosine by quadrant, vector angles and the float product.

#include <gtest/gtest.h>

#include <cmath>

#include "gr64/pdev/numeric_helpers.h"

namespace {

TEST(NumericHelpers, TablesHoldTheirRowsRoundedToNearest) {
    EXPECT_EQ(SineTableEntry(21), 5871);
    EXPECT_EQ(SineTableEntry(0), 0);
    EXPECT_EQ(SineTableEntry(90), 16384);
    EXPECT_EQ(SineTableEntry(91), 0) << "one past the 91 rows";
    EXPECT_EQ(TangentTableEntry(0), 0);
    EXPECT_EQ(TangentTableEntry(449), 32653);
    EXPECT_EQ(TangentTableEntry(450), 0) << "one past the 450 rows";
    // Row i holds the tangent of i tenths of a degree times 32767. Row 449 is tan 44.9 = 0.99652,
    // which gives 32653.
    for (int i = 0; i < kTangentTableRows; ++i)
        EXPECT_NEAR(TangentTableEntry(i), 32767 * std::tan(i / 10.0 * M_PI / 180), 0.5) << i;
}

TEST(NumericHelpers, SineAndCosineByQuadrant) {
    struct {
        int degrees;
        LONG sine, cosine;
    } cases[] = {{0, 0, 16384},    {30, 8192, 14189}, {90, 16384, 0},    {180, 0, -16384},
                 {210, -8192, -14189}, {270, -16384, 0}, {359, -286, 16382}, {390, 8192, 14189}};
    // 16384 stands for 1.0. At 210 degrees both results are those of 30 degrees with the sign
    // turned, and 390 wraps round to 30.
    for (auto c : cases) {
        EXPECT_EQ(SinQ14(c.degrees), c.sine) << c.degrees;
        EXPECT_EQ(CosQ14(c.degrees), c.cosine) << c.degrees;
    }
}

TEST(NumericHelpers, VectorAngleInWholeDegrees) {
    struct {
        int x, y, angle;
    } cases[] = {{100, 100, 45}, {0, -5, -90}, {-3, 0, 180}, {-100, 100, 135}, {5, 0, 0},   {0, 7, 90},
                 {2, 1, 27},     {2, -1, -26}, {-1, -1, -135}, {1, -1, -45},   {1, 2, 64},  {-32768, 5, 180},
                 {0x10064, 0x10064, 45}};
    // Angles between whole degrees go up to the next one: (1, 2) is 63.43 degrees and gives 64,
    // (2, -1) is -26.57 and gives -26.
    for (auto c : cases) EXPECT_EQ(VectorAngle(c.x, c.y), c.angle) << c.x << ", " << c.y;
}

TEST(NumericHelpers, ScaleByFloatTruncatesTowardZero) {
    // Half of 7 is 3.5, cut to 3, and -3.5 becomes -3, not -4. A product beyond 32 bits stops at
    // the largest LONG.
    EXPECT_EQ(ScaleByFloat(0.5f, 7), 3);
    EXPECT_EQ(ScaleByFloat(-0.5f, 7), -3);
    EXPECT_EQ(ScaleByFloat(1e20f, 7), 0x7FFFFFFF);
}

}  // namespace
