// The model vocabulary: every setting, computed item, dialog page, message and option
// value is named by its model-description symbol, and every enumerated setting's raw
// value translates to an option id and back through its value map.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/companion_data.h"
#include "core/settings/companion_tables.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"

namespace {

// The sections of a constant map, each without its end entry.
std::vector<std::vector<ValueMapEntry>> Sections(WORD id) {
    // The entries are copied out of the constant table, so callers may keep or change the result.
    // A setting without a map gives an empty vector, which is why callers check the size before
    // indexing.
    UINT count = 0;
    const ValueMapEntry* map = FindConstantValueMap(id, &count);
    std::vector<std::vector<ValueMapEntry>> sections;
    if (!map) return sections;
    std::vector<ValueMapEntry> section;
    for (UINT i = 0; i < count; ++i) {
        // Option id 0 is the end entry of a section, not an option. A section is handed over only
        // when its end entry is met, so entries after the last one would not appear in the result.
        if (map[i].optionId == 0) {
            sections.push_back(section);
            section.clear();
        } else {
            section.push_back(map[i]);
        }
    }
    return sections;
}

// Option of `value` in a section: its first entry; the value itself without one.
DWORD ToOption(const std::vector<ValueMapEntry>& section, DWORD value) {
    // The first match wins, so the order of entries matters when a field value is listed more than
    // once. The fallback lets an unmapped value pass through unchanged.
    for (const ValueMapEntry& e : section)
        if (e.fieldValue == value) return e.optionId;
    return value;
}
DWORD ToValue(const std::vector<ValueMapEntry>& section, DWORD option) {
    // The reverse search also stops at the first match. It cannot tell apart several field values
    // that share one option: in the map of setting 8 both 2 and 4 give 0xFFFF, and looking that up
    // would answer 2 for both.
    for (const ValueMapEntry& e : section)
        if (e.optionId == option) return e.fieldValue;
    return option;
}

template <typename F>
void ForEachValueSymbol(F f) {
    // Table 1 is walked before table 2, each in row order. The first-row test below depends on
    // this order when it records which row a name should find.
    for (const ValueSymbolTable* t : {&kValueSymbolTable1, &kValueSymbolTable2})
        for (int i = 0; i < t->count; ++i) f(t->rows[i]);
}

WORD OptionOf(const char* name) {
    // An unknown name gives 0, so a comparison with an expected option fails with a message
    // instead of reading through a null row.
    const ValueSymbolRow* row = FindValueSymbolByName(name);
    return row ? row->optionId : 0;
}

}  // namespace

TEST(ValueMaps, TellingMapsHoldBothWays) {
    // 0xFFFF stands for a field value that is listed in the map but has no option of its own, such
    // as 2 and 4 of setting 8. The two rows of setting 15 run crosswise, 1 to 39 and 2 to 38, so
    // swapped options would show.
    struct { WORD id; DWORD value; DWORD option; } cases[] = {
        {7, 1, 2026}, {7, 2, 2027}, {15, 1, 39}, {15, 2, 38},
        {8, 1, 48}, {8, 2, 0xFFFF}, {8, 3, 51}, {8, 4, 0xFFFF}, {8, 5, 49}, {8, 6, 50},
        {8, 7, 501}, {8, 8, 40}, {8, 9, 41},
    };
    for (auto c : cases) {
        auto sections = Sections(c.id);
        // Stops the test before sections[0] is read from an empty vector, and also pins that these
        // maps have a single section.
        ASSERT_EQ(sections.size(), 1u) << c.id;
        EXPECT_EQ(ToOption(sections[0], c.value), c.option) << c.id << " " << c.value;
        // Several field values share 0xFFFF, so it has no single value to map back to and only the
        // forward direction is checked.
        if (c.option != 0xFFFF) {
            EXPECT_EQ(ToValue(sections[0], c.option), c.value) << c.id << " " << c.option;
        }
    }
    // The copy matters: the vector returned by Sections ends with this statement, so a reference
    // to its element would dangle.
    auto paper = Sections(8)[0];
    // The count includes the entries whose option is 0xFFFF, but not the end entry.
    EXPECT_EQ(paper.size(), 198u);
    std::vector<std::pair<DWORD, DWORD>> first;
    for (int i = 0; i < 9; ++i) first.push_back({paper[i].fieldValue, paper[i].optionId});
    // Compares the entries in table order, which the lookups by value above would not notice
    // changing.
    EXPECT_EQ(first, (std::vector<std::pair<DWORD, DWORD>>{{1, 48}, {2, 0xFFFF}, {3, 51}, {4, 0xFFFF},
                                                             {5, 49}, {6, 50}, {7, 501}, {8, 40}, {9, 41}}));
    // Ten consecutive codes map to ten consecutive options: 384 gives 109 and 393 gives 118.
    // Option 118 also belongs to value 0xFFFFFFFF of setting 37 in the next test, so an option id
    // has a meaning only together with its setting.
    for (DWORD code = 384; code <= 393; ++code) {
        EXPECT_EQ(ToOption(paper, code), code - 384 + 109) << code;
        EXPECT_EQ(ToValue(paper, code - 384 + 109), code);
    }
}

// Option ids that the driver's other tables fix.
TEST(ValueMaps, FixedOptionIdsOfOtherTables) {
    // Several groups are runs with a constant distance. In setting 179 it is 103, so 32 gives 135
    // and 160 gives 263. In settings 54 and 10207 it is 12683, so 1025 gives 13708 and 1032 gives
    // 13715. Moving one end of such a run breaks the tables that count on it. Value 0xFFFFFFFF
    // needs the full 32 bits of a field value.
    struct { WORD id; DWORD value; DWORD option; } cases[] = {
        {37, 0xFFFFFFFF, 118}, {37, 0, 119}, {37, 15, 134},                  // presets
        {179, 32, 135}, {179, 39, 142}, {179, 160, 263},                      // user quality lists
        {54, 1025, 13708}, {54, 1040, 13723}, {10207, 1032, 13715},           // custom media slots
        {13, 1, 2}, {13, 3, 3}, {13, 2, 5}, {13, 256, 6}, {13, 261, 439},     // tray-bit table
        {13, 262, 839}, {13, 263, 837}, {13, 11, 7}, {13, 4, 4}, {13, 300, 13551}, {13, 299, 13552},
        {1026, 1, 2}, {10276, 263, 837},
        {1025, 0, 900}, {1025, 3, 13534}, {1027, 2, 905}, {227, 18, 2674},   // chapters, load share
    };
    for (auto c : cases) {
        auto sections = Sections(c.id);
        // Only the first section is tested, so a map with more than one is accepted here; the
        // number of sections is the concern of the next test.
        ASSERT_FALSE(sections.empty()) << c.id;
        EXPECT_EQ(ToOption(sections[0], c.value), c.option) << c.id << " " << c.value;
        EXPECT_EQ(ToValue(sections[0], c.option), c.value) << c.id << " " << c.option;
    }
}

