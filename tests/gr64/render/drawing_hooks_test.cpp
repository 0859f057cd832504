// The drawing hooks on a device surface: which calls draw nothing, which the engine
// draws, which become records (read back in order) and which are refused; the gate
// every hook passes first; and the colour hooks.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "gr64/render/drawing_hooks.h"
#include "gr64/render/path_hooks.h"
#include "platform/icm.h"
#include "tests/gr64/render/hook_page_fixture.h"

namespace {

// Draws on a device surface through the hooks, then ends the page and compares the opcodes and
// fields of the records it left. The fixture's Fill and Stroke wrap the path hooks around a small
// triangle, and paths made that way stay in paths_ until teardown. Tests steer the hooks by
// writing straight into pdev_, so a changed signature is put back before the test ends. Records
// are read once, after the last drawing call, because state records appear only where a value
// differs from the one already sent on that page.
class DrawingHooks : public HookPageTest {
protected:
    void TearDown() override {
        for (PATHOBJ* p : paths_) EngDeletePath(p);
        HookPageTest::TearDown();
    }
    // A closed triangle of lines, or of Béziers when `curves`.
    PATHOBJ* Triangle(bool curves = false) {
        PATHOBJ* path = QvexCreatePath(0);
        // Registered at once, so a test never deletes a triangle itself; TearDown does.
        paths_.push_back(path);
        QvexPathMoveTo(path, Fix(10, 10));
        if (curves) {
            // Two control points and an end point, starting from the current point (10, 10).
            POINTFIX c[3] = {Fix(20, 10), Fix(30, 20), Fix(30, 30)};
            QvexPathBeziersTo(path, c, 3);
        } else {
            POINTFIX l[2] = {Fix(30, 10), Fix(30, 30)};
            QvexPathLinesTo(path, l, 2);
        }
        QvexPathCloseFigure(path);
        return path;
    }
    LINEATTRS Cosmetic() {
        LINEATTRS line{};
        // elWidth is a union: cosmetic lines use the integer member l, geometric ones the float
        // member e. With fl and the style left at zero this is a solid cosmetic line.
        line.elWidth.l = 1;
        line.eMiterLimit = 10.0f;
        return line;
    }
    BOOL Fill(BRUSHOBJ* brush, FLONG options = FP_ALTERNATEMODE, PATHOBJ* path = nullptr) {
        POINTL origin{0, 0};
        // The low byte of a MIX is the foreground mix and the next byte the background mix.
        // R2_COPYPEN is 13, so both together make 0x0D0D.
        return DrvFillPath(target_, path ? path : Triangle(), nullptr, brush, &origin, R2_COPYPEN | R2_COPYPEN << 8,
                           options);
    }
    BOOL Stroke(BRUSHOBJ* brush, LINEATTRS* line, XFORMOBJ* xform = nullptr) {
        POINTL origin{0, 0};
        return DrvStrokePath(target_, Triangle(), nullptr, xform, brush, &origin, line, R2_COPYPEN | R2_COPYPEN << 8);
    }
    // Returns the first match only, as a pointer into the caller's vector, which must outlive it;
    // null when no record has the opcode.
    static const DisplayListRecord* Find(const std::vector<DisplayListRecord>& records, BYTE opcode) {
        for (const DisplayListRecord& r : records) {
            if (r.opcode == opcode) return &r;
        }
        return nullptr;
    }
    std::vector<PATHOBJ*> paths_;
};

TEST_F(DrawingHooks, KeepingTheDestinationDrawsNothing) {
    RECTL rect{0, 0, 10, 10};
    // Each byte of the rop4 is a rop3, low byte for the foreground and high byte for the
    // background. 0xAA leaves the destination as it is, so success with no record is the right
    // answer.
    EXPECT_TRUE(DrvBitBlt(target_, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xAAAA));
    EXPECT_TRUE(EndPageRecords().empty());
}

TEST_F(DrawingHooks, BlackAndWhiteFillsUseTheSolidBrushAndAFillRectangle) {
    RECTL rect{100, 200, 300, 400};
    ASSERT_TRUE(DrvBitBlt(target_, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0x0000));
    ASSERT_TRUE(DrvBitBlt(target_, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xFFFF));
    auto records = EndPageRecords();
    // The second fill adds only colour, mix and rectangle: the brush pattern and background mode
    // are unchanged since the first, so they are not sent again.
    std::vector<BYTE> expected = {DL_PATTERN, DL_COLOR, DL_BKMODE, DL_ROP, DL_RECT, DL_COLOR, DL_ROP, DL_RECT};
    ASSERT_EQ(Opcodes(records), expected);
    EXPECT_EQ(records[1].Field("foreground"), 0x000000);
    EXPECT_EQ(records[3].Field("value"), 0xFF) << "black's mix goes as 0xFF";
    EXPECT_EQ(records[4].Field("kind"), 1);
    EXPECT_EQ(records[4].Field("left"), 100);
    EXPECT_EQ(records[4].Field("second_bottom"), 400);
    EXPECT_EQ(records[5].Field("foreground"), 0xFFFFFF);
    // The mix runs opposite to the rop3 asked for: 0x00 went out as 0xFF, and 0xFF goes out as
    // 0x00.
    EXPECT_EQ(records[6].Field("value"), 0x00);
}

TEST_F(DrawingHooks, FillWithoutABrushForOtherRopsIsRefused) {
    RECTL rect{0, 0, 10, 10};
    // 0xF0 copies the pattern, which has to come from a brush, and none is passed. Black and white
    // need none because the result does not depend on a pattern.
    EXPECT_FALSE(DrvBitBlt(target_, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
}

TEST_F(DrawingHooks, BlitWithASourceSendsItsStateThenTheImage) {
    // 16 pixels of 3 bytes fill exactly 48 bytes a row, already a multiple of four, so there is no
    // padding to set.
    SURFOBJ* source = Bitmap(16, 4, BMF_24BPP, true, [](LONG, BYTE* row) { std::memset(row, 0x40, 48); });
    RECTL rect{50, 60, 66, 64};
    POINTL at{0, 0};
    ASSERT_TRUE(DrvBitBlt(target_, source, nullptr, nullptr, nullptr, &rect, &at, nullptr, nullptr, nullptr, 0xCCCC));
    auto records = EndPageRecords();
    // No DL_PATTERN here: 0xCC takes its pixels from the source alone, so no brush is sent.
    std::vector<BYTE> expected = {DL_BKMODE, DL_ROP, DL_COLOR, DL_IMAGE};
    ASSERT_EQ(Opcodes(records), expected);
    EXPECT_EQ(records[0].Field("value"), 2) << "opaque";
    EXPECT_EQ(records[1].Field("value"), 0xCC);
    // Only the top bit is tested; the rest of the format value is left open.
    EXPECT_EQ(records[3].Field("format") & 0x80, 0x80) << "an image from a blit";
    EXPECT_EQ(records[3].Field("dest_x"), 50);
}

TEST_F(DrawingHooks, StretchAndCopyBecomeImagesUnderSourceCopy) {
    SURFOBJ* source = Bitmap(8, 8, BMF_8BPP, true, [](LONG y, BYTE* row) { std::memset(row, y, 8); });
    RECTL to{0, 0, 32, 32}, from{0, 0, 8, 8};
    ASSERT_TRUE(DrvStretchBlt(target_, source, nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, COLORONCOLOR));
    RECTL copy{100, 100, 108, 108};
    POINTL at{0, 0};
    ASSERT_TRUE(DrvCopyBits(target_, source, nullptr, nullptr, &copy, &at));
    auto records = EndPageRecords();
    // One DL_ROP serves both images, since the copy finds 0xCC already in force. Neither call
    // sends the background mode or colour that a blit with a source does.
    std::vector<BYTE> expected = {DL_ROP, DL_IMAGE, DL_IMAGE};
    ASSERT_EQ(Opcodes(records), expected);
    EXPECT_EQ(records[0].Field("value"), 0xCC);
    EXPECT_EQ(records[1].Field("dest_width"), 32);
    EXPECT_EQ(records[2].Field("dest_x"), 100);
}

TEST_F(DrawingHooks, StretchFromANonBitmapSourceIsRefused) {
    RECTL to{0, 0, 32, 32}, from{0, 0, 8, 8};
    // The device surface stands in as its own source, being a surface that is not a bitmap.
    EXPECT_FALSE(DrvStretchBlt(target_, target_, nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, COLORONCOLOR));
    EXPECT_TRUE(EndPageRecords().empty());
}

TEST_F(DrawingHooks, FillPathModeFollowsTheFillOption) {
    BRUSHOBJ* brush = QvexCreateSolidBrush(0x0000FF, 0);
    // The 7 has the winding bit (2) set as well as the alternate bit (1), yet gives mode 1.
    // Testing the winding bit alone would give 2, so only the exact value FP_WINDINGMODE selects
    // mode 2.
    struct { FLONG options; int mode; } cases[] = {{FP_WINDINGMODE, 2}, {FP_ALTERNATEMODE, 1}, {0, 1}, {7, 1}};
    for (auto c : cases) ASSERT_TRUE(Fill(brush, c.options)) << c.options;
    auto records = EndPageRecords();
    std::vector<int> modes;
    for (const DisplayListRecord& r : records) {
        if (r.opcode == DL_PATH_LINES) modes.push_back(int(r.Field("mode")));
    }
    EXPECT_EQ(modes, (std::vector<int>{2, 1, 1, 1}));
    // Find may return null, so this has to stop the test before the next line reads through the
    // pointer.
    ASSERT_NE(Find(records, DL_COLOR), nullptr);
    EXPECT_EQ(Find(records, DL_COLOR)->Field("foreground"), 0xFF0000) << "outer bytes exchanged";
    QvexDeleteBrush(brush);
}

TEST_F(DrawingHooks, StrokeSendsPenBrushColourAndPath) {
    BRUSHOBJ* brush = QvexCreateSolidBrush(0x00FF00, 0);
    LINEATTRS line = Cosmetic();
    ASSERT_TRUE(Stroke(brush, &line));
    auto records = EndPageRecords();
    // As the page's first drawing, the stroke sends its whole state: four pen records, then brush,
    // background mode, mix and colour, with the path last so that it is drawn under all of them.
    std::vector<BYTE> expected = {DL_LINE_STYLE, DL_DASH_PHASE, DL_LINE_CAP, DL_LINE_JOIN, DL_PATTERN,
                                  DL_BKMODE,     DL_ROP,        DL_COLOR,    DL_PATH_LINES};
    EXPECT_EQ(Opcodes(records), expected);
    EXPECT_EQ(records.back().Field("mode"), 0);
    QvexDeleteBrush(brush);
}

TEST_F(DrawingHooks, StrokesThePenCannotCarryAreRefusedWithNothingWritten) {
    BRUSHOBJ* pattern = Hatch(HS_CROSS, Table({0, 0xFFFFFF}));
    LINEATTRS line = Cosmetic();
    EXPECT_FALSE(Stroke(pattern, &line)) << "a pattern brush";
    BRUSHOBJ* solid = QvexCreateSolidBrush(0, 0);
    LINEATTRS wide{};
    wide.fl = LA_GEOMETRIC;
    wide.elWidth.e = 4.0f;
    wide.eMiterLimit = 10.0f;
    // Scales x by 2 and y by 3, so a width of 4 would become 8 in one direction and 12 in the
    // other, which a single pen width cannot express.
    XFORMOBJ* unequal = QvexCreateXform(XFORML{2.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Stroke(solid, &wide, unequal)) << "a geometric line under unequal scaling";
    // Covers both refusals: a hook must decide before it writes any state record, or a refused
    // stroke would leave some behind.
    EXPECT_TRUE(EndPageRecords().empty());
    QvexDeleteXform(unequal);
    QvexDeleteBrush(solid);
}

TEST_F(DrawingHooks, StrokeAndFillOfSolidBrushesIsOneRecordAndOfAPatternTheFillThenTheStroke) {
    BRUSHOBJ* stroke = QvexCreateSolidBrush(0x000000, 0);
    BRUSHOBJ* fill = QvexCreateSolidBrush(0x00FFFF, 0);
    BRUSHOBJ* hatch = Hatch(HS_VERTICAL, Table({0xFFFFFF, 0}));
    LINEATTRS line = Cosmetic();
    POINTL origin{0, 0};
    const MIX mix = R2_COPYPEN | R2_COPYPEN << 8;
    ASSERT_TRUE(DrvStrokeAndFillPath(target_, Triangle(true), nullptr, nullptr, stroke, &line, fill, &origin, mix,
                                     FP_WINDINGMODE));
    ASSERT_TRUE(DrvStrokeAndFillPath(target_, Triangle(), nullptr, nullptr, stroke, &line, hatch, &origin, mix,
                                     FP_ALTERNATEMODE));
    auto records = EndPageRecords();
    std::vector<int> modes;
    for (const DisplayListRecord& r : records) {
        // The first triangle is made of curves and the second of lines, so both path opcodes are
        // collected.
        if (r.opcode == DL_PATH_LINES || r.opcode == DL_PATH_CURVES) modes.push_back(int(r.Field("mode")));
    }
    // Mode 4 is the single record that fills and strokes. The hatch gives two: 1 for the alternate
    // fill, then 0 for the stroke, which must come second to lie on top.
    EXPECT_EQ(modes, (std::vector<int>{4, 1, 0}));
    const DisplayListRecord* colour = Find(records, DL_COLOR);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->Field("stroke"), 0) << "a stroke colour of black";
    // This is the page's first colour record, so it belongs to the solid pair: fill 0x00FFFF with
    // its outer bytes exchanged is 0xFFFF00.
    EXPECT_EQ(colour->Field("foreground"), 0xFFFF00);
    QvexDeleteBrush(stroke);
    QvexDeleteBrush(fill);
}

TEST_F(DrawingHooks, PathsAboveTheCurveLimitGoToTheEngineWhenTheSwitchIsSet) {
    BRUSHOBJ* brush = QvexCreateSolidBrush(0, 0);
    PATHOBJ* limit = Triangle();
    // Only the count is overwritten; the path still holds a plain triangle. The limit is
    // inclusive, so a count equal to it is still recorded.
    limit->cCurves = PATH_CURVE_LIMIT;
    PATHOBJ* above = Triangle();
    above->cCurves = PATH_CURVE_LIMIT + 1;
    pdev_->curveLimit = 1;
    ASSERT_TRUE(Fill(brush, FP_ALTERNATEMODE, limit));
    // The engine's own fill answers for the path above the limit; it has no bits to
    // fill on a device surface.
    BOOL engine = EngFillPath(target_, above, nullptr, brush, nullptr, R2_COPYPEN, FP_ALTERNATEMODE);
    EXPECT_EQ(Fill(brush, FP_ALTERNATEMODE, above), engine);
    pdev_->curveLimit = 0;
    ASSERT_TRUE(Fill(brush, FP_ALTERNATEMODE, above)) << "without the switch any path is recorded";
    int paths = 0;
    for (const DisplayListRecord& r : EndPageRecords()) paths += r.opcode == DL_PATH_LINES;
    // One from the path at the limit and one from the path above it after the switch was cleared;
    // the engine's answer added none.
    EXPECT_EQ(paths, 2);
    QvexDeleteBrush(brush);
}

TEST_F(DrawingHooks, ComplexClipAboveTheCurveLimitIsWrittenAsSpans) {
    std::vector<RECTL> rows;
    // Rows are 20 wide and one high, shifted by y % 7: row 6 spans 6 to 26 and row 7 is back at 0
    // to 20. Neighbours never line up, so they cannot merge into taller rectangles, and each stays
    // inside the 30-wide fill.
    for (LONG y = 0; y < 1700; ++y) rows.push_back(RECTL{y % 7, y, 20 + y % 7, y + 1});
    CLIPOBJ* clip = QvexCreateClip(rows.data(), ULONG(rows.size()), 42, RECTL{});
    PATHOBJ* region = CLIPOBJ_ppoGetPath(clip);
    // Checks the premise: if the region's path were within the limit, the spans would not be
    // exercised.
    ASSERT_GT(region->cCurves, PATH_CURVE_LIMIT);
    EngDeletePath(region);
    RECTL rect{0, 0, 30, 1700};
    BRUSHOBJ* brush = QvexCreateSolidBrush(0x808080, 0);
    pdev_->curveLimit = 1;
    pdev_->clipTracker->kind = CLIP_KIND_RECT;  // a clip of an earlier drawing is still active
    ASSERT_TRUE(DrvBitBlt(target_, nullptr, nullptr, clip, nullptr, &rect, nullptr, nullptr, brush, nullptr, 0xF0F0));
    auto records = EndPageRecords();
    // The spans take the place of the fill rectangle and carry the clip themselves, so the earlier
    // clip is reset and no new one is set.
    std::vector<BYTE> expected = {DL_PATTERN, DL_COLOR, DL_BKMODE, DL_ROP, DL_CLIP_RESET, DL_SPANS};
    EXPECT_EQ(Opcodes(records), expected);
    EXPECT_EQ(records.back().Field("spans"), 1700);
    QvexDeleteBrush(brush);
    QvexDeleteClip(clip);
}

TEST_F(DrawingHooks, BrushTheEngineCannotRealizeFailsAPathWithNotEnoughMemory) {
    BRUSHOBJ* brush = Hatch(HS_CROSS, Table({0, 0xFFFFFF}));
    QvexFailNthRbrushAllocation(1);
    SetLastError(0);
    // Path hooks have a third answer besides TRUE and FALSE: DDI_ERROR, which is -1. Both sides
    // are cast to ULONG so that they compare as 0xFFFFFFFF.
    EXPECT_EQ(ULONG(Fill(brush)), ULONG(DDI_ERROR));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    // Switches the forced failure off again so that it cannot reach a later test.
    QvexFailNthRbrushAllocation(0);
}

// Every drawing hook once, with arguments it can draw; the result of each.
std::vector<std::pair<std::string, ULONG>> CallEveryHook(SURFOBJ* target, SURFOBJ* source, PATHOBJ* path,
                                                         BRUSHOBJ* brush) {
    RECTL rect{0, 0, 8, 8}, from{0, 0, 8, 8};
    POINTL at{0, 0};
    LINEATTRS line{};
    line.elWidth.l = 1;
    const MIX mix = R2_COPYPEN | R2_COPYPEN << 8;
    // A braced list is evaluated left to right, so the hooks run in the order written. The names
    // matter too: the gate test tells path hooks from blits by looking for "Path" in them.
    return {
        {"DrvBitBlt", ULONG(DrvBitBlt(target, source, nullptr, nullptr, nullptr, &rect, &at, nullptr, brush, &at, 0xCCCC))},
        {"DrvStretchBlt", ULONG(DrvStretchBlt(target, source, nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &from,
                                              nullptr, COLORONCOLOR))},
        {"DrvStretchBltROP", ULONG(DrvStretchBltROP(target, source, nullptr, nullptr, nullptr, nullptr, &at, &rect, &from,
                                                    nullptr, COLORONCOLOR, brush, 0xCCCC))},
        {"DrvCopyBits", ULONG(DrvCopyBits(target, source, nullptr, nullptr, &rect, &at))},
        {"DrvStrokePath", ULONG(DrvStrokePath(target, path, nullptr, nullptr, brush, &at, &line, mix))},
        {"DrvFillPath", ULONG(DrvFillPath(target, path, nullptr, brush, &at, mix, FP_WINDINGMODE))},
        {"DrvStrokeAndFillPath",
         ULONG(DrvStrokeAndFillPath(target, path, nullptr, nullptr, brush, &line, brush, &at, mix, FP_WINDINGMODE))},
    };
}

TEST_F(DrawingHooks, GateAnswersBeforeAnyHookDraws) {
    SURFOBJ* source = Bitmap(8, 8, BMF_24BPP, true, [](LONG, BYTE*) {});
    BRUSHOBJ* brush = QvexCreateSolidBrush(0, 0);
    struct Case {
        const char* name;
        std::function<void(Pdev*)> set;
        ULONG blit, path;  // what blits and path hooks answer
        DWORD error;
    } cases[] = {
        {"draw nothing", [](Pdev* p) { p->drawNothing = 1; }, TRUE, TRUE, 0},
        {"job failed", [](Pdev* p) { p->flags |= PDEV_JOB_FAILED; }, FALSE, FALSE, 0},
        {"bad PDEV", [](Pdev* p) { p->signature = 0; }, FALSE, ULONG(DDI_ERROR), DWORD(ERROR_INVALID_PARAMETER)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the whole structure, so the copy back undoes whatever a case or a hook changed and
        // the next case starts from the same state.
        Pdev saved = *pdev_;
        c.set(pdev_);
        for (const auto& [hook, result] : CallEveryHook(target_, source, Triangle(), brush)) {
            SetLastError(0);
            bool path = hook.find("Path") != std::string::npos;
            EXPECT_EQ(result, path ? c.path : c.blit) << hook;
        }
        std::memcpy(static_cast<void*>(pdev_), &saved, sizeof saved);
    }
    EXPECT_TRUE(EndPageRecords().empty());
    QvexDeleteBrush(brush);
}

TEST_F(DrawingHooks, CopyFromTheDeviceSurfaceReadsWhiteEvenWhenDrawingNothing) {
    pdev_->drawNothing = 1;
    // The bitmap starts as zeros, so each 0xFF found later must have been written by the copy. Its
    // 4 rows of 8 x 3 = 24 bytes make the 96 bytes checked.
    SURFOBJ* bitmap = Bitmap(8, 4, BMF_24BPP, true, [](LONG, BYTE* row) { std::memset(row, 0, 24); });
    RECTL rect{0, 0, 8, 4};
    POINTL at{0, 0};
    ASSERT_TRUE(DrvCopyBits(bitmap, target_, nullptr, nullptr, &rect, &at));
    const BYTE* bits = static_cast<const BYTE*>(bitmap->pvBits);
    for (ULONG i = 0; i < 96; ++i) ASSERT_EQ(bits[i], 0xFF) << i;
}

TEST_F(DrawingHooks, DitherIsAlwaysHalftone) {
    // Black, middle grey and white must all give the same answer; the array is only passed in and
    // its contents are not checked.
    for (ULONG rgb : {0x000000u, 0x808080u, 0xFFFFFFu}) {
        ULONG dither[64] = {};
        EXPECT_EQ(DrvDitherColor(pdev_, 1, rgb, dither), ULONG(DCR_HALFTONE));
    }
}

TEST_F(DrawingHooks, ColourTransformIsCreatedReplacedAndDeletedOnce) {
    // The smallest ICC layout: a 128-byte header and a 4-byte tag count of 0 make 132 bytes. The
    // header's "acsp" signature belongs at byte 36.
    std::vector<BYTE> profile(132, 0);
    std::memcpy(profile.data() + 36, "acsp", 4);
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    space.lcsSize = sizeof space;
    HANDLE first = DrvIcmCreateColorTransform(pdev_, &space, nullptr, 0, profile.data(), ULONG(profile.size()), nullptr,
                                              0, 0);
    ASSERT_NE(first, nullptr);
    // Saved now because the second create replaces the handle in pdev_, and the old one is needed
    // to show that it was closed.
    HANDLE firstProfile = pdev_->colourProfile;
    HANDLE second = DrvIcmCreateColorTransform(pdev_, &space, nullptr, 0, profile.data(), ULONG(profile.size()),
                                               nullptr, 0, 0);
    ASSERT_NE(second, nullptr);
    // Deleting or closing a handle again serves as the probe: it fails only if the handle is
    // already gone.
    EXPECT_FALSE(DeleteColorTransform(first)) << "the first transform was deleted when replaced";
    EXPECT_FALSE(CloseColorProfile(firstProfile));
    EXPECT_TRUE(DrvIcmDeleteColorTransform(pdev_, second));
    EXPECT_EQ(pdev_->colourTransform, nullptr);
    EXPECT_EQ(pdev_->colourProfile, nullptr);
    EXPECT_TRUE(DrvIcmDeleteColorTransform(pdev_, second)) << "a second delete frees nothing twice";
    // The buffer is the same valid profile, but a stated length of 10 ends before the signature at
    // byte 36.
    EXPECT_EQ(DrvIcmCreateColorTransform(pdev_, &space, nullptr, 0, profile.data(), 10, nullptr, 0, 0), nullptr)
        << "a profile too short";
    pdev_->signature = 0;
    SetLastError(0);
    EXPECT_FALSE(DrvIcmDeleteColorTransform(pdev_, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Put back so that the fixture's teardown finds a valid PDEV.
    pdev_->signature = PDEV_SIGNATURE;
}

}  // namespace
