// The chapter dialog's Add: the page box text parsed, sorted and merged into the
// chapter rows, with the message each refusal shows and the rows kept on refusal.

#include "ui64/modules/chapter_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/modules/chapters_module.h"
#include "core/settings/setting_id_names.h"
#include "platform/files.h"
#include "tests/support/context_fixture.h"

namespace {

// Feeds page texts to AddChapterPageText on a fresh context, compares the returned message number,
// where 0 means accepted, and reads the rows back through GetChapterRow. The kind, tray and print
// set by Use apply to the adds that follow, so tests change them between calls. Rows stay in the
// context from one add to the next, which is why the table-driven cases clear them first. The
// sorting test at the end works on a bare array and needs no context.
class ChapterAdd : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (HasFatalFailure()) return;
        // The result is ignored, so a directory that already exists does not stop the setup.
        CreateDirectoryW(u"C:\\_qvex", nullptr);
        ctx_ = Create(0, kModeInterfaceLibrary);
        ASSERT_NE(ctx_, nullptr);
        Set(kId_wdmChapterMax, 10);
        Set(kId_wdmChapterTrayMax, 8);
        ClearChapterRows(ctx_);
        Use(0, 1, 0);
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the context may still be
    // null here.
    void TearDown() override {
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        ContextTest::TearDown();
    }
    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }
    void Use(int kind, int tray, int print) {
        Set(kId_wdmChapterKind, kind);
        Set(kId_wdmChapterTray, tray);
        Set(kId_wdmChapterPrint, print);
    }
    int Add(const std::u16string& text) { return AddChapterPageText(ctx_, text.c_str()); }
    // Walks the rows by index until GetChapterRow returns null. Pages come back in row order, so
    // comparing the list checks the sorting as well.
    std::vector<int> Pages() {
        std::vector<int> pages;
        for (int i = 0; const ChapterRow* row = GetChapterRow(ctx_, i); ++i) pages.push_back(row->page);
        return pages;
    }

    static std::u16string ToU16(int n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }

    SettingsContext* ctx_ = nullptr;
};

// With kind 0 a range becomes one row per page, and its ends may be reversed: "5-3" gives 3, 4, 5.
// A trailing comma is accepted, while a leading or doubled one gives 10073. 4294967297 is 2^32 +
// 1, which would turn into page 1 if it were cut to 32 bits.
TEST_F(ChapterAdd, ParsesPagesAndRangesOrRefusesTheText) {
    struct {
        const char16_t* text;
        int message;
        std::vector<int> pages;
    } cases[] = {
        {u"", 0, {}},
        {u"5-3", 0, {3, 4, 5}},
        {u"1-4,3", 0, {1, 2, 3, 4}},
        {u"7,2-3,9", 0, {2, 3, 7, 9}},
        {u"1,2,", 0, {1, 2}},
        {u"3,3", 0, {3}},
        {u"30000", 0, {30000}},
        {u"1--3", 10073, {}},
        {u"-3", 10073, {}},
        {u"3-", 10073, {}},
        {u"1-3-5", 10073, {}},
        {u",1-3", 10073, {}},
        {u"1,,2", 10073, {}},
        {u"0", 10073, {}},
        {u"30001", 10073, {}},
        // Too long for 32 bits: read as above the last page, never wrapped to a page.
        {u"99999999999", 10073, {}},
        {u"4294967297", 10073, {}},
        {u"1 2", 12047, {}},
        {u"1;2", 12047, {}},
    };
    for (const auto& c : cases) {
        ClearChapterRows(ctx_);
        EXPECT_EQ(Add(c.text), c.message) << std::string(c.text, c.text + std::u16string(c.text).size());
        EXPECT_EQ(Pages(), c.pages) << std::string(c.text, c.text + std::u16string(c.text).size());
    }
}

TEST_F(ChapterAdd, ADesignatedRangeBecomesOneRowWithItsText) {
    Use(3, 2, 1);
    // With kind 3 the range stays one row, filed under its lower end and with its text put in
    // order: "4-1" becomes page 1 with the text "1-4", so two rows result, not five.
    ASSERT_EQ(Add(u"4-1,9"), 0);
    ASSERT_EQ(Pages(), (std::vector<int>{1, 9}));
    const ChapterRow* range = GetChapterRow(ctx_, 0);
    EXPECT_EQ(std::u16string(range->pageRange), u"1-4");
    EXPECT_EQ(range->kind, 3);
    EXPECT_EQ(range->tray, 2);
    EXPECT_EQ(std::u16string(GetChapterRow(ctx_, 1)->pageRange), u"9");
    EXPECT_EQ(GetFieldValue(ctx_, kId_wdmDesignUseTray1), 2u);
}

TEST_F(ChapterAdd, APageWithARowReplacesIt) {
    ASSERT_EQ(Add(u"8"), 0);
    // The second add differs in tray and print, so the checks can tell a replaced row from a kept
    // one.
    Use(0, 2, 1);
    ASSERT_EQ(Add(u"8"), 0);
    ASSERT_EQ(Pages(), (std::vector<int>{8}));
    EXPECT_EQ(GetChapterRow(ctx_, 0)->tray, 2);
    EXPECT_EQ(GetChapterRow(ctx_, 0)->print, 1);
}

