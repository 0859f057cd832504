// Chapters module: merging chapter pages with the overlap, cover, tray and print
// rules; delete and clear; loading and storing the rows as numbered INI keys; the
// settings-file flag matrix; the module data requests; and counts and indexes from
// files and other programs that name rows the list cannot hold.

#include "core/settings/dialog_id_names.h"
#include "core/settings/modules/chapters_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/api_state.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/text_buffers.h"
#include "core/store/ini_files.h"
#include "core/store/printer_sections.h"
#include "platform/files.h"
#include "tests/support/context_fixture.h"

namespace {

// wdmChapterTray values whose tray options have nine different mask bits.
constexpr WORD kNineTrays[] = {1, 2, 3, 4, 11, 256, 261, 262, 263};

// Gives each test a newly created context whose chapter list is empty, with room for ten rows and
// eight trays. A row is described in two steps: Use writes kind, tray and print into the settings,
// then Insert passes the pages, and InsertChapterPages takes the rest from those settings. A test
// therefore has to call Use before the Insert it is meant for, and the values stay in force for
// later inserts.
class ChaptersTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // The settings data folder, where the user INI lives.
        CreateDirectoryW(u"C:\\_qvex", nullptr);
        ctx_ = Create();
        // A failed ASSERT returns from SetUp, but TearDown still runs afterwards, which is why
        // TearDown tests ctx_ for null.
        ASSERT_NE(ctx_, nullptr);
        ClearChapterRows(ctx_);
        // The limits are set explicitly so that the tests do not depend on what a new context
        // starts with; several tests change them to provoke a refusal.
        Set(kId_wdmChapterMax, 10);
        Set(kId_wdmChapterTrayMax, 8);
        Use(0, 1, 0);
    }
    void TearDown() override {
        if (ctx_ != nullptr) {
            // The context merely points at api_, which belongs to the fixture, so the pointer is
            // taken out before the context is disposed of.
            ctx_->working->interfaceState = nullptr;
            DisposeSettingsContext(ctx_, kReleaseDestroy);
        }
        ContextTest::TearDown();
    }

    void Set(WORD id, ULONGLONG value) { SetFieldValue(ctx_, id, value); }
    ULONGLONG Get(WORD id) { return GetFieldValue(ctx_, id); }
    // Kind, tray and print of the rows inserted next.
    void Use(int kind, int tray, int print) {
        Set(kId_wdmChapterKind, kind);
        Set(kId_wdmChapterTray, tray);
        Set(kId_wdmChapterPrint, print);
    }
    // Returns the result of InsertChapterPages: 0 when the pages were merged, 1 when they were
    // refused. The page list has no length argument, so a 0 is appended to end it. Without texts a
    // null block is passed instead of empty strings.
    int Insert(std::vector<DWORD> pages, std::vector<std::u16string> texts = {}) {
        pages.push_back(0);
        if (texts.empty()) return InsertChapterPages(ctx_, nullptr, pages.data(), nullptr);
        // Text i belongs to page i and starts at i * kChapterRangeLength. The block starts zeroed
        // and the copy stops one short of the slot, so even a text that is too long stays
        // terminated.
        std::vector<WCHAR> block(pages.size() * kChapterRangeLength, 0);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = 0; j < texts[i].size() && j + 1 < kChapterRangeLength; ++j)
                block[i * kChapterRangeLength + j] = texts[i][j];
        return InsertChapterPages(ctx_, nullptr, pages.data(), block.data());
    }
    // The pages of the rows in use.
    std::vector<int> Pages() {
        std::vector<int> pages;
        // GetChapterRow returns null past the rows in use, and that ends the loop; the count
        // setting is not consulted here.
        for (int i = 0; const ChapterRow* row = GetChapterRow(ctx_, i); ++i) pages.push_back(row->page);
        return pages;
    }
    std::u16string IniValue(const std::u16string& key, LPCWSTR path = nullptr) {
        WCHAR text[64] = {};
        ReadIniString(GetPrinterSectionName(ctx_), key.c_str(), u"<none>", text, 64,
                      path != nullptr ? path : GetUserIniPath(ctx_));
        return text;
    }
    void PutIni(const std::u16string& key, const std::u16string& value, LPCWSTR path = nullptr) {
        WriteIniString(GetPrinterSectionName(ctx_), key.c_str(), value.c_str(),
                       path != nullptr ? path : GetUserIniPath(ctx_));
    }

    SettingsContext* ctx_ = nullptr;
    ApiState api_{};
};

