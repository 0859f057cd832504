// Paths and clips: path records of the engine's batches, the clip sent once per
// change, and clip regions as span records, all read back by the job-stream reader.

#include <gtest/gtest.h>

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/path_records.h"
#include "gr64/stream/display_list_records.h"
#include "tests/support/render_page_fixture.h"

namespace {

// Builds paths and clips as the engine would hand them over, turns them into records or an encoded
// outline, and checks the fields read back once the pages have ended. TwoClosedFigures supplies a
// shape with both lines and a curve. The clip tests depend on the order of their calls, because
// PrepareClip compares each clip with the one last sent on the page, while EmitClipSpans writes
// whatever it is given.
class PathClipRecords : public RenderPageTest {
protected:
    // Two closed squares, one with a Bézier side.
    PATHOBJ* TwoClosedFigures() {
        PATHOBJ* path = QvexCreatePath(0);
        QvexPathMoveTo(path, Fix(10, 10));
        const POINTFIX square[] = {Fix(20, 10), Fix(20, 20), Fix(10, 20)};
        QvexPathLinesTo(path, square, 3);
        QvexPathCloseFigure(path);
        QvexPathMoveTo(path, Fix(40, 40));
        const POINTFIX line[] = {Fix(50, 40)};
        QvexPathLinesTo(path, line, 1);
        const POINTFIX curve[] = {Fix(55, 45), Fix(55, 50), Fix(50, 50)};
        QvexPathBeziersTo(path, curve, 3);
        QvexPathCloseFigure(path);
        return path;
    }
};

TEST_F(PathClipRecords, StrokesOfClosedFiguresGoFigureByFigure) {
    PATHOBJ* path = TwoClosedFigures();
    ASSERT_NE(EmitPathRecord(pdev_, path, PATH_MODE_STROKE), nullptr);
    ASSERT_NE(EmitPathRecord(pdev_, path, 1), nullptr);
    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 1u);
    const auto& r = pages[0];
    // A stroke gets a record for each figure: a line record for the first, a curve record for the
    // second with its Bézier side. The fill puts both into a single curve record, as one of them
    // has a curve.
    ASSERT_EQ(Opcodes(r), (std::vector<BYTE>{DL_PATH_LINES, DL_PATH_CURVES, DL_PATH_CURVES}));
    EXPECT_EQ(r[0].Field("mode"), 0);
    EXPECT_EQ(r[0].Field("closed"), 1);
    EXPECT_EQ(r[0].Field("lines"), 3);
    EXPECT_EQ(r[0].Field("estimate"), 12);
    EXPECT_EQ(r[1].Field("lines"), 1);
    EXPECT_EQ(r[1].Field("curves"), 1);
    EXPECT_EQ(r[1].Field("estimate"), 13);
    // The fill: both figures in one record, flag 0x10, the bounds in whole pixels.
    EXPECT_EQ(r[2].Field("mode"), 1);
    EXPECT_EQ(r[2].Field("multiple"), 1);
    EXPECT_EQ(r[2].Field("closed"), 1);
    EXPECT_EQ(r[2].Field("subpaths"), 2);
    EXPECT_EQ(r[2].Field("estimate"), 3 * 4 + 7 + 3 + 3 + 1);
    EXPECT_EQ(r[2].Field("bounds_left"), 10);
    EXPECT_EQ(r[2].Field("bounds_bottom"), 50);
}

TEST_F(PathClipRecords, RefusedPathsLeaveNothingInTheStream) {
    // A Bézier batch of 4 points: not whole curves.
    PATHOBJ* bad = QvexCreatePath(0);
    const POINTFIX start[] = {Fix(1, 1)};
    const POINTFIX four[] = {Fix(2, 2), Fix(3, 3), Fix(4, 4), Fix(5, 5)};
    QvexPathAddBatch(bad, PD_BEGINSUBPATH, start, 1);
    QvexPathAddBatch(bad, PD_BEZIERS | PD_ENDSUBPATH, four, 4);
    // Sub-paths of one point count no curve and outgrow the reservation.
    PATHOBJ* points = QvexCreatePath(0);
    for (LONG i = 0; i < 6; ++i) {
        const POINTFIX one[] = {Fix(i, i)};
        QvexPathAddBatch(points, PD_BEGINSUBPATH | PD_ENDSUBPATH, one, 1);
    }
    // A batch that continues no sub-path, and an empty path.
    PATHOBJ* orphan = QvexCreatePath(0);
    QvexPathAddBatch(orphan, PD_ENDSUBPATH, four, 3);
    PATHOBJ* empty = QvexCreatePath(0);
    for (PATHOBJ* path : {bad, points, orphan, empty}) {
        EXPECT_EQ(EmitPathRecord(pdev_, path, 1), nullptr);
        BYTE buffer[1024];
        BOOL closed;
        EXPECT_EQ(EncodePathToBuffer(pdev_, path, &closed, buffer, 0, 0), 0u);
    }
    // Records around them stand.
    EXPECT_NE(WriteClipResetRecord(channel_), nullptr);
    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Opcodes(pages[0]), std::vector<BYTE>{DL_CLIP_RESET});
}

