// Paper application: a standard paper into source and output dots and the public
// size, a refused or area-less code changing nothing, a record's own length and width
// into dots, the user paper's oversize and landscape rules, the millimetre work
// fields, and the paper layout helpers with the fit-to-paper scale.

#include <gtest/gtest.h>

#include "core/model/computed_items_pending.h"
#include "core/settings/paper_fields.h"
#include "core/settings/paper_layout.h"
#include "tests/core/settings/paper_context_fixture.h"

namespace {

enum : WORD {
    kA3 = 8,
    kA4 = 9,
    kLetter = 1,
    kLegal = 5,  // no option of the model
    kUserPaper = 256,
    kSameAsDocument = 1024,
};

class PaperFieldsTest : public PaperContextTest {
protected:
    void Fill(WORD first, DWORD value) {
        for (WORD id = first; id < first + 6; ++id) Set(id, value);
    }
    std::vector<ULONGLONG> Dots(WORD first) const {
        std::vector<ULONGLONG> v;
        for (WORD id = first; id < first + 6; ++id) v.push_back(Get(id));
        return v;
    }
    using V = std::vector<ULONGLONG>;
};

TEST_F(PaperFieldsTest, StandardPaperGivesSourceDotsAndThePublicSize) {
    record_->dmPaperSize = kA4;
    record_->dmFields = 0x4 | 0x8;
    const DWORD fields = ApplySourcePaper(kA4, 8, ctx_, record_);
    EXPECT_EQ(Dots(40), (V{7016, 4960, 6896, 4860, 50, 60}));
    EXPECT_EQ(record_->dmPaperLength, 2970);
    EXPECT_EQ(record_->dmPaperWidth, 2100);
    EXPECT_EQ(record_->dmFields, 0x2u);
    EXPECT_EQ(fields, 0x2u);
}

TEST_F(PaperFieldsTest, RefusedCodeOrMissingAreaWritesNothing) {
    struct { WORD code; DWORD answer; } cases[] = {{kLegal, 0}, {kLetter, 1}};
    for (auto c : cases) {
        Fill(40, 77);
        record_->dmFields = 0x4;
        record_->dmPaperLength = 123;
        EXPECT_EQ(ApplySourcePaper(c.code, 8, ctx_, record_), c.answer) << c.code;
        EXPECT_EQ(Dots(40), V(6, 77)) << c.code;
        EXPECT_EQ(record_->dmFields, 0x4u) << c.code;
        EXPECT_EQ(record_->dmPaperLength, 123) << c.code;

        Fill(47, 77);
        ApplyOutputPaper(c.code, 46, ctx_, record_);
        EXPECT_EQ(Dots(47), V(6, 77)) << c.code;
    }
}

TEST_F(PaperFieldsTest, OutputPaperGivesDestinationDotsAndFollowsTheDocument) {
    Set(46, kA3);
    ApplyOutputPaper(kA3, 46, ctx_, record_);
    EXPECT_EQ(Dots(47), (V{9920, 7016, 9840, 6936, 40, 40}));
    EXPECT_EQ(Get(598), 4200u);
    EXPECT_EQ(Get(599), 2970u);

    record_->dmPaperSize = kA4;
    ApplyOutputPaper(kSameAsDocument, 46, ctx_, record_);
    EXPECT_EQ(Dots(47), (V{7016, 4960, 6896, 4860, 50, 60}));
}

// The record's own size (user paper): 297 x 210 mm at 600 dpi with the user paper's
// margins; a margin wider than half the paper leaves no printable length instead of
// wrapping, and a record without a usable resolution changes nothing.
TEST_F(PaperFieldsTest, RecordLengthAndWidthBecomeDots) {
    record_->dmPrintQuality = 600;
    record_->dmPaperLength = 2970;
    record_->dmPaperWidth = 2100;
    ApplyDevmodePaperDimensions(record_, ctx_);
    EXPECT_EQ(Dots(40), (V{7015, 4960, 6975, 4900, 30, 20}));

    record_->dmPaperLength = 1;
    record_->dmPaperWidth = 1;
    ApplyDevmodePaperDimensions(record_, ctx_);
    EXPECT_EQ(Get(40), 2u);
    EXPECT_EQ(Get(42), 0u);
    EXPECT_EQ(Get(43), 0u);

    Fill(40, 77);
    record_->dmPrintQuality = -3;
    ApplyDevmodePaperDimensions(record_, ctx_);
    EXPECT_EQ(Dots(40), V(6, 77));
}

// User paper 256 through its paper row (the record's custom size settings).
TEST_F(PaperFieldsTest, UserSizeAboveTheLimitClearsThePublicSize) {
    ctx_->modelRecord->slots[kSlotCustomLengthMax].number = 200000;
    Set(342, 9920);    // qdmPaperFreeSizeWidth, 210 mm
    Set(343, 188976);  // qdmPaperFreeSizeLength, 4000 mm
    record_->dmPaperLength = 1;
    record_->dmFields = 0x4 | 0x8;
    ApplySourcePaper(kUserPaper, 8, ctx_, record_);
    EXPECT_EQ(Get(85), 1u);
    EXPECT_EQ(Get(40), 94488u);
    EXPECT_EQ(Get(41), 4960u);
    EXPECT_EQ(record_->dmPaperLength, 0);
    EXPECT_EQ(record_->dmPaperWidth, 0);
    EXPECT_EQ(record_->dmFields, 0x2u);
}

TEST_F(PaperFieldsTest, LandscapeExchangesTheUserSizeForTheDotsOnly) {
    Set(342, 9920);
    Set(343, 14030);
    record_->dmOrientation = 2;
    ApplySourcePaperOriented(kUserPaper, 8, ctx_, record_);
    EXPECT_EQ(Get(85), 0u);
    EXPECT_EQ(Get(40), 4960u);
    EXPECT_EQ(Get(41), 7015u);
    EXPECT_EQ(record_->dmPaperLength, 2970);
    EXPECT_EQ(record_->dmPaperWidth, 2100);
    EXPECT_EQ(record_->dmFields & 0xE, 0xEu);

    ApplySourcePaper(kUserPaper, 8, ctx_, record_);  // no swap switch
    EXPECT_EQ(Get(40), 7015u);
}

TEST_F(PaperFieldsTest, AdjustmentsGoIntoTheMillimetreWorkFields) {
    Set(704, 1200);  // qdmAjstPosVer, one inch
    ApplyOutputPaper(kA4, 46, ctx_, record_);
    EXPECT_EQ(Get(1256), 254u);
    EXPECT_EQ(Get(1257), 0u);
}

// A paper fit type of 0 asks for the larger standard paper of the region.
TEST_F(PaperFieldsTest, StandardOutputPaperFollowsTheRegion) {
    Set(613, 0);  // qdmPaperFitType
    EXPECT_EQ(GetStandardOutputPaperSize(ctx_), kA3);
    Set(244, 1);  // qdmDriverType
    Set(172, 1);  // qdmLocaleID
    EXPECT_EQ(GetStandardOutputPaperSize(ctx_), 3);  // Tabloid
    Set(244, 0);

    record_->dmPaperSize = kA4;
    struct { WORD out, effective; } cases[] = {{kSameAsDocument, kA4}, {1026, kA3}, {kLetter, kLetter}};
    for (auto c : cases) {
        Set(46, c.out);
        EXPECT_EQ(GetEffectiveOutputPaperSize(ctx_), c.effective) << c.out;
    }
    // The standard paper list is empty in this configuration: nothing is fitted.
    Set(350, 0x8);
    Set(385, 1);
    Set(46, kSameAsDocument);
    EXPECT_EQ(NeedsFitToStandardPaper(ctx_), 0);
}

TEST_F(PaperFieldsTest, RecomputeScalesTheDocumentOntoTheStandardPaper) {
    Set(613, 0);
    record_->dmPaperSize = kA4;
    Set(46, 1025);
    RecomputePaperLayout(ctx_, 1);
    EXPECT_EQ(Get(47), 9920u);  // A3
    EXPECT_EQ(Get(89), 141u);
    EXPECT_EQ(Get(90), 141u);

    Set(46, kSameAsDocument);
    RecomputePaperLayout(ctx_, 1);
    EXPECT_EQ(Get(89), 100u);
    EXPECT_EQ(Get(90), 100u);
}

// A source paper whose dots were never set (Letter has no printable area here) gives
// no ratio: the scales stay instead of taking -1.
TEST_F(PaperFieldsTest, RecomputeKeepsTheScalesWithoutASourceSize) {
    record_->dmPaperSize = kLetter;
    Set(40, 0);
    Set(41, 0);
    Set(89, 77);
    Set(90, 77);
    Set(46, 1025);
    RecomputePaperLayout(ctx_, 1);
    EXPECT_EQ(Get(89), 77u);
    EXPECT_EQ(Get(90), 77u);
}

}  // namespace
