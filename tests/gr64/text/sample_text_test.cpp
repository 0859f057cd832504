// The sample document's text page drawn through the text hook on a running page, once
// with glyph bitmaps and once with device fonts: between them every form of text
// appears, with the underline and the opaque band.

#include <gtest/gtest.h>

#include <set>

#include "gr64/pdev/pdev.h"
#include "platform/eng_sample_document.h"
#include "tests/gr64/text/text_fixture.h"

namespace {

// Draws the sample document's text runs on one page and checks which kinds of record come out,
// first with glyph bitmaps and then with device fonts. DrawSampleText turns each text operation
// into a call of the fixture's Draw, and EndPages then gives the records to count. The
// glyphDownload flag selects the form, so it has to be set before the drawing starts.
class SampleText : public TextOutputTest {
protected:
    // Draws every text run of the sample document's pages for a 4,800 x 6,600 page.
    void DrawSampleText() {
        const QvexSampleDocument document = QvexBuildSampleDocument(4800, 6600, kSampleText);
        int runs = 0;
        for (const auto& page : document.pages) {
            for (const QvexDrawOp& op : page) {
                if (op.kind != QvexDrawKind::TextOut) continue;
                std::vector<RECTL> extras = op.extras;
                // The text hook reads the extra rectangles up to an empty one, so a list needs
                // this terminator; a run without extras passes null instead.
                if (!extras.empty()) extras.push_back(RECTL{0, 0, 0, 0});
                RECTL opaque = op.opaque;
                BRUSHOBJ* fore = QvexCreateSolidBrush(op.brush.color, 0);
                BRUSHOBJ* band = op.hasOpaque ? QvexCreateSolidBrush(op.opaqueBrush.color, 0) : nullptr;
                // Draw deletes just the black brush it makes itself, so both brushes passed in
                // stay with this loop and are deleted after the call.
                EXPECT_TRUE(Draw(op.font, op.text, extras.empty() ? nullptr : extras.data(),
                                 op.hasOpaque ? &opaque : nullptr, band, fore, 0x0D0D))
                    << "run " << runs;
                if (band != nullptr) QvexDeleteBrush(band);
                QvexDeleteBrush(fore);
                ++runs;
            }
        }
        // The record counts in both tests rest on these four runs, so a changed sample document
        // shows up here first.
        EXPECT_EQ(runs, 4);
    }
    static std::set<BYTE> Opcodes(const std::vector<DisplayListRecord>& records) {
        std::set<BYTE> opcodes;
        for (const DisplayListRecord& record : records) opcodes.insert(record.opcode);
        return opcodes;
    }
};

TEST_F(SampleText, GlyphBitmapsStringsRotatedGlyphsAndRectangles) {
    // Set here and not in a SetUp, because the other test needs the flag left as the fixture has
    // it.
    pdev_->glyphDownload = 1;
    DrawSampleText();
    const auto records = EndPages()[0];
    for (BYTE opcode : {DL_DOWNLOAD_FONT, DL_GLYPH_DEFINE, DL_GLYPH_STRING, DL_GLYPH_CACHED, DL_RECT})
        EXPECT_EQ(Opcodes(records).count(opcode), 1u) << int(opcode);
    EXPECT_EQ(Count(records, DL_DOWNLOAD_FONT), 4u);
    EXPECT_EQ(Count(records, DL_RECT), 2u) << "the underline and the opaque band";
}

TEST_F(SampleText, DeviceFontsCharactersAndOutlines) {
    DrawSampleText();
    const auto records = EndPages()[0];
    EXPECT_EQ(Count(records, DL_FONT), 4u);
    EXPECT_EQ(Count(records, DL_TEXT), 2u) << "the upright and the underlined run";
    size_t characters = 0, outlines = 0;
    // Kind 0 is a character and any other kind counts as an outline; the 7 + 12 records come from
    // the two runs that are not sent as DL_TEXT.
    for (const DisplayListRecord& record : Only(records, DL_CHAR))
        (record.Field("kind") == 0 ? characters : outlines) += 1;
    EXPECT_EQ(characters, 7u) << "the rotated run, one record per character";
    EXPECT_EQ(outlines, 12u) << "the document's own font, one outline per glyph but the space";
}

}  // namespace