// Exactly the rows with the map flag have a map; four of them have two sections of
// the same field values with options of their own in the second.
TEST(ValueMaps, MappedRowsAndSections) {
    // Counts the maps over the whole catalogue, and separately those of rows in area 1, so that a
    // map added or lost anywhere changes a total below.
    int area1 = 0, maps = 0;
    for (int i = 0; i < kFieldCatalogue.count; ++i) {
        const FieldDescriptorRow& row = kFieldCatalogue.rows[i];
        const WORD id = static_cast<WORD>(row.id);
        // Three sources have to agree on each row: the map pointer in the row, the answer of
        // FieldHasValueMap, and the pointer found by id. Changing one of them alone fails here
        // with the setting's id.
        EXPECT_EQ(row.valueMap != nullptr, FieldHasValueMap(id) != 0) << id;
        EXPECT_EQ(row.valueMap, FindConstantValueMap(id)) << id;
        if (!row.valueMap) continue;
        ++maps;
        // The comparison counts as 1 or 0, so this adds only rows of area 1.
        area1 += GetPackedArea(row.packed) == 1;
        // The four settings whose maps have a second section. Giving another setting a second
        // section means adding its id here, or the size check below fails.
        const bool two = id == 92 || id == 94 || id == 120 || id == 121;
        auto sections = Sections(id);
        ASSERT_EQ(sections.size(), two ? 2u : 1u) << id;
        if (!two) continue;
        // Equal sizes are required first, because the loop uses one index for both sections.
        ASSERT_EQ(sections[0].size(), sections[1].size()) << id;
        for (size_t k = 0; k < sections[0].size(); ++k) {
            EXPECT_EQ(sections[0][k].fieldValue, sections[1][k].fieldValue) << id;
            // Field value 0 may have the same option in both sections; every other value needs a
            // different one in each.
            if (sections[0][k].fieldValue != 0) {
                EXPECT_NE(sections[0][k].optionId, sections[1][k].optionId) << id;
            }
        }
    }
    // The catalogue's 133, the 13 colour-matching maps, which give every matching
    // type, intent, colour table and colour mode an option and a text of its own, the
    // folding unit's four (its fold type and the three sub-types) and the bypass
    // tray's paper and media (qdmTray28PaperManual, qdmTray28MediaManual), named as
    // every tray's are.
    EXPECT_EQ(maps, 152);
    // Of the 152 maps counted, 80 are in area 1 and so 72 are elsewhere. A new map changes the
    // first total, and this one too if its row is in area 1.
    EXPECT_EQ(area1, 80);
    for (WORD id : {131, 132, 133, 134, 981, 984, 989}) EXPECT_NE(FindConstantValueMap(id), nullptr) << id;
    // A stored colour-matching profile n is option 565 + n, whose text is its name.
    EXPECT_EQ(ToOption(Sections(133)[0], 203), 568u);
    // The field values of the profiles start at 200: 200 is profile 0 and gives option 565, and
    // 203 above is profile 3 and gives 568.
    EXPECT_EQ(ToOption(Sections(985)[0], 200), 565u);
    for (WORD id : {941, 946, 977, 978, 979, 980, 1154, 1158, 1162, 1166, 1170, 1174, 1178, 1182, 1186, 1190})
        EXPECT_NE(FindConstantValueMap(id), nullptr) << id;
    // Settings with a value list but no map answer their raw values.
    for (WORD id : {14, 38, 39, 699, 169}) EXPECT_EQ(FindConstantValueMap(id), nullptr) << id;
}

// A context's descriptor reaches the map and the symbol key through its row.
TEST(ValueMaps, DescriptorSideBlockCarriesTheMap) {
    for (WORD id : {7, 8, 92, 10442}) {
        // CataloguePosition counts from 1, so the row index is one less.
        const FieldDescriptorRow& row = kFieldCatalogue.rows[CataloguePosition(id) - 1];
        FieldDescriptor d{};
        DescriptorSideBlock side{};
        // The build fills two objects from one row: the descriptor receives the symbol key, and
        // the side block receives the value map. The test then follows both, the map by pointer
        // and the key back to the same setting id.
        BuildFieldDescriptor(&d, &row, &side);
        EXPECT_EQ(side.valueMap, FindConstantValueMap(id)) << id;
        // Checked with ASSERT because the next line reads through the same lookup.
        ASSERT_NE(FindSymbolByKey(static_cast<WORD>(d.symbolKey)), nullptr) << id;
        EXPECT_EQ(FindSymbolByKey(static_cast<WORD>(d.symbolKey))->fieldId, id);
    }
}

// Every option a map gives has its value-symbol row, and the row's field value maps
// to it again.
TEST(ValueSymbols, EveryMappedOptionHasItsRow) {
    for (const ValueMapIndexRow& index : kValueMapIndex) {
        // All sections are visited, so the options of the second sections need symbol rows just as
        // those of the first do.
        for (const auto& section : Sections(index.fieldId)) {
            for (const ValueMapEntry& e : section) {
                // 0xFFFF is the mark for no option and is not looked up.
                if (e.optionId == 0xFFFF) continue;
                // The search needs the setting as well as the option, since different settings may
                // use the same option id.
                const ValueSymbolRow* row = FindValueSymbolByOption(index.fieldId, e.optionId);
                ASSERT_NE(row, nullptr) << index.fieldId << " " << e.optionId;
                EXPECT_NE(row->kind, 0u);
                // Closes the loop: option to row, row to field value, field value to option, all
                // within this section. Two field values may share an option, with the row holding
                // one of them. The other way round is not possible through one value: ToOption
                // stops at the first entry, so a second option listed for the same field value
                // would not come back.
                EXPECT_EQ(ToOption(section, row->fieldValue), e.optionId)
                    << index.fieldId << " " << row->name;
            }
        }
    }
}

TEST(ValueSymbols, OneOptionPerNameAndNoPairTwice) {
    // Filled while the rows are walked, so each row is compared with the ones before it: the map
    // remembers the option first seen for a name, and the set every pair of setting and option met
    // so far.
    std::map<std::string, WORD> optionOfName;
    std::set<std::pair<WORD, WORD>> pairs;
    int rows = 0;
    // An ASSERT inside the lambda leaves only that call, so a bad row is reported and the walk
    // goes on with the next one.
    ForEachValueSymbol([&](const ValueSymbolRow& r) {
        ++rows;
        ASSERT_NE(r.name, nullptr);
        EXPECT_NE(r.kind, 0u) << r.name;
        EXPECT_EQ(r.zero, 0);
        // The emplace does not overwrite: for a repeated name the iterator points to the option of
        // its first row, and the check below demands the same option again. A name may therefore
        // occur under many settings, but with one option id throughout.
        auto [it, added] = optionOfName.emplace(r.name, r.optionId);
        EXPECT_EQ(it->second, r.optionId) << r.name;
        // A second row with the same setting and option would make the lookup by option ambiguous,
        // because only one of the two could be found.
        EXPECT_TRUE(pairs.insert({static_cast<WORD>(r.fieldId), r.optionId}).second)
            << r.fieldId << " " << r.optionId;
        const SymbolRow* setting = FindSymbolByKey(static_cast<WORD>(r.symbolKey));
        // Key 0 means that the row refers to no setting symbol. Any other key has to lead to a
        // symbol of the very setting the row belongs to.
        if (r.symbolKey != 0) {
            ASSERT_NE(setting, nullptr) << r.name;
            EXPECT_EQ(setting->fieldId, r.fieldId) << r.name;
        }
    });
    // Confirms that the walk covered both tables in full, so the checks above left out no row.
    EXPECT_EQ(rows, kValueSymbolTable1.count + kValueSymbolTable2.count);
    // Part 1 holds the settings of the settings record, part 2 all others.
    for (int i = 0; i < kValueSymbolTable1.count; ++i) EXPECT_LE(kValueSymbolTable1.rows[i].fieldId, 745);
    // Together with the line above this fixes the border: setting 745 still belongs to table 1,
    // and 746 is the first id allowed in table 2. A row put in the wrong table fails even if all
    // its other fields are right.
    for (int i = 0; i < kValueSymbolTable2.count; ++i) EXPECT_GT(kValueSymbolTable2.rows[i].fieldId, 745);
}