TEST_F(ChaptersTest, InsertsPagesInOrderAndReplacesARepeatedPage) {
    ASSERT_EQ(Insert({3, 8}), 0);
    // Page 5 arrives after 8 but lands between 3 and 8: the merge keeps the rows sorted by page,
    // whatever the order of the calls.
    ASSERT_EQ(Insert({5}), 0);
    EXPECT_EQ(Pages(), (std::vector<int>{3, 5, 8}));
    EXPECT_EQ(Get(kId_wdmChapterNum), 3u);

    Use(0, 2, 1);
    // Page 8 is already in the list, so its row takes the new tray 2 and print 1 and the list
    // stays at three rows.
    ASSERT_EQ(Insert({8}), 0);
    EXPECT_EQ(Pages(), (std::vector<int>{3, 5, 8}));
    const ChapterRow* row = GetChapterRow(ctx_, 2);
    EXPECT_EQ(row->tray, 2);
    EXPECT_EQ(row->print, 1);
    // The distinct trays of chapter starts, in order of first use.
    EXPECT_EQ(Get(kId_wdmChapterTrayNum), 2u);
    EXPECT_EQ(Get(kId_wdmChapterUseTray1), 1u);
    EXPECT_EQ(Get(kId_wdmChapterUseTray1 + 1), 2u);

    // Kinds other than 0 and 3 carry neither tray nor print.
    Use(1, 3, 1);
    ASSERT_EQ(Insert({9}), 0);
    EXPECT_EQ(GetChapterRow(ctx_, 3)->tray, 0);
    EXPECT_EQ(GetChapterRow(ctx_, 3)->print, 0);
}

// Each case holds one row and then tries 10-12. 11-20 shares pages 11 and 12, 9-11 shares 10 and
// 11, and the single page 12 lies inside; 13-20 starts just after the end, so it is accepted.
TEST_F(ChaptersTest, RangesThatOverlapARangeAreRefusedAndTheRowsKept) {
    struct {
        DWORD page;
        const char16_t* held;
        bool refused;
    } cases[] = {{11, u"11-20", true}, {13, u"13-20", false}, {9, u"9-11", true}, {12, u"12", true}};
    for (const auto& c : cases) {
        // Starting each case from an empty list makes the row count tell the outcome: one row
        // after a refusal, two after a merge.
        ClearChapterRows(ctx_);
        Use(3, 2, 0);
        ASSERT_EQ(Insert({c.page}, {c.held}), 0) << c.page;
        EXPECT_EQ(Insert({10}, {u"10-12"}), c.refused ? 1 : 0) << c.page;
        EXPECT_EQ(Pages().size(), c.refused ? 1u : 2u) << c.page;
    }
    // A chapter start inside the new range is refused as well.
    ClearChapterRows(ctx_);
    Use(0, 1, 0);
    ASSERT_EQ(Insert({11}), 0);
    Use(3, 2, 0);
    EXPECT_EQ(Insert({10}, {u"10-12"}), 1);
    EXPECT_EQ(Pages(), (std::vector<int>{11}));
}