TEST_F(PathClipRecords, OutlinesAreEncodedMovedIntoTheBuffer) {
    PATHOBJ* path = TwoClosedFigures();
    // The encoder is not told the buffer's size, so the buffer has to be sized by PathBufferBytes
    // for the same path first.
    std::vector<BYTE> buffer(PathBufferBytes(path));
    BOOL closed = FALSE;
    DWORD used = EncodePathToBuffer(pdev_, path, &closed, buffer.data(), 160, -16);
    // The word count, then {3, 10+10 px, 10-1 px, three lines}, {2, ...}.
    ASSERT_EQ(used, 4u + (12 + 3 * 12) + (12 + 12 + 28));
    EXPECT_TRUE(closed);
    LONG words[4];
    std::memcpy(words, buffer.data(), sizeof words);
    // These are 26 words of 4 bytes, the 104 bytes used, so the count includes its own word.
    EXPECT_EQ(words[0], 12 + 7 + 3 + 3 + 1);
    EXPECT_EQ(words[1], 3);
    // Points are in sixteenths of a pixel, and so are the offsets: 160 moves 10 pixels right and
    // -16 one pixel up, giving 320 and 144.
    EXPECT_EQ(words[2], 10 * 16 + 160);
    EXPECT_EQ(words[3], 10 * 16 - 16);
}

TEST_F(PathClipRecords, TheCurveLimitAppliesOnlyWithItsSwitch) {
    PATHOBJ* path = QvexCreatePath(0);
    QvexPathMoveTo(path, Fix(0, 0));
    std::vector<POINTFIX> many;
    for (LONG i = 0; i < 5001; ++i) many.push_back(Fix(i, i % 7));
    QvexPathLinesTo(path, many.data(), 5000);
    EXPECT_TRUE(IsPathWithinLimit(pdev_, path));
    pdev_->curveLimit = 1;
    // The path has 5,000 lines here and passes; one line more is refused. Path and switch are
    // looked at afresh on each call, so the longer path passes again once the switch is off.
    EXPECT_TRUE(IsPathWithinLimit(pdev_, path));
    QvexPathLinesTo(path, many.data() + 5000, 1);
    EXPECT_FALSE(IsPathWithinLimit(pdev_, path));
    pdev_->curveLimit = 0;
    EXPECT_TRUE(IsPathWithinLimit(pdev_, path));
}

TEST_F(PathClipRecords, ClipsAreSentOncePerChangeAndResetOnTheNextPage) {
    const RECTL area{100, 200, 300, 400};
    // The third argument identifies the clip: 9 and 7 let a repeated clip be recognised, while 0
    // identifies nothing, so the anonymous clip is sent each time it is prepared.
    CLIPOBJ* rect = QvexCreateClip(&area, 1, 9, {});
    const RECTL two[] = {{0, 0, 10, 10}, {20, 20, 30, 30}};
    CLIPOBJ* anonymous = QvexCreateClip(two, 2, 0, {});
    CLIPOBJ* region = QvexCreateClip(two, 2, 7, {});
    CLIPOBJ* trivial = QvexCreateClip(nullptr, 0, 0, {0, 0, 4800, 6600});

    EXPECT_EQ(PrepareClip(pdev_, nullptr), 0);  // nothing to undo yet
    // A positive result means a clip is in force, zero that drawing is unclipped. Preparing the
    // same rectangle again returns the same marker and writes no record.
    LONG marker = PrepareClip(pdev_, rect);
    EXPECT_GT(marker, 0);
    EXPECT_EQ(PrepareClip(pdev_, rect), marker);
    EXPECT_GT(PrepareClip(pdev_, anonymous), 0);
    EXPECT_GT(PrepareClip(pdev_, anonymous), 0);
    EXPECT_GT(PrepareClip(pdev_, region), 0);
    EXPECT_GT(PrepareClip(pdev_, region), 0);
    EXPECT_GT(PrepareClip(pdev_, rect), 0);
    NextPage();
    EXPECT_EQ(PrepareClip(pdev_, trivial), 0);  // the last page ended clipped
    EXPECT_EQ(PrepareClip(pdev_, nullptr), 0);
    EXPECT_GT(PrepareClip(pdev_, rect), 0);
    NextPage();
    EXPECT_GT(PrepareClip(pdev_, rect), 0);  // sent again on a new page

    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 3u);
    // Eight preparations leave five records: the null clip and the immediate repeats of the
    // rectangle and of the region write nothing.
    ASSERT_EQ(Opcodes(pages[0]),
              (std::vector<BYTE>{DL_RECT, DL_PATH_LINES, DL_PATH_LINES, DL_PATH_LINES, DL_RECT}));
    EXPECT_EQ(pages[0][0].Field("kind"), 5);
    EXPECT_EQ(pages[0][0].Field("right"), 300);
    EXPECT_EQ(pages[0][1].Field("mode"), 5);
    EXPECT_EQ(pages[0][1].Field("subpaths"), 2);
    EXPECT_EQ(Opcodes(pages[1]), (std::vector<BYTE>{DL_CLIP_RESET, DL_RECT}));
    EXPECT_EQ(Opcodes(pages[2]), std::vector<BYTE>{DL_RECT});
}

