// Image rendering: source bitmaps of the engine stand-in stretched, blitted and
// copied into image records of a running page, read back by the job-stream reader.

#include <gtest/gtest.h>

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/render/colour_records.h"
#include "gr64/render/image_render.h"
#include "gr64/stream/display_list_records.h"
#include "tests/support/render_page_fixture.h"

namespace {

// Renders small engine bitmaps into the image records of a page and compares what comes back with
// the bitmap's own bytes. SetUp gives the page's PDEV an engine device whose hook table is empty,
// so the tests call the rendering functions directly. A test makes its source, draws, and then
// calls Records, which ends the page, so all drawing has to come before it. Sources stay locked
// until TearDown, which keeps their scan pointers valid for the comparisons.
class ImageRender : public RenderPageTest {
protected:
    void SetUp() override {
        RenderPageTest::SetUp();
        DRVENABLEDATA none{0, 0, nullptr};
        pdev_->engineDevice = QvexCreateEngineDevice(&none, pdev_);
        ASSERT_NE(pdev_->engineDevice, nullptr);
    }
    void TearDown() override {
        for (SURFOBJ* s : locked_) EngUnlockSurface(s);
        for (HSURF h : bitmaps_) EngDeleteSurface(h);
        RenderPageTest::TearDown();
    }
    // A top-down source bitmap whose byte i is `pattern(i)`.
    SURFOBJ* Source(LONG width, LONG height, ULONG format, BYTE seed = 1) {
        HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr);
        EXPECT_NE(bitmap, nullptr);
        bitmaps_.push_back(reinterpret_cast<HSURF>(bitmap));
        SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
        locked_.push_back(surface);
        auto* bits = static_cast<BYTE*>(surface->pvBits);
        // The factor 7 shares no divisor with 256, so any 256 consecutive bytes are all different
        // and a copy that is off by a few bytes fails. Padding is filled too, which shows whether
        // it was copied.
        for (ULONG i = 0; i < surface->cjBits; ++i) bits[i] = BYTE(i * 7 + seed);
        return surface;
    }
    XLATEOBJ* Table(std::vector<ULONG> colours, FLONG extra = 0) {
        HPALETTE palette = EngCreatePalette(PAL_INDEXED, ULONG(colours.size()), colours.data(), 0, 0, 0);
        return QvexCreateXlate(palette, BMF_24BPP, extra);
    }
    // The image records of the page.
    std::vector<DisplayListRecord> Records() {
        auto pages = EndPages();
        return pages.size() == 1 ? pages[0] : std::vector<DisplayListRecord>{};
    }
    // Pixel bytes of row `row` of an image record.
    static const BYTE* Row(const DisplayListRecord& record, DWORD row) {
        // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
        // = 4 words, hence 16 bytes; 40 pixels of 1 bit take 2 words, hence 8.
        int64_t rowBytes = (record.Field("pixels") * record.Field("bits") + 31) / 32 * 4;
        return record.bytes.data() + record.Field("pixel_offset") + row * rowBytes;
    }
    std::vector<HSURF> bitmaps_;
    std::vector<SURFOBJ*> locked_;
};

TEST_F(ImageRender, OneBitImageWithAPaletteStandsTwoBytesEarly) {
    SURFOBJ* source = Source(40, 3, BMF_1BPP);
    const BYTE palette[6] = {0xFF, 0, 0, 0, 0xFF, 0};
    ASSERT_NE(EmitImageRecord(channel_, 5, 6, 40, 3, 0, 0, 40, 3, 0, static_cast<BYTE*>(source->pvScan0), palette,
                              FALSE),
              nullptr);
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    const DisplayListRecord& r = records[0];
    EXPECT_EQ(r.Field("format"), 0);
    EXPECT_EQ(r.Field("palette"), 2);
    // The 56-byte header and the 6 palette bytes end at 62, where the pixels begin without a gap.
    // Their 3 * 8 bytes end at 86, and two zero bytes fill the record to 88.
    EXPECT_EQ(r.size, 64u + 3 * 8);
    EXPECT_EQ(std::memcmp(r.bytes.data() + 56, palette, 6), 0);
    EXPECT_EQ(std::memcmp(r.bytes.data() + 62, source->pvScan0, 3 * 8), 0);
    EXPECT_EQ(r.bytes[r.size - 2], 0);
    EXPECT_EQ(r.bytes[r.size - 1], 0);
}

