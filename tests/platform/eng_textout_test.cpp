// The engine's text drawing on bitmaps: glyphs of the built-in font at their
// positions over the opaque rectangle, extra rectangles, enumerated positions,
// the clip, and refusals that draw nothing.

#include <gtest/gtest.h>

#include <vector>

#include "platform/builtin_font.h"
#include "platform/eng_objects.h"
#include "platform/winddi.h"
#include "tests/platform/eng_bitmap_helpers.h"
#include "tests/platform/machine_root_fixture.h"

namespace {

using EngTextOutTest = MachineRootTest;

// Draws text through EngTextOut on 8 bpp bitmaps and compares the result pixel by pixel with a
// picture computed separately from the built-in font. The two colours differ from each other and
// from the zero background, so a wrong pixel shows which layer it came from. The same picture is
// expected whether the string hands over its positions or has them enumerated. Refused calls are
// checked by finding the bitmap still all zero.
constexpr ULONG kFore = 0x11, kOpaque = 0x22;

// The picture two glyphs at `positions` over `opaque` must give, inside `clip` only.
std::vector<ULONG> Expected(LONG width, LONG height, const std::u16string& text, const std::vector<POINTL>& positions,
                            RECTL opaque, RECTL clip, RECTL extra) {
    std::vector<ULONG> picture(static_cast<size_t>(width * height), 0);
    // Rectangles include their left and top edges and exclude the right and bottom ones, as in
    // GDI.
    auto inside = [](const RECTL& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            if (inside(opaque, x, y)) picture[y * width + x] = kOpaque;
    // Glyphs go on after the opaque fill, so set bits replace it while clear bits let it show
    // through. No bounds are checked here, so positions must keep the set pixels within the
    // picture.
    for (size_t i = 0; i < text.size(); ++i) {
        BuiltinGlyph glyph = QvexBuiltinGlyph(text[i], 12);
        // Glyph rows are padded to whole bytes, with the leftmost pixel in the highest bit.
        LONG stride = (glyph.width + 7) / 8;
        for (LONG row = 0; row < glyph.height; ++row)
            for (LONG col = 0; col < glyph.width; ++col)
                if (glyph.bits[row * stride + col / 8] & (0x80 >> (col % 8)))
                    picture[(positions[i].y + glyph.originY + row) * width + positions[i].x + glyph.originX + col] = kFore;
    }
    // Extra rectangles take the foreground colour over everything drawn so far. Clipping comes
    // last because it must also remove the opaque fill and the extras outside it.
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            if (inside(extra, x, y)) picture[y * width + x] = kFore;
            if (!inside(clip, x, y)) picture[y * width + x] = 0;
        }
    return picture;
}

TEST_F(EngTextOutTest, GlyphsLandAtTheirPositionsOverTheOpaqueRectangle) {
    const LONG width = 40, height = 24;
    std::u16string text = u"Ag";
    std::vector<POINTL> positions = {{5, 14}, {15, 14}};
    RECTL opaque = {2, 1, 30, 18};
    // The list of extra rectangles has no count; the empty rectangle ends it.
    RECTL extras[2] = {{3, 20, 25, 21}, {0, 0, 0, 0}};
    FONTOBJ* font = QvexCreateFont(QvexFontSpec{});
    BRUSHOBJ* fore = QvexCreateSolidBrush(kFore, 0);
    BRUSHOBJ* back = QvexCreateSolidBrush(kOpaque, 0);
    // Positions given at once, then enumerated one glyph at a time, then given again under a clip.
    struct {
        bool givePositions;
        ULONG batchSize;
        bool clipped;
    } cases[] = {{true, 0, false}, {false, 1, false}, {true, 0, true}};
    for (auto c : cases) {
        QvexStringSpec spec;
        spec.text = text;
        spec.glyphs = {u'A', u'g'};
        spec.positions = positions;
        spec.givePositions = c.givePositions;
        spec.batchSize = c.batchSize;
        spec.background = opaque;
        STROBJ* string = QvexCreateString(spec);
        // The clip keeps columns 0 to 7. The first glyph starts at column 5, so it is cut partway
        // through.
        RECTL clipRect = {0, 0, 8, height};
        CLIPOBJ* clip = c.clipped ? QvexCreateClip(&clipRect, 1, 1, {}) : nullptr;
        SURFOBJ* target = NewBitmap(width, height, BMF_8BPP);
        ASSERT_TRUE(EngTextOut(target, string, font, clip, extras, &opaque, fore, back, nullptr, R2_COPYPEN));
        std::vector<ULONG> expect =
            Expected(width, height, text, positions, opaque, c.clipped ? clipRect : RECTL{0, 0, width, height}, extras[0]);
        int foreCount = 0;
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) {
                ASSERT_EQ(Get(target, x, y), expect[y * width + x]) << x << "," << y << " enumerated " << !c.givePositions;
                foreCount += Get(target, x, y) == kFore;
            }
        // The extra rectangle alone covers 22 by 1 pixels, so without a clip a count above 22
        // needs glyph pixels as well.
        EXPECT_GT(foreCount, c.clipped ? 3 : 22);  // the glyphs drew something
    }
}

TEST_F(EngTextOutTest, RefusalsDrawNothing) {
    FONTOBJ* font = QvexCreateFont(QvexFontSpec{});
    QvexStringSpec spec;
    spec.glyphs = {u'X'};
    spec.positions = {{4, 12}};
    STROBJ* string = QvexCreateString(spec);
    SURFOBJ* target = NewBitmap(16, 16, BMF_8BPP);
    RECTL opaque = {0, 0, 16, 16};
    BRUSHOBJ* fore = QvexCreateSolidBrush(kFore, 0);
    // Each refusal lacks one thing: a foreground brush, then a brush for the opaque rectangle,
    // then the font. The last passes everything needed but an unsupported mix.
    EXPECT_FALSE(EngTextOut(target, string, font, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, R2_COPYPEN));
    EXPECT_FALSE(EngTextOut(target, string, font, nullptr, nullptr, &opaque, fore, nullptr, nullptr, R2_COPYPEN));
    EXPECT_FALSE(EngTextOut(target, string, nullptr, nullptr, nullptr, nullptr, fore, nullptr, nullptr, R2_COPYPEN));
    EXPECT_FALSE(EngTextOut(target, string, font, nullptr, nullptr, nullptr, fore, nullptr, nullptr, 0x55));
    // The opaque rectangle covers the whole bitmap, so a fill made before the refusal would show
    // up here.
    for (LONG y = 0; y < 16; ++y)
        for (LONG x = 0; x < 16; ++x) ASSERT_EQ(Get(target, x, y), 0u);
    // Glyphs past the bitmap are cut at its edges.
    spec.positions = {{-3, 2}};
    // With the baseline at y = 2 and an ascent of 9 the cell begins at row -7, and its left edge
    // is at column -3, so both the top and the left are cut.
    STROBJ* edge = QvexCreateString(spec);
    EXPECT_TRUE(EngTextOut(target, edge, font, nullptr, nullptr, nullptr, fore, nullptr, nullptr, R2_XORPEN));
}

}  // namespace