// Rows are counted per rectangle, and a record may run on from one rectangle into the next: 2,001
// + 2,000 = 4,001 rows fill records of 2,000, 2,000 and 1.
TEST_F(PathClipRecords, ClipRegionsBecomeSpansOfAtMost2000Rows) {
    struct Case {
        const char* what;
        std::vector<RECTL> rects;
        RECTL target;
        // In these cases 0x02 is set on a clip's first record, 0x04 on the later ones and 0x08 on
        // the last, so a clip that fits in one record has 0x0A. 0x10 is added where edges such as
        // 40010 do not fit a signed 16-bit number.
        std::vector<std::pair<int, int>> records;  // flags, spans
    } cases[] = {
        {"10 rows", {{5, 10, 25, 20}}, {0, 0, 100, 100}, {{0x0A, 10}}},
        {"2,000 rows", {{0, 0, 8, 2000}}, {0, 0, 100, 3000}, {{0x0A, 2000}}},
        {"2,001 rows", {{0, 0, 8, 2001}}, {0, 0, 100, 3000}, {{0x02, 2000}, {0x0C, 1}}},
        {"two rectangles, 4,001 rows", {{0, 0, 8, 2001}, {9, 0, 12, 2000}}, {0, 0, 100, 3000},
         {{0x02, 2000}, {0x04, 2000}, {0x0C, 1}}},
        {"wide entries", {{40000, 1, 40010, 3}}, {0, 0, 40010, 100}, {{0x1A, 2}}},
        {"empty region", {}, {0, 0, 100, 100}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLIPOBJ* clip = QvexCreateClip(c.rects.data(), ULONG(c.rects.size()), 3, {0, 0, 0, 0});
        BYTE* last = EmitClipSpans(channel_, clip, &c.target);
        EXPECT_EQ(last != nullptr, !c.records.empty());
        QvexDeleteClip(clip);
    }
    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 1u);
    // The index runs on over all cases, so the records have to come in the order of the clips, and
    // the final comparison catches surplus ones.
    size_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [flags, spans] : c.records) {
            ASSERT_LT(at, pages[0].size());
            EXPECT_EQ(pages[0][at].opcode, DL_SPANS);
            EXPECT_EQ(pages[0][at].Field("flags"), flags);
            EXPECT_EQ(pages[0][at].Field("spans"), spans);
            EXPECT_EQ(pages[0][at].Field("target_right"), c.target.right);
            ++at;
        }
    }
    EXPECT_EQ(at, pages[0].size());
}

TEST_F(PathClipRecords, SpanEntriesHoldTheRowAndItsInclusiveEnds) {
    const RECTL r{25, 12, 5, 10};  // not well ordered
    CLIPOBJ* clip = QvexCreateClip(&r, 1, 3, {});
    const RECTL target{0, 0, 100, 100};
    ASSERT_NE(EmitClipSpans(channel_, clip, &target), nullptr);
    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u);
    const std::vector<BYTE>& bytes = pages[0][0].bytes;
    ASSERT_EQ(bytes.size(), 24u + 12 + 0);
    SHORT entries[6];
    std::memcpy(entries, bytes.data() + 24, sizeof entries);
    // The swapped edges are put in order first, giving rows 10 to 12 and columns 5 to 25. The far
    // edges are exclusive, so the rows are 10 and 11 and the last column is 24.
    EXPECT_EQ(entries[0], 10);
    EXPECT_EQ(entries[1], 5);
    EXPECT_EQ(entries[2], 24);
    EXPECT_EQ(entries[3], 11);
}

}  // namespace
