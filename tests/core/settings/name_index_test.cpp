// The name indexes answer as a plain search in row order would: the first row of a
// name, over the tables in order, and no row for any other bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/settings/companion_tables.h"
#include "core/settings/name_index.h"

namespace {

// Names near `name`: cut short, grown, changed in one byte, around the length an
// index entry holds, and the name itself.
std::vector<std::string> NearNames(const std::string& name) {
    std::vector<std::string> near = {name, name + "X", "x" + name, name + name};
    for (size_t cut : {size_t{1}, size_t{2}, name.size() / 2}) {
        if (cut <= name.size()) near.push_back(name.substr(0, name.size() - cut));
    }
    for (size_t at : {size_t{0}, name.size() / 2, name.size() - 1, size_t{30}, size_t{31}, size_t{32}}) {
        if (at >= name.size()) continue;
        std::string changed = name;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        near.push_back(changed);
    }
    for (size_t keep : {size_t{30}, size_t{31}, size_t{32}, size_t{33}}) {
        if (keep < name.size()) near.push_back(name.substr(0, keep));
    }
    return near;
}

// Every name of `rows` (in table order) and every name near one against the first row
// of that name, through `find` (bytes and length) and `findTerminated`.
template <typename Row, typename Find, typename FindTerminated>
void ExpectFirstRows(const std::vector<const Row*>& rows, Find find, FindTerminated findTerminated) {
    std::map<std::string, const Row*> first;
    for (const Row* row : rows)
        if (row->name != nullptr) first.emplace(row->name, row);
    auto expected = [&](const std::string& name) -> const Row* {
        auto found = first.find(name);
        return found != first.end() ? found->second : nullptr;
    };
    ASSERT_FALSE(first.empty());
    // In row order, as a description names them, and back: each row after the one
    // found last is taken only when it is the first of its name.
    for (const Row* row : rows) {
        if (row->name == nullptr) continue;
        ASSERT_EQ(find(row->name, std::strlen(row->name)), expected(row->name)) << row->name;
    }
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if ((*row)->name == nullptr) continue;
        ASSERT_EQ(findTerminated((*row)->name), expected((*row)->name)) << (*row)->name;
    }
    for (const auto& [name, row] : first) {
        for (const std::string& near : NearNames(name)) {
            ASSERT_EQ(find(near.data(), near.size()), expected(near)) << near;
            ASSERT_EQ(findTerminated(near.c_str()), expected(near)) << near;
        }
    }
    EXPECT_EQ(find("", 0), expected(""));
    EXPECT_EQ(findTerminated(nullptr), nullptr);
}

TEST(NameIndexes, TheCatalogueLookupsFindTheFirstRowOfEachName) {
    std::vector<const SymbolRow*> symbols;
    for (int i = 0; i < kSymbolTable.count; ++i) symbols.push_back(&kSymbolTable.rows[i]);
    ExpectFirstRows(
        symbols, [](const char* name, size_t length) { return FindSymbolByName(name, length); },
        [](const char* name) { return FindSymbolByName(name); });

    std::vector<const ValueSymbolRow*> values;
    for (const ValueSymbolTable* table : {&kValueSymbolTable1, &kValueSymbolTable2})
        for (int i = 0; i < table->count; ++i) values.push_back(&table->rows[i]);
    ExpectFirstRows(
        values, [](const char* name, size_t length) { return FindValueSymbolByName(name, length); },
        [](const char* name) { return FindValueSymbolByName(name); });
    ExpectFirstRows(
        values,
        [](const char* name, size_t length) {
            return FindValueSymbolByNameHash(name, length, HashNameBytes(name, length));
        },
        [](const char* name) { return FindValueSymbolByName(name); });

    std::vector<const DialogPage*> pages;
    for (int i = 0; i < kDialogPageTable.count; ++i) pages.push_back(&kDialogPageTable.pages[i]);
    ExpectFirstRows(
        pages,
        [](const char* name, size_t length) -> const DialogPage* {
            return FindDialogPageByName(nullptr, std::string(name, length).c_str());
        },
        [](const char* name) -> const DialogPage* { return FindDialogPageByName(nullptr, name); });
}

struct TestRow {
    const char* name;
};
struct TestTable {
    int count;
    const TestRow* rows;
};

// Rows numbered beyond fifteen bits, names of the same length alike but in a byte,
// names of 255 bytes and more (whose lengths the index does not tell apart), names
// repeated in later rows and tables, and rows without a name.
TEST(NameIndexes, LongSharedAndRepeatedNamesAndManyTablesFindTheirFirstRow) {
    std::vector<std::string> names;
    for (int i = 0; i < 40000; ++i) names.push_back("N" + std::to_string(i));
    const std::string stem31(31, 'q');
    const std::string stem32(32, 'q');
    for (const std::string& stem : {stem31, stem32, std::string(254, 'L'), std::string(255, 'L'), std::string(300, 'L')})
        for (const char* tail : {"", "a", "b", "ab"}) names.push_back(stem + tail);
    names.push_back(stem31.substr(0, 30) + "r");
    names.push_back("");
    for (int i = 0; i < 40000; i += 997) names.push_back("N" + std::to_string(i));  // repeated: first wins
    names.push_back(stem31 + "a");

    std::vector<TestRow> rows;
    for (const std::string& name : names) rows.push_back({name.c_str()});
    rows.insert(rows.begin() + 5, TestRow{nullptr});
    rows.push_back({nullptr});
    // Three tables apart from each other, as a table holds fewer than 32768 rows.
    const size_t third = rows.size() / 3;
    const std::vector<TestRow> parts[] = {{rows.begin(), rows.begin() + third},
                                          {rows.begin() + third, rows.begin() + 2 * third},
                                          {rows.begin() + 2 * third, rows.end()}};
    auto tableOf = [](const std::vector<TestRow>& part) { return TestTable{static_cast<int>(part.size()), part.data()}; };
    const NameIndex<TestRow, 3> index(tableOf(parts[0]), tableOf(parts[1]), tableOf(parts[2]));

    std::vector<const TestRow*> order;
    for (const std::vector<TestRow>& part : parts)
        for (const TestRow& row : part) order.push_back(&row);
    ExpectFirstRows(
        order, [&](const char* name, size_t length) { return index.Find(name, length); },
        [&](const char* name) { return index.Find(name); });
}

}  // namespace