TEST_F(ImageRender, PalettesGoUnlessTheTranslationIsTheGreyRamp) {
    SURFOBJ* eight = Source(16, 16, BMF_8BPP);
    XLATEOBJ* grey = QvexCreateXlate(QvexCreateGreyPalette(256), BMF_24BPP, 0);
    std::vector<ULONG> colours(256);
    // Colour 5 is 0x050A0F, three different bytes, which reveals a swapped order: stored low byte
    // first, byte 0 of entry 5 is 15 and byte 2 is 5.
    for (ULONG i = 0; i < 256; ++i) colours[i] = i * 0x010203;
    XLATEOBJ* table = Table(colours, XO_HOST_ICM);
    const RECTL part{2, 2, 10, 12}, dest{100, 100, 200, 300};
    ASSERT_TRUE(RenderStretchBlt(pdev_, grey, eight, nullptr, nullptr, &dest, &part, nullptr, nullptr, 0xCCCC));
    ASSERT_TRUE(RenderStretchBlt(pdev_, table, eight, nullptr, nullptr, &dest, &part, nullptr, nullptr, 0xCCCC));
    auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Field("format"), 2 | 0x20);
    EXPECT_EQ(records[0].Field("pixels"), 8);
    EXPECT_EQ(records[0].Field("rows"), 10);
    // The part begins at source column 2, yet the record counts from 0, because its work bitmap
    // holds only the part, 10 - 2 = 8 pixels by 12 - 2 = 10 rows.
    EXPECT_EQ(records[0].Field("source_x"), 0);
    EXPECT_EQ(records[0].Field("dest_width"), 100);
    EXPECT_EQ(records[1].Field("format"), 2 | 0x800);
    EXPECT_EQ(records[1].Field("palette"), 256);
    EXPECT_EQ(records[1].bytes[56 + 3 * 5 + 0], BYTE(5 * 3));
    EXPECT_EQ(records[1].bytes[56 + 3 * 5 + 2], BYTE(5 * 1));
    // The work bitmap holds the source's pixels of the part, row by row.
    EXPECT_EQ(std::memcmp(Row(records[0], 0), static_cast<BYTE*>(eight->pvScan0) + 2 * eight->lDelta + 2, 8), 0);
}

TEST_F(ImageRender, MirroredDestinationsGoThroughAWorkBitmapRightToLeft) {
    SURFOBJ* source = Source(4, 2, BMF_24BPP);
    // The left edge 10 lies right of the right edge 6, which asks for a mirror image. The record
    // gets the ordered rectangle, x 6 and width 4, and the pixels themselves are reversed.
    const RECTL all{0, 0, 4, 2}, mirrored{10, 0, 6, 2};
    ASSERT_TRUE(RenderStretchBlt(pdev_, nullptr, source, nullptr, nullptr, &mirrored, &all, nullptr, nullptr, 0xCCCC));
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Field("dest_x"), 6);
    EXPECT_EQ(records[0].Field("dest_width"), 4);
    const BYTE* row = Row(records[0], 0);
    const auto* first = static_cast<const BYTE*>(source->pvScan0);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(std::memcmp(row + 3 * p, first + 3 * (3 - p), 3), 0) << p;
}

