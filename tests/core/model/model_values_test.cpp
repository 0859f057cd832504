// Readers of statement values: UI type words and quoted texts.

#include "core/model/item_statements.h"
#include "core/model/model_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/model_parse_tree.h"
#include "core/model/model_statements.h"

namespace {

TEST(ModelValues, UiTypesJoinedByABar) {
    struct { const char* text; WORD type; } cases[] = {
        {"PickSlot|Identity", kUiPickSlot | kUiIdentity}, {"PickOne | PickPage", kUiPickPage},
        {"Bogus", kUiPickOne},                            {"Boolean", kUiBoolean},
        {"AVeryLongTypeNameThatDoesNotFit", kUiPickOne},
        // Only a whole name names a type: a longer or shorter word reads as the end value.
        {"Booleans", kUiPickOne},                         {"Boolea", kUiPickOne},
        {"Numeric|Strin", kUiNumeric | kUiPickOne}};
    for (auto c : cases) {
        BYTE bytes[64] = {};
        std::memcpy(bytes, c.text, std::strlen(c.text));
        StatementBuffer value{64, 0, bytes};
        ItemNode node{};
        EXPECT_EQ(ParseUiType(&value, &node), c.type) << c.text;
    }
}

TEST(ModelValues, QuotedTextsDecodeInPlace) {
    char text[] = "  \"A%\"B<41 42>\nC\" tail";
    DWORD size = 0, consumed = 0;
    BYTE following = 0;
    DecodeQuotedString(text, &size, &consumed, &following);
    EXPECT_EQ(std::string(text), std::string("A\"BABC"));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(following, ' ');

    char empty[] = "\"\" rest";
    DecodeQuotedString(empty, &size, &consumed, &following);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(empty[0], '"');  // nothing written for an empty text
}

}  // namespace