// Names find the first row of their name, part 1 before part 2, and a name one byte
// longer or shorter than a row's finds the row of that name or none.
TEST(ValueSymbols, EachNameFindsItsFirstRowAndNearNamesTheirOwn) {
    // Keeps the address of the row, not a copy, so that the lookup can be tested for returning
    // exactly the first row and not a later one with equal contents.
    std::map<std::string, const ValueSymbolRow*> first;
    // The emplace ignores later rows of a name already present. With table 1 walked first, what
    // remains is the row the lookup is expected to answer.
    ForEachValueSymbol([&](const ValueSymbolRow& r) { first.emplace(r.name, &r); });
    // The map is the reference for near names too: such a name may be a real one with a row of its
    // own, and otherwise nothing is to be found.
    auto expected = [&](const std::string& name) -> const ValueSymbolRow* {
        auto found = first.find(name);
        return found != first.end() ? found->second : nullptr;
    };
    for (const auto& [name, row] : first) {
        ASSERT_EQ(FindValueSymbolByName(name.c_str()), row) << name;
        // Shortening THICK2 gives THICK, which is a name in its own right, so the expected answer
        // is its row and not null. A lookup that compared only a prefix, or only the length of the
        // shorter string, would return the wrong row for one of the three variants.
        for (const std::string& near : {name + "X", name.substr(0, name.size() - 1), "x" + name})
            ASSERT_EQ(FindValueSymbolByName(near.c_str()), expected(near)) << near;
    }
    // Neither an empty name nor a null pointer may match a row; the null one also has to return
    // without being read.
    EXPECT_EQ(FindValueSymbolByName(""), nullptr);
    EXPECT_EQ(FindValueSymbolByName(nullptr), nullptr);
    for (int i = 0; i < kDialogPageTable.count; ++i) {
        const DialogPage& page = kDialogPageTable.pages[i];
        // A page may have no name; it cannot be found by name and is passed over.
        if (page.name == nullptr) continue;
        const DialogPage* found = FindDialogPageByName(nullptr, page.name);
        ASSERT_NE(found, nullptr) << page.name;
        // Page names may repeat, in which case the first page is the answer. Both pointers lie in
        // the same array, so their order is the order of the pages, and the result may not come
        // after the page being checked.
        EXPECT_LE(found, &page) << page.name;
        EXPECT_STREQ(found->name, page.name);
        // With one character more, the name has to find nothing, so matching on the leading part
        // is not enough.
        EXPECT_EQ(FindDialogPageByName(nullptr, (std::string(page.name) + "_").c_str()), nullptr) << page.name;
    }
}

// The value keywords of the option keyword vocabulary are value names, and the paper
// names stand for their paper codes.
TEST(ValueSymbols, VocabularyNamesResolve) {
    // These keywords need only exist as value names; which setting or value each stands for is not
    // checked in this list. The paper sizes among them are checked further in the table that
    // follows.
    const char* keywords[] = {
        "1200", "16IN1P1", "16IN1P2", "16IN1P3", "16IN1P4", "2IN1P1", "2IN1P2", "4IN1P1", "4IN1P2",
        "4IN1P3", "4IN1P4", "600", "9IN1P1", "9IN1P2", "9IN1P3", "9IN1P4", "A3", "A3WIDE", "A4", "A5",
        "A6", "ALL", "AUTO", "BLUE", "BOND", "BOOKLET", "BOOKLETC", "BOOKLETF", "BOTTOM", "CARDSTOCK",
        "CHAINSTITCH", "COATED", "CUSTOM", "DOUBLE", "ENGQUATRO", "EU4", "EXECUTIVE", "FGL",
        "FINISHERBOOKLET", "FINISHERPROOF", "FINISHERSHIFT", "FOLDPROOF", "FOLIO", "FOOLSCAP",
        "GOVERNMENTLG", "GRAY", "GREEN", "HALFLETTER", "INCH11x14", "INCH12d6x18d5", "INCH12d6x19d2",
        "INCH13x18", "INCH13x19", "INCH13x19d2", "IVORY", "JISB4", "JISB5", "JISB6", "JP2", "K16", "K8",
        "LABELS", "LANDSCAPE", "LEDGER", "LEFT", "LEFT2", "LEFTTOP", "LEFTTOPSLANT", "LEGAL", "LETTER",
        "LETTERHEAD", "LOADINGTRAY", "MANUAL", "MIDDLETHICK", "MM226x310", "MM310x432", "MONO", "MULTI",
        "NEU4", "NONE", "OFF", "ON", "ORANGE", "PAPERDEFSCALE", "PAPERSCALE", "PINK", "PLAIN",
        "PLAINORRECYCLED", "PORTRAIT", "PREPRINTED", "PREPUNCHED", "PURPLE", "RECYCLED", "RED", "RIGHT",
        "RIGHT2", "RIGHTTOP", "RIGHTTOPSLANT", "RINGSTACKER", "ROTATEALL", "SAME", "SHIFT", "SORT",
        "SPECIAL", "SPEEDP1", "SPEEDP2", "SRA3", "SRA4", "STACKER", "STACKER2", "STACKERPROOF",
        "TABSTOCK", "THICK", "THICK2", "THICK3", "THIN", "TOP", "TOP2", "TRANSLUCENT", "TRANSPARENCY",
        "TRAY1", "TRAY2", "TRAY3", "TRAY4", "TRAY5", "TRAY6", "TRAY7", "US2", "US3", "USERCOLOR1",
        "USERCOLOR2", "YELLOW",
    };
    for (const char* name : keywords) EXPECT_NE(FindValueSymbolByName(name), nullptr) << name;
    struct { DWORD code; const char* name; } papers[] = {
        {1, "LETTER"}, {3, "LEDGER"}, {5, "LEGAL"}, {6, "HALFLETTER"}, {7, "EXECUTIVE"}, {8, "A3"},
        {9, "A4"}, {11, "A5"}, {12, "JISB4"}, {13, "JISB5"}, {14, "FOOLSCAP"}, {70, "A6"},
        {88, "JISB6"}, {93, "K16"}, {512, "A3WIDE"}, {513, "FOLIO"}, {514, "FGL"}, {515, "INCH13x19"},
        {517, "K8"}, {564, "GOVERNMENTLG"}, {565, "ENGQUATRO"}, {566, "INCH13x19d2"},
        {567, "INCH12d6x19d2"}, {568, "INCH12d6x18d5"}, {569, "INCH13x18"}, {570, "SRA3"},
        {571, "SRA4"}, {572, "MM226x310"}, {573, "MM310x432"}, {574, "INCH11x14"},
    };
    for (auto p : papers) {
        // Goes from name to option without regard to the setting, then from option to the row of
        // setting 8. This works because a name has the same option under every setting, as the
        // test of names and pairs above requires.
        const ValueSymbolRow* row = FindValueSymbolByOption(8, OptionOf(p.name));
        ASSERT_NE(row, nullptr) << p.name;
        EXPECT_EQ(row->fieldValue, p.code) << p.name;
        // Checks the text as well, so the option has to lead back to the name the search started
        // from and not to another name for the same paper code.
        EXPECT_STREQ(row->name, p.name);
    }
    EXPECT_EQ(OptionOf("PORTRAIT"), 2026);
    EXPECT_EQ(OptionOf("LANDSCAPE"), 2027);
    EXPECT_EQ(OptionOf("MONO"), 39);
    // Resolution settings without a map name their dpi values.
    EXPECT_EQ(FindValueSymbolByOption(38, 600)->name, std::string("600"));
    // Setting 14 has no value map, so its raw dpi takes the place of the option id. The
    // std::string makes this a comparison of text; two plain char pointers would be compared by
    // address.
    EXPECT_EQ(FindValueSymbolByOption(14, 1200)->name, std::string("1200"));
    // For setting 152 the field value is a code and not a dpi. It is 3, the same code that the
    // resolution table gives for 600 by 600.
    EXPECT_EQ(FindValueSymbolByOption(152, OptionOf("R600"))->fieldValue, 3u);
}

TEST(Symbols, NamesAndKeysAreUnique) {
    std::set<std::string> names;
    // Keys are compared after narrowing to WORD, the width the key lookup takes, so two keys that
    // differ only above the low 16 bits count as duplicates.
    std::set<WORD> keys;
    for (int i = 0; i < kSymbolTable.count; ++i) {
        const SymbolRow& r = kSymbolTable.rows[i];
        EXPECT_TRUE(names.insert(r.name).second) << r.name;
        EXPECT_TRUE(keys.insert(static_cast<WORD>(r.symbolKey)).second) << r.symbolKey;
        EXPECT_EQ(std::strncmp(r.name, "QPD_", 4), 0) << r.name;
        // The address has to match, so the lookup must return this very row. As the names are
        // unique, no other row would be right.
        EXPECT_EQ(FindSymbolByName(r.name), &r);
    }
}

