// The capability getters over a Lineo 520 whose description adds what the cases
// need: a tray its rules disable, a source option the settings cannot name, a user
// paper size and the custom size, and an output paper list of its own.

#include <cstring>
#include <string>
#include <vector>

#include "core/options/capability_getters.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "core/store/user_lists.h"
#include "core/store/user_paper_rows.h"
#include "platform/codepage.h"
#include "tests/support/own_model_fixture.h"

namespace {

// Replaces the first `from` of `text` by `to`; the fixture must hold it.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class CapabilityGetters : public OwnModelContextTest {
protected:
    std::string ModelText() override {
        std::string text = ReadSourceFile("models/QVL520.QPD");
        // While A6 is chosen the bypass tray and the A3 output paper are disabled (the
        // large-capacity tray is, as shipped, while none is installed).
        Replace(text, "*Item 50=SourceRules: { {TRAY4 NoLCT NULL NULL} }",
                "*Item 50=SourceRules: { {TRAY4 NoLCT NULL NULL} {SOURCE4 Judge1 NULL NULL} }");
        Replace(text, "*Item 1=PaperRules:",
                "*Item 41=OutRules: { {A3 IsA6 NULL NULL} }\n"
                "*Exclusive: { QPD_OutPaperSize NULL NULL OutRules NULL NULL NULL NULL }\n"
                "*Item 1=PaperRules:");
        // Of the shipped custom and user sizes, user size 2 and then the custom size.
        {
            const size_t from = text.find("*QPD_PaperSize PAPER256:");
            const size_t to = text.find("*QPD_PaperSize USERSIZE10:");
            EXPECT_TRUE(from != std::string::npos && to != std::string::npos);
            if (from != std::string::npos && to != std::string::npos)
                text.replace(from, text.find('\n', to) + 1 - from,
                             "*QPD_PaperSize USERSIZE2: \"@PJL SET PAPER=USER2<0A>\"\n"
                             "*QPD_PaperSize PAPER256: \"@PJL SET PAPER=CUSTOM<0A>\"\n");
        }
        // An output paper list of three papers instead of the shipped one.
        const size_t from = text.find("*OpenUI *QPD_OutPaperSize: PickOne\n");
        const size_t to = text.find("*CloseUI: *QPD_OutPaperSize\n");
        EXPECT_TRUE(from != std::string::npos && to != std::string::npos);
        if (from != std::string::npos && to != std::string::npos)
            text.replace(from, to - from,
                         "*OpenUI *QPD_OutPaperSize: PickOne\n"
                         "*DefaultQPD_OutPaperSize: A4\n"
                         "*QPD_OutPaperSize A3: \"\"\n"
                         "*QPD_OutPaperSize A4: \"\"\n"
                         "*QPD_OutPaperSize LETTER: \"\"\n");
        if (unnamedSource_)
            Replace(text, "*QPD_DefaultSource SOURCE4: \"@PJL SET MEDIASOURCE=BYPASS<0A>\"\n",
                    "*QPD_DefaultSource SOURCE4: \"@PJL SET MEDIASOURCE=BYPASS<0A>\"\n"
                    "*QPD_DefaultSource A4: \"@PJL SET MEDIASOURCE=A4<0A>\"\n");
        if (withoutCopies_)
            Replace(text, "*OpenUI *QPD_Copies: Numeric\n*NumericValue: 0 \"3 1 1 999 1 1 1 1\"\n",
                    "*OpenUI *QPD_Copies: Numeric\n");
        return text;
    }

    std::u16string Message(WORD id) {
        WCHAR text[64] = {};
        LoadMessageText(ctx_, id, text, 64, 1);
        return text;
    }

    bool unnamedSource_ = false;
    bool withoutCopies_ = false;
};

constexpr DWORD kA6 = 70;

