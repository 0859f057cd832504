// Every page of the shipped printers reaches the graphics library at its true size in
// dots: the device context's GDIINFO and the page setup record of the job stream
// carry the printable area of the model description at the job's resolution.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "gr64/stream/document_flow.h"
#include "platform/output_module.h"
#include "platform/spooler.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/output_module_doubles.h"
#include "tools/job_stream_reader.h"

namespace {

// Takes each combination of model, paper, orientation and resolution through a whole one-page job.
// The settings record built from the case enables the device, whose GDIINFO is checked first; the
// same device then prints an empty page into a raw spool job. The spooled bytes are parsed again,
// and the first record of the page must repeat the printable size and resolution.
constexpr DWORD kPaperA3 = 8;
constexpr DWORD kPaperA4 = 9;

struct PageCase {
    LineoModel model;
    DWORD paper;
    DWORD orientation;  // 1 portrait, 2 landscape
    WORD dpi;
    // Given per case because it need not scale with the resolution: 100 dots at 600 dpi stand
    // beside 236 at 1200.
    LONG margin;        // dots at every edge
    // Already turned for landscape, so A3 is 9922 wide and 7016 long.
    LONG paperWidth;    // the sheet as printed, in dots
    LONG paperLength;
};

class ModelPageSizes : public GraphicsTest, public testing::WithParamInterface<PageCase> {
protected:
    LineoModel Model() const override { return GetParam().model; }
    void TearDown() override {
        // Runs even when an ASSERT has left the test body early; jobId_ stays 0 if no job was
        // started.
        if (jobId_ != 0) EndDocPrinter(printer_);
        GraphicsTest::TearDown();
    }
    DWORD jobId_ = 0;
};

TEST_P(ModelPageSizes, ReachTheDeviceContextAndThePageSetupInDots) {
    const PageCase& c = GetParam();
    const std::vector<BYTE> record = JobRecord([&](SettingsContext* ctx) {
        SetFieldValue(ctx, kId_dmPaperSize, c.paper);
        SetFieldValue(ctx, kId_dmOrientation, c.orientation);
        SetFieldValue(ctx, kId_dmPrintQuality, c.dpi);
        SetFieldValue(ctx, kId_qdmDstResolutionW, c.dpi);
    });
    GDIINFO gdi{};
    Pdev* pdev = Enable(&record, &gdi);
    ASSERT_NE(pdev, nullptr);
    // The margin comes off both edges: A4 at 600 dpi with 100 dots gives 4960 - 200 = 4760 by 7016
    // - 200 = 6816.
    const LONG width = c.paperWidth - 2 * c.margin;
    const LONG length = c.paperLength - 2 * c.margin;
    EXPECT_EQ(gdi.ulLogPixelsX, c.dpi);
    EXPECT_EQ(gdi.ulHorzRes, static_cast<ULONG>(width));
    EXPECT_EQ(gdi.ulVertRes, static_cast<ULONG>(length));
    // The physical size is the whole sheet, unlike the resolution fields above, which exclude the
    // margins.
    EXPECT_EQ(gdi.szlPhysSize.cx, c.paperWidth);
    EXPECT_EQ(gdi.szlPhysSize.cy, c.paperLength);
    EXPECT_EQ(gdi.ptlPhysOffset.x, c.margin);
    EXPECT_EQ(gdi.ptlPhysOffset.y, c.margin);

    SURFOBJ surface{};
    surface.dhpdev = pdev;
    // The spool job has to exist before DrvStartDoc, which is handed its id.
    jobId_ = StartRawJob(printer_, u"Page sizes");
    ASSERT_NE(jobId_, 0u);
    ASSERT_TRUE(DrvStartDoc(&surface, const_cast<WCHAR*>(u"Page sizes"), jobId_));
    ASSERT_TRUE(DrvStartPage(&surface));
    ASSERT_TRUE(DrvSendPage(&surface));
    ASSERT_TRUE(DrvEndDoc(&surface, 0));
    std::string spooled;
    // The data is read while the spool job is still open, since EndDocPrinter is called only in
    // TearDown.
    QvexReadJobData(jobId_, &spooled);
    JobStream stream;
    ASSERT_TRUE(ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream)) << stream.error;
    ASSERT_EQ(stream.pages.size(), 1u);
    // Calling front() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(stream.pages[0].records.empty());
    const DisplayListRecord& setup = stream.pages[0].records.front();
    EXPECT_EQ(setup.Field("width"), width);
    EXPECT_EQ(setup.Field("length"), length);
    EXPECT_EQ(setup.Field("x_dpi"), c.dpi);
    EXPECT_EQ(setup.Field("y_dpi"), c.dpi);
}

// A4 is 4960 x 7016 dots at 600 dpi and twice that at 1200; A3 7016 x 9922.
INSTANTIATE_TEST_SUITE_P(
    A4AndA3, ModelPageSizes,
    testing::Values(PageCase{LineoModel::Lineo410, kPaperA4, 1, 600, 100, 4960, 7016},
                    PageCase{LineoModel::Lineo410, kPaperA4, 1, 1200, 236, 9920, 14032},
                    PageCase{LineoModel::Lineo410, kPaperA3, 2, 600, 100, 9922, 7016},
                    PageCase{LineoModel::Lineo520, kPaperA4, 1, 600, 100, 4960, 7016},
                    PageCase{LineoModel::Lineo520, kPaperA4, 1, 1200, 236, 9920, 14032},
                    PageCase{LineoModel::Lineo520, kPaperA3, 2, 600, 100, 9922, 7016},
                    PageCase{LineoModel::Lineo630, kPaperA4, 1, 600, 72, 4960, 7016},
                    PageCase{LineoModel::Lineo630, kPaperA4, 1, 1200, 144, 9920, 14032},
                    PageCase{LineoModel::Lineo630, kPaperA3, 2, 600, 72, 9922, 7016}),
    [](const testing::TestParamInfo<PageCase>& info) {
        const PageCase& c = info.param;
        // GoogleTest needs unique names of letters, digits or underscores. Any paper other than A4
        // is named A3 here, so a third size needs its own branch.
        return "Lineo" + std::to_string(static_cast<int>(c.model)) + (c.paper == kPaperA4 ? "A4" : "A3") +
               (c.orientation == 1 ? "Portrait" : "Landscape") + std::to_string(c.dpi);
    });

}  // namespace