TEST_F(ChaptersTest, ReportsWhichCheckRefused) {
    // Starts at a value that is not expected back, so the 0 checked after the first insert must
    // have been written by the call.
    int refusal = -1;
    // Like Insert, but passes the refusal output and always a text block. Every page is given its
    // text, even a single page.
    auto insert = [&](std::vector<DWORD> pages, std::vector<std::u16string> texts) {
        pages.push_back(0);
        std::vector<WCHAR> block(pages.size() * kChapterRangeLength, 0);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = 0; j < texts[i].size(); ++j) block[i * kChapterRangeLength + j] = texts[i][j];
        return InsertChapterPages(ctx_, nullptr, pages.data(), block.data(), &refusal);
    };
    ASSERT_EQ(insert({3, 20}, {u"3", u"20"}), 0);
    EXPECT_EQ(refusal, 0);
    // After page 1 is written, the row at the output position is page 20, not the
    // page 3 that the range 2-4 reaches over: the overlap is still found.
    Use(3, 2, 0);
    EXPECT_EQ(insert({1, 2}, {u"1", u"2-4"}), 1);
    EXPECT_EQ(refusal, kChapterRefusedOverlap);
    // A refusal covers the whole call: page 1 clashes with nothing, yet it is not kept because 2-4
    // in the same call was refused.
    EXPECT_EQ(Pages(), (std::vector<int>{3, 20}));
    // A chapter start inside an existing range is an overlap too.
    ASSERT_EQ(insert({8}, {u"8-10"}), 0);
    Use(0, 1, 0);
    EXPECT_EQ(insert({9}, {u"9"}), 1);
    EXPECT_EQ(refusal, kChapterRefusedOverlap);

    Use(3, 2, 0);
    Set(kId_qdmFuncSelectCover, 1);
    Set(kId_qdmCoverType, 2);
    // The rows are now 3, 8-10 and 20, so 1-2 overlaps none of them and the front cover is what
    // refuses it.
    EXPECT_EQ(insert({1}, {u"1-2"}), 1);
    EXPECT_EQ(refusal, kChapterRefusedCover);
    // Three rows are in use, so a limit of 3 leaves no room for page 5, which passes the other
    // checks.
    Set(kId_wdmChapterMax, 3);
    Use(0, 1, 0);
    EXPECT_EQ(insert({5}, {u"5"}), 1);
    EXPECT_EQ(refusal, kChapterRefusedCapacity);
    // Each limit is put back before the next check is provoked; otherwise the full list would
    // refuse the insert before the trays could.
    Set(kId_wdmChapterMax, 10);
    Set(kId_wdmChapterTrayMax, 1);
    // The chapter starts at 3 and 20 use tray 1, so tray 3 would be a second chapter tray against
    // a limit of 1.
    Use(0, 3, 0);
    EXPECT_EQ(insert({5}, {u"5"}), 1);
    EXPECT_EQ(refusal, kChapterRefusedTrays);
    Set(kId_wdmChapterTrayMax, 8);
    Use(0, 1, 1);
    ASSERT_EQ(insert({5}, {u"5"}), 0);
    // Page 5 has just been accepted with print 1 on tray 1, so print 2 on the same tray is
    // refused.
    Use(0, 1, 2);
    EXPECT_EQ(insert({6}, {u"6"}), 1);
    EXPECT_EQ(refusal, kChapterRefusedPrint);
    EXPECT_EQ(Pages(), (std::vector<int>{3, 5, 8, 20}));
}

TEST_F(ChaptersTest, ARangeFromPageOneIsRefusedWhileAFrontCoverIsOn) {
    Use(3, 2, 0);
    Set(kId_qdmFuncSelectCover, 1);
    Set(kId_qdmCoverType, 2);
    EXPECT_EQ(Insert({1}, {u"1-4"}), 1);
    // Only the cover type changes between the two calls, so the same range passes as soon as the
    // type is no longer 2.
    Set(kId_qdmCoverType, 1);
    EXPECT_EQ(Insert({1}, {u"1-4"}), 0);
    // Rows of kind 3 report their trays through the design tray settings, separate from the
    // chapter tray settings that kind 0 fills.
    EXPECT_EQ(Get(kId_wdmDesignTrayNum), 1u);
    EXPECT_EQ(Get(kId_wdmDesignUseTray1), 2u);
}

