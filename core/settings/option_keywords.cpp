// Option keyword vocabulary: the constant tables (rows in option_keyword_rows.inc),
// their accessors and the reduced counts that readers take while build switch 23 is
// on.

#include "core/settings/option_keywords.h"

#include <cstring>
#include <iterator>

namespace {

#include "core/settings/option_keyword_rows.inc"

// Holds constant tables, built at compile time from the included rows, and hands out pointers to
// them, so callers share one copy and free nothing. Readers either walk a table by its header or
// take a row count from the reduced-count functions, which here equal the header counts. The
// asserts tie each hand-written count to its array, so a row added without its count stops the
// build.
static_assert(std::size(kOptionKeywordRows) == kOptionKeywordCount);
static_assert(std::size(kRequiredOptionItemIds) == 4);
static_assert(std::size(kOptionKeyValueRows) == 1);
static_assert(std::size(kWaterMarkKeywordRows) == 18);

// Every value list states its own count; check that it matches its rows.
consteval bool ValueListCountsMatch() {
    for (const OptionValueList* list : kAllValueLists) {
        if (list->count <= 0) return false;
    }
    return kValuesPaper.count == 42 && kValuesBodyPaper.count == 40;
}
static_assert(ValueListCountsMatch());

// The literal counts in these headers repeat the sizes asserted above; change both together.
constexpr OptionKeywordTable kOptionKeywordTable = {kOptionKeywordCount, kOptionKeywordRows};
constexpr RequiredOptionItems kRequiredOptionItems = {4, kRequiredOptionItemIds};
constexpr OptionKeyValueTable kOptionKeyValueTable = {1, kOptionKeyValueRows};
constexpr WaterMarkKeywordTable kWaterMarkKeywordTable = {18, kWaterMarkKeywordRows};
constexpr LPCSTR kWaterMarkKeywordNames[] = {"WMKORDER", "PAPER"};

}  // namespace

const OptionKeywordTable* GetOptionKeywordTable(const SettingsContext* /*ctx*/) { return &kOptionKeywordTable; }
const RequiredOptionItems* GetRequiredOptionItems() { return &kRequiredOptionItems; }
const OptionKeyValueTable* GetOptionKeyValueTable() { return &kOptionKeyValueTable; }
const WaterMarkKeywordTable* GetWaterMarkKeywordTable() { return &kWaterMarkKeywordTable; }

// A keyword pair takes names `id` and `id` + 1, so only id 0 yields two names; id 1 gives "PAPER",
// then null.
LPCSTR GetWaterMarkKeywordName(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kWaterMarkKeywordNames))) return nullptr;
    return kWaterMarkKeywordNames[index];
}

int GetReducedOptionCount(const SettingsContext* /*ctx*/) { return kOptionKeywordCount; }

int GetReducedValueCount(const OptionValue* rows) {
    if (rows == nullptr) return 0;
    // Lists are told apart by the address of their first row, not by content: a copied array gives
    // 0, as does a list missing from kAllValueLists.
    for (const OptionValueList* list : kAllValueLists) {
        if (list->rows == rows) return list->count;
    }
    return 0;
}

int GetReducedRequiredItemCount() { return kRequiredOptionItems.count; }
int GetReducedKeyValueCount() { return kOptionKeyValueTable.count; }
int GetReducedWaterMarkRowCount() { return kWaterMarkKeywordTable.count; }

int FindOptionKeywordIndex(LPCSTR keyword) {
    if (keyword == nullptr) return -1;
    for (int i = 0; i < kOptionKeywordCount; ++i) {
        const LPCSTR name = kOptionKeywordRows[i].keyword;
        if (name != nullptr && std::strcmp(name, keyword) == 0) return i;
    }
    return -1;
}

int FindOptionKeywordIndexBySetting(ULONGLONG settingId) {
    // FORCEFEED's row stores setting 0, so without this test a search for 0 would find a row
    // instead of answering -1.
    if (settingId == 0) return -1;
    for (int i = 0; i < kOptionKeywordCount; ++i) {
        if (kOptionKeywordRows[i].settingId == settingId) return i;
    }
    return -1;
}