TEST(Symbols, SettingsAreNamedByTheirStem) {
    struct { const char* name; WORD id; } cases[] = {
        {"QPD_PaperSize", 8}, {"QPD_Orientation", 7}, {"QPD_Color", 15}, {"QPD_qdmColor", 699},
        {"QPD_NUPType", 92}, {"QPD_wdmNUPType", 977}, {"QPD_PresetNo", 37},
        {"QPD_LockDstResolutionBoth", 10442},
        {"QPD_PBindNotCutNotCutFore", 714}, {"QPD_BidiFuncDataTwoColorPrint", 10434},
    };
    for (auto c : cases) {
        const SymbolRow* row = FindSymbolByName(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->fieldId, c.id) << c.name;
        // A setting's key is the base plus its catalogue position, which counts from 1: the first
        // row has the base plus 1, and setting 8, in the eighth row, the base plus 8. A row
        // inserted in the catalogue therefore moves the keys of all settings after it, and the
        // symbol table has to follow.
        EXPECT_EQ(row->symbolKey, kSettingSymbolKeyBase + CataloguePosition(c.id)) << c.name;
    }
    // Repeated setting names are named once.
    for (int i = 0; i < kSymbolTable.count; ++i) {
        // The names kept are those of the ids just before the two ranges: the cases above find
        // setting 714 and setting 10434 by name. The ids 715 to 719 and 10435 to 10441 have to
        // stay without a symbol, or the names would no longer be unique.
        EXPECT_FALSE(kSymbolTable.rows[i].fieldId >= 715 && kSymbolTable.rows[i].fieldId <= 719);
        EXPECT_FALSE(kSymbolTable.rows[i].fieldId >= 10435 && kSymbolTable.rows[i].fieldId <= 10441);
    }
}

// The computed condition items answer to the names their rules are known by.
TEST(Symbols, ComputedItemNamesResolveToTheirIds) {
    // Names and ids are written out in pairs because the ids have gaps, for example between 750
    // and 757, and so cannot be worked out from the order of the names.
    struct { const char* name; WORD id; } items[] = {
        {"QPD_FreeSupportSizeNA2", 746}, {"QPD_FreeSupportSizeEU2", 747},
        {"QPD_FreeSupportSizeNA3", 748}, {"QPD_FreeSupportSizeEU4", 749},
        {"QPD_FreeSupportSizeNE4", 750}, {"QPD_Tray1PaperSupport", 757}, {"QPD_Tray2PaperSupport", 758},
        {"QPD_Tray3PaperSupport", 759}, {"QPD_Tray4PaperSupport", 760}, {"QPD_Tray5PaperSupport", 761},
        {"QPD_Tray6PaperSupport", 762}, {"QPD_Tray7PaperSupport", 763},
        {"QPD_GBCPunchSupportSize", 778}, {"QPD_RingBindSupportSize", 779},
        {"QPD_GBCPunchLandSet", 780}, {"QPD_RingBinderLandSet", 781},
        {"QPD_GBCRingPunchTypeSupport", 782}, {"QPD_FinTrokBFPortSet", 817}, {"QPD_Fin100PortSet", 818},
        {"QPD_Fin100LandSet", 819}, {"QPD_Fin100StapleSupportSize", 820},
        {"QPD_Fin100PunchTypeSupport", 821}, {"QPD_Fin100StapleTypeSupport", 822},
        {"QPD_Fin100PunchSupportSize", 823}, {"QPD_Fin100NAEUPunchSupportSize", 824},
        {"QPD_PlockMaticSupportSize", 825}, {"QPD_FinTrokPortSet", 826}, {"QPD_FinTrokLandSet", 827},
        {"QPD_FinTrokStapleSupportSize", 828}, {"QPD_FinTrokPunchTypeSupport", 829},
        {"QPD_FinTrokStapleTypeSupport", 830}, {"QPD_FinTrokPunchSupportSize", 831},
        {"QPD_FinTrokNAEUPunchSupportSize", 832}, {"QPD_FinTrokStapleMiddleSupportSize", 833},
        {"QPD_Fin100ExPortSet", 834}, {"QPD_Fin100ExLandSet", 835},
        {"QPD_Fin100ExStapleSupportSize", 836}, {"QPD_Fin100ExPunchTypeSupport", 837},
        {"QPD_Fin100ExStapleTypeSupport", 838}, {"QPD_Fin100ExPunchSupportSize", 839},
        {"QPD_Fin100ExNAEUPunchSupportSize", 840}, {"QPD_PrintPaperOrient", 842},
        {"QPD_SameSizeAuto", 843}, {"QPD_SameSizeTray1", 844}, {"QPD_SameSizeTray2", 845},
        {"QPD_SameSizeTray3", 846}, {"QPD_ForceFeedPort", 850}, {"QPD_ForceFeedLand", 851},
        {"QPD_SameSizeMassTray4", 852}, {"QPD_SameSizeMassTray5", 853}, {"QPD_SameSizeMassTray6", 855},
        {"QPD_SameSizeTray7", 856}, {"QPD_ChapterDesSheetPage1", 857}, {"QPD_ResolutionOverCheck", 858},
        {"QPD_SamePaperCoverSrcTray", 859}, {"QPD_SamePaperMarkSrcTray", 860},
        {"QPD_SamePaperBackCoverSrcTray", 861}, {"QPD_SamePaperChapterSrcTray", 862},
        {"QPD_SamePaperReverseCoverSrcTray", 863}, {"QPD_FoldPaperTypeOneselfandNotDouble", 865},
        {"QPD_FoldPaperTypeOneselfandDouble", 866}, {"QPD_FoldPaperTypeNotOneselfandDouble", 867},
        {"QPD_FoldRightLeft", 868}, {"QPD_FoldBottom", 869}, {"QPD_MultiFoldPrintSize2FoldOnly", 870},
        {"QPD_MultiFoldRightLeft", 871}, {"QPD_MultiFoldBottom", 872},
        {"QPD_CutForeEdgeSupportSize", 874}, {"QPD_IllegalProtectDefMode", 893},
        {"QPD_TonerSaveDefMode", 894}, {"QPD_CheckAdjustPosVer", 909}, {"QPD_CheckAdjustPosHor", 910},
        {"QPD_CheckCutPosAdjust", 911},
    };
    for (auto item : items) {
        const SymbolRow* row = FindSymbolByName(item.name);
        // Ends the test at the first missing name, since the next line reads the row.
        ASSERT_NE(row, nullptr) << item.name;
        EXPECT_EQ(row->fieldId, item.id) << item.name;
    }
    // Counts the symbols whose id lies between 746 and 937, the range of the computed items.
    int named = 0;
    for (int i = 0; i < kSymbolTable.count; ++i)
        named += kSymbolTable.rows[i].fieldId >= 746 && kSymbolTable.rows[i].fieldId <= 937;
    // Makes the list above complete in both directions: it already showed that each item has a
    // symbol, and the equal count shows that the range holds no symbol missing from the list. A
    // new computed item needs an entry there as well.
    EXPECT_EQ(named, static_cast<int>(std::size(items)));
}