TEST_F(ChaptersTest, ANinthTrayIsRefused) {
    // The list's own limit: at most eight trays.
    for (int i = 0; i < 8; ++i) {
        // The first eight trays go in one per page, in table order, so the last use-tray setting
        // ends up with the eighth entry, 262.
        Use(0, kNineTrays[i], 0);
        ASSERT_EQ(Insert({static_cast<DWORD>(i + 1)}), 0) << i;
    }
    EXPECT_EQ(Get(kId_wdmChapterUseTray8), 262u);
    Use(0, kNineTrays[8], 0);
    // Page 9 would be the ninth row of ten allowed, so capacity is not the reason for the refusal;
    // tray 263 is.
    EXPECT_EQ(Insert({9}), 1);
    EXPECT_EQ(Pages().size(), 8u);

    // With a larger tray limit a ninth chapter-start tray still has no use-tray
    // setting to go to, so it is refused instead of overwriting the first.
    Set(kId_wdmChapterTrayMax, 20);
    EXPECT_EQ(Insert({9}), 1);
    EXPECT_EQ(Get(kId_wdmChapterUseTray1), 1u);
    EXPECT_EQ(Pages().size(), 8u);
}

// The rule goes by tray: page 6 with print 2 is refused on tray 11, where page 2 has print 1, and
// accepted on tray 3.
TEST_F(ChaptersTest, PrintTwoOnATrayThatPrintOneUsesIsRefused) {
    Use(0, 11, 1);
    ASSERT_EQ(Insert({2}), 0);
    Use(0, 11, 2);
    EXPECT_EQ(Insert({6}), 1);
    Use(0, 3, 2);
    EXPECT_EQ(Insert({6}), 0);
    EXPECT_EQ(Pages(), (std::vector<int>{2, 6}));
}

TEST_F(ChaptersTest, CapacityAndPageRangeAreChecked) {
    Set(kId_wdmChapterMax, 2);
    ASSERT_EQ(Insert({1, 2}), 0);
    EXPECT_EQ(Insert({3}), 1);
    EXPECT_EQ(Pages(), (std::vector<int>{1, 2}));
    // The capacity goes back to 10 first, so that 70000 is refused for its size: it is above
    // 65535, the largest 16-bit page. Page 3 then shows that there was room.
    Set(kId_wdmChapterMax, 10);
    EXPECT_EQ(Insert({70000}), 1);
    EXPECT_EQ(Insert({3}), 0);
    EXPECT_EQ(Pages(), (std::vector<int>{1, 2, 3}));
}

// chapterValue is a zero-based row index, not a page number: 1 names the row of page 4.
// previousCount keeps the number of rows from before the last successful change.
TEST_F(ChaptersTest, DeletesTheRowTheInterfaceNamesAndClears) {
    ASSERT_EQ(Insert({2, 4, 6}), 0);
    ctx_->working->interfaceState = &api_;
    api_.chapterValue = 1;
    DialogPage* chapter = FindDialogPage(ctx_, kIdd_DIALOG_CHAPTER);
    const SHORT rows = chapter->controlCount;
    // A control count of 0 hides the chapter list control from the lookup without touching the
    // control array; the saved count brings it back for the next call.
    chapter->controlCount = 0;
    EXPECT_EQ(DeleteChapterRow(ctx_), 1);  // no chapter list control
    chapter->controlCount = rows;
    EXPECT_EQ(DeleteChapterRow(ctx_), 0);
    EXPECT_EQ(Pages(), (std::vector<int>{2, 6}));
    EXPECT_EQ(ctx_->working->chapters.previousCount, 3u);
    // Two rows are left, so 2 is the first index past the end; 0xFFFFFFFF is what -1 becomes as a
    // DWORD. A refusal must leave both rows in place.
    for (DWORD index : {2u, 1000u, 0xFFFFFFFFu}) {
        api_.chapterValue = index;
        EXPECT_EQ(DeleteChapterRow(ctx_), 1) << index;
    }
    EXPECT_EQ(ClearChapterRows(ctx_), 0);
    EXPECT_EQ(Get(kId_wdmChapterNum), 0u);
    // The count before clearing was 2, which also shows that the three refused deletes removed
    // nothing.
    EXPECT_EQ(ctx_->working->chapters.previousCount, 2u);
}

