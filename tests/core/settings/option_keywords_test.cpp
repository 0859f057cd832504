// The option keyword vocabulary: keyword rows, value lists, condition and assignment
// chains, the reduced counts and the small tables beside it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/field_catalogue.h"
#include "core/settings/option_keywords.h"

namespace {

// Lets the tests name settings instead of repeating their ids. An unknown name records a failure
// but does not stop the test, and the 0 it returns is no proof by itself, since row 48 really has
// setting 0.
DWORD IdOf(const std::u16string& name) {
    for (int i = 0; i < kFieldCatalogue.count; ++i) {
        const FieldDescriptorRow& row = kFieldCatalogue.rows[i];
        if (row.name != nullptr && name == row.name) return static_cast<DWORD>(row.id);
    }
    ADD_FAILURE() << "no setting named " << std::string(name.begin(), name.end());
    return 0;
}

// The index is not checked; it must lie within 0 to 52.
const OptionKeyword& Row(int i) { return GetOptionKeywordTable(nullptr)->rows[i]; }

// Takes the first row with the value, or null if there is none. The keyword must have a value
// list: rows 7 and 48 have none, and rows 34 and 35 carry a range.
const OptionValue* FindValue(const OptionKeyword& row, LONGLONG value) {
    const OptionValueList* list = row.values.list;
    for (int i = 0; i < list->count; ++i) {
        if (list->rows[i].value == value) return &list->rows[i];
    }
    return nullptr;
}

// A chain as (setting, value, link) triples.
struct Term {
    DWORD id, value, link;
    // Lets whole chains be compared as vectors, so a test pins the number, order and links of the
    // terms at once.
    bool operator==(const Term&) const = default;
};
// A null chain gives an empty vector; otherwise the terms keep their order along the next
// pointers.
std::vector<Term> Chain(const ConditionTerm* t) {
    std::vector<Term> out;
    for (; t != nullptr; t = t->next) out.push_back({t->settingId, t->value, t->link});
    return out;
}

TEST(OptionKeywordTable, HoldsFiftyThreeRowsAndSaysSo) {
    const OptionKeywordTable* table = GetOptionKeywordTable(nullptr);
    EXPECT_EQ(table->count, 53);
    EXPECT_EQ(GetReducedOptionCount(nullptr), 53);
    for (int i = 0; i < 53; ++i) {
        EXPECT_NE(table->rows[i].keyword, nullptr) << i;
        EXPECT_EQ(table->rows[i].secondKey, 0u) << i;
        EXPECT_EQ(table->rows[i].flags & kKeywordTrialTest, 0u) << i;
    }
}

TEST(OptionKeywordTable, RowsBindKeywordsToSettings) {
    // Keyword and setting names need not match: PAPERSCALEH is bound to qdmScaleV and
    // TRAYPAPERORIENT7 to qdmTrayOrient6. TRAY stands in rows 2 and 52 with different settings, so
    // a row is identified by its position and not by its keyword.
    struct {
        int row;
        const char* keyword;
        std::u16string setting;
        ULONGLONG flags, mask, kind;
    } cases[] = {
        {0, "COLLATE", u"qdmSortType", 0x1, 3, 0x1},
        {2, "TRAY", u"dmDefaultSource", 0x1, 3, 0x1},
        {5, "PUNCH", u"qdmPunchType", 0x10201, 3, 0x1},
        {6, "MEMORYSIZE", u"qdmPrinterMemory", 0x2, 4, 0x1},
        {7, "USERCODE", u"qdmLogCode", 0x2, 4, 0x10},
        {10, "TRAYPAPER3", u"qdmTray3Paper", 0x1, 4, 0x1},
        {21, "TRAYPAPERORIENT7", u"qdmTrayOrient6", 0x1, 4, 0x1},
        {28, "TRAYPAPERMEDIA7", u"qdmTray7Media", 0x1, 4, 0x1},
        {32, "COPIES", u"dmCopies", 0x2, 1, 0x8},
        {34, "PAPERSCALEH", u"qdmScaleV", 0x2, 1, 0x8},
        {35, "PAPERSCALEW", u"qdmScaleH", 0x2, 1, 0x8},
        {36, "BINDING", u"qdmDuplexType", 0x10801, 1, 0x1},
        {43, "DSTRESOLUTIONW", u"qdmDstResolutionW", 0x1, 1, 0x1},
        {47, "SIMPLEXBINDING", u"qdmShiftDir", 0x1, 1, 0x1},
        {51, "PAPER", u"qdmBodyPrint", 0x1, 3, 0x1},
        {52, "TRAY", u"qdmPerfectBindTray", 0x1, 3, 0x1},
    };
    for (const auto& c : cases) {
        const OptionKeyword& r = Row(c.row);
        EXPECT_STREQ(r.keyword, c.keyword) << c.row;
        EXPECT_EQ(r.settingId, IdOf(c.setting)) << c.row;
        EXPECT_EQ(r.flags, c.flags) << c.row;
        EXPECT_EQ(r.interfaceMask, c.mask) << c.row;
        EXPECT_EQ(r.valueKind, c.kind) << c.row;
    }
    // The pseudo keywords.
    EXPECT_EQ(Row(48).settingId, 0u);
    EXPECT_EQ(Row(48).flags, 0x10100u);
    EXPECT_EQ(Row(48).values.list, nullptr);
    // The ids of these two rows are given as numbers, while row 48 has neither a setting nor a
    // value list.
    EXPECT_EQ(Row(49).settingId, 746u);
    EXPECT_EQ(Row(49).flags, 0x10401u);
    EXPECT_EQ(Row(50).settingId, 747u);
    EXPECT_EQ(Row(50).flags, 0x11001u);
}

// A repeated keyword hides its later rows: TRAY gives 2 and PAPER gives 31. Rows 52 and 51 can
// only be reached through their settings. The comparison is case sensitive.
TEST(OptionKeywordTable, LookupsFindTheFirstRowByKeywordAndEachRowBySetting) {
    EXPECT_EQ(FindOptionKeywordIndex("TRAY"), 2);
    EXPECT_EQ(FindOptionKeywordIndex("PAPER"), 31);
    EXPECT_EQ(FindOptionKeywordIndex("FORCEFEED"), 48);
    EXPECT_EQ(FindOptionKeywordIndex("tray"), -1);
    EXPECT_EQ(FindOptionKeywordIndex(nullptr), -1);
    EXPECT_EQ(FindOptionKeywordIndexBySetting(IdOf(u"qdmPerfectBindTray")), 52);
    EXPECT_EQ(FindOptionKeywordIndexBySetting(IdOf(u"qdmBodyPrint")), 51);
    EXPECT_EQ(FindOptionKeywordIndexBySetting(IdOf(u"dmDefaultSource")), 2);
    EXPECT_EQ(FindOptionKeywordIndexBySetting(746), 49);
    // Row 48 has setting id 0, but 0 means no setting and must not find it.
    EXPECT_EQ(FindOptionKeywordIndexBySetting(0), -1);
    EXPECT_EQ(FindOptionKeywordIndexBySetting(IdOf(u"qdmPresetNo")), -1);
}

TEST(OptionValueLists, ReducedCountsAnswerEveryListOfTheTableAndNothingElse) {
    // Both rows have the keyword PAPER, but their lists differ in length, 42 against 40 values.
    const OptionValue* paper = Row(31).values.list->rows;
    const OptionValue* bodyPaper = Row(51).values.list->rows;
    EXPECT_EQ(GetReducedValueCount(paper), 42);
    EXPECT_EQ(GetReducedValueCount(bodyPaper), 40);
    for (int i = 0; i < 53; ++i) {
        const OptionKeyword& r = Row(i);
        // Rows without a value list are left out before the list pointer is followed.
        if ((r.flags & kKeywordFromValueList) == 0 || r.values.list == nullptr) continue;
        EXPECT_EQ(GetReducedValueCount(r.values.list->rows), r.values.list->count) << i;
        EXPECT_GT(r.values.list->count, 0) << i;
    }
    // The count is found by the address of a list's first row, so a pointer into the middle of a
    // list is as unknown as a null pointer or a foreign array.
    EXPECT_EQ(GetReducedValueCount(paper + 1), 0);
    EXPECT_EQ(GetReducedValueCount(nullptr), 0);
    const OptionValue stranger[1] = {};
    EXPECT_EQ(GetReducedValueCount(stranger), 0);
    // Shared lists, and DSTRESOLUTIONW's own copy of the resolution list.
    EXPECT_EQ(Row(9).values.list, Row(10).values.list);
    EXPECT_EQ(Row(11).values.list, Row(14).values.list);
    EXPECT_EQ(Row(22).values.list, Row(41).values.list);
    EXPECT_EQ(Row(42).values.list, Row(44).values.list);
    EXPECT_EQ(Row(42).values.list, Row(45).values.list);
    EXPECT_NE(Row(42).values.list, Row(43).values.list);
    EXPECT_EQ(Row(43).values.list->count, 2);
    struct {
        int row, count;
    } counts[] = {{0, 4}, {1, 14}, {2, 8}, {4, 9}, {5, 22}, {8, 8}, {9, 26}, {11, 32}, {22, 31},
                  {29, 31}, {36, 9}, {39, 21}, {49, 6}, {50, 3}, {52, 2}};
    for (const auto& c : counts) EXPECT_EQ(Row(c.row).values.list->count, c.count) << c.row;
}

TEST(OptionValueLists, OffRowsWriteOnlyTheirFunctionSwitch) {
    // Value 0 must not be written to the keyword's own setting; its whole effect is the assignment
    // that turns the staple switch to 0.
    const OptionValue* off = FindValue(Row(4), 0);  // STAPLE
    ASSERT_NE(off, nullptr);
    EXPECT_STREQ(off->keyword, "OFF");
    EXPECT_EQ(off->flags, kValueNoWrite);
    EXPECT_EQ(Chain(off->assignments), (std::vector<Term>{{IdOf(u"qdmFuncSelectStaple"), 0, 0}}));
    // A real value does both: with no flags set, 50 is not barred from being written, and its
    // assignment turns the switch to 1.
    const OptionValue* on = FindValue(Row(4), 50);
    EXPECT_EQ(on->flags, 0u);
    EXPECT_EQ(Chain(on->assignments), (std::vector<Term>{{IdOf(u"qdmFuncSelectStaple"), 1, 0}}));
    // An OFF that is a value of its own writes its setting.
    EXPECT_EQ(FindValue(Row(40), 0)->flags, 0u);  // NUPENCLOSURE
    EXPECT_EQ(FindValue(Row(50), 0)->flags, 0u);  // BOOKLET
}

TEST(OptionValueLists, PunchAliasesAreNeverOffered) {
    const OptionValueList* list = Row(5).values.list;
    for (int i = 0; i < list->count; ++i) {
        const OptionValue& v = list->rows[i];
        // For example 18 falls into the first range and 70 into the last, so both must carry the
        // two alias flags, while a value such as 20 would need none.
        const bool alias = (v.value >= 17 && v.value <= 19) || (v.value >= 33 && v.value <= 35) ||
                           (v.value >= 49 && v.value <= 51) || (v.value >= 67 && v.value <= 75);
        const ULONGLONG expected = alias ? ULONGLONG(kValueAlias | kValueNeverOffered) : (v.value == 0 ? ULONGLONG(kValueNoWrite) : 0);
        EXPECT_EQ(v.flags, expected) << v.value;
        // Aliases switch punching on like the values they stand beside; only 0 switches it off.
        EXPECT_EQ(Chain(v.assignments), (std::vector<Term>{{IdOf(u"qdmFuncSelectPunch"), v.value == 0 ? 0u : 1u, 0}}));
    }
    // 71 is called OFF like value 0, yet it is an alias and its assignment sets the switch to 1,
    // so the keyword alone does not tell what a row does.
    EXPECT_STREQ(FindValue(Row(5), 71)->keyword, "OFF");
}

// The order is part of the check because the chains are compared term by term: value 38 must give
// kind 2 first and the switch second.
TEST(OptionValueLists, NupValuesWriteTheKindFirstThenTheSwitch) {
    struct {
        LONGLONG value;
        DWORD kind;
    } cases[] = {{3, 1}, {38, 2}, {70, 3}, {101, 4}, {163, 10}, {130, 11}};
    for (const auto& c : cases) {
        EXPECT_EQ(Chain(FindValue(Row(39), c.value)->assignments),
                  (std::vector<Term>{{IdOf(u"qdmNUPPOSTKind"), c.kind, 0}, {IdOf(u"qdmFuncSelectNup"), 1, 0}}))
            << c.value;
    }
    // Being an alias does not shorten the chain: 3 still writes kind 1 and the switch, as the loop
    // has shown.
    EXPECT_EQ(FindValue(Row(39), 3)->flags, kValueAlias);
    // Row 44 shares its list with rows 42 and 45, so this chain holds for those keywords as well.
    EXPECT_EQ(Chain(FindValue(Row(44), 1200)->assignments),
              (std::vector<Term>{{IdOf(u"qdmBalanceMacro"), 18, 0}, {IdOf(u"qdmUseUserMacro"), 0, 0}}));
}

TEST(OptionConditions, ChainsCarryGroupsAndAlternatives) {
    const DWORD finBF = IdOf(u"qdmOutputOptionTypeFinBF");
    // The order of these ids is the order of the terms in the table, and the comparisons below
    // depend on it.
    const DWORD fin3[] = {IdOf(u"qdmOutputOption2TypeFIN3NoPunch"), IdOf(u"qdmOutputOption2TypeFIN3NE"),
                          IdOf(u"qdmOutputOption2TypeFIN3EU"), IdOf(u"qdmOutputOption2TypeFIN3NA")};
    const DWORD fin1[] = {IdOf(u"qdmOutputOption2TypeFIN1NoPunch"), IdOf(u"qdmOutputOption2TypeFIN1NE"),
                          IdOf(u"qdmOutputOption2TypeFIN1EU"), IdOf(u"qdmOutputOption2TypeFIN1NA")};
    // OUTBIN FINISHERSHIFT 45: FinBF = 0, and any FIN3 variant.
    EXPECT_EQ(Chain(FindValue(Row(1), 45)->condition),
              (std::vector<Term>{{finBF, 0, kConditionCloseGroup}, {fin3[0], 1, 0}, {fin3[1], 1, 0}, {fin3[2], 1, 0}, {fin3[3], 1, 0}}));
    // COLLATE SHIFT: the stacker or any FIN1 variant, or FinBF = 0 together with a FIN3 variant.
    std::vector<Term> shift = {{IdOf(u"qdmOutputOption3TypeStacker"), 1, 0}};
    for (DWORD id : fin1) shift.push_back({id, 1, 0});
    // The FinBF term is repeated before each variant and tied to it by kConditionAnd, whereas the
    // chain above states it once and closes a group. With the stacker and four FIN1 terms, these
    // four pairs make 13 terms.
    for (DWORD id : fin3) {
        shift.push_back({finBF, 0, kConditionAnd});
        shift.push_back({id, 1, 0});
    }
    EXPECT_EQ(Chain(FindValue(Row(0), 4)->condition), shift);
    EXPECT_EQ(FindValue(Row(0), 1)->condition, nullptr);
    // STAPLE is offered by the model only with one of the eight finisher variants.
    std::vector<Term> staple;
    // FIN3 comes before FIN1 here, the reverse of the COLLATE chain. The condition belongs to the
    // whole keyword and not to one of its values.
    for (DWORD id : fin3) staple.push_back({id, 1, 0});
    for (DWORD id : fin1) staple.push_back({id, 1, 0});
    EXPECT_EQ(Chain(Row(4).condition), staple);
    // TRAY: the large trays need an LCT; the last needs its source option.
    EXPECT_EQ(Chain(FindValue(Row(2), 262)->condition),
              (std::vector<Term>{{IdOf(u"qdmSourceOptionTypeLCT2"), 1, 0}, {IdOf(u"qdmSourceOptionTypeLCT1"), 1, 0}}));
    EXPECT_EQ(Chain(FindValue(Row(52), 286)->condition), (std::vector<Term>{{IdOf(u"qdmOutputOption3TypeFront"), 1, 0}}));
    // MANUAL is an alias without a condition.
    EXPECT_EQ(FindValue(Row(1), 0)->flags, kValueAlias);
    EXPECT_EQ(FindValue(Row(1), 0)->condition, nullptr);
}

TEST(OptionKeywordTable, KeepsDependenciesAndRangesOfModelBasedKeywords) {
    // USERCODE depends on qdmLogCodeUse being 1, and this is kept in the dependency chain, apart
    // from the condition chain.
    EXPECT_EQ(Chain(Row(7).dependencies), (std::vector<Term>{{IdOf(u"qdmLogCodeUse"), 1, 0}}));
    EXPECT_EQ(Row(7).values.list, nullptr);
    for (int row : {34, 35}) {
        const NumericRange* range = Row(row).values.range;
        ASSERT_NE(range, nullptr) << row;
        // The OR of the four numbers is 0 only if each of them is 0, so these rows hold no bounds
        // of their own, just the condition on qdmScaleType.
        EXPECT_EQ(range->maximum | range->minimum | range->num | range->den, 0u);
        EXPECT_EQ(Chain(range->condition), (std::vector<Term>{{IdOf(u"qdmScaleType"), 1, 0}}));
    }
    // Keywords without any range have a null pointer here, so code must test it before reading
    // bounds.
    for (int row : {6, 32, 37, 38}) EXPECT_EQ(Row(row).values.range, nullptr) << row;
}

TEST(OptionSideTables, RequiredItemsKeyMapAndWatermarkRows) {
    const RequiredOptionItems* required = GetRequiredOptionItems();
    // A wrong count ends the test here, before the loop reads four items.
    ASSERT_EQ(required->count, 4);
    EXPECT_EQ(GetReducedRequiredItemCount(), 4);
    const std::u16string names[] = {u"dmPaperSize", u"dmOrientation", u"qdmOutPaperSize", u"dmDefaultSource"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(DWORD(required->items[i]), IdOf(names[i])) << i;

    const OptionKeyValueTable* keys = GetOptionKeyValueTable();
    ASSERT_EQ(keys->count, 1);
    EXPECT_EQ(GetReducedKeyValueCount(), 1);
    // The single row leads from the sort switch to the setting that holds the sort type.
    EXPECT_EQ(DWORD(keys->rows[0].key), IdOf(u"qdmFuncSelectSort"));
    EXPECT_EQ(DWORD(keys->rows[0].value), IdOf(u"qdmSortType"));

    const WaterMarkKeywordTable* wm = GetWaterMarkKeywordTable();
    // The rows below are read up to index 17, so the count must be right before the test goes on.
    ASSERT_EQ(wm->count, 18);
    EXPECT_EQ(GetReducedWaterMarkRowCount(), 18);
    struct {
        int row;
        DWORD kind, skip, format;
        std::u16string setting;
    } rows[] = {{0, 0, 0, 16, u"wdmWmChar"},      {1, 1, 0, 16, u"wdmWmImage"},      {2, 0x10, 2, 4, u"wdmWmPage"},
                {7, 0x10, 0, 4, u"wdmWmOpaque"},  {9, 1, 0, 8, u"wdmWmFontScale"},   {17, 0, 0, 8, u"wdmWmColorB"}};
    for (const auto& r : rows) {
        EXPECT_EQ(wm->rows[r.row].kind, r.kind) << r.row;
        EXPECT_EQ(wm->rows[r.row].skip, r.skip) << r.row;
        EXPECT_EQ(wm->rows[r.row].format, r.format) << r.row;
        EXPECT_EQ(wm->rows[r.row].id, IdOf(r.setting)) << r.row;
    }
    // Row 5 is bound to no setting, so its id of 0 must not be looked up in the catalogue.
    EXPECT_EQ(wm->rows[5].format, 256u);
    EXPECT_EQ(wm->rows[5].id, 0u);
    EXPECT_STREQ(GetWaterMarkKeywordName(0), "WMKORDER");
    EXPECT_STREQ(GetWaterMarkKeywordName(1), "PAPER");
    // Only indexes 0 and 1 have names; both the first index past the end and a negative one must
    // give null.
    EXPECT_EQ(GetWaterMarkKeywordName(2), nullptr);
    EXPECT_EQ(GetWaterMarkKeywordName(-1), nullptr);
}

}  // namespace