TEST_F(CapabilityGetters, PaperSourcesLeaveOutDisabledTrays) {
    WORD codes[8] = {};
    EXPECT_EQ(ListPaperSourceCodes(ctx_, nullptr), 3);
    ASSERT_EQ(ListPaperSourceCodes(ctx_, codes), 3);
    EXPECT_EQ(std::vector<WORD>(codes, codes + 3), (std::vector<WORD>{1, 3, 4}));

    Set(kId_dmPaperSize, kA6);
    ASSERT_EQ(ListPaperSourceCodes(ctx_, codes), 2);
    EXPECT_EQ(std::vector<WORD>(codes, codes + 2), (std::vector<WORD>{1, 3}));
    WCHAR names[2 * 24];
    std::memset(names, 0xAB, sizeof(names));
    ASSERT_EQ(ListPaperSourceNames(ctx_, names, 24), 2);
    EXPECT_EQ(std::u16string(names), Message(2));  // TRAY1
    EXPECT_EQ(std::u16string(names + 24), Message(3));
    EXPECT_EQ(names[24 + 23], 0);  // entries cleared
}

class UnnamedSource : public CapabilityGetters {
    void SetUp() override {
        unnamedSource_ = true;
        CapabilityGetters::SetUp();
    }
};

TEST_F(UnnamedSource, ASourceWithoutValueFailsTheCodesButNotTheNames) {
    EXPECT_EQ(ListPaperSourceCodes(ctx_, nullptr), -1);
    WCHAR names[4 * 24] = {};
    EXPECT_EQ(ListPaperSourceNames(ctx_, names, 24), 4);
    DWORD wide[4] = {};
    EXPECT_EQ(WidenCodeList(ctx_, 7, wide, kId_dmDefaultSource,
                            [](SettingsContext* c, WORD* codes, WORD) { return ListPaperSourceCodes(c, codes); }),
              -1);
}

TEST_F(CapabilityGetters, UserAndCustomSizesComeFromTheirRows) {
    LoadAllFreeSizes(ctx_);
    PaperRow row;
    ASSERT_TRUE(ReadPaperRow(ctx_, 1, &row));
    std::memset(row.userName, 0, sizeof(row.userName));
    std::memcpy(row.userName, "Poster", 6);
    row.width = 12000;   // 10 inch
    row.length = 24000;  // 20 inch
    std::memcpy(ctx_->working->paperRows[1], &row, sizeof(row));
    Set(kId_qdmPaperFreeSizeWidth, 6000);
    Set(kId_qdmPaperFreeSizeLength, 7001);
    Set(kId_dmDefaultSource, 4);  // the bypass tray takes A6

    WORD codes[16] = {};
    const int count = ListPaperSizeCodes(ctx_, codes, kId_dmPaperSize);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(std::vector<WORD>(codes, codes + count), (std::vector<WORD>{8, 9, 11, 70, 1, 3, 385, 256}));

    WCHAR names[8 * 64] = {};
    ASSERT_EQ(ListPaperSizeNames(ctx_, names, 64, kId_dmPaperSize), 8);
    EXPECT_EQ(std::u16string(names + 6 * 64), u"Poster");
    EXPECT_EQ(std::u16string(names + 7 * 64), Message(13379));  // the custom size and its size
    EXPECT_EQ(std::u16string(names + 1 * 64), Message(41));     // A4

    POINT sizes[8] = {};
    ASSERT_EQ(ListPaperSizeDimensions(ctx_, sizes, kId_dmPaperSize), 8);
    EXPECT_EQ(sizes[1].x, 2100);
    EXPECT_EQ(sizes[1].y, 2970);
    EXPECT_EQ(sizes[6].x, 2540);
    EXPECT_EQ(sizes[6].y, 4877);  // 508 mm held to the model's longest, as the print holds it
    EXPECT_EQ(sizes[7].x, 1270);
    EXPECT_EQ(sizes[7].y, 1482);  // 7001 dots rounded up to 0.1 mm

    // A stored size out of range, or not above zero, answers the size the print takes.
    const struct {
        LONG width, length;
        LONG shownWidth, shownLength;
    } stored[] = {{-5, 0x7FFFFFFF, 1000, 4877}, {0, 1, 1000, 1397}, {99999, 6000, 3302, 1397}};
    for (const auto& c : stored) {
        row.width = c.width;
        row.length = c.length;
        std::memcpy(ctx_->working->paperRows[1], &row, sizeof(row));
        ASSERT_EQ(ListPaperSizeDimensions(ctx_, sizes, kId_dmPaperSize), 8);
        EXPECT_EQ(sizes[6].x, c.shownWidth) << c.width;
        EXPECT_EQ(sizes[6].y, c.shownLength) << c.length;
    }

    // A disabled paper leaves the same entry out of all three lists: tray 1 feeds
    // A4, A5 and Letter only (no A3, A6, Ledger, custom or user size).
    Set(kId_dmDefaultSource, 1);
    EXPECT_EQ(ListPaperSizeCodes(ctx_, codes, kId_dmPaperSize), 3);
    EXPECT_EQ(ListPaperSizeNames(ctx_, names, 64, kId_dmPaperSize), 3);
    EXPECT_EQ(ListPaperSizeDimensions(ctx_, sizes, kId_dmPaperSize), 3);
    EXPECT_EQ(std::vector<WORD>(codes, codes + 3), (std::vector<WORD>{9, 11, 1}));
    EXPECT_EQ(sizes[2].x, 2159);  // Letter, third now
}