TEST_F(ChaptersTest, LoadsTheRowsInUseAndEmptiesTheRest) {
    PutIni(u"wdmChapterPage1", u"4");
    PutIni(u"wdmChapterKind1", u"3");
    PutIni(u"wdmChapterTray1", u"2");
    PutIni(u"wdmChapterPrint1", u"1");
    // Longer than a row can hold: the text is cut to 15 characters, leaving room for the
    // terminator.
    PutIni(u"wdmChapterPageRange1", u"4-123456789012345678");
    PutIni(u"wdmChapterPage2", u"9");
    PutIni(u"wdmChapterPage3", u"12");
    // The count decides how many keys are read, so page 12 under key 3 stays out of the list
    // although the INI holds it.
    Set(kId_wdmChapterNum, 2);
    EXPECT_EQ(LoadChapterRows(ctx_, nullptr, 0), 2);
    EXPECT_EQ(Pages(), (std::vector<int>{4, 9}));
    const ChapterRow* row = GetChapterRow(ctx_, 0);
    EXPECT_EQ(row->kind, 3);
    EXPECT_EQ(row->tray, 2);
    EXPECT_EQ(row->print, 1);
    EXPECT_EQ(std::u16string(row->pageRange), u"4-1234567890123");
    // The raw array is read because GetChapterRow stops at the rows in use. It has one row more
    // than the capacity of 10, hence index 10.
    const auto* rows = static_cast<const ChapterRow*>(ctx_->working->chapters.rows);
    for (int i = 2; i <= 10; ++i) EXPECT_EQ(rows[i].page, 0) << i;
}

TEST_F(ChaptersTest, StoresTheRowsInUseAndLeavesOlderKeys) {
    ASSERT_EQ(Insert({3, 7}), 0);
    StoreChapterRows(ctx_, nullptr);
    EXPECT_EQ(IniValue(u"wdmChapterPage1"), u"3");
    EXPECT_EQ(IniValue(u"wdmChapterPage2"), u"7");
    // Keys are numbered from 1 while rows are indexed from 0, so row 1 with page 7 is stored under
    // the keys ending in 2.
    EXPECT_EQ(IniValue(u"wdmChapterTray2"), u"1");
    EXPECT_EQ(IniValue(u"wdmChapterPage3"), u"<none>");
    ClearChapterRows(ctx_);
    // Storing an empty list writes no row keys and removes none, so readers must go by the count
    // and not by the presence of keys.
    StoreChapterRows(ctx_, nullptr);
    EXPECT_EQ(IniValue(u"wdmChapterPage1"), u"3");
}

TEST_F(ChaptersTest, HostileCountsFromAnIniFileStayInsideTheArray) {
    // A count far above the capacity, pages beyond 16 bits and a delete index from
    // another program: nothing is read or written past the rows.
    Set(kId_wdmChapterMax, 3);
    Set(kId_wdmChapterNum, 60000);
    for (int i = 1; i <= 5; ++i) PutIni(u"wdmChapterPage" + std::u16string(1, u'0' + i), u"70000");
    PutIni(u"wdmChapterPage1", u"5");
    // The count of 60000 is cut to the capacity of 3. Row 0 gets page 5, while 70000 does not fit
    // a row's page and becomes 0.
    EXPECT_EQ(LoadChapterRows(ctx_, nullptr, 0), 3);
    EXPECT_EQ(Get(kId_wdmChapterNum), 3u);
    EXPECT_EQ(GetChapterRow(ctx_, 0)->page, 5);
    EXPECT_EQ(GetChapterRow(ctx_, 1)->page, 0);
    EXPECT_EQ(GetChapterRow(ctx_, 3), nullptr);
    StoreChapterRows(ctx_, nullptr);
    // Storing counts again: of the three loaded rows only the first has a page, so the count drops
    // from 3 to 1.
    EXPECT_EQ(Get(kId_wdmChapterNum), 1u);

    // The array follows a larger capacity and keeps its rows.
    Set(kId_wdmChapterMax, 40);
    ASSERT_EQ(Insert({30}), 0);
    EXPECT_EQ(Pages(), (std::vector<int>{5, 30}));
    EXPECT_GE(GlobalSize(ctx_->working->chapters.rows), 41 * sizeof(ChapterRow));
}

