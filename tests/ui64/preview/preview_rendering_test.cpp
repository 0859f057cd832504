// The basic page's paper preview drawn end to end, as a user sees it on the property
// sheet, compared with the committed pictures of tests/fixtures/pictures. When a
// change of the drawing is intended, tests/fixtures/pictures/regenerate.sh writes
// them anew; the property checks before each comparison say what went wrong first.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/wingdi.h"
#include "tests/support/picture_render.h"

namespace {

// Renders the paper preview of the basic page for one model and a list of settings, then holds the
// result against a committed PNG pixel by pixel. RenderAndCompare does the drawing and the
// comparison and hands the render back, so each test can also check the layers drawn and further
// properties of its picture. With QVEX_REGENERATE_PICTURES set the new picture replaces the
// committed one and the comparison is skipped, while the tests' own checks still run.
constexpr WORD kBasicPage = 1002;
constexpr WORD kPaperPreview = 2039;

std::string CommittedPicture(const std::string& name) {
    return std::string(QVEX_SOURCE_DIR) + "/tests/fixtures/pictures/" + name;
}

// The top byte is ignored: 0xFF808080 has 0x80 in all three colour bytes and counts as grey.
bool IsGrey(DWORD pixel) {
    const DWORD r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r == g && g == b;
}

class PreviewRendering : public PictureRenderTest {
protected:
    // Renders, then compares with the committed picture (or replaces it while the
    // regeneration script runs).
    PictureRender RenderAndCompare(LineoModel model, const RenderSettings& settings, const std::string& name) {
        // The rendering goes to the build directory, so an ordinary run leaves the source tree
        // alone and a differing picture can be opened afterwards.
        const std::string rendered = std::string(QVEX_BINARY_DIR) + "/" + name;
        PictureRender render = Render(model, kBasicPage, kPaperPreview, settings, rendered);
        // The message is evaluated only on failure, so front() is not reached while the container
        // is empty.
        EXPECT_TRUE(unknownSettings_.empty()) << unknownSettings_.front();
        EXPECT_TRUE(render.painted);
        if (!render.painted) return render;
        // The variable's presence is what counts; even an empty value starts the replacement.
        if (std::getenv("QVEX_REGENERATE_PICTURES") != nullptr) {
            std::filesystem::copy_file(rendered, CommittedPicture(name),
                                       std::filesystem::copy_options::overwrite_existing);
            return render;
        }
        INT width = 0, height = 0;
        std::vector<DWORD> committed;
        EXPECT_TRUE(QvexReadPng(CommittedPicture(name), &width, &height, &committed)) << name;
        EXPECT_EQ(width, render.width);
        EXPECT_EQ(height, render.height);
        // Pixels are compared only when both pictures have the same number, which keeps the index
        // within both vectors; a difference in size has been reported above.
        if (committed.size() == render.pixels.size()) {
            size_t differing = 0, first = committed.size();
            for (size_t i = 0; i < committed.size(); ++i) {
                if (committed[i] == render.pixels[i]) continue;
                // The old value of the counter is tested, so only the first mismatch sets the
                // position. In a picture 216 wide, index 435 is reported as (3, 2), since 435 = 2
                // * 216 + 3.
                if (differing++ == 0) first = i;
            }
            EXPECT_EQ(differing, 0u) << name << ": first difference at (" << first % width << ", " << first / width
                                     << "), rendered in " << rendered;
        }
        return render;
    }
    // Keeps the order of the render's layer list, so the tests notice a changed order as well as a
    // missing or extra layer.
    static std::vector<WORD> Ids(const PictureRender& render) {
        std::vector<WORD> ids;
        for (const RenderedLayer& layer : render.layers) ids.push_back(layer.id);
        return ids;
    }
};

TEST_F(PreviewRendering, PlainA4PortraitOnALineo520) {
    const PictureRender render =
        RenderAndCompare(LineoModel::Lineo520, {{"dmPaperSize", "A4"}, {"dmOrientation", "PORTRAIT"}},
                         "preview-520-a4-portrait.png");
    EXPECT_EQ(Ids(render), std::vector<WORD>{6001});
    EXPECT_TRUE(render.overlayAsked);
    EXPECT_EQ(render.boxWidth, 50);
    EXPECT_EQ(render.boxHeight, 69);
}

TEST_F(PreviewRendering, A3LandscapeFinishedTwoUpWithATiledOutlinedWatermarkOnALineo630) {
    // Turns on duplex, staple, N-up and watermark together, so that the marks have to share one
    // landscape sheet. Each feature is given both its switch and its type.
    const PictureRender render = RenderAndCompare(LineoModel::Lineo630,
                                                  {{"dmOrientation", "LANDSCAPE"},
                                                   {"dmPaperSize", "A3"},
                                                   {"qdmFuncSelectDuplex", "1"},
                                                   {"qdmDuplexType", "LEFT_L"},
                                                   {"qdmFuncSelectStaple", "1"},
                                                   {"qdmStapleType", "LEFTTOP_L"},
                                                   {"qdmFuncSelectNup", "1"},
                                                   {"qdmNUPType", "2IN1P1_L"},
                                                   {"qdmFuncSelectWaterMark", "1"},
                                                   {"qdmWmKind", "1"},
                                                   {"wdmWmChar", "DRAFT"},
                                                   {"wdmWmFontPoint", "72"},
                                                   {"wdmWmDensity", "100"},
                                                   {"wdmWmEffect", "3"},
                                                   {"wdmWmPosiTile", "1"}},
                                                  "preview-630-a3-landscape-finished.png");
    EXPECT_EQ(Ids(render), (std::vector<WORD>{6003, 6100, 6090, 6050}));
    EXPECT_TRUE(render.overlayAsked);
    EXPECT_EQ(render.boxWidth, 68);
    EXPECT_EQ(render.boxHeight, 50);
}

TEST_F(PreviewRendering, MonochromeMachineShowsThePaperInGreys) {
    const PictureRender render =
        RenderAndCompare(LineoModel::Lineo410, {{"qdmMachineTypeColor", "0"}}, "preview-410-monochrome.png");
    EXPECT_EQ(Ids(render), std::vector<WORD>{6001});
    size_t coloured = 0;
    // Counts all coloured pixels instead of stopping at the first, so a failure shows how much of
    // the picture is affected.
    for (DWORD pixel : render.pixels) coloured += IsGrey(pixel) ? 0 : 1;
    EXPECT_EQ(coloured, 0u);
    // An empty picture has no coloured pixel either and would pass the check above.
    EXPECT_GT(render.pixels.size(), 0u);
}

}  // namespace
