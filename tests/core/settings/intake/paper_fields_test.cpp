// Paper application: a standard paper into source and output dots and the public
// size, a refused or area-less code changing nothing, a record's own length and width
// into dots, the user paper's oversize and landscape rules, the millimetre work
// fields, and the paper layout helpers with the fit-to-paper scale.

#include <gtest/gtest.h>

#include "core/settings/bit_word_names.h"
#include "core/settings/intake/paper_fields.h"
#include "core/settings/intake/paper_layout.h"
#include "core/settings/units.h"
#include "core/store/ini_files.h"
#include "core/store/user_lists.h"
#include "platform/files.h"
#include "tests/core/settings/intake/paper_context_fixture.h"

namespace {

enum : WORD {
    kA3 = 8,
    kA4 = 9,
    kLetter = 1,
    kLegal = 5,  // no option of the model
    kUserPaper = 256,
    kUserSize2 = 385,  // the second of the user's own paper sizes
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
    // Stores user paper size `index` in the user INI, as the size dialog does, so
    // that the next paper application reads it.
    void SaveUserSize(int index, DWORD width, DWORD length) {
        std::u16string folder = GetUserIniPath(ctx_);
        folder.resize(folder.rfind(u'\\'));
        CreateDirectoryW(folder.c_str(), nullptr);
        Set(939, width);  // wdmFreeSizeWidth, 1/1200 inch
        Set(940, length);
        SaveFreeSize(ctx_, index);
        ClearUpdateFlags(ctx_, kUpdateCustomSizesLoaded);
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

    // The record's own size is held to the model's custom-size limits (here 100.0 mm
    // to 423.3 mm each way), the record saying the size the dots take.
    ctx_->modelRecord->slots[kSlotCustomWidthMin].number = 4724;
    ctx_->modelRecord->slots[kSlotCustomLengthMin].number = 4724;
    ctx_->modelRecord->slots[kSlotCustomWidthMax].number = 20000;
    ctx_->modelRecord->slots[kSlotCustomLengthMax].number = 20000;
    const struct {
        SHORT length, width, heldLength, heldWidth;
    } sizes[] = {{1, 1, 1000, 1000}, {32767, 32767, 4233, 4233}, {-5, 2970, 1000, 2970}, {2970, 2100, 2970, 2100}};
    for (const auto& c : sizes) {
        record_->dmPaperLength = c.length;
        record_->dmPaperWidth = c.width;
        ApplyDevmodePaperDimensions(record_, ctx_);
        if (c.length <= 0) continue;  // no size to take: the settings keep theirs
        EXPECT_EQ(record_->dmPaperLength, c.heldLength) << c.length;
        EXPECT_EQ(record_->dmPaperWidth, c.heldWidth) << c.width;
        EXPECT_EQ(Get(40), DisplayToInternalUnits(kUnitMetric, DWORD(c.heldLength), 600)) << c.length;
    }

    // A margin wider than half the paper leaves no printable length.
    ctx_->modelRecord->slots[kSlotCustomWidthMin].number = 0;
    ctx_->modelRecord->slots[kSlotCustomLengthMin].number = 0;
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

// A size of the user's own list: 127 x 177.8 mm, read from the user INI into its
// row and the source-size work fields. Output paper 1024 then takes the source dots
// as they are.
TEST_F(PaperFieldsTest, RegisteredUserSizeGivesItsRowSizeAndTheOutputFollowsIt) {
    SaveUserSize(1, 6000, 8400);
    record_->dmPaperSize = kUserSize2;
    record_->dmFields = 0;
    ApplySourcePaper(kUserSize2, 8, ctx_, record_);
    EXPECT_EQ(Get(85), 0u);
    EXPECT_EQ(Dots(40), (V{4200, 3000, 4200, 3000, 0, 0}));  // no printable area here: no margins
    EXPECT_EQ(Get(944), 6000u);  // wdmSrcFreeSizeWidth
    EXPECT_EQ(Get(945), 8400u);
    EXPECT_EQ(record_->dmPaperLength, 1778);
    EXPECT_EQ(record_->dmPaperWidth, 1270);
    EXPECT_EQ(record_->dmFields, 0xEu);

    Fill(47, 77);
    ApplyOutputPaper(kSameAsDocument, 46, ctx_, record_);
    EXPECT_EQ(Dots(47), Dots(40));
}

// The model's limits: a width below the minimum is raised to it before the dots are
// worked out; a length of exactly 154771 (3276 mm, the most the public fields hold)
// is not oversize when the model's range allows it, one more is.
TEST_F(PaperFieldsTest, UserSizeIsClampedToTheModelAndOversizeStartsAbove154771) {
    ctx_->modelRecord->slots[kSlotCustomWidthMin].number = 6000;
    ctx_->modelRecord->slots[kSlotCustomLengthMax].number = 200000;
    struct {
        DWORD width, length, oversize, widthDots, lengthDots;
        SHORT publicLength;
    } cases[] = {
        {3000, 8400, 0, 3000, 4200, 1778},
        {6000, 154771, 0, 3000, 77385, 32760},
        {6000, 154772, 1, 3000, 77386, 0},
    };
    for (auto c : cases) {
        SaveUserSize(1, c.width, c.length);
        record_->dmFields = 0;
        ApplySourcePaper(kUserSize2, 8, ctx_, record_);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.length);
        EXPECT_EQ(Get(85), c.oversize);
        EXPECT_EQ(Get(41), c.widthDots);
        EXPECT_EQ(Get(40), c.lengthDots);
        EXPECT_EQ(record_->dmPaperLength, c.publicLength);
        EXPECT_EQ((record_->dmFields & 0xC) != 0, c.oversize == 0);
    }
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
