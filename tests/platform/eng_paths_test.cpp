// The engine's path fills and strokes on bitmaps: fill rules, cosmetic and wide
// lines, Béziers, binary raster codes, clips and paths that reach past the bitmap.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/eng_objects.h"
#include "platform/winddi.h"
#include "tests/platform/eng_bitmap_helpers.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using EngPathTest = MachineRootTest;

// Turns pixels into path units of a sixteenth of a pixel, rounding to the nearest: 10 becomes 160,
// and 1.03 becomes 16.
POINTFIX Fix(double x, double y) {
    return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

// A closed polygon path through `points`.
PATHOBJ* Polygon(const std::vector<POINTFIX>& points, bool close = true) {
    // `points` must hold at least the start point: points[0] is read without a check, and the line
    // count is the size minus one.
    PATHOBJ* path = QvexCreatePath(0);
    QvexPathMoveTo(path, points[0]);
    QvexPathLinesTo(path, points.data() + 1, static_cast<ULONG>(points.size() - 1));
    if (close) QvexPathCloseFigure(path);
    return path;
}

TEST_F(EngPathTest, SelfIntersectingStarIsHollowByAlternateAndFullByWinding) {
    std::vector<POINTFIX> star;
    for (int k = 0; k < 5; ++k) {
        // Each step skips a corner of the pentagon (0, 2, 4, 1, 3), which makes the edges cross.
        // The angle starts at minus a quarter turn, and as y grows downward the first point is the
        // top one, (50, 10).
        double angle = -M_PI / 2 + (2 * k % 5) * 2 * M_PI / 5;
        star.push_back(Fix(50 + 40 * std::cos(angle), 50 + 40 * std::sin(angle)));
    }
    PATHOBJ* path = Polygon(star);
    BRUSHOBJ* brush = QvexCreateSolidBrush(1, 0);
    // The outline runs twice round the centre. Twice is even, so the alternate rule leaves it
    // empty, and not zero, so the winding rule fills it. The tips are enclosed once and are set
    // under both rules.
    struct {
        FLONG mode;
        ULONG centre;
    } cases[] = {{FP_ALTERNATEMODE, 0}, {FP_WINDINGMODE, 1}};
    for (auto c : cases) {
        SURFOBJ* target = NewBitmap(100, 100, BMF_1BPP);
        ASSERT_TRUE(EngFillPath(target, path, nullptr, brush, nullptr, R2_COPYPEN, c.mode));
        EXPECT_EQ(Get(target, 50, 50), c.centre) << c.mode;
        EXPECT_EQ(Get(target, 50, 15), 1u) << "top point, " << c.mode;
        EXPECT_EQ(Get(target, 5, 5), 0u);
    }
}

TEST_F(EngPathTest, CosmeticDiagonalDrawsBothEndPixelsAndNothingBeyond) {
    SURFOBJ* target = NewBitmap(12, 12, BMF_1BPP);
    PATHOBJ* path = Polygon({Fix(2, 3), Fix(9, 10)}, false);
    BRUSHOBJ* brush = QvexCreateSolidBrush(1, 0);
    // With `fl` at zero the line is cosmetic, and its width is read from the integer member `l` in
    // pixels. A geometric line uses the float member `e` instead.
    LINEATTRS cosmetic = {};
    cosmetic.elWidth.l = 1;
    ASSERT_TRUE(EngStrokePath(target, path, nullptr, nullptr, brush, nullptr, &cosmetic, R2_COPYPEN));
    EXPECT_EQ(Get(target, 2, 3), 1u);
    EXPECT_EQ(Get(target, 9, 10), 1u);
    EXPECT_EQ(Get(target, 5, 6), 1u);
    EXPECT_EQ(Get(target, 1, 2), 0u);
    EXPECT_EQ(Get(target, 10, 11), 0u);
    // The columns 2 to 9 with one pixel in each make 8, so the last point is drawn too.
    EXPECT_EQ(CountSet(target), 8);
}

TEST_F(EngPathTest, GeometricLineIsAQuadrilateralOfTheLineWidth) {
    SURFOBJ* target = NewBitmap(20, 20, BMF_1BPP);
    PATHOBJ* path = Polygon({Fix(2, 10), Fix(18, 10)}, false);
    BRUSHOBJ* brush = QvexCreateSolidBrush(1, 0);
    LINEATTRS wide = {};
    wide.fl = LA_GEOMETRIC;
    wide.elWidth.e = 2.5f;
    XFORMOBJ* doubled = QvexCreateXform({2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f});  // 2.5 world units are 5 pixels
    ASSERT_TRUE(EngStrokePath(target, path, nullptr, doubled, brush, nullptr, &wide, R2_COPYPEN));
    for (LONG y = 8; y <= 12; ++y) EXPECT_EQ(Get(target, 10, y), 1u) << y;
    // Five pixels centred on y 10 reach from 7.5 to 12.5, which covers the rows 8 to 12 and leaves
    // 7 and 13 clear.
    EXPECT_EQ(Get(target, 10, 7), 0u);
    EXPECT_EQ(Get(target, 10, 13), 0u);
    EXPECT_EQ(Get(target, 1, 10), 0u);
    // The length from x 2 to 18 covers the 16 columns 2 to 17, so nothing is added at the ends for
    // caps.
    EXPECT_EQ(CountSet(target), 16 * 5);
}

TEST_F(EngPathTest, BeziersAreFlattenedThroughTheCurve) {
    SURFOBJ* target = NewBitmap(24, 24, BMF_1BPP);
    PATHOBJ* path = QvexCreatePath(0);
    QvexPathMoveTo(path, Fix(2, 2));
    // At t = 1/2 the weights are 1, 3, 3, 1 over 8: x is (2 + 6 + 66 + 22) / 8 = 12 and y is (2 +
    // 66 + 66 + 2) / 8 = 17.
    POINTFIX curve[3] = {Fix(2, 22), Fix(22, 22), Fix(22, 2)};
    QvexPathBeziersTo(path, curve, 3);
    BRUSHOBJ* brush = QvexCreateSolidBrush(1, 0);
    // Null line attributes are accepted and draw a thin line.
    ASSERT_TRUE(EngStrokePath(target, path, nullptr, nullptr, brush, nullptr, nullptr, R2_COPYPEN));
    EXPECT_EQ(Get(target, 2, 2), 1u);
    EXPECT_EQ(Get(target, 12, 17), 1u);  // the curve's middle at t = 1/2
    EXPECT_EQ(Get(target, 22, 2), 1u);
    EXPECT_EQ(Get(target, 12, 21), 0u);  // the control polygon is not drawn
}

TEST_F(EngPathTest, MixesCombinePenAndTarget) {
    // The values follow from pen 0x3C over target 0x0F, for example 0x3C ^ 0x0F = 0x33 and 0x3C &
    // 0x0F = 0x0C. R2_NOT inverts the target alone and stays within its 8 bits, giving 0xF0.
    struct {
        MIX mix;
        ULONG expect;
    } cases[] = {{R2_COPYPEN, 0x3C}, {R2_XORPEN, 0x33}, {R2_MASKPEN, 0x0C}, {R2_MERGEPEN, 0x3F},
                 {R2_NOT, 0xF0},     {R2_NOP, 0x0F},    {R2_BLACK, 0x00},   {R2_NOTCOPYPEN, 0xC3}};
    PATHOBJ* path = Polygon({Fix(0, 0), Fix(4, 0), Fix(4, 4), Fix(0, 4)});
    BRUSHOBJ* brush = QvexCreateSolidBrush(0x3C, 0);
    for (auto c : cases) {
        // A new bitmap for each mix, since most of them read the target and would otherwise build
        // on the result before.
        SURFOBJ* target = NewBitmap(4, 4, BMF_8BPP);
        RECTL all = {0, 0, 4, 4};
        EngEraseSurface(target, &all, 0x0F);
        ASSERT_TRUE(EngFillPath(target, path, nullptr, brush, nullptr, c.mix, FP_ALTERNATEMODE));
        EXPECT_EQ(Get(target, 1, 2), c.expect) << c.mix;
    }
    SURFOBJ* target = NewBitmap(4, 4, BMF_8BPP);
    // Three refusals: a mix that reads the pen without a brush, a mix of 0, which lies below
    // R2_BLACK, and a fill mode that is neither of the two. The pixel check after them shows that
    // none drew before returning.
    EXPECT_FALSE(EngFillPath(target, path, nullptr, nullptr, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_FALSE(EngFillPath(target, path, nullptr, brush, nullptr, 0, FP_ALTERNATEMODE));
    EXPECT_FALSE(EngFillPath(target, path, nullptr, brush, nullptr, R2_COPYPEN, 7));
    EXPECT_EQ(Get(target, 1, 1), 0u);
    // A mix that reads no pen needs no brush.
    EXPECT_TRUE(EngFillPath(target, path, nullptr, nullptr, nullptr, R2_NOT, FP_WINDINGMODE));
    EXPECT_EQ(Get(target, 1, 1), 0xFFu);
}

TEST_F(EngPathTest, TwoRectangleClipLimitsAFill) {
    SURFOBJ* target = NewBitmap(10, 10, BMF_1BPP);
    RECTL rects[2] = {{0, 0, 3, 3}, {5, 5, 8, 8}};
    CLIPOBJ* clip = QvexCreateClip(rects, 2, 1, {});
    PATHOBJ* path = Polygon({Fix(0, 0), Fix(10, 0), Fix(10, 10), Fix(0, 10)});
    BRUSHOBJ* brush = QvexCreateSolidBrush(1, 0);
    ASSERT_TRUE(EngFillPath(target, path, clip, brush, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    // Right and bottom edges are exclusive, so each rectangle holds 3 by 3 pixels, 18 together.
    // The pixel (4, 4) lies in the gap between them.
    EXPECT_EQ(CountSet(target), 18);
    EXPECT_EQ(Get(target, 2, 2), 1u);
    EXPECT_EQ(Get(target, 4, 4), 0u);
    EXPECT_EQ(Get(target, 7, 7), 1u);
}

TEST_F(EngPathTest, PathsPastASmallTargetDrawOnlyInside) {
    SURFOBJ* target = NewBitmap(3, 3, BMF_1BPP);
    BRUSHOBJ* brush = QvexCreateSolidBrush(1, 0);
    // In path units the square is 1,600,000 on a side, so a product of two such lengths no longer
    // fits in 32 bits.
    PATHOBJ* huge = Polygon({Fix(-50000, -50000), Fix(50000, -50000), Fix(50000, 50000), Fix(-50000, 50000)});
    ASSERT_TRUE(EngFillPath(target, huge, nullptr, brush, nullptr, R2_COPYPEN, FP_WINDINGMODE));
    EXPECT_EQ(CountSet(target), 9);

    SURFOBJ* lines = NewBitmap(3, 3, BMF_1BPP);
    // The line is 180,000 pixels long but meets the bitmap just at (0, 0), (1, 1) and (2, 2).
    PATHOBJ* diagonal = Polygon({Fix(-90000, -90000), Fix(90000, 90000)}, false);
    ASSERT_TRUE(EngStrokePath(lines, diagonal, nullptr, nullptr, brush, nullptr, nullptr, R2_COPYPEN));
    EXPECT_EQ(CountSet(lines), 3);
    EXPECT_EQ(Get(lines, 1, 1), 1u);

    LINEATTRS wide = {};
    wide.fl = LA_GEOMETRIC;
    // Without a transform the width is in pixels, and 500 on either side of the diagonal covers
    // the whole bitmap.
    wide.elWidth.e = 1000.0f;
    SURFOBJ* wideTarget = NewBitmap(3, 3, BMF_1BPP);
    ASSERT_TRUE(EngStrokePath(wideTarget, diagonal, nullptr, nullptr, brush, nullptr, &wide, R2_COPYPEN));
    EXPECT_EQ(CountSet(wideTarget), 9);
}

TEST_F(EngPathTest, StrokeAndFillDrawsTheOutlineOverTheInside) {
    SURFOBJ* target = NewBitmap(12, 12, BMF_8BPP);
    PATHOBJ* path = Polygon({Fix(2, 2), Fix(8, 2), Fix(8, 8), Fix(2, 8)});
    BRUSHOBJ* fill = QvexCreateSolidBrush(0x11, 0);
    BRUSHOBJ* stroke = QvexCreateSolidBrush(0x22, 0);
    // The order shows where both draw: the fill covers column 2, yet the pixel there ends as 0x22.
    // Column 8 and row 8 lie on the fill's exclusive edges and are set by the stroke.
    ASSERT_TRUE(EngStrokeAndFillPath(target, path, nullptr, nullptr, stroke, nullptr, fill, nullptr, R2_COPYPEN,
                                     FP_ALTERNATEMODE));
    EXPECT_EQ(Get(target, 5, 5), 0x11u);
    EXPECT_EQ(Get(target, 2, 5), 0x22u);
    EXPECT_EQ(Get(target, 8, 5), 0x22u);
    EXPECT_EQ(Get(target, 5, 8), 0x22u);
    EXPECT_EQ(Get(target, 9, 9), 0u);
    // A missing stroke brush refuses the whole drawing.
    SURFOBJ* untouched = NewBitmap(12, 12, BMF_8BPP);
    // The fill brush is valid here, so the untouched inside shows that the stroke brush is checked
    // before the fill starts.
    EXPECT_FALSE(EngStrokeAndFillPath(untouched, path, nullptr, nullptr, nullptr, nullptr, fill, nullptr, R2_COPYPEN,
                                      FP_ALTERNATEMODE));
    EXPECT_EQ(Get(untouched, 5, 5), 0u);
}

}  // namespace
