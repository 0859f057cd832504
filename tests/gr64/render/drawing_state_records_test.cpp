// Pens, brushes, mixes and colours: what the engine's line attributes and brushes
// become, and the state records a page carries, each only when it changes.

#include <gtest/gtest.h>

#include <cstring>

#include "gr64/pdev/pdev.h"
#include "gr64/render/colour_records.h"
#include "gr64/render/pen_records.h"
#include "gr64/stream/display_list_records.h"
#include "tests/support/render_page_fixture.h"

namespace {

class DrawingStateRecords : public RenderPageTest {
protected:
    // A line of attributes `fl` and style `style`; geometric widths as floats.
    LINEATTRS Line(FLONG fl, float width, std::vector<FLOAT_LONG>* style, float miter = 10.0f) {
        LINEATTRS attrs{};
        attrs.fl = fl;
        attrs.iJoin = JOIN_MITER;
        attrs.iEndCap = ENDCAP_BUTT;
        attrs.elWidth.e = width;
        attrs.eMiterLimit = miter;
        attrs.cstyle = style != nullptr ? ULONG(style->size()) : 0;
        attrs.pstyle = style != nullptr ? style->data() : nullptr;
        return attrs;
    }
    static std::vector<FLOAT_LONG> Longs(std::initializer_list<LONG> values) {
        std::vector<FLOAT_LONG> style;
        for (LONG v : values) style.push_back(FLOAT_LONG{.l = v});
        return style;
    }
    static std::vector<FLOAT_LONG> Floats(std::initializer_list<float> values) {
        std::vector<FLOAT_LONG> style;
        for (float v : values) style.push_back(FLOAT_LONG{.e = v});
        return style;
    }
};

TEST_F(DrawingStateRecords, StyledLinesBecomeThirtyTwoBitDashPatterns) {
    XFORMOBJ* identity = QvexCreateXform({1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
    struct Case {
        const char* what;
        FLONG fl;
        std::vector<FLOAT_LONG> style;
        DWORD pattern;
        WORD unit;
        WORD offset;
    } cases[] = {
        // Style step 600 / 50 = 12: 24 and 12 scale to 21 and 10, raised to 22 and 10.
        {"cosmetic {2, 1} at 600 dpi", LA_STYLED, Longs({2, 1}), 0xFFFFFC00u, 1, 0},
        {"geometric {1, 1}, repeated 16 times", LA_GEOMETRIC, Floats({1.0f, 1.0f}), 0xAAAAAAAAu, 1, 0},
        {"entries summing to 0 stay solid", LA_STYLED, Longs({0, 0}), 0xFFFFFFFFu, 1, 0},
        {"one entry stays solid", LA_STYLED, Longs({3}), 0xFFFFFFFFu, 1, 0},
        // Phase 6 of 36 → 6 x 32 / 36 = 5; the gap of 0 takes its neighbour's length.
        // Phase 6 of 36 → 6 x 32 / 36 = 5; the gap of 0 takes the next dash's 12:
        // 48 units give 16, 8 and 8.
        {"start gap and a zero gap", LA_STYLED | LA_STARTGAP, Longs({6, 2, 0, 1}), 0xFFFF00FFu, 1, 5},
        // Dashes of 3 x 12 = 36 and a gap of 12: 48 units, dash unit 1, entries 24 and 8.
        {"cosmetic {3, 1}", LA_STYLED, Longs({3, 1}), 0xFFFFFF00u, 1, 0},
        // Sum 3: ten copies of 30 entries, the remainder 2 lengthening the first two.
        {"geometric {1, 1, 1}", LA_GEOMETRIC, Floats({1.0f, 1.0f, 1.0f}), 0xCAAAAAAAu, 1, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        LINEATTRS attrs = Line(c.fl, 1.0f, &c.style);
        PenAttributes pen;
        BOOL geometric = FALSE;
        ASSERT_TRUE(PrepareLinePen(pdev_, &attrs, 0x123456, identity, &pen, &geometric));
        EXPECT_EQ(geometric, (c.fl & LA_GEOMETRIC) ? TRUE : FALSE);
        EXPECT_EQ(pen.width, 1);
        EXPECT_EQ(pen.colour, 0x123456u);
        EXPECT_EQ(pen.dashPattern, c.pattern) << std::hex << pen.dashPattern;
        EXPECT_EQ(pen.dashUnit, c.unit);
        EXPECT_EQ(pen.dashOffset, c.offset);
    }
}

TEST_F(DrawingStateRecords, LinesThePenCannotDescribeAreRefused) {
    XFORMOBJ* identity = QvexCreateXform({1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
    XFORMOBJ* unequal = QvexCreateXform({2.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
    std::vector<FLOAT_LONG> style = Floats({4.0f, 2.0f});
    PenAttributes pen;
    BOOL geometric = FALSE;

    LINEATTRS wide = Line(LA_GEOMETRIC, 3.0f, &style);
    EXPECT_FALSE(PrepareLinePen(pdev_, &wide, 0, identity, &pen, &geometric));

    LINEATTRS plain = Line(LA_GEOMETRIC, 3.0f, nullptr);
    EXPECT_FALSE(PrepareLinePen(pdev_, &plain, 0, unequal, &pen, &geometric));
    EXPECT_TRUE(geometric);
    EXPECT_EQ(GetTransformScale(unequal), 0);

    // A pattern whose dash unit would pass 255 fails a geometric line...
    std::vector<FLOAT_LONG> huge = Floats({9000.0f, 9000.0f});
    LINEATTRS long1 = Line(LA_GEOMETRIC, 1.0f, &huge);
    EXPECT_FALSE(PrepareLinePen(pdev_, &long1, 0, identity, &pen, &geometric));
    // ...and is held at 255 for a cosmetic one.
    std::vector<FLOAT_LONG> hugeLongs = Longs({800, 800});
    LINEATTRS long2 = Line(LA_STYLED, 1.0f, &hugeLongs);
    EXPECT_TRUE(PrepareLinePen(pdev_, &long2, 0, identity, &pen, &geometric));
    EXPECT_EQ(pen.dashUnit, 255);
    EXPECT_EQ(pen.dashPattern, 0xFFFF0000u);
}

TEST_F(DrawingStateRecords, WidthsJoinsCapsAndMiterLimits) {
    XFORMOBJ* doubled = QvexCreateXform({2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f});
    PenAttributes pen;
    BOOL geometric;

    LINEATTRS half = Line(LA_GEOMETRIC, 3.5f, nullptr, 0.5f);
    ASSERT_TRUE(PrepareLinePen(pdev_, &half, 0, doubled, &pen, &geometric));
    EXPECT_EQ(pen.width, 6);  // 3 x 512 >> 8
    EXPECT_EQ(pen.join, 2);
    EXPECT_EQ(pen.cap, 1);
    EXPECT_EQ(pen.miterLimit, 256u);

    LINEATTRS big = Line(LA_GEOMETRIC, 1.0f, nullptr, 100000.0f);
    big.iJoin = JOIN_BEVEL;
    big.iEndCap = ENDCAP_SQUARE;
    ASSERT_TRUE(PrepareLinePen(pdev_, &big, 0, doubled, &pen, &geometric));
    EXPECT_EQ(pen.miterLimit, 32767u * 256);
    EXPECT_EQ(pen.join, 1);
    EXPECT_EQ(pen.cap, 2);

    // An integer width reads as 0 as a float; an unreadable transform keeps it.
    LINEATTRS integer = Line(LA_GEOMETRIC, 0.0f, nullptr);
    integer.elWidth.l = 5;
    QvexFailXformReads(true);
    ASSERT_TRUE(PrepareLinePen(pdev_, &integer, 0, doubled, &pen, &geometric));
    QvexFailXformReads(false);
    EXPECT_EQ(pen.width, 5);

    LINEATTRS cosmetic = Line(0, 7.0f, nullptr, 0.5f);
    ASSERT_TRUE(PrepareLinePen(pdev_, &cosmetic, 0, doubled, &pen, &geometric));
    EXPECT_FALSE(geometric);
    EXPECT_EQ(pen.width, 1);
    EXPECT_EQ(pen.join, 0);
    EXPECT_EQ(pen.cap, 0);
    EXPECT_EQ(pen.miterLimit, 2560u);
    EXPECT_EQ(pen.dashPattern, 0xFFFFFFFFu);
}

TEST_F(DrawingStateRecords, RopToMixMapsThePatternAndDestinationCodes) {
    const BYTE codes[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                            0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    int mapped = 0;
    for (DWORD rop3 = 0; rop3 < 256; ++rop3) {
        DWORD expected = 0;
        for (int i = 0; i < 16; ++i)
            if (codes[i] == rop3) expected = DWORD(i + 1);
        EXPECT_EQ(RopToMix(rop3 | rop3 << 8), expected | expected << 8) << rop3;
        mapped += expected != 0;
    }
    EXPECT_EQ(mapped, 16);
    EXPECT_EQ(RopToMix(0xAAF0), 13u | 11u << 8);  // pattern copy over a kept background
    EXPECT_EQ(RopToMix(0xCCCC), 0u);

    ColourState colours{};
    EXPECT_TRUE(MixToColourState(pdev_, RopToMix(0xAAF0), &colours, 1));
    EXPECT_EQ(colours.foregroundMix, 13);
    EXPECT_EQ(colours.backgroundMode, 1);
    EXPECT_EQ(colours.hasStrokeColour, 1);
    EXPECT_TRUE(MixToColourState(pdev_, 0x0D0D, &colours, 0));
    EXPECT_EQ(colours.backgroundMode, 2);

    EXPECT_EQ(SwapColourBytes(0xFF112233u), 0x00332211u);
    EXPECT_EQ(SwapColourBytes(0), 0u);
}

TEST_F(DrawingStateRecords, EachStateRecordOnlyWhenItChangesWithinThePage) {
    BRUSHOBJ* red = QvexCreateSolidBrush(0x0000FF, 0);
    ColourState colours{13, 2, SwapColourBytes(0xFFFFFF), SwapColourBytes(0x0000FF), 0, 0, COLOUR_KIND_FILL, 0};
    PenAttributes pen{1, 0, 0, 1, 0, 2560, 0xFFFFFFFF, 0};
    auto draw = [&] {
        ASSERT_TRUE(SetBrush(pdev_, GetBrushRecord(pdev_, nullptr, red, nullptr)));
        ASSERT_TRUE(SetColourState(pdev_, &colours));
        ASSERT_TRUE(SetRop3(pdev_, 0xCC));
        ASSERT_TRUE(SetBackgroundMode(pdev_, 2));
        ASSERT_TRUE(EmitPenState(pdev_, &pen));
    };
    draw();
    draw();
    draw();
    // A change of the stroke colour alone writes nothing without the stroke flag,
    // nor does the host-ICM flag; the foreground does.
    colours.stroke = 0x123456;
    ASSERT_TRUE(SetColourState(pdev_, &colours));
    colours.hostIcm = 1;
    ASSERT_TRUE(SetColourState(pdev_, &colours));
    colours.foreground = 0x00FF00;
    ASSERT_TRUE(SetColourState(pdev_, &colours));
    pen.width = 4;
    ASSERT_TRUE(EmitPenState(pdev_, &pen));
    ASSERT_TRUE(SetRop3(pdev_, 0x1CC));  // compared as a byte
    NextPage();
    draw();
    draw();

    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<BYTE> first = {DL_PATTERN, DL_COLOR,      DL_ROP,      DL_BKMODE, DL_LINE_STYLE,
                                     DL_DASH_PHASE, DL_LINE_CAP, DL_LINE_JOIN, DL_COLOR,  DL_LINE_STYLE};
    EXPECT_EQ(Opcodes(pages[0]), first);
    EXPECT_EQ(pages[0][8].Field("foreground"), 0x00FF00);
    EXPECT_EQ(pages[0][9].Field("width"), 4);
    const std::vector<BYTE> second = {DL_PATTERN, DL_COLOR, DL_ROP, DL_BKMODE, DL_LINE_STYLE,
                                      DL_DASH_PHASE, DL_LINE_CAP, DL_LINE_JOIN};
    EXPECT_EQ(Opcodes(pages[1]), second);
    EXPECT_EQ(pages[1][1].Field("foreground"), 0x00FF00);
    EXPECT_EQ(pages[1][4].Field("width"), 4);
}

TEST_F(DrawingStateRecords, PatternBrushesAreSentEveryTimeAndSolidOnesAfterAPattern) {
    // A realized pattern brush as brush realization leaves it: a head and 8 x 8 bits
    // of 16 x 16 pixels would not do; use the 16-pixel two-colour form.
    std::vector<BYTE> realized(sizeof(BrushRecord) + 32, 0x5A);
    BrushRecord head{2, 0, 0, 0, 0xFFFFFF, 1, 16, 0};
    std::memcpy(realized.data(), &head, sizeof head);
    auto* pattern = reinterpret_cast<BrushRecord*>(realized.data());
    BRUSHOBJ* solid = QvexCreateSolidBrush(0x000000, BR_HOST_ICM);
    BrushRecord* solidRecord = GetBrushRecord(pdev_, nullptr, solid, nullptr);
    ASSERT_EQ(solidRecord, &pdev_->solidBrush);
    EXPECT_EQ(solidRecord->hostIcm, DWORD(BR_HOST_ICM));
    EXPECT_EQ(solidRecord->background, 0xFFFFFFu);
    EXPECT_EQ(GetBrushRecord(pdev_, nullptr, nullptr, nullptr), nullptr);
    EXPECT_FALSE(SetBrush(pdev_, nullptr));

    ASSERT_TRUE(SetBrush(pdev_, solidRecord));  // first of the page
    ASSERT_TRUE(SetBrush(pdev_, solidRecord));  // unchanged
    ASSERT_TRUE(SetBrush(pdev_, pattern));
    pattern->originX = 5;  // an origin alone sends nothing, but a pattern is sent every time
    ASSERT_TRUE(SetBrush(pdev_, pattern));
    ASSERT_TRUE(SetBrush(pdev_, solidRecord));  // back from a pattern
    ASSERT_TRUE(SetBrush(pdev_, solidRecord));
    auto pages = EndPages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Opcodes(pages[0]), std::vector<BYTE>(4, DL_PATTERN));
    EXPECT_EQ(pages[0][1].Field("pattern_size"), 16);
    EXPECT_EQ(pages[0][3].Field("pattern_size"), 0);
}

}  // namespace