TEST_F(ChapterAdd, RefusalsShowTheirMessageAndKeepTheRows) {
    ASSERT_EQ(Add(u"3,20"), 0);
    // The range 2-4 reaches over page 3, while page 20 sits at the output position.
    Use(3, 2, 0);
    EXPECT_EQ(Add(u"1,2-4"), 12045);
    Set(kId_qdmFuncSelectCover, 1);
    // "1-2" stays clear of page 3, so this refusal comes from the cover settings; with cover type
    // 1 the same text is accepted.
    Set(kId_qdmCoverType, 2);
    EXPECT_EQ(Add(u"1-2"), 12046);
    Set(kId_qdmCoverType, 1);
    EXPECT_EQ(Add(u"1-2"), 0);
    ClearChapterRows(ctx_);
    Use(0, 1, 0);
    ASSERT_EQ(Add(u"3,20"), 0);

    Set(kId_wdmChapterTrayMax, 1);
    Use(0, 3, 0);
    EXPECT_EQ(Add(u"5"), 10066);
    Set(kId_wdmChapterTrayMax, 8);
    // The row for page 5 gets print 1 beside rows with print 0 and is accepted; the later add with
    // print 2 is refused.
    Use(0, 1, 1);
    ASSERT_EQ(Add(u"5"), 0);
    Use(0, 1, 2);
    EXPECT_EQ(Add(u"6"), 10068);
    EXPECT_EQ(Pages(), (std::vector<int>{3, 5, 20}));

    ClearChapterRows(ctx_);
    Use(0, 1, 0);
    ASSERT_EQ(Add(u"1-9"), 0);
    // Nine rows plus two would make 11, over the limit of 10. The text is refused whole, although
    // page 20 alone would still fit.
    EXPECT_EQ(Add(u"20,21"), 10065);
    EXPECT_EQ(Pages().size(), 9u);
}

TEST_F(ChapterAdd, ThePageListNeverPassesItsFiveHundredTwelveEntries) {
    // Raised above 512 so that the row limit is not what refuses 513 pages.
    Set(kId_wdmChapterMax, 600);
    EXPECT_EQ(Add(u"1-513"), 10065);
    EXPECT_TRUE(Pages().empty());
    EXPECT_EQ(Add(u"1-512"), 0);
    EXPECT_EQ(Pages().size(), 512u);
}

// The Add takes a text as long as the page box's setting holds whole, and refuses a
// longer one with its own message rather than cutting it into a wrong list.
TEST_F(ChapterAdd, TakesTheWholeTextTheBoxHoldsAndRefusesALongerOne) {
    Set(kId_wdmChapterMax, 600);
    std::u16string pages;  // "1,2,...,155": 511 characters
    // 9 one-digit, 90 two-digit and 56 three-digit numbers make 357 digits, and 154 commas bring
    // that to 511.
    for (int page = 1; page <= 155; ++page) pages += (page > 1 ? u"," : u"") + ToU16(page);
    ASSERT_EQ(pages.size(), 511u);
    std::u16string ranges;  // 100 well-formed ranges, longer than the box holds
    // The ranges run 1-2, 4-5, up to 298-299: 200 pages, within both the row limit and the 512
    // entries, which leaves the length as the reason for refusal.
    for (int n = 0; n < 100; ++n) ranges += (n > 0 ? u"," : u"") + ToU16(3 * n + 1) + u"-" + ToU16(3 * n + 2);
    const struct {
        std::u16string text;
        int message;
        size_t rows;
    } cases[] = {
        {pages + u"1", 0, 155},  // 512 characters: the last page is 1551
        {pages + u",1", kChapterMessageTooLong, 0},
        {ranges, kChapterMessageTooLong, 0},
    };
    for (const auto& c : cases) {
        ClearChapterRows(ctx_);
        EXPECT_EQ(Add(c.text), c.message) << c.text.size() << " characters";
        EXPECT_EQ(Pages().size(), c.rows) << c.text.size() << " characters";
    }
}

TEST(ChapterPageSort, SortsAscendingWithTheirTexts) {
    ChapterPageEntry list[7] = {};
    const LONG pages[7] = {9, 2, 7, 2, 30000, 1, 5};
    for (int i = 0; i < 7; ++i) {
        list[i].page = pages[i];
        list[i].text[0] = static_cast<WCHAR>(u'a' + i);
    }
    SortChapterPages(list, 7);
    for (int i = 1; i < 7; ++i) EXPECT_LE(list[i - 1].page, list[i].page);
    // Page 1 stood at index 5, whose letter is f, so this shows that a text moves with its page.
    // The order of the two entries for page 2 is left unchecked.
    EXPECT_EQ(list[0].text[0], u'f');
    EXPECT_EQ(list[6].page, 30000);
}

}  // namespace