TEST_F(ImageRender, BlitsReachingPastThePageDrawOnlyItsPart) {
    // A destination of an application may reach far past the page; its work bitmap
    // would be as large as the destination.
    pdev_->printableWidth = 20;
    pdev_->printableLength = 10;
    SURFOBJ* source = Source(40, 40, BMF_24BPP);
    POINTL at{5, 6};
    // The same rectangles given right to left and bottom to top are the same blits.
    const RECTL huge{-3, -2, 30000, 30000}, offPage{25, 0, 60000, 5};
    const RECTL hugeInverted{30000, 30000, -3, -2}, offPageInverted{60000, 5, 25, 0};
    for (const RECTL* rect : {&huge, &offPage, &hugeInverted, &offPageInverted})
        ASSERT_TRUE(RenderBitBlt(pdev_, nullptr, source, nullptr, rect, &at, nullptr, nullptr, 0xCCCC));
    auto records = Records();
    // Four calls succeed but leave two records: the off-page rectangles start at column 25 of a
    // page 20 wide, so nothing of them is drawn.
    ASSERT_EQ(records.size(), 2u);
    for (const DisplayListRecord& record : records) {
        EXPECT_EQ(record.Field("dest_x"), 0);
        EXPECT_EQ(record.Field("dest_y"), 0);
        EXPECT_EQ(record.Field("dest_width"), 20);
        EXPECT_EQ(record.Field("rows"), 10);
        // The page's first pixel is the source's pixel (5 + 3, 6 + 2).
        const auto* first = static_cast<const BYTE*>(source->pvScan0) + 8 * source->lDelta + 8 * 3;
        EXPECT_EQ(std::memcmp(Row(record, 0), first, 3), 0);
    }
}

TEST_F(ImageRender, CopiesFromBeforeTheBitmapStartWhereItDoes) {
    // A source point left of and above the bitmap, with a destination reaching far:
    // only the bitmap's pixels are copied, placed where they fall.
    SURFOBJ* source = Source(8, 6, BMF_8BPP);
    POINTL before{-3, -2};
    const RECTL far{10, 20, 30010, 30020};
    ASSERT_TRUE(RenderCopyBits(pdev_, nullptr, source, &before, &far));
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    // Source column 0 lies 3 to the right of the source point at -3, so it lands at 10 + 3 = 13;
    // row 0 lands at 20 + 2 = 22.
    EXPECT_EQ(records[0].Field("dest_x"), 13);
    EXPECT_EQ(records[0].Field("dest_y"), 22);
    EXPECT_EQ(records[0].Field("pixels"), 8);
    EXPECT_EQ(records[0].Field("rows"), 6);
}

// A source rectangle that misses its bitmap is a success with nothing to draw, not an error: the
// callers get TRUE and the page stays empty.
TEST_F(ImageRender, SourcesOutsideTheirBitmapDrawNothing) {
    SURFOBJ* source = Source(8, 8, BMF_24BPP);
    const RECTL outside{-50, 0, -10, 8}, dest{0, 0, 40, 8};
    EXPECT_TRUE(RenderStretchBlt(pdev_, nullptr, source, nullptr, nullptr, &dest, &outside, nullptr, nullptr, 0xCCCC));
    const RECTL below{0, 20, 8, 30};
    EXPECT_TRUE(EmitImageRows(pdev_, nullptr, source, &dest, &below));
    POINTL far{100, 100};
    const RECTL small{0, 0, 4, 4};
    EXPECT_TRUE(RenderCopyBits(pdev_, nullptr, source, &far, &small));
    EXPECT_TRUE(Records().empty());
}