TEST_F(CapabilityGetters, APlainPaperListOffersEveryOption) {
    Set(kId_dmPaperSize, kA6);  // disables A3 of the output paper
    WORD codes[4] = {};
    ASSERT_EQ(ListPaperSizeCodes(ctx_, codes, kId_qdmOutPaperSize), 3);
    EXPECT_EQ(std::vector<WORD>(codes, codes + 3), (std::vector<WORD>{8, 9, 1}));
    EXPECT_EQ(ListPaperSizeNames(ctx_, nullptr, 64, kId_qdmOutPaperSize), 3);
    EXPECT_EQ(ListPaperSizeDimensions(ctx_, nullptr, kId_qdmOutPaperSize), -1);

    // A setting whose item has no options has no list, widened or not.
    DWORD wide[4] = {};
    EXPECT_EQ(ListPaperSizeCodes(ctx_, nullptr, kId_dmCopies), -1);
    EXPECT_EQ(WidenCodeList(ctx_, 0, wide, kId_dmCopies, ListPaperSizeCodes), -1);
    EXPECT_EQ(WidenCodeList(ctx_, 0, wide, kId_qdmOutPaperSize, ListPaperSizeCodes), 3);
    EXPECT_EQ(std::vector<DWORD>(wide, wide + 3), (std::vector<DWORD>{8, 9, 1}));
}

// The model record's 487.7 mm length is held to the size fields' 444.5 mm (21000
// dots), the longest size the paper size can be set to.
TEST_F(CapabilityGetters, CustomSizeLimitsAreTenthsOfAMillimetreInEitherDisplayUnit) {
    for (ULONGLONG unit : {0, 1}) {
        Set(kId_qdmDspUnit, unit);
        WORD width = 0, length = 0;
        EXPECT_EQ(GetCustomSizeLimitWords(ctx_, &width, &length, 5), 4445 * 65536 + 3302) << unit;
        EXPECT_EQ(width, 3302);
        EXPECT_EQ(length, 4445);
        EXPECT_EQ(GetCustomSizeLimitWords(ctx_, nullptr, nullptr, 4), 1397 * 65536 + 1000) << unit;
        LONG w = 0, l = 0;
        EXPECT_EQ(GetCustomSizeLimits(ctx_, &w, &l, 1), 1);
        EXPECT_EQ(w, 3302);
        EXPECT_EQ(l, 4445);
        EXPECT_EQ(GetCustomSizeLimits(ctx_, &w, &l, 0), 1);
        EXPECT_EQ(w, 1000);
        EXPECT_EQ(l, 1397);
    }
}