// A key no catalogue row carries still finds its setting through the SymbolTable.
TEST(Symbols, KeyLookupFallsBackToTheSymbolTable) {
    // The vectors get their full size before any address is taken, so the pointers passed to the
    // build and kept in the catalogue stay valid to the end of the test.
    std::vector<FieldDescriptor> rows(kFieldCatalogue.count);
    std::vector<DescriptorSideBlock> sides(kFieldCatalogue.count);
    for (int i = 0; i < kFieldCatalogue.count; ++i)
        BuildFieldDescriptor(&rows[i], &kFieldCatalogue.rows[i], &sides[i]);
    // The catalogue borrows the rows and does not copy them, so the vector has to outlive each
    // lookup made through the context.
    FieldCatalogue catalogue{kFieldCatalogue.count, rows.data()};
    // All other members stay zero; the lookups below are made with nothing but the catalogue set.
    SettingsContext ctx{};
    ctx.catalogue = &catalogue;
    const SymbolRow* iconList = FindSymbolByName("QPD_IDC_PRESET_ICONLIST");
    ASSERT_NE(iconList, nullptr);
    // 640 comes directly after the last dialog key, 639, which the dialog page test fixes.
    EXPECT_EQ(iconList->symbolKey, 640);
    // No descriptor carries key 640, so the search has to go on: the symbol table gives setting 37
    // for it, and the result is the descriptor of that setting in this context.
    EXPECT_EQ(FindFieldBySymbolKey(&ctx, 640), FindFieldDescriptor(&ctx, 37));
    const SymbolRow* paper = FindSymbolByName("QPD_PaperSize");
    // The ordinary path for comparison: the key of setting 8 is carried by its own descriptor, the
    // eighth, at index 7.
    EXPECT_EQ(FindFieldBySymbolKey(&ctx, static_cast<WORD>(paper->symbolKey)), &rows[7]);
    // Dialog and message symbols name no setting.
    EXPECT_EQ(FindFieldBySymbolKey(&ctx, 557), nullptr);
}

TEST(DialogPages, RowsCarryIdsNamesFlagsAndKeys) {
    // Fixes the number of pages before the loop and before index 82 is read at the end.
    ASSERT_EQ(kDialogPageTable.count, 83);
    for (int i = 0; i < kDialogPageTable.count; ++i) {
        const DialogPage& page = kDialogPageTable.pages[i];
        // Keys follow the table order without gaps, so the position of a page gives its key.
        // Inserting, removing or moving a page changes the keys of the pages behind it, and the
        // symbol table has to change with them.
        EXPECT_EQ(page.symbolKey, kFirstDialogSymbolKey + i);
        const SymbolRow* symbol = FindSymbolByKey(page.symbolKey);
        ASSERT_NE(symbol, nullptr) << page.name;
        EXPECT_STREQ(symbol->name, page.name);
        // Field id 0 marks a symbol that names no setting; it is why a search for a setting by a
        // dialog's key ends in null.
        EXPECT_EQ(symbol->fieldId, 0);
        EXPECT_GT(page.controlCount, 0);
        // Only the low 16 bits of the flags may be used.
        EXPECT_EQ(page.flags >> 16, 0u);
    }
    // Samples of single and combined flags, 0x11 and 0xA among the latter. Help id 0 occurs on two
    // pages, so it has to be accepted as a value.
    struct { const char* name; WORD id; DWORD flags; DWORD help; } cases[] = {
        {"QPD_IDD_PRESET", 1001, 0x1, 20101}, {"QPD_IDD_BASIC", 1002, 0x11, 22001},
        {"QPD_IDD_ADVANCED", 4019, 0xA, 26101}, {"QPD_IDD_DIALOG_CREATE_MIDFILES", 4015, 0x8000, 0},
        {"QPD_FILESAVE", 4009, 0x2000, 0}, {"QPD_IDD_DIALOG_ORIENTATION", 4013, 0x4, 20303},
    };
    for (auto c : cases) {
        const DialogPage* page = FindDialogPageByName(nullptr, c.name);
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->dialogId, c.id);
        EXPECT_EQ(page->flags, c.flags) << c.name;
        EXPECT_EQ(page->helpId, c.help) << c.name;
    }
    // The last of the 83 pages. As the keys are consecutive, the first dialog key is 639 - 82 =
    // 557, the key that the fallback test above expects to lead to no setting.
    EXPECT_EQ(kDialogPageTable.pages[82].symbolKey, 639);
}

TEST(MessageDefs, NamedMessagesCarryTheirTextIds) {
    struct { const char* name; DWORD text; } cases[] = {
        {"QPD_ProofUserIDNullMessage", 10003}, {"QPD_SecurityUserIDNullMessage", 10004},
        {"QPD_HoldUserIDNullMessage", 12025}, {"QPD_SaveUserIDNullMessage", 12026},
        {"QPD_PrnSaveUserIDNullMessage", 12031}, {"QPD_AuthenticationUserNullMessage", 12015},
        {"QPD_AuthenticationPasswordNullMessage", 12016}, {"QPD_PopupBillingCodeNullMessage", 14041},
    };
    // The table holds as many messages as this list, so a message added to the driver needs a line
    // here too.
    EXPECT_EQ(GetMessageDefCount(nullptr), static_cast<int>(std::size(cases)));
    for (auto c : cases) {
        const MessageDefRow* row = FindMessageDefByName(nullptr, c.name);
        ASSERT_NE(row, nullptr) << c.name;
        // The text id is checked for each message by itself, because the ids follow no run: 10003
        // and 10004 are neighbours, but the next ones are 12025, 12026 and 12031.
        EXPECT_EQ(row->textStringId, c.text);
        EXPECT_EQ(row->captionStringId, 0u);
        // The key found by name has to lead back to the same row, compared by address, so a second
        // message with the same key would be noticed.
        EXPECT_EQ(FindMessageDef(nullptr, row->symbolKey), row);
        ASSERT_NE(FindSymbolByKey(row->symbolKey), nullptr);
        // The name is stored twice, in the message table and in the symbol table, and the shared
        // key joins the two. Renaming a message in one table only fails here.
        EXPECT_STREQ(FindSymbolByKey(row->symbolKey)->name, c.name);
    }
}