TEST_F(ImageRender, LargeThirtyTwoBitSourcesGoRowByRowHalved) {
    // The source has to exist before the failure is armed, since making it creates a bitmap too.
    SURFOBJ* source = Source(2000, 2000, BMF_32BPP);
    XLATEOBJ* trivial = QvexCreateXlate(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0), BMF_24BPP, 0);
    const RECTL part{0, 0, 2000, 2000}, dest{0, 0, 4000, 4000};
    // 12,000,000 bytes at 3 bytes a pixel: no work bitmap, and halved row by row.
    QvexFailNthBitmapCreation(1);
    ASSERT_TRUE(RenderStretchBlt(pdev_, trivial, source, nullptr, nullptr, &dest, &part, nullptr, nullptr, 0xCCCC));
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    const DisplayListRecord& r = records[0];
    // Halving keeps every second pixel of every second row, 2000 / 2 = 1000 each way. It changes
    // only the pixels sent; the destination stays 4000 wide, so the printed size is kept.
    EXPECT_EQ(r.Field("format"), 4 | 0x20 | 0x20000);
    EXPECT_EQ(r.Field("pixels"), 1000);
    EXPECT_EQ(r.Field("rows"), 1000);
    EXPECT_EQ(r.Field("dest_width"), 4000);
    // Row 1 is source row 2, pixel 1 source pixel 2, as 24-bit B, G, R.
    const auto* sourceRow = static_cast<const BYTE*>(source->pvScan0) + 2 * source->lDelta;
    // Source pixels are 4 bytes apart and record pixels 3, so source pixel 2 is at byte 8 and
    // record pixel 1 at byte 3; the fourth source byte is dropped.
    EXPECT_EQ(std::memcmp(Row(r, 1) + 3, sourceRow + 8, 3), 0);
}

TEST_F(ImageRender, SubRectanglesOfTwentyFourBitBandsGoDirect) {
    SURFOBJ* band = Source(10, 6, BMF_24BPP);
    POINTL at{3, 2};
    const RECTL dest{50, 60, 55, 63};
    ASSERT_TRUE(RenderCopyBits(pdev_, nullptr, band, &at, &dest));
    // The whole band goes as it is.
    POINTL origin{0, 0};
    const RECTL whole{0, 0, 10, 6};
    ASSERT_TRUE(RenderCopyBits(pdev_, nullptr, band, &origin, &whole));
    auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    const DisplayListRecord& r = records[0];
    EXPECT_EQ(r.bytes[2], 0x24);
    EXPECT_EQ(r.bytes[1], 0);
    EXPECT_EQ(r.bytes[3], 0);
    EXPECT_EQ(r.Field("pixels"), 5);
    EXPECT_EQ(r.Field("rows"), 3);
    EXPECT_EQ(r.size, 56u + 3 * 16);
    for (DWORD row = 0; row < 3; ++row) {
        const auto* from = static_cast<const BYTE*>(band->pvScan0) + (2 + row) * band->lDelta + 9;
        EXPECT_EQ(std::memcmp(Row(r, row), from, 15), 0);
        // The 15 pixel bytes of a row are padded to 16 with zero. The source holds further pixels
        // there, whose bytes are not zero, so a row copied one byte too long would fail.
        EXPECT_EQ(Row(r, row)[15], 0);
    }
    EXPECT_EQ(records[1].Field("pixels"), 10);
    EXPECT_EQ(records[1].Field("format"), 4 | 0x20);
}

TEST_F(ImageRender, MaskedCopiesGoAsAMaskImageAndTheImageUnderTwoRops) {
    SURFOBJ* source = Source(8, 4, BMF_24BPP);
    SURFOBJ* mask = Source(8, 4, BMF_1BPP, 3);
    POINTL at{0, 0}, maskAt{0, 0};
    const RECTL dest{10, 10, 18, 14};
    // The ROP pairs 0xCC, copy the source, with 0xAA, leave the destination, one for each mask
    // value.
    ASSERT_TRUE(RenderBitBlt(pdev_, nullptr, source, nullptr, &dest, &at, mask, &maskAt, 0xCCAA));
    EXPECT_EQ(BYTE(pdev_->drawingState.rop3), 0x88);
    auto records = Records();
    // Order matters: 0xEE is source OR destination and 0x88 source AND destination, so the mask
    // goes first; where it has set all bits, the AND leaves the image's own pixel.
    ASSERT_EQ(Opcodes(records), (std::vector<BYTE>{DL_ROP, DL_IMAGE, DL_ROP, DL_IMAGE}));
    EXPECT_EQ(records[0].Field("value"), 0xEE);
    EXPECT_EQ(records[1].Field("format"), 0 | 0x20 | 0x80);
    EXPECT_EQ(records[2].Field("value"), 0x88);
    EXPECT_EQ(records[3].Field("format"), 4 | 0x20 | 0x80);
    // The mask image is the mask inverted.
    const auto* maskRow = static_cast<const BYTE*>(mask->pvScan0);
    // Seed 3 makes the first mask byte 3, so the record's pixels have to begin with 0xFC.
    EXPECT_EQ(Row(records[1], 0)[0], BYTE(~maskRow[0]));
}

