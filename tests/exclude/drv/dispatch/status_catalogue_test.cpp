// The status catalogue, the capability rows and the status handlers' tables as data:
// row counts, the rows the product leaves out, the lookups by id under the version
// in force and the small tables' lookups.

#include <gtest/gtest.h>

#include <set>

#include "core/settings/resolution_table.h"
#include "exclude/drv/dispatch/handler_table.h"
#include "exclude/drv/frame/caps_table.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "tests/support/api_frame_double.h"

namespace {

// Compares the dispatch and frame tables with literal expected rows, so an edit to a table has to
// be matched here. The plain tests read rows by index or through lookups that take what they need
// as arguments. The fixture's tests instead write the API version into the shared frame double and
// then ask FindStatusRow or FindCapsRow, which judge the id against that version; the version has
// to be set before the call. Resetting the double before and after a test keeps a version from
// leaking between tests.
class CatalogueLookup : public ::testing::Test {
protected:
    void SetUp() override { ResetApiFrameDouble(); }
    void TearDown() override { ResetApiFrameDouble(); }
};

TEST(StatusCatalogue, HoldsEveryStatusIdOnceWithItsPrimarySettingFirst) {
    std::set<DWORD> ids;
    int rows = 0;
    for (const StatusTable* table : {&kStatusTableLow, &kStatusTableHigh}) {
        for (int i = 0; i < table->count; ++i) {
            const StatusRow& row = table->rows[i];
            ++rows;
            ids.insert(row.id);
            // Ids run without a gap from firstId, which lets a row be reached by subtraction:
            // status 262 is at index 262 - 257 = 5 of the high table. A row inserted or dropped in
            // the middle shifts the later ones and fails here.
            EXPECT_EQ(row.id, table->firstId + static_cast<DWORD>(i));
            // The dispatch's handler row of the status is the one of its id.
            EXPECT_EQ(StatusRowHandlers(&row)->id, row.id);
            EXPECT_GE(row.version, 1u);
            EXPECT_LE(row.version, 3u);
            // A row without a primary setting may still list related ones, as 66 and 262 do below,
            // so the first slot is compared only when there is a primary.
            if (row.primarySetting != 0) {
                EXPECT_EQ(row.related[0], row.primarySetting) << row.id;
            }
        }
    }
    EXPECT_EQ(rows, 96);
    // The row count and the count of distinct ids must agree; a duplicated id would leave the set
    // smaller than 96.
    EXPECT_EQ(ids.size(), 96u);

    struct {
        DWORD id;
        DWORD enabled;
        DWORD version;
        WORD primary;
        std::vector<WORD> related;
    } cases[] = {
        {7, 1, 2, 8, {8, 10, 9}},
        {10, 1, 3, 209, {209, 202, 207, 208, 204, 206, 205, 976}},
        {36, 1, 1, 0, {}},
        {37, 0, 1, 0, {}},
        {44, 0, 1, 0, {}},
        {56, 1, 2, 37, {37}},
        {66, 1, 1, 0, {406, 407, 408, 409, 411}},
        {67, 1, 2, 69, {69, 1020, 1021, 1022, 1028, 1029, 1030, 1031}},
        {262, 1, 1, 0, {176, 177, 178, 179}},
        {263, 1, 1, 154, {154}},
    };
    for (const auto& c : cases) {
        // The index is not checked against the table's count, so a case may only name an id that
        // has a row; ids from 257 up belong to the high table.
        const StatusRow& row = c.id < 257 ? kStatusTableLow.rows[c.id - 1] : kStatusTableHigh.rows[c.id - 257];
        EXPECT_EQ(row.enabled, c.enabled) << c.id;
        EXPECT_EQ(row.version, c.version) << c.id;
        EXPECT_EQ(row.primarySetting, c.primary) << c.id;
        std::vector<WORD> related;
        for (WORD s : row.related) {
            // The related list has a fixed number of slots and ends at the first zero, so the
            // unused tail is left out of the comparison.
            if (s == 0) break;
            related.push_back(s);
        }
        EXPECT_EQ(related, c.related) << c.id;
        // Only the handler issues fill the slots; the reserved one stays empty.
        EXPECT_EQ(StatusRowHandlers(&row)->reserved, nullptr);
    }
}

TEST(CapsTable, HoldsEveryCapabilityIdWithTheUnsupportedRowsAndTheirSettings) {
    int rows = kCapsTableLow.count + kCapsTableHigh.count + kCapsTableExtended.count;
    EXPECT_EQ(rows, 178);
    int withSetting = 0;
    for (const CapsTable* table : {&kCapsTableLow, &kCapsTableHigh, &kCapsTableExtended}) {
        for (int i = 0; i < table->count; ++i) {
            const CapsRow& row = table->rows[i];
            // The three unsupported capabilities keep their rows, so the ids after them still
            // match their index.
            bool unsupported = row.id == 58 || row.id == 59 || row.id == 68;
            EXPECT_EQ(row.supported, unsupported ? 0u : 1u) << row.id;
            EXPECT_EQ(row.version, 1u) << row.id;
            if (row.setting != 0) ++withSetting;
            // Every supported row has its handler; the unsupported ones have none.
            EXPECT_EQ(CapsRowHandler(&row) != nullptr, !unsupported) << row.id;
        }
    }
    // Counts the rows with a setting over all three tables, so binding a setting to one more
    // capability, or dropping one, means changing this number.
    EXPECT_EQ(withSetting, 39);
    struct {
        DWORD id;
        WORD setting;
    } settings[] = {{8, 15}, {55, 144}, {82, 10354}, {149, 78}, {263, 140}, {279, 132}, {282, 133}, {1, 0}};
    for (auto c : settings) {
        const CapsRow& row = c.id < 257 ? kCapsTableLow.rows[c.id - 1] : kCapsTableHigh.rows[c.id - 257];
        EXPECT_EQ(row.setting, c.setting) << c.id;
    }
}

// The cases sit on both sides of a limit: version 3 ends at status 35 and version 4 admits 36,
// while the ids from 257 open at version 6. Id 0 is refused even at version 21, and version 0
// finds no row for id 1.
TEST_F(CatalogueLookup, RowsAreFoundOnlyWithinTheLimitsOfTheVersionInForce) {
    struct {
        int version;
        DWORD id;
        bool found;
    } cases[] = {
        {3, 35, true},   {3, 36, false},  {4, 36, true},   {5, 257, false}, {6, 257, true},  {6, 264, true},
        {6, 265, false}, {21, 83, true},  {21, 84, false}, {21, 269, true}, {21, 270, false}, {21, 0, false},
        {0, 1, false},
    };
    for (auto c : cases) {
        FrameDouble().version = c.version;
        const StatusRow* row = FindStatusRow(c.id);
        EXPECT_EQ(row != nullptr, c.found) << "status " << c.id << " at " << c.version;
        // The expectation above does not stop the test, so a missing row must be skipped before
        // its id is read.
        if (row != nullptr) {
            EXPECT_EQ(row->id, c.id);
        }
    }
}

TEST_F(CatalogueLookup, CapabilityRowsFollowTheLimitsAndExtendedIdsAnswerAtEveryVersion) {
    struct {
        int version;
        DWORD id;
        bool found;
    } cases[] = {
        {3, 56, true},       {3, 57, false},      {6, 275, true},      {6, 276, false},   {21, 149, true},
        {21, 150, false},    {21, 282, true},     {21, 283, false},    {0, 0x30000, true}, {0, 0x50000, true},
        {21, 0x60000, false}, {21, 0, false},     {0, 1, false},
    };
    for (auto c : cases) {
        FrameDouble().version = c.version;
        const CapsRow* row = FindCapsRow(c.id);
        EXPECT_EQ(row != nullptr, c.found) << "capability " << c.id << " at " << c.version;
        if (row != nullptr) {
            EXPECT_EQ(row->id, c.id);
        }
    }
    // The extended lookup takes no account of the ordinary ids: 34 gives null, while 0x40000 gives
    // the second extended row.
    EXPECT_EQ(FindExtendedCapsRow(0x40000), &kCapsTableExtended.rows[1]);
    EXPECT_EQ(FindExtendedCapsRow(34), nullptr);
}

// Status 10 asked for version 9 answers like its row version 3: size 484, lowest API version 14. A
// version without a record of its own, such as 56 at 0 or 1, still returns a row, with size 0;
// null is kept for a status like 2.
TEST(RecordVersions, AnswerSizeAndLowestVersionAndReadATooNewVersionAsTheRowVersion) {
    struct {
        DWORD status;
        DWORD version;
        DWORD size;
        DWORD lowest;
    } cases[] = {
        {56, 1, 0, 0},    {56, 2, 824, 11}, {56, 0, 0, 0},    {10, 1, 392, 1},  {10, 3, 484, 14},
        {10, 9, 484, 14}, {16, 2, 412, 3},  {47, 1, 104, 8},  {67, 2, 40, 15},  {7, 3, 32, 12},
    };
    for (auto c : cases) {
        const RecordVersionRow* row = GetRecordVersionRow(c.status, c.version);
        // Fatal, because the row is dereferenced next.
        ASSERT_NE(row, nullptr) << c.status;
        EXPECT_EQ(row->size, c.size) << c.status << " v" << c.version;
        EXPECT_EQ(row->lowestApiVersion, c.lowest) << c.status << " v" << c.version;
    }
    EXPECT_EQ(GetRecordVersionRow(2, 1), nullptr);
    // The rows agree with the record layouts.
    EXPECT_EQ(GetRecordVersionRow(10, 3)->size, sizeof(StatusPrintMethodRecord));
    // Ties the table to the compiled structs: a field added to a record, or a change in its
    // packing, must be carried into the size column.
    EXPECT_EQ(GetRecordVersionRow(16, 3)->size, sizeof(StatusWatermarkDefRecord));
    EXPECT_EQ(GetRecordVersionRow(47, 2)->size, sizeof(StatusHeaderFooterRecord));
    EXPECT_EQ(GetRecordVersionRow(56, 2)->size, sizeof(StatusPresetRecord));
    EXPECT_EQ(GetRecordVersionRow(67, 2)->size, sizeof(StatusChapterRecord));
}

TEST(StatusTables, SwitchesPerObjectSettingsAndLayoutCodes) {
    EXPECT_EQ(GetFunctionSwitch(51), 78);
    EXPECT_EQ(GetFunctionSwitch(83), 78);
    EXPECT_EQ(GetFunctionSwitch(18), 67);
    EXPECT_EQ(GetFunctionSwitch(47), 0);
    EXPECT_EQ(GetFunctionSwitchFlags(12), 3u);
    EXPECT_EQ(GetFunctionSwitchFlags(13), 2u);
    int flagged = 0;
    for (const FunctionSwitchRow& row : kFunctionSwitchTable) flagged += row.propagationFlags != 0;
    // Statuses 12 and 13 were just shown to have flags, so a total of two means that no other row
    // of the table has them.
    EXPECT_EQ(flagged, 2);

    EXPECT_EQ(ResolvePerObjectField(138, 2), 995);
    EXPECT_EQ(ResolvePerObjectField(128, 0), 128);
    EXPECT_EQ(ResolvePerObjectField(137, 0), 990);
    EXPECT_EQ(ResolvePerObjectField(143, 1), 1009);
    // An object index past the last one, here 3, falls back to the base setting instead of
    // failing.
    EXPECT_EQ(ResolvePerObjectField(138, 3), 138);
    // The entry after the counted rows is a terminator with base 0, so the array must stay one
    // longer than the row count.
    EXPECT_EQ(kPerObjectFieldTable[kPerObjectFieldRowCount].base, 0);

    struct {
        DWORD code;
        WORD kind;
        WORD lowest;
    } layouts[] = {{2, 1, 1}, {38, 2, 1}, {69, 3, 1}, {102, 4, 1}, {130, 11, 15}, {163, 10, 15}, {32772, 9, 1}};
    for (auto c : layouts) {
        const NupLayoutRow* row = FindNupLayout(c.code);
        ASSERT_NE(row, nullptr) << c.code;
        EXPECT_EQ(row->kind, c.kind) << c.code;
        EXPECT_EQ(row->lowestApiVersion, c.lowest) << c.code;
    }
    EXPECT_EQ(FindNupLayout(4), nullptr);
    // The two codes differ only in the top bit of the word: 32769 is 0x8001.
    EXPECT_TRUE(IsPosterNupCode(32769));
    EXPECT_FALSE(IsPosterNupCode(1));
}

TEST(StatusTables, ResolutionCodesNameTheirResolution) {
    struct {
        WORD code;
        DWORD separate;
        DWORD combined;
    } cases[] = {{6, 200, 6}, {1, 300, 1}, {2, 400, 0}, {3, 600, 3}, {4, 1200, 4}, {5, 2400, 0},
                 {17, 600, 0}, {23, 600, 0}, {33, 150, 0}, {35, 300, 0}, {37, 1200, 0}};
    // With false the code gives its resolution; with true it gives the code itself or 0. Code 3
    // yields 600 and then 3, whereas 17 also means 600 but yields 0.
    for (auto c : cases) {
        EXPECT_EQ(GetStatusResolutionValue(c.code, false), c.separate) << c.code;
        EXPECT_EQ(GetStatusResolutionValue(c.code, true), c.combined) << c.code;
    }
}

TEST(StatusRecords, OlderJobTypeRecordsLoseTheFlagsOfLaterVersions) {
    EXPECT_EQ(PrintMethodFlagsForVersion(0x81, 1), 0x1u);
    // Version 2 keeps the low nine bits, 0x1FF, and version 3 drops only bit 15 of the word.
    EXPECT_EQ(PrintMethodFlagsForVersion(0x7FFF, 2), 0x1FFu);
    EXPECT_EQ(PrintMethodFlagsForVersion(0xFFFF, 3), 0x7FFFu);
    char field[9] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'};
    // The field is full and has no terminator, so the length must stop at the field's size; a zero
    // at index 3 then shortens it to 3.
    EXPECT_EQ(RecordTextLength(field, sizeof(field)), 9u);
    field[3] = 0;
    EXPECT_EQ(RecordTextLength(field, sizeof(field)), 3u);
}

}  // namespace
