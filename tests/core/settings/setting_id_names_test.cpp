// The generated setting id names agree with the catalogue: one name per row, in
// catalogue order, each the row's name by the naming rule and each holding the row's id.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

#include "core/settings/field_row.h"
#include "core/settings/setting_id_names.h"

namespace {

constexpr FieldDescriptorRow kCatalogueRows[] = {
#include "core/settings/field_rows_record.inc"
#include "core/settings/field_rows_work.inc"
};

struct NamedId {
    WORD id;
    const char* name;
};
constexpr NamedId kNamedIds[] = {
#define SETTING_ID(name, id) {name, #name},
#include "core/settings/setting_id_names.inc"
#undef SETTING_ID
};

// The row's name as ASCII text; the catalogue names are plain identifiers.
std::string Narrow(LPCWSTR wide) {
    std::string out;
    for (; wide != nullptr && *wide != 0; ++wide) out += static_cast<char>(*wide);
    return out;
}

TEST(SettingIdNames, NameEveryCatalogueRowByItsRowName) {
    ASSERT_EQ(std::size(kNamedIds), std::size(kCatalogueRows));
    std::map<std::string, int> seen;
    for (size_t i = 0; i < std::size(kCatalogueRows); ++i) {
        const FieldDescriptorRow& row = kCatalogueRows[i];
        const std::string rowName = Narrow(row.name);
        std::string expected = "kId_" + rowName;
        if (rowName.empty()) {
            expected = "kId_Row" + std::to_string(row.id);
        } else if (seen[rowName]++ > 0) {
            expected += "_Bit" + std::to_string(GetPackedType(row.packed) - 16);
        }
        EXPECT_EQ(kNamedIds[i].id, row.id) << kNamedIds[i].name;
        EXPECT_EQ(kNamedIds[i].name, expected) << row.id;
    }
}

}  // namespace
