// Engine drawing objects: clip enumeration and outlines, path batches, brush
// realization through the driver's hook, transforms and colour translations.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/eng_objects.h"
#include "platform/winddi.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using EngObjectTest = MachineRootTest;

// Every batch of `path`, in order.
std::vector<std::pair<FLONG, std::vector<POINTFIX>>> Batches(PATHOBJ* path) {
    // PATHOBJ_bEnum fills `data` and then says whether more follow, so the batch that arrives with
    // FALSE still counts and the loop tests after storing it. The points are copied out because
    // `data` merely points at them and is filled again by the next call.
    std::vector<std::pair<FLONG, std::vector<POINTFIX>>> out;
    PATHOBJ_vEnumStart(path);
    PATHDATA data;
    BOOL more;
    do {
        more = PATHOBJ_bEnum(path, &data);
        out.push_back({data.flags, std::vector<POINTFIX>(data.pptfx, data.pptfx + data.count)});
    } while (more);
    return out;
}

TEST_F(EngObjectTest, RegionIsEnumeratedOneRectanglePerCall) {
    // The lower rectangle comes first, so the order given differs from the order right and down.
    // The bounds are the union: right 30 comes from the third rectangle, bottom 20 from the first.
    RECTL rects[] = {{0, 10, 5, 20}, {0, 0, 10, 10}, {20, 0, 30, 10}};
    CLIPOBJ* clip = QvexCreateClip(rects, 3, 0, {});
    EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
    EXPECT_EQ(clip->iUniq, 0u);
    EXPECT_EQ(clip->rclBounds.right, 30);
    EXPECT_EQ(clip->rclBounds.bottom, 20);
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0), 3u);
    // ENUMRECTS has room for a single RECTL, so a buffer of its size takes one rectangle per call,
    // and the third call returns FALSE together with the last one.
    ENUMRECTS one;
    std::vector<LONG> tops;
    BOOL more;
    do {
        more = CLIPOBJ_bEnum(clip, sizeof(one), reinterpret_cast<ULONG*>(&one));
        ASSERT_EQ(one.c, 1u);
        tops.push_back(one.arcl[0].top);
    } while (more);
    EXPECT_EQ(tops, (std::vector<LONG>{10, 0, 0}));

    // A larger buffer takes all at once, ordered right and down when asked.
    struct {
        // The layout has to match ENUMRECTS, a count followed by the rectangles, because the
        // buffer is passed as raw ULONGs with its size in bytes.
        ULONG c;
        RECTL arcl[8];
    } many;
    // A limit of 2 is below the three rectangles, so the count comes back as 0xFFFFFFFF, where the
    // limit of 0 above gave the full count. The enumeration is started all the same, and the next
    // call delivers all three.
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 2), 0xFFFFFFFFu);
    EXPECT_FALSE(CLIPOBJ_bEnum(clip, sizeof(many), reinterpret_cast<ULONG*>(&many)));
    ASSERT_EQ(many.c, 3u);
    // Right and down sorts by top first and then by left: (0, 0), then (20, 0), then the rectangle
    // that starts at y 10.
    EXPECT_EQ(many.arcl[0].left, 0);
    EXPECT_EQ(many.arcl[1].left, 20);
    EXPECT_EQ(many.arcl[2].top, 10);
    QvexDeleteClip(clip);
}