TEST_F(ImageRender, DirectImagesAreReducedToTheDestinationSize) {
    pdev_->directImage = 1;
    ASSERT_TRUE(SetRop3(pdev_, 0xCC));
    SURFOBJ* source = Source(8, 8, BMF_24BPP);
    // One destination is smaller than the source and one larger: the first image is reduced to 4
    // by 2, the second is not enlarged and stays 8 wide.
    const RECTL all{0, 0, 8, 8}, small{0, 0, 4, 2}, large{0, 0, 16, 16};
    ASSERT_TRUE(RenderStretchBlt(pdev_, nullptr, source, nullptr, nullptr, &small, &all, nullptr, nullptr, 0xCCCC));
    ASSERT_TRUE(RenderStretchBlt(pdev_, nullptr, source, nullptr, nullptr, &large, &all, nullptr, nullptr, 0xCCCC));
    auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].Field("pixels"), 4);
    EXPECT_EQ(records[1].Field("rows"), 2);
    EXPECT_EQ(records[2].Field("pixels"), 8);
}

TEST_F(ImageRender, WorkBitmapsThatCannotBeMadeAreReducedByTwoToFive) {
    SURFOBJ* source = Source(60, 30, BMF_1BPP);
    // Leaving out the last of the 30 rows makes the height odd: 29 / 2 rounds down to 14, while 60
    // / 2 is exactly 30. Only the factor 2 is tried here.
    const RECTL part{0, 0, 60, 29}, dest{0, 0, 60, 29};
    QvexFailNthBitmapCreation(1);
    ASSERT_TRUE(RenderStretchBlt(pdev_, nullptr, source, nullptr, nullptr, &dest, &part, nullptr, nullptr, 0xCCCC));
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Field("format"), 0 | 0x20 | 0x20000);
    EXPECT_EQ(records[0].Field("pixels"), 30);
    EXPECT_EQ(records[0].Field("rows"), 14);
    EXPECT_EQ(records[0].Field("dest_width"), 60);
}

TEST_F(ImageRender, ConvertedPixelsEqualTheEnginesConversion) {
    SURFOBJ* source = Source(7, 5, BMF_16BPP);
    XLATEOBJ* trivial = QvexCreateXlate(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0), BMF_24BPP, 0);
    POINTL at{0, 0};
    const RECTL dest{0, 0, 7, 5};
    ASSERT_TRUE(RenderCopyBits(pdev_, trivial, source, &at, &dest));
    SURFOBJ* expected = Source(7, 5, BMF_24BPP);
    RECTL all{0, 0, 7, 5};
    ASSERT_TRUE(EngCopyBits(expected, source, nullptr, trivial, &all, &at));
    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Field("format"), 4 | 0x20);
    // Only the 7 * 3 = 21 pixel bytes are compared; the rows take 24 bytes, and the padding is not
    // part of the picture.
    for (DWORD row = 0; row < 5; ++row)
        EXPECT_EQ(std::memcmp(Row(records[0], row),
                              static_cast<const BYTE*>(expected->pvScan0) + row * expected->lDelta, 21),
                  0);
}

}  // namespace