// Every "QPD_" name the driver's rules, dialogs and messages use is a symbol.
TEST(Symbols, EveryUsedNameResolves) {
    // The names are written out by hand, so a symbol renamed or removed shows up here, but a name
    // newly used in the driver is covered only once it is added. Of the seven tray support items
    // only the first and the last are listed; the five between them are checked with the computed
    // items.
    const char* names[] = {
        "QPD_AuthenticationPasswordNullMessage", "QPD_AuthenticationUserNullMessage",
        "QPD_ChapterDesSheetPage1", "QPD_CheckAdjustPosHor", "QPD_CheckAdjustPosVer",
        "QPD_CheckCutPosAdjust", "QPD_ConditionOption", "QPD_ConvertDevmode",
        "QPD_CutForeEdgeSupportSize", "QPD_FILEOPEN", "QPD_FILEREFER", "QPD_FILESAVE",
        "QPD_Fin100ExLandSet", "QPD_Fin100ExNAEUPunchSupportSize", "QPD_Fin100ExPortSet",
        "QPD_Fin100ExPunchSupportSize", "QPD_Fin100ExPunchTypeSupport",
        "QPD_Fin100ExStapleSupportSize", "QPD_Fin100ExStapleTypeSupport", "QPD_Fin100LandSet",
        "QPD_Fin100NAEUPunchSupportSize", "QPD_Fin100PortSet", "QPD_Fin100PunchSupportSize",
        "QPD_Fin100PunchTypeSupport", "QPD_Fin100StapleSupportSize", "QPD_Fin100StapleTypeSupport",
        "QPD_FinTrokBFPortSet", "QPD_FinTrokLandSet", "QPD_FinTrokNAEUPunchSupportSize",
        "QPD_FinTrokPortSet", "QPD_FinTrokPunchSupportSize", "QPD_FinTrokPunchTypeSupport",
        "QPD_FinTrokStapleMiddleSupportSize", "QPD_FinTrokStapleSupportSize",
        "QPD_FinTrokStapleTypeSupport", "QPD_FoldBottom", "QPD_FoldPaperTypeNotOneselfandDouble",
        "QPD_FoldPaperTypeOneselfandDouble", "QPD_FoldPaperTypeOneselfandNotDouble",
        "QPD_FoldRightLeft", "QPD_ForceFeedLand", "QPD_ForceFeedPort", "QPD_FreeSupportSizeEU2",
        "QPD_FreeSupportSizeEU4", "QPD_FreeSupportSizeNA2", "QPD_FreeSupportSizeNA3",
        "QPD_FreeSupportSizeNE4", "QPD_GBCPunchLandSet", "QPD_GBCPunchSupportSize",
        "QPD_GBCRingPunchTypeSupport", "QPD_HoldUserIDNullMessage",
        "QPD_IDC_ADVANCED_BUTTON_DEFAULT", "QPD_IDC_ADVANCED_BUTTON_PRINTPOST",
        "QPD_IDC_ADVANCED_BUTTON_TTFMOD", "QPD_IDC_ADVANCED_CHOICE_APPLICATION_STATUS_CHANGE",
        "QPD_IDC_ADVANCED_CHOICE_AUTHENTICATION", "QPD_IDC_ADVANCED_CHOICE_LIMITATION_SETTING",
        "QPD_IDC_ADVANCED_CHOICE_NETWORK", "QPD_IDC_ADVANCED_CHOICE_REDUCE_FONT",
        "QPD_IDC_ADVANCED_EDIT_NETWORK_KEY", "QPD_IDC_ADVANCED_GROUP_AUTHENTICATION",
        "QPD_IDC_ADVANCED_STATIC_NETWORK_KEY", "QPD_IDC_ADVANCED_STATIC_NETWORK_KEY_HELP",
        "QPD_IDC_ATPASSWORD_INPUT_EDIT_PASSWORD", "QPD_IDC_AUTHENTICATION_EDIT_PASSWORD",
        "QPD_IDC_AUTHENTICATION_EDIT_USER", "QPD_IDC_BACKCOVER_CHOICE_TRAY",
        "QPD_IDC_BASIC_BUTTON_MAINTENANCE", "QPD_IDC_BASIC_BUTTON_PRINT_TYPE",
        "QPD_IDC_BASIC_CHOICE_PRESETNAME", "QPD_IDC_BASIC_CHOICE_PRINTSIZE",
        "QPD_IDC_BASIC_CHOICE_PRINT_TYPE", "QPD_IDC_BASIC_EDIT_NAME",
        "QPD_IDC_BASIC_STATIC_PREVIEW", "QPD_IDC_CHAPTER_BUTTON_ADD",
        "QPD_IDC_CHAPTER_BUTTON_DELL", "QPD_IDC_CHAPTER_BUTTON_DELLALL",
        "QPD_IDC_CHAPTER_CHOICE_CHAPTER", "QPD_IDC_CHAPTER_CHOICE_KIND",
        "QPD_IDC_CHAPTER_CHOICE_MEDIATYPE", "QPD_IDC_CHAPTER_CHOICE_PRINT",
        "QPD_IDC_CHAPTER_CHOICE_TRAY", "QPD_IDC_CHAPTER_PAGE", "QPD_IDC_CHAPTER_STATIC_KIND",
        "QPD_IDC_CHAPTER_STATIC_PAGE", "QPD_IDC_CHAPTER_STATIC_TRAY1_COVER",
        "QPD_IDC_CHAPTER_STATIC_TRAY2_COVER", "QPD_IDC_CMM_BUTTON_REFERENCE",
        "QPD_IDC_CMM_EDIT_FILE", "QPD_IDC_CMM_EDIT_NAME", "QPD_IDC_COVER_CHOICE_TRAY",
        "QPD_IDC_COVER_STATIC_TRAY1_NORMAL4", "QPD_IDC_COVER_STATIC_TRAY2_NORMAL4",
        "QPD_IDC_CVRMARK_BUTTON_CHAPTER", "QPD_IDC_CVRMARK_BUTTON_MAINTENANCE",
        "QPD_IDC_CVRMARK_CHOICE_CHAPTER", "QPD_IDC_CVRMARK_CHOICE_CHAPTERLIST",
        "QPD_IDC_CVRMARK_CHOICE_PRESETNAME", "QPD_IDC_CVRMARK_EDIT_NAME",
        "QPD_IDC_CVRMARK_STATIC_KIND", "QPD_IDC_CVRMARK_STATIC_PAGE", "QPD_IDC_DENSITY_BMP_SAMPLE",
        "QPD_IDC_DENSITY_SCROLLBAR_LINE", "QPD_IDC_DENSITY_SCROLLBAR_PHOTO",
        "QPD_IDC_DENSITY_SCROLLBAR_TEXT", "QPD_IDC_DISKLIMIT_EDIT_DISKLIMIT",
        "QPD_IDC_EDIT_BMP_ILLEGALCOPY_PROTECT", "QPD_IDC_EDIT_BUTTON_CHARSTAMP",
        "QPD_IDC_EDIT_BUTTON_DEFAULT", "QPD_IDC_EDIT_BUTTON_ILLEGALCOPY_PROTECT",
        "QPD_IDC_EDIT_BUTTON_IMAGESTAMP", "QPD_IDC_EDIT_BUTTON_MAINTENANCE",
        "QPD_IDC_EDIT_BUTTON_OVERLAY", "QPD_IDC_EDIT_BUTTON_STAMP",
        "QPD_IDC_EDIT_BUTTON_STAMP_DEL", "QPD_IDC_EDIT_CHOICE_ILLEGALCOPY_PROTECT",
        "QPD_IDC_EDIT_CHOICE_NUP_KIND", "QPD_IDC_EDIT_CHOICE_PRESETNAME",
        "QPD_IDC_EDIT_CHOICE_STAMP", "QPD_IDC_EDIT_CHOICE_STAMP_TYPE", "QPD_IDC_EDIT_EDIT_NAME",
        "QPD_IDC_FINISH_BUTTON_DEFAULT", "QPD_IDC_FINISH_BUTTON_MAINTENANCE",
        "QPD_IDC_FINISH_CHOICE_PRESETNAME", "QPD_IDC_FINISH_CHOICE_PUNCH_TYPE",
        "QPD_IDC_FINISH_CHOICE_STAPLE_TYPE", "QPD_IDC_FINISH_CHOICE_Z_FOLD_TYPE",
        "QPD_IDC_FINISH_EDIT_NAME", "QPD_IDC_FREESIZE_BUTTON_DEFAULT",
        "QPD_IDC_FREESIZE_CHOICE_ENTRY", "QPD_IDC_FREESIZE_CHOICE_SOURCETRAY",
        "QPD_IDC_FREESIZE_EDIT_LENGTH_INCH", "QPD_IDC_FREESIZE_EDIT_LENGTH_MISC",
        "QPD_IDC_FREESIZE_EDIT_LENGTH_MM", "QPD_IDC_FREESIZE_EDIT_NAME",
        "QPD_IDC_FREESIZE_EDIT_WIDTH_INCH", "QPD_IDC_FREESIZE_EDIT_WIDTH_MISC",
        "QPD_IDC_FREESIZE_EDIT_WIDTH_MM", "QPD_IDC_FREESIZE_SPIN_LENGTH_INCH",
        "QPD_IDC_FREESIZE_SPIN_LENGTH_MISC", "QPD_IDC_FREESIZE_SPIN_LENGTH_MM",
        "QPD_IDC_FREESIZE_SPIN_WIDTH_INCH", "QPD_IDC_FREESIZE_SPIN_WIDTH_MISC",
        "QPD_IDC_FREESIZE_SPIN_WIDTH_MM", "QPD_IDC_FREE_BUTTON_DEFAULT",
        "QPD_IDC_FREE_EDIT_LENGTH1", "QPD_IDC_FREE_EDIT_LENGTH3", "QPD_IDC_FREE_EDIT_WIDTH1",
        "QPD_IDC_FREE_EDIT_WIDTH3", "QPD_IDC_FREE_SPIN_LENGTH1", "QPD_IDC_FREE_SPIN_LENGTH3",
        "QPD_IDC_FREE_SPIN_WIDTH1", "QPD_IDC_FREE_SPIN_WIDTH3", "QPD_IDC_HF_CHOICE_FONT",
        "QPD_IDC_HIDDEN_FUNC", "QPD_IDC_ILLEGALCOPY_PROTECT_BUTTON_DEFAULT",
        "QPD_IDC_ILLEGALCOPY_PROTECT_CHOICE_FONT",
        "QPD_IDC_ILLEGALCOPY_PROTECT_STATIC_COPIED_PREVIEW",
        "QPD_IDC_ILLEGALCOPY_PROTECT_STATIC_PRINDED_PREVIEW", "QPD_IDC_INIT_BUTTON_OPTION",
        "QPD_IDC_INIT_BUTTON_USERCODE", "QPD_IDC_INIT_CHOICE_A4FIT",
        "QPD_IDC_INIT_CHOICE_PRINTAREA", "QPD_IDC_INIT_GROUP_OPTION",
        "QPD_IDC_INIT_STATIC_MANUALTRAY", "QPD_IDC_INIT_STATIC_MULTITRAY",
        "QPD_IDC_LIMITATION_BUTTON_DEFAULT", "QPD_IDC_LIMITATION_BUTTON_STATUS",
        "QPD_IDC_LIMITATION_CHOICE_COLOR", "QPD_IDC_LIMITATION_CHOICE_COMBO_RESOLUTION",
        "QPD_IDC_LIMITATION_CHOICE_DOCUMENT_DEFAULT", "QPD_IDC_LIMITATION_CHOICE_DUPLEX",
        "QPD_IDC_LIMITATION_CHOICE_MARGIN", "QPD_IDC_LIMITATION_CHOICE_MEDIATYPE",
        "QPD_IDC_LIMITATION_CHOICE_NUP", "QPD_IDC_LIMITATION_CHOICE_NUP_ALL_EFFECTIVELY",
        "QPD_IDC_LIMITATION_CHOICE_PRINT_TYPE", "QPD_IDC_LIMITATION_CHOICE_RESOLUTION",
        "QPD_IDC_LIMITATION_CHOICE_SOURCETRAY", "QPD_IDC_LIMITATION_EDIT_COLOR",
        "QPD_IDC_LIMITATION_EDIT_MEDIATYPE", "QPD_IDC_LIMITATION_EDIT_NUP",
        "QPD_IDC_LIMITATION_EDIT_PRINT_TYPE", "QPD_IDC_LIMITATION_EDIT_SOURCETRAY",
        "QPD_IDC_LIMITATION_GROUP_DRIVER_DEFAULT_SETTING", "QPD_IDC_LIMITATION_STATUS_EDIT_LIST",
        "QPD_IDC_LIMITATION_STATUS_STATIC_LIST", "QPD_IDC_MAINTENANCE_BUTTON_MOVEBACK",
        "QPD_IDC_MAINTENANCE_BUTTON_MOVENEXT", "QPD_IDC_MAINTENANCE_BUTTON_PRESET_DELETE",
        "QPD_IDC_MAINTENANCE_BUTTON_PRESET_LOAD", "QPD_IDC_MAINTENANCE_BUTTON_PRESET_SAVE",
        "QPD_IDC_MAINTENANCE_BUTTON_REFRESH", "QPD_IDC_MAINTENANCE_EDIT_HELP",
        "QPD_IDC_MAINTENANCE_EDIT_PRESETNAME", "QPD_IDC_MAINTENANCE_ICONLIST",
        "QPD_IDC_MAINTENANCE_STATUS", "QPD_IDC_MARGIN_BUTTON_DEFAULT", "QPD_IDC_MARK_CHOICE_TRAY",
        "QPD_IDC_MASTERPRINT2_BUTTON_MAINTENANCE", "QPD_IDC_MASTERPRINT2_CHOICE_PRESETNAME",
        "QPD_IDC_MASTERPRINT2_EDIT_NAME", "QPD_IDC_MASTERPRINT_BUTTON_MAINTENANCE",
        "QPD_IDC_MASTERPRINT_CHOICE_PRESETNAME", "QPD_IDC_MASTERPRINT_EDIT_NAME",
        "QPD_IDC_NETWORK_KEY_INPUT_EDIT_KEY", "QPD_IDC_OPTION_BUTTON_DEFAULT",
        "QPD_IDC_OPTION_CHOICE_OPTION", "QPD_IDC_OPTION_CHOICE_PAPERMEDIA",
        "QPD_IDC_OPTION_CHOICE_PAPERSIZE", "QPD_IDC_OPTION_CHOICE_SOURCE",
        "QPD_IDC_OPTION_CHOICE_TOTALRAM", "QPD_IDC_OPTION_CHOICE_TRAYLOCK",
        "QPD_IDC_ORIENTATION_CHOICE_ORIENTATION", "QPD_IDC_OTHERS_BUTTON_MAINTENANCE",
        "QPD_IDC_OTHERS_BUTTON_RESTORE", "QPD_IDC_OTHERS_BUTTON_SAVE",
        "QPD_IDC_OTHERS_BUTTON_VERSION", "QPD_IDC_OTHERS_CHOICE_PRESETNAME",
        "QPD_IDC_OTHERS_EDIT_NAME", "QPD_IDC_OVERLAY_EDIT_FILE", "QPD_IDC_OVERLAY_EDIT_NAME",
        "QPD_IDC_PASSWORD_INPUT_EDIT_PASSWORD", "QPD_IDC_POP_EDIT_BILLINGCODE",
        "QPD_IDC_POP_EDIT_USERNAME", "QPD_IDC_POP_EDIT_USERPASSWORD",
        "QPD_IDC_PRESET_BUTTON_CHANGE", "QPD_IDC_PRESET_BUTTON_DEFAULT",
        "QPD_IDC_PRESET_BUTTON_MAINTENANCE", "QPD_IDC_PRESET_BUTTON_PRINTTYPE",
        "QPD_IDC_PRESET_BUTTON_UTILITY", "QPD_IDC_PRESET_CHOICE_PAPERSIZE",
        "QPD_IDC_PRESET_CHOICE_PRINTSIZE", "QPD_IDC_PRESET_CHOICE_PRINTTYPE",
        "QPD_IDC_PRESET_ICONLIST", "QPD_IDC_PRINTPOST_EDIT_TRAYNAME1",
        "QPD_IDC_PRINTPOST_EDIT_TRAYNAME9", "QPD_IDC_PRINTQUALITY_BUTTON_USER",
        "QPD_IDC_PRINTQUALITY_CHOICE_USER", "QPD_IDC_PRINTQUALITY_CHOICE_USER_TYPE",
        "QPD_IDC_PRINTTYPE_EDIT_BILLINGCODE", "QPD_IDC_PRINTTYPE_EDIT_DOCUMENT",
        "QPD_IDC_PRINTTYPE_EDIT_NAME", "QPD_IDC_PRINTTYPE_EDIT_NAME_HOLD",
        "QPD_IDC_PRINTTYPE_EDIT_NAME_PRINT_AND_SAVE", "QPD_IDC_PRINTTYPE_EDIT_NAME_SAVE",
        "QPD_IDC_PRINTTYPE_EDIT_OWNER", "QPD_IDC_PRINTTYPE_EDIT_PASSWORD",
        "QPD_IDC_PRINTTYPE_EDIT_PASSWORD_PRINT_AND_SAVE", "QPD_IDC_PRINTTYPE_EDIT_PASSWORD_SAVE",
        "QPD_IDC_PRINTTYPE_EDIT_PASSWORD_STORED", "QPD_IDC_PRINTTYPE_EDIT_USERID2",
        "QPD_IDC_REVERSECOVER_CHOICE_TRAY", "QPD_IDC_SAVE_PRESET_EDIT_PRESETNAME",
        "QPD_IDC_SAVE_USER_CHOICE_USER_TYPE", "QPD_IDC_SAVE_USER_EDIT_NAME",
        "QPD_IDC_STAMP_CHAR_BUTTON_DEFAULT", "QPD_IDC_STAMP_CHAR_CHOICE_2PLANEPRINT",
        "QPD_IDC_STAMP_CHAR_CHOICE_FONT", "QPD_IDC_STAMP_CHAR_EDIT_CHAR",
        "QPD_IDC_STAMP_CHAR_EDIT_NAME", "QPD_IDC_STAMP_IMAGE_CHOICE_2PLANEPRINT",
        "QPD_IDC_STAMP_IMAGE_EDIT_FILE", "QPD_IDC_STAMP_IMAGE_EDIT_NAME", "QPD_IDC_STATUS_LIST",
        "QPD_IDC_TTF_BUTTON_DEFAULT", "QPD_IDC_TTF_CHOICE_DEVICEFONT", "QPD_IDC_TTF_CHOICE_TTF",
        "QPD_IDC_TTF_SELECT_TTF", "QPD_IDC_USER_QUALITY_CHOICE_ICMMODE",
        "QPD_IDC_USER_QUALITY_EDIT_NAME", "QPD_IDC_USER_QUALITY_SAMPLE",
        "QPD_IDC_USER_TTF_BUTTON_DEFAULT", "QPD_IDC_USER_TTF_SELECT_TTF",
        "QPD_IDC_VERSION2_STATUS_LIST", "QPD_IDD_ADVANCED", "QPD_IDD_BASIC",
        "QPD_IDD_CMMADDPROFILE", "QPD_IDD_CMMMODPROFILE", "QPD_IDD_CVRMARK",
        "QPD_IDD_DIALOG_ACTION", "QPD_IDD_DIALOG_ADDRESS", "QPD_IDD_DIALOG_ATPASSWORD_INPUT",
        "QPD_IDD_DIALOG_AUTHENTICATION", "QPD_IDD_DIALOG_BACKCOVER", "QPD_IDD_DIALOG_CHAPTER",
        "QPD_IDD_DIALOG_COMMAND", "QPD_IDD_DIALOG_COVER", "QPD_IDD_DIALOG_CREATE_MIDFILES",
        "QPD_IDD_DIALOG_CUTFOREEDGE", "QPD_IDD_DIALOG_DENSITY", "QPD_IDD_DIALOG_DISKLIMIT",
        "QPD_IDD_DIALOG_EXTENSIONS", "QPD_IDD_DIALOG_FOLDING", "QPD_IDD_DIALOG_FREESIZE",
        "QPD_IDD_DIALOG_FREESIZE_INPUT", "QPD_IDD_DIALOG_HIDDEN_FUNC", "QPD_IDD_DIALOG_ICM",
        "QPD_IDD_DIALOG_ILLEGALCOPY_PROTECT", "QPD_IDD_DIALOG_IMAGEOVERLAY", "QPD_IDD_DIALOG_INIT",
        "QPD_IDD_DIALOG_INPUT_HFSTRING", "QPD_IDD_DIALOG_LIMITATION",
        "QPD_IDD_DIALOG_LIMITATION_CANCEL", "QPD_IDD_DIALOG_LIMITATION_HELP",
        "QPD_IDD_DIALOG_LIMITATION_OK", "QPD_IDD_DIALOG_LIMITATION_STATUS",
        "QPD_IDD_DIALOG_MARGIN", "QPD_IDD_DIALOG_MARK", "QPD_IDD_DIALOG_NETWORK_KEY_INPUT",
        "QPD_IDD_DIALOG_OPTION", "QPD_IDD_DIALOG_ORIENTATION", "QPD_IDD_DIALOG_OVERLAY",
        "QPD_IDD_DIALOG_PAPER_POS", "QPD_IDD_DIALOG_PASSWORD_INPUT", "QPD_IDD_DIALOG_PERFECTBIND",
        "QPD_IDD_DIALOG_POP_AUTHENTICATION", "QPD_IDD_DIALOG_POP_BILLINGCODE",
        "QPD_IDD_DIALOG_PRINTPOST", "QPD_IDD_DIALOG_PRINTTYPE", "QPD_IDD_DIALOG_REMOTE",
        "QPD_IDD_DIALOG_REVERSECOVER", "QPD_IDD_DIALOG_ROTATION", "QPD_IDD_DIALOG_ROTATION2",
        "QPD_IDD_DIALOG_ROTATION3", "QPD_IDD_DIALOG_SAVE_PRESET", "QPD_IDD_DIALOG_SAVE_USER",
        "QPD_IDD_DIALOG_SCALE", "QPD_IDD_DIALOG_SORT", "QPD_IDD_DIALOG_STAMP_CHAR",
        "QPD_IDD_DIALOG_STAMP_IMAGE", "QPD_IDD_DIALOG_STATUS", "QPD_IDD_DIALOG_UNIT",
        "QPD_IDD_DIALOG_USERCODE_CHANGE", "QPD_IDD_DIALOG_USERCODE_CONFIRMATION",
        "QPD_IDD_DIALOG_USERCODE_INPUT", "QPD_IDD_DIALOG_USER_BALANCE",
        "QPD_IDD_DIALOG_USER_ICMMODE", "QPD_IDD_DIALOG_USER_OTHERS", "QPD_IDD_DIALOG_USER_PQC",
        "QPD_IDD_DIALOG_USER_TTF", "QPD_IDD_DIALOG_VERSION", "QPD_IDD_DIALOG_VERSION2",
        "QPD_IDD_DLG_STATUS", "QPD_IDD_EDIT", "QPD_IDD_FINISH", "QPD_IDD_MAINTENANCE",
        "QPD_IDD_MASTERPRINT", "QPD_IDD_MASTERPRINT2", "QPD_IDD_OTHERS", "QPD_IDD_PRESET",
        "QPD_IDD_PRINTQUALITY", "QPD_IDD_TTF", "QPD_IDD_USER_CODE", "QPD_IDD_UTILITY",
        "QPD_IllegalProtectDefMode", "QPD_MultiFoldBottom", "QPD_MultiFoldPrintSize2FoldOnly",
        "QPD_MultiFoldRightLeft", "QPD_PlockMaticSupportSize", "QPD_PopupBillingCodeNullMessage",
        "QPD_PrintPaperOrient", "QPD_PrnSaveUserIDNullMessage", "QPD_ProofUserIDNullMessage",
        "QPD_QPOREFER", "QPD_QPOSAVE", "QPD_QSTOPENSAVE", "QPD_RADIOLIST_23", "QPD_RADIOLIST_32",
        "QPD_RADIOLIST_5", "QPD_ResolutionOverCheck", "QPD_RingBindSupportSize",
        "QPD_RingBinderLandSet", "QPD_SamePaperBackCoverSrcTray", "QPD_SamePaperChapterSrcTray",
        "QPD_SamePaperCoverSrcTray", "QPD_SamePaperMarkSrcTray",
        "QPD_SamePaperReverseCoverSrcTray", "QPD_SameSizeAuto", "QPD_SameSizeMassTray4",
        "QPD_SameSizeMassTray5", "QPD_SameSizeMassTray6", "QPD_SameSizeTray1", "QPD_SameSizeTray2",
        "QPD_SameSizeTray3", "QPD_SameSizeTray7", "QPD_SaveUserIDNullMessage",
        "QPD_SecurityUserIDNullMessage", "QPD_TonerSaveDefMode", "QPD_Tray1PaperSupport",
        "QPD_Tray7PaperSupport",
    };
    // Only the presence of a symbol is checked, not the setting or key behind it. EXPECT goes on
    // after a failure, so one run reports all the missing names.
    for (const char* name : names) EXPECT_NE(FindSymbolByName(name), nullptr) << name;
}