// Bit 1 asks for a load and bit 2 for a store; both together do neither. With bit 4 added, the
// outcome depends on whether the count field carries its own 0x4 flag.
TEST_F(ChaptersTest, SettingsFileFlagsChooseLoadOrStore) {
    const std::u16string file = u"C:\\chapters.qst";
    PutIni(u"wdmChapterPage1", u"6", file.c_str());
    FieldDescriptor* count = FindFieldDescriptor(ctx_, kId_wdmChapterNum);
    const ULONGLONG presetBits = count->flags & 0xC;
    struct {
        DWORD flags;
        bool preset;
        int expect;  // 1 load, 2 store, 0 neither
    } cases[] = {{1, false, 1}, {0x5, true, 1}, {0x5, false, 0}, {0x9, false, 1},
                 {2, false, 2}, {0x6, true, 2}, {0x6, false, 0}, {0x3, false, 0}};
    for (const auto& c : cases) {
        // Both bits of the 0xC group are cleared first, so a case never inherits the mark of the
        // one before it.
        count->flags = (count->flags & ~ULONGLONG{0xC}) | (c.preset ? 0x4 : 0);
        ClearChapterRows(ctx_);
        // Memory holds page 4 and the file holds page 6, so the direction shows: a load turns the
        // row into 6, a store turns the file into 4, and neither leaves both as they were.
        ASSERT_EQ(Insert({4}), 0);
        // The file is written again for every case because an earlier store may have put a 4
        // there. Both the printer section and the language section get the value.
        WriteIniString(GetPrinterSectionName(ctx_), u"wdmChapterPage1", u"6", file.c_str());
        WriteIniString(StoreSettingsLanguageCode(ctx_), u"wdmChapterPage1", u"6", file.c_str());
        SettingsFileFinishedEvent event{c.flags, file.c_str()};
        DispatchContextEvent(ctx_, kEventSettingsFileFinished, &event);
        const int expectPage = c.expect == 1 ? 6 : 4;
        EXPECT_EQ(GetChapterRow(ctx_, 0)->page, expectPage) << std::hex << c.flags;
        EXPECT_EQ(IniValue(u"wdmChapterPage1", file.c_str()), c.expect == 2 ? u"4" : u"6") << std::hex << c.flags;
    }
    count->flags = (count->flags & ~ULONGLONG{0xC}) | presetBits;
}

// The return value says whether the request number is known; the outcome of the action comes back
// in the value slots. A refused insert therefore still returns 1.
TEST_F(ChaptersTest, ModuleDataRequestsReachTheList) {
    ctx_->working->interfaceState = &api_;
    ModuleDataRequest r{};
    // For request 2, slot 0 is the first page, slot 2 the last and slot 3 the result. Without a
    // last page the text is the single page.
    r.value[0] = 5;
    r.value[2] = 9;
    Use(3, 2, 0);
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 2, &r), 1);
    EXPECT_EQ(r.value[3], 0);
    EXPECT_EQ(std::u16string(GetChapterRow(ctx_, 0)->pageRange), u"5-9");
    r = {};
    r.value[0] = 12;
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 2, &r), 1);
    EXPECT_EQ(std::u16string(GetChapterRow(ctx_, 1)->pageRange), u"12");
    r = {};
    r.value[0] = 7;  // inside 5-9
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 2, &r), 1);
    EXPECT_EQ(r.value[3], 1);

    // Request 6 compares two lists given by full addresses.
    std::vector<ChapterRow> copy(static_cast<const ChapterRow*>(ctx_->working->chapters.rows),
                                 static_cast<const ChapterRow*>(ctx_->working->chapters.rows) + 11);
    r = {};
    r.first = ctx_->working->chapters.rows;
    r.second = copy.data();
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 6, &r), 1);
    EXPECT_EQ(r.value[2], 0);
    // A difference in one field of one row is enough to report the lists as different; a null list
    // counts as different too.
    copy[1].tray = 3;
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 6, &r), 1);
    EXPECT_EQ(r.value[2], 1);
    r.second = nullptr;
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 6, &r), 1);
    EXPECT_EQ(r.value[2], 1);

    // Request 5 reads the INI: the range end, or the page for an empty text.
    StoreChapterRows(ctx_, nullptr);
    struct {
        int row;
        LONGLONG page, end;
    } reads[] = {{0, 5, 9}, {1, 12, 12}};
    for (const auto& c : reads) {
        r = {};
        r.value[0] = c.row;
        ASSERT_EQ(HandleModuleDataRequest(ctx_, 5, &r), 1);
        EXPECT_EQ(r.value[1], c.page);
        EXPECT_EQ(r.value[2], 3);
        EXPECT_EQ(r.value[3], 2);
        EXPECT_EQ(r.value[5], c.end);
    }
    // Key number 2 belongs to row index 1, the row of page 12.
    PutIni(u"wdmChapterPageRange2", u"");
    r = {};
    r.value[0] = 1;
    HandleModuleDataRequest(ctx_, 5, &r);
    EXPECT_EQ(r.value[5], 12);

    // Requests 3 and 4 delete and clear; an index out of range is refused.
    r = {};
    r.value[0] = 7;
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 3, &r), 1);
    EXPECT_EQ(r.value[1], 1);
    r.value[0] = 0;
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 3, &r), 1);
    EXPECT_EQ(r.value[1], 0);
    EXPECT_EQ(Pages(), (std::vector<int>{12}));
    ASSERT_EQ(HandleModuleDataRequest(ctx_, 4, &r), 1);
    EXPECT_EQ(Pages().size(), 0u);
    EXPECT_EQ(HandleModuleDataRequest(ctx_, 7, &r), 0);
}