TEST_F(EngObjectTest, ClipComplexityFollowsTheRectangleCount) {
    RECTL one = {1, 2, 3, 4};
    CLIPOBJ* rect = QvexCreateClip(&one, 1, 7, {});
    // Without rectangles the bounds come from the last argument, and there is no region to
    // outline, hence the null path below.
    CLIPOBJ* trivial = QvexCreateClip(nullptr, 0, 0, {0, 0, 100, 100});
    EXPECT_EQ(rect->iDComplexity, DC_RECT);
    EXPECT_EQ(rect->rclBounds.bottom, 4);
    EXPECT_EQ(trivial->iDComplexity, DC_TRIVIAL);
    EXPECT_EQ(trivial->rclBounds.right, 100);
    EXPECT_EQ(CLIPOBJ_ppoGetPath(trivial), nullptr);
    // The copy holds the same fields at another address, and both calls refuse it. A CLIPOBJ must
    // be passed by the pointer QvexCreateClip returned.
    CLIPOBJ forged = *rect;
    EXPECT_EQ(CLIPOBJ_cEnumStart(&forged, FALSE, CT_RECTANGLES, CD_ANY, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CLIPOBJ_ppoGetPath(&forged), nullptr);
    QvexDeleteClip(rect);
    QvexDeleteClip(trivial);
}

TEST_F(EngObjectTest, RegionOutlineHasOneClosedSubPathPerRectangle) {
    RECTL rects[] = {{0, 0, 10, 5}, {2, 5, 4, 8}};
    CLIPOBJ* clip = QvexCreateClip(rects, 2, 3, {});
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    ASSERT_NE(path, nullptr);
    // A rectangle adds three lines to cCurves. Its fourth edge is left to PD_CLOSEFIGURE and is
    // not counted, so two rectangles make 6.
    EXPECT_EQ(path->cCurves, 6u);
    EXPECT_EQ(path->fl, 0u);
    auto batches = Batches(path);
    ASSERT_EQ(batches.size(), 2u);
    for (auto& batch : batches) {
        EXPECT_EQ(batch.first, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE);
        EXPECT_EQ(batch.second.size(), 4u);
    }
    // Path coordinates are fixed point with 16 units to a pixel. Point 0 is the left top corner,
    // where x 2 becomes 32, and point 2 is the opposite corner, where y 8 becomes 128.
    EXPECT_EQ(batches[1].second[0].x, 2 * 16);
    EXPECT_EQ(batches[1].second[2].y, 8 * 16);
    RECTFX bounds;
    PATHOBJ_vGetBounds(path, &bounds);
    EXPECT_EQ(bounds.xRight, 160);
    EXPECT_EQ(bounds.yBottom, 128);
    // The outline is an object of its own, deleted separately from the clip it was made from.
    EngDeletePath(path);
    QvexDeleteClip(clip);
}

TEST_F(EngObjectTest, BezierSubPathSpansBatchesWithItsFlagsAndBounds) {
    // The 3 limits a batch to three points. A start point and one Bézier would make four, so the
    // start goes out alone and each curve gets its own batch. The line sub-path has exactly three
    // points and fits in one.
    PATHOBJ* path = QvexCreatePath(3);
    QvexPathMoveTo(path, {16, 32});
    POINTFIX curves[] = {{0, 0}, {64, -16}, {80, 48}, {96, 64}, {112, 160}, {128, 48}};
    QvexPathBeziersTo(path, curves, 6);
    QvexPathCloseFigure(path);
    POINTFIX line[] = {{200, 200}, {210, 220}};
    QvexPathMoveTo(path, {190, 190});
    QvexPathLinesTo(path, line, 2);
    EXPECT_EQ(path->cCurves, 4u);
    EXPECT_EQ(path->fl, PO_BEZIERS);

    auto batches = Batches(path);
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[0].first, PD_BEGINSUBPATH);
    EXPECT_EQ(batches[0].second.size(), 1u);
    EXPECT_EQ(batches[1].first, PD_BEZIERS);
    EXPECT_EQ(batches[1].second.size(), 3u);
    EXPECT_EQ(batches[2].first, PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    EXPECT_EQ(batches[2].second[2].x, 128);
    EXPECT_EQ(batches[3].first, PD_BEGINSUBPATH | PD_ENDSUBPATH);
    EXPECT_EQ(batches[3].second.size(), 3u);

    RECTFX bounds;
    PATHOBJ_vGetBounds(path, &bounds);
    // The bounds take in the control points and not just the curve: 0 and -16 come from the
    // control points (0, 0) and (64, -16), while 210 and 220 are the end of the last line.
    EXPECT_EQ(bounds.xLeft, 0);
    EXPECT_EQ(bounds.yTop, -16);
    EXPECT_EQ(bounds.xRight, 210);
    EXPECT_EQ(bounds.yBottom, 220);

    // Enumeration starts over, and ends with an empty batch once done.
    EXPECT_EQ(Batches(path).size(), 4u);
    PATHDATA after;
    EXPECT_FALSE(PATHOBJ_bEnum(path, &after));
    EXPECT_EQ(after.count, 0u);
    EngDeletePath(path);
    EXPECT_FALSE(PATHOBJ_bEnum(path, &after));
}

TEST_F(EngObjectTest, ExplicitBatchesAreHandedBackAsGiven) {
    PATHOBJ* path = QvexCreatePath(0);
    POINTFIX a[] = {{0, 0}, {16, 16}, {32, 0}, {48, 16}};
    POINTFIX b[] = {{64, 64}, {80, 80}, {96, 64}};
    QvexPathAddBatch(path, PD_BEGINSUBPATH | PD_BEZIERS, a, 4);
    QvexPathAddBatch(path, PD_BEZIERS | PD_ENDSUBPATH, b, 3);
    // The seven points hold two curves. The first batch spends one point on the start and three on
    // a Bézier; the second goes on from its last point with three more.
    EXPECT_EQ(path->cCurves, 2u);
    auto batches = Batches(path);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].first, PD_BEGINSUBPATH | PD_BEZIERS);
    EXPECT_EQ(batches[0].second.size(), 4u);
    EngDeletePath(path);
}

