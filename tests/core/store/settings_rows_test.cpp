// The catalogue row walk both settings walks share: the named ranges it passes over
// are runs of rows, and a walk of chosen rows passes over them as a walk of every row.

#include "core/store/settings_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings/field_catalogue.h"

namespace {

std::vector<int> Walked(CatalogueRowWalk walk) {
    std::vector<int> rows;
    for (int row; (row = NextCatalogueRow(&walk)) >= 0;) rows.push_back(row);
    return rows;
}

std::vector<int> RowsFrom(int first, int last) {
    std::vector<int> rows;
    for (int row = first; row <= last; ++row) rows.push_back(row);
    return rows;
}

}  // namespace

TEST(CatalogueRowWalk, PassesOverEachNamedRangeAndStopsAtItsEnd) {
    // The stored-field load: setting 35 on, without the record's fixed fields 720-745.
    std::vector<int> expected = RowsFrom(34, 718);
    const std::vector<int> after = RowsFrom(745, 759);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(Walked(WalkCatalogueRows(35, 760, kIds_RecordFixed)), expected);

    // A settings file: from setting 1, without the fixed fields and the judge hooks.
    CatalogueRowWalk file = WalkCatalogueRows(kIds_SettingsFile.first, 940, kIds_RecordFixed);
    file.skipped[file.skippedCount++] = kIds_JudgeHooks;
    expected = RowsFrom(0, 718);
    expected.insert(expected.end(), {937, 938, 939});
    EXPECT_EQ(Walked(file), expected);

    // Chosen rows: those in a range are passed over, the first at or past the end stops.
    const int only[] = {3, 719, 744, 745, 936, 937, 1400, 5};
    file.only = only;
    file.onlyCount = 8;
    file.end = 1336;
    EXPECT_EQ(Walked(file), (std::vector<int>{3, 937}));
}

TEST(CatalogueRowWalk, EachRangeEndIsTheRowOfItsSetting) {
    // The walk counts rows from setting ids: the catalogue holds ids below 10000 each
    // at its own position, id - 1.
    for (const SettingIdRange& range : {kIds_RecordFixed, kIds_JudgeHooks, kIds_SettingsFile, kIds_DriverIndexed}) {
        EXPECT_EQ(kFieldCatalogue.rows[range.first - 1].id, range.first);
        EXPECT_EQ(kFieldCatalogue.rows[range.last - 1].id, range.last);
    }
}