TEST_F(ChaptersTest, EventsAnswerTrayQueriesAndDefaultTrays) {
    struct {
        DWORD attributes;
        ULONGLONG kind;
        WORD answer;
    } queries[] = {{0x80, 0, 1}, {0x10, 0, 0}, {0x20, 1, 1}, {0x40, 1, 0}, {0x40, 2, 1}, {0x80, 3, 1}, {0xE0, 4, 0}};
    for (const auto& q : queries) {
        // The answer starts at 9, which is not a valid result, so a query left unanswered would
        // fail. Kinds 0 and 3 respond to 0x80, kind 1 to 0x20 and kind 2 to 0x40; kind 4 gets 0
        // even with all three set.
        TrayAttributeQueryEvent event{q.attributes, q.kind, 9};
        DispatchContextEvent(ctx_, kEventTrayAttributeQuery, &event);
        EXPECT_EQ(event.answer, q.answer) << q.attributes << " " << q.kind;
    }
    BYTE flag = 0x1;
    DefaultChapterTrayEvent tray{0xC0, 4, &flag};
    DispatchContextEvent(ctx_, kEventDefaultChapterTray, &tray);
    EXPECT_EQ(Get(kId_qdmChapterDefTray1 + 1), 4u);
    // The handler adds its own bit and keeps those already set: 0x1 becomes 0x9 here, and the next
    // event adds 0x10 to give 0x19.
    EXPECT_EQ(flag, 0x9);
    tray = {0x80, 7, &flag};
    DispatchContextEvent(ctx_, kEventDefaultChapterTray, &tray);
    EXPECT_EQ(Get(kId_qdmChapterDefTray3), 7u);
    EXPECT_EQ(flag, 0x19);
}

TEST_F(ChaptersTest, MediaTypeCommandsCopyOneSheetTypeToTheOthers) {
    // The order matters: entry i is the source that command 303 + i copies to the other four.
    const WORD ids[] = {kId_qdmCoverMediaType, kId_qdmBackCoverMediaType, kId_qdmMPInputMediaType, kId_qdmChapterMediaType,
                        kId_qdmReverseCoverMediaType};
    for (int i = 0; i < 5; ++i) {
        for (WORD id : ids) Set(id, 1);
        // The source value differs from the 1 given to the rest, so a command that did nothing or
        // copied from the wrong setting would show.
        Set(ids[i], 5 + i);
        DispatchModuleCommand(ctx_, static_cast<WORD>(303 + i));
        for (WORD id : ids) EXPECT_EQ(Get(id), static_cast<ULONGLONG>(5 + i)) << 303 + i << " " << id;
    }
}

TEST(TrayBitTable, MapsTrayOptionsToMaskBits) {
    // The table needs no context, hence a plain TEST. Adding or removing a row means changing this
    // number too.
    EXPECT_EQ(kTrayBitRowCount, 33);
}

}  // namespace