// A driver double whose DrvRealizeBrush counts its calls and realizes into 8 bytes.
ULONG realizeCalls = 0;
// The hook is a plain function without a context argument, so what it was called with is kept in
// globals for the test to read.
ULONG lastHatch = 0;
SURFOBJ* lastPattern = nullptr;
BOOL DoubleRealizeBrush(BRUSHOBJ* brush, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ*, ULONG hatch) {
    // Counted before the allocation, so a call that gets no memory counts as well.
    ++realizeCalls;
    lastHatch = hatch;
    lastPattern = pattern;
    void* realized = BRUSHOBJ_pvAllocRbrush(brush, 8);
    if (realized == nullptr) return FALSE;
    std::memset(realized, 0xAB, 8);
    return TRUE;
}

TEST_F(EngObjectTest, BrushIsRealizedOnceThroughTheDriversHook) {
    realizeCalls = 0;
    // PFN carries the address without its signature, so the parameters of DoubleRealizeBrush have
    // to agree with what the engine passes for this index.
    DRVFN hooks[] = {{INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DoubleRealizeBrush))}};
    DRVENABLEDATA enable = {0x30101, 1, hooks};
    HDEV device = QvexCreateEngineDevice(&enable, nullptr);
    HBITMAP target = EngCreateBitmap({32, 32}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    // A brush finds the hook through its target surface, so the surface must belong to the device
    // before the first realization is asked for.
    ASSERT_TRUE(EngAssociateSurface(target, device, HOOK_BITBLT));
    HBITMAP pattern = EngCreateBitmap({8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);

    BRUSHOBJ* brush = QvexCreatePatternBrush(target, pattern, nullptr, BR_HOST_ICM);
    EXPECT_EQ(brush->iSolidColor, 0xFFFFFFFFu);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(brush), 0xFFFFFFFFu);
    EXPECT_EQ(brush->flColorType, BR_HOST_ICM);
    // The first request runs the hook and the second returns the stored pointer, which is why the
    // count stays at 1. Index 7 is the last of the 8 bytes the hook filled.
    BYTE* first = static_cast<BYTE*>(BRUSHOBJ_pvGetRbrush(brush));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[7], 0xAB);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), first);
    EXPECT_EQ(realizeCalls, 1u);
    EXPECT_EQ(QvexBrushRealizeCount(brush), 1u);
    EXPECT_EQ(lastPattern, EngLockSurface(pattern));
    // A pattern brush passes HS_DDI_MAX in place of a hatch style; the hatch brush below passes
    // its style and a null pattern.
    EXPECT_EQ(lastHatch, HS_DDI_MAX);

    BRUSHOBJ* hatch = QvexCreateHatchBrush(target, HS_CROSS, nullptr, 0);
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
    EXPECT_EQ(lastHatch, HS_CROSS);
    EXPECT_EQ(lastPattern, nullptr);

    // The engine cannot allocate the realization: no brush, and a later call tries again.
    BRUSHOBJ* failing = QvexCreatePatternBrush(target, pattern, nullptr, 0);
    QvexFailNthRbrushAllocation(1);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(failing), nullptr);
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(failing), nullptr);
    // The failed attempt and the one that succeeded both count.
    EXPECT_EQ(QvexBrushRealizeCount(failing), 2u);

    // A solid brush answers its colour; a surface without a device realizes nothing.
    BRUSHOBJ* solid = QvexCreateSolidBrush(0x00FF00, 0);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(solid), 0x00FF00u);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
    // The surface `pattern` was not associated with a device, so a brush made for it has no hook
    // to call.
    BRUSHOBJ* orphan = QvexCreatePatternBrush(pattern, pattern, nullptr, 0);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(orphan), nullptr);
    BRUSHOBJ forged = *brush;
    // The copy carries the realized pointer of `brush`. With it cleared, a null answer shows that
    // the copy is neither looked up nor realized.
    forged.pvRbrush = nullptr;
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&forged), nullptr);
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&forged, 8), nullptr);
    QvexDeleteBrush(brush);
    QvexDeleteBrush(hatch);
    QvexDeleteBrush(failing);
    QvexDeleteBrush(solid);
    QvexDeleteBrush(orphan);
}