TEST_F(CapabilityGetters, RangesComeFromTheNumericItems) {
    EXPECT_EQ(GetMaxCopies(ctx_), 999);
    EXPECT_EQ(GetLandscapeAngle(ctx_), 90);
    WORD minH = 0, minV = 0, maxH = 0, maxV = 0;
    EXPECT_EQ(GetScaleRanges(ctx_, &minH, &minV, &maxH, &maxV), 1);
    EXPECT_EQ(std::vector<WORD>({minH, minV, maxH, maxV}), (std::vector<WORD>{25, 25, 400, 400}));
    EXPECT_EQ(GetScaleRanges(ctx_, nullptr, nullptr, nullptr, nullptr), 0);
    LONG low = -1, high = -1;
    EXPECT_EQ(GetBindingMarginRanges(ctx_, nullptr, &high, &low, nullptr), 1);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 2400);
    // The shipped description has no creep margins; asking only for what exists works.
    EXPECT_EQ(GetCreepMarginRanges(ctx_, &low, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetNumericItemRange(ctx_, kId_qdmScaleV, &low, &high), 1);
    EXPECT_EQ(high, 400);
    EXPECT_EQ(GetNumericItemRange(ctx_, kId_dmPaperSize, &low, &high), 0);
    // The duplex unit: reported fitted, or supported by the model (which no
    // installed-options page offers to fit, so the printer is built with it).
    Set(kId_qdmSourceOptionTypeDuplex, 0);
    Set(kId_qdmInOptionSupportDuplex, 0);
    EXPECT_EQ(IsDuplexUnitInstalled(ctx_), 0);
    Set(kId_qdmSourceOptionTypeDuplex, 1);
    EXPECT_EQ(IsDuplexUnitInstalled(ctx_), 1);
    Set(kId_qdmSourceOptionTypeDuplex, 0);
    Set(kId_qdmInOptionSupportDuplex, 1);
    EXPECT_EQ(IsDuplexUnitInstalled(ctx_), 1);
}

class WithoutCopies : public CapabilityGetters {
    void SetUp() override {
        withoutCopies_ = true;
        CapabilityGetters::SetUp();
    }
};

TEST_F(WithoutCopies, TheCopyLimitFallsBackToTheModelRecord) {
    EXPECT_EQ(GetMaxCopies(ctx_), 9999);
}

// A name getter of fixed texts, for the conversion.
int FixedNames(SettingsContext*, WCHAR* names, int width, WORD) {
    static const char16_t* const texts[] = {u"A4", u"\u7528\u7d19", u"Letter"};
    if (names != nullptr)
        for (int i = 0; i < 3; ++i) {
            std::memset(names + i * width, 0, sizeof(WCHAR) * static_cast<size_t>(width));
            std::char_traits<char16_t>::copy(names + i * width, texts[i], std::char_traits<char16_t>::length(texts[i]));
        }
    return 3;
}

TEST_F(CapabilityGetters, NamesBecomeFixedWidthAnsiEntries) {
    ASSERT_TRUE(QvexSetAnsiCodePage(932));
    char names[3 * 24];
    std::memset(names, 'x', sizeof(names));
    EXPECT_EQ(ConvertNameListToAnsi(ctx_, 0, nullptr, 24, 0, FixedNames), 3);
    EXPECT_EQ(ConvertNameListToAnsi(ctx_, 0, names, 24, 0, FixedNames), 3);
    QvexSetAnsiCodePage(1252);
    EXPECT_STREQ(names, "A4");
    EXPECT_EQ(std::strlen(names + 24), 4u);  // two double-byte characters
    EXPECT_EQ(names[24 + 23], 0);
    EXPECT_STREQ(names + 48, "Letter");
}

}  // namespace
