// The band loop of a banded page: band origins down the printable length (one more
// band after an exact end), the band bitmap whitened before every band, each band
// shipped as an image record at its place, and the page start under EMF spooling.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gr64/render/banding.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/drawing_hooks.h"
#include "gr64/render/surfaces.h"
#include "tests/gr64/render/hook_page_fixture.h"

namespace {

class Banding : public HookPageTest {
protected:
    void SetUp() override {
        HookPageTest::SetUp();
        pdev_->banding = 1;
        pdev_->colourProcess = 1;
        pdev_->colourMode = 1;
        pdev_->bandAreaWidth = 4960;  // bands of 512 rows
    }
    void TearDown() override {
        if (band_ != nullptr) EngUnlockSurface(band_);
        DrvDisableSurface(pdev_);
        HookPageTest::TearDown();
    }
    // Enables the band bitmap for a printable length of `length` rows.
    SURFOBJ* EnableBands(LONG length) {
        pdev_->bandAreaLength = length;
        HSURF surface = DrvEnableSurface(pdev_);
        EXPECT_NE(surface, nullptr);
        band_ = surface != nullptr ? EngLockSurface(surface) : nullptr;
        return band_;
    }
    // Runs the band loop, drawing `draw` into each band; the origins the library
    // answered, the page's last DrvNextBand result in *sent.
    template <typename Draw>
    std::vector<POINTL> RunBands(Draw draw, BOOL* sent) {
        std::vector<POINTL> origins;
        POINTL origin{-5, -5};
        EXPECT_TRUE(DrvStartBanding(band_, &origin));
        while (origins.size() < 10) {
            origins.push_back(origin);
            draw(band_);
            *sent = DrvNextBand(band_, &origin);
            if (origin.x == -1 && origin.y == -1) break;
            EXPECT_TRUE(*sent);
        }
        origins.push_back(origin);
        return origins;
    }
    // The page's records between its setup and its end: the last band sends the page.
    std::vector<DisplayListRecord> PageRecords(BOOL sent) {
        EXPECT_TRUE(sent) << "the last band sends the page";
        JobStream stream;
        EXPECT_TRUE(ReadJobStream(recorder_.bytes.data(), recorder_.bytes.size(), &stream)) << stream.error;
        if (stream.pages.size() != 1 || stream.pages[0].records.size() < 2) return {};
        const auto& records = stream.pages[0].records;
        return std::vector<DisplayListRecord>(records.begin() + 1, records.end() - 1);
    }
    static std::vector<LONG> Ys(const std::vector<POINTL>& origins) {
        std::vector<LONG> ys;
        for (POINTL p : origins) ys.push_back(p.y);
        return ys;
    }
    SURFOBJ* band_ = nullptr;
};

TEST_F(Banding, BandsRunDownThePageWithOneMoreAfterAnExactEnd) {
    struct { LONG length; LONG rows; std::vector<LONG> ys; } cases[] = {
        {300, 300, {0, 300, -1}},
        {1024, 512, {0, 512, 1024, -1}},
        {1000, 512, {0, 512, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_NE(EnableBands(c.length), nullptr);
        EXPECT_EQ(band_->sizlBitmap.cy, c.rows);
        BOOL sent = FALSE;
        std::vector<POINTL> origins = RunBands([](SURFOBJ*) {}, &sent);
        EXPECT_EQ(Ys(origins), c.ys);
        EXPECT_EQ(origins.back().x, -1);
        EXPECT_EQ(pdev_->bandCounter, LONG(c.ys.size() - 1));
        EngUnlockSurface(band_);
        band_ = nullptr;
        DrvDisableSurface(pdev_);
    }
}

TEST_F(Banding, EachBandLeavesAsAnImageAtItsPlaceOnAWhitenedBitmap) {
    ASSERT_NE(EnableBands(1024), nullptr);
    std::vector<bool> whiteAtStart;
    int band = 0;
    BOOL sent = FALSE;
    RunBands(
        [&](SURFOBJ* s) {
            const BYTE* bits = static_cast<const BYTE*>(s->pvBits);
            bool white = true;
            for (ULONG i = 0; i < s->cjBits; ++i) white = white && bits[i] == 0xFF;
            whiteAtStart.push_back(white);
            static_cast<BYTE*>(s->pvScan0)[0] = BYTE(band++);  // the band's mark in its first byte
        },
        &sent);
    EXPECT_EQ(whiteAtStart, (std::vector<bool>{true, true, true}));
    auto records = PageRecords(sent);
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].opcode, DL_ROP) << "source copy before the first band";
    EXPECT_EQ(records[0].Field("value"), 0xCC);
    std::vector<int64_t> ys, marks;
    for (const DisplayListRecord& r : records) {
        if (r.opcode != DL_IMAGE) continue;
        ys.push_back(r.Field("dest_y"));
        EXPECT_EQ(r.Field("dest_x"), 0);
        EXPECT_EQ(r.Field("dest_width"), 4960);
        EXPECT_EQ(r.Field("dest_height"), 512);
        EXPECT_EQ(r.Field("format") & 0x0F, 0) << "one bit per pixel";
        marks.push_back(r.bytes[size_t(r.Field("pixel_offset"))]);
    }
    EXPECT_EQ(ys, (std::vector<int64_t>{0, 512, 1024}));
    EXPECT_EQ(marks, (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(Banding, StartOfBandsResetsAnActiveClip) {
    ASSERT_NE(EnableBands(300), nullptr);
    RECTL clip{0, 0, 10, 10};
    CLIPOBJ* rect = QvexCreateClip(&clip, 1, 1, RECTL{});
    ASSERT_GT(PrepareClip(pdev_, rect), 0);
    POINTL origin;
    ASSERT_TRUE(DrvStartBanding(band_, &origin));
    auto records = EndPageRecords();
    std::vector<BYTE> expected = {DL_RECT, DL_CLIP_RESET, DL_ROP};
    EXPECT_EQ(Opcodes(records), expected);
    QvexDeleteClip(rect);
}

TEST_F(Banding, EmfSpoolingStartsThePageUnlessThePageStartDidItself) {
    ASSERT_NE(EnableBands(300), nullptr);
    pdev_->emfSpooling = 1;
    pdev_->pageStartedByStartPage = 1;
    POINTL origin;
    EXPECT_TRUE(DrvStartBanding(band_, &origin));
    EXPECT_EQ(pdev_->pageStartedByStartPage, 0) << "the mark is used once";
    // Now the library's page start runs first; the page is open already, so it only
    // tells the output side, which takes it.
    pdev_->flags |= PDEV_PAGE_OPEN;
    EXPECT_TRUE(DrvStartBanding(band_, &origin));
    EXPECT_EQ(pdev_->pageStartedByStartPage, 0);
}

TEST_F(Banding, InvalidDeviceContextIsRefused) {
    ASSERT_NE(EnableBands(300), nullptr);
    pdev_->signature = 0;
    POINTL origin;
    SetLastError(0);
    EXPECT_FALSE(DrvStartBanding(band_, &origin));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DrvNextBand(band_, &origin));
    pdev_->signature = PDEV_SIGNATURE;
}

TEST_F(Banding, StretchOnABandHalftonesOnlyForMonochromeColourProcessOne) {
    ASSERT_NE(EnableBands(300), nullptr);
    // A mid-grey source: halftoning mixes black and white, a plain stretch does not.
    SURFOBJ* grey = Bitmap(8, 8, BMF_24BPP, true, [](LONG, BYTE* row) { std::memset(row, 0x80, 24); });
    RECTL to{0, 0, 64, 64}, from{0, 0, 8, 8};
    auto mixed = [&]() {
        std::memset(band_->pvBits, 0xFF, band_->cjBits);
        EXPECT_TRUE(DrvStretchBlt(band_, grey, nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                                  COLORONCOLOR));
        const BYTE* row = static_cast<const BYTE*>(band_->pvScan0) + 10 * band_->lDelta;
        return row[0] != 0x00 && row[0] != 0xFF;
    };
    EXPECT_TRUE(mixed()) << "colour process 1, monochrome: HALFTONE";
    pdev_->colourProcess = 2;
    EXPECT_FALSE(mixed()) << "colour process 2: the engine's mode";
}

}  // namespace