TEST_F(EngObjectTest, TransformComplexityAndReadFailure) {
    // One matrix for each answer: no change, a shift by 5, factors 2 and 3 on the diagonal, and a
    // quarter turn whose diagonal is zero.
    struct {
        XFORML matrix;
        ULONG complexity;
    } cases[] = {
        {{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
        {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
        {{2, 0, 0, 3, 0, 0}, GX_SCALE},
        {{0, 1, -1, 0, 0, 0}, GX_GENERAL},
    };
    for (auto c : cases) {
        XFORMOBJ* xform = QvexCreateXform(c.matrix);
        XFORML read;
        EXPECT_EQ(XFORMOBJ_iGetXform(xform, &read), c.complexity);
        EXPECT_EQ(read.eM21, c.matrix.eM21);
        FLOATOBJ_XFORM floats;
        EXPECT_EQ(XFORMOBJ_iGetFloatObjXform(xform, &floats), c.complexity);
        EXPECT_EQ(floats.eM22, c.matrix.eM22);
        EXPECT_EQ(floats.eDx, c.matrix.eDx);
        // The switch names no transform, so it has to be off again before the next case, whose
        // first read would fail otherwise.
        QvexFailXformReads(true);
        EXPECT_EQ(XFORMOBJ_iGetXform(xform, &read), DDI_ERROR);
        EXPECT_EQ(XFORMOBJ_iGetFloatObjXform(xform, &floats), DDI_ERROR);
        QvexFailXformReads(false);
        QvexDeleteXform(xform);
    }
}

TEST_F(EngObjectTest, GreyRampsTranslateIndexToGrey) {
    for (ULONG entries : {2u, 16u, 256u}) {
        HPALETTE grey = QvexCreateGreyPalette(entries);
        XLATEOBJ* xlate = QvexCreateXlate(grey, BMF_24BPP, 0);
        ASSERT_NE(xlate, nullptr);
        EXPECT_EQ(xlate->flXlate, XO_TABLE);
        EXPECT_EQ(xlate->cEntries, entries);
        EXPECT_EQ(xlate->iSrcType, PAL_INDEXED);
        EXPECT_EQ(xlate->iDstType, PAL_BGR);
        EXPECT_EQ(XLATEOBJ_iXlate(xlate, 0), 0u);
        EXPECT_EQ(XLATEOBJ_iXlate(xlate, entries - 1), 0xFFFFFFu);
        // The middle entry in whole numbers: 2 entries give 1 * 255 / 1 = 255, 16 give 8 * 255 /
        // 15 = 136, and 256 give 128. The same value then fills all three colour bytes.
        ULONG g = (entries / 2) * 255 / (entries - 1);
        EXPECT_EQ(xlate->pulXlate[entries / 2], g | g << 8 | g << 16);
        // An index equal to the entry count is one past the table and answers 0xFFFFFFFF, which no
        // 24-bit colour can be.
        EXPECT_EQ(XLATEOBJ_iXlate(xlate, entries), 0xFFFFFFFFu);
        QvexDeleteXlate(xlate);
        EngDeletePalette(grey);
    }
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    // A BGR palette and a 24-bit target need no change of value, so the translation is trivial,
    // and the XO_HOST_ICM passed in shows up beside that flag.
    XLATEOBJ* trivial = QvexCreateXlate(bgr, BMF_24BPP, XO_HOST_ICM);
    EXPECT_EQ(trivial->flXlate, XO_TRIVIAL | XO_HOST_ICM);
    EXPECT_EQ(XLATEOBJ_iXlate(trivial, 0x123456), 0x123456u);
    // A null translation hands the value back unchanged.
    EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 5), 5u);
    EXPECT_EQ(QvexCreateXlate(reinterpret_cast<HPALETTE>(0x44), BMF_24BPP, 0), nullptr);
    QvexDeleteXlate(trivial);
    EngDeletePalette(bgr);
}

}  // namespace
