// Readers of statement values: UI type words and quoted texts.

#include "core/model/item_statements.h"
#include "core/model/model_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// A name table answers a whole name alone, whether the name ends with a zero or after
// its length; any other word, however near, reads as the table's end value.
TEST(ModelValues, NameTablesAnswerWholeNamesOnly) {
    struct { const char* word; DWORD value; } cases[] = {
        {"PickOne", 1},   {"PickMany", 2},  {"PickPage", 0x101}, {"TypeUnknown", 0x2000}, {"Identity", 0x1000},
        {"Pick", 1},      {"PickPages", 1}, {"PickPag", 1},      {"pickPage", 1},         {"PickManyX", 1},
        {"", 1},          {"P", 1},         {"Identit", 1},      {"Identityy", 1},        {"String", 0x10},
    };
    for (auto c : cases) {
        EXPECT_EQ(LookupModelName(kModelUiTypeNames, c.word), c.value) << c.word;
        EXPECT_EQ(LookupModelNameBytes(kModelUiTypeNames, c.word, std::strlen(c.word)), c.value) << c.word;
        // The same bytes followed by others that are not part of the name.
        const std::string longer = std::string(c.word) + "Many";
        EXPECT_EQ(LookupModelNameBytes(kModelUiTypeNames, longer.c_str(), std::strlen(c.word)), c.value) << c.word;
    }
    EXPECT_EQ(LookupModelName(kModelUiTypeNames, nullptr), 1u);
    EXPECT_EQ(LookupModelName(kModelBooleanNames, "True"), 1u);
    EXPECT_EQ(LookupModelName(kModelBooleanNames, "Tru"), 0u);
    EXPECT_EQ(LookupModelName(kModelStringDisplayKinds, "ShowSmall"), 0x400u);
}

// Numbers are read after blanks and line ends, signed, up to the first byte that is
// no digit, which is reported; at the end of the text the position stays at its zero.
TEST(ModelValues, NumbersReadTheirDigitsAndReportTheByteBehind) {
    struct { const char* text; LONG value; DWORD position; BYTE following; } cases[] = {
        {"  42 7", 42, 4, ' '},  {"\r\n\t-17}", -17, 6, '}'}, {"-", 0, 1, 0},   {"- 5", 0, 1, ' '},
        {"", 0, 0, 0},          {"   ", 0, 3, 0},              {"x9", 0, 0, 'x'}, {"007,", 7, 3, ','},
        {"4294967297", 1, 10, 0},  // wraps instead of overflowing
        {"--3", 0, 1, '-'},
    };
    for (auto c : cases) {
        std::vector<BYTE> bytes(std::strlen(c.text) + 1, 0);
        std::memcpy(bytes.data(), c.text, std::strlen(c.text));
        StatementBuffer value{static_cast<DWORD>(bytes.size() - 1), 0, bytes.data()};
        BYTE following = 0xAA;
        EXPECT_EQ(NextValueNumber(&value, &following), c.value) << c.text;
        EXPECT_EQ(value.length, c.position) << c.text;
        EXPECT_EQ(following, c.following) << c.text;
    }
}

// A word ends where the class table says, whatever byte stands at whatever place of
// a buffer: the sixteen-byte scan and the one at the buffer's end agree with it.
TEST(ModelValues, EveryByteEndsAWordWhereItsClassSays) {
    for (int c = 1; c < 256; ++c) {
        const bool ends = (kModelCharClassTable[c] & CC_DELIMITER) != 0;
        for (size_t at = 1; at < 40; ++at) {
            // A buffer whose capacity ends anywhere from well behind the byte to just
            // behind the text's zero.
            for (size_t capacity : {size_t{64}, at + 1, at + 2, at + 17}) {
                std::string text(at, 'w');
                text += static_cast<char>(c);
                text += "tail";
                std::vector<BYTE> bytes(std::max(capacity, text.size()) + 1, 0);
                std::memcpy(bytes.data(), text.data(), text.size());
                StatementBuffer value{static_cast<DWORD>(bytes.size() - 1), 0, bytes.data()};
                BYTE ending = 0;
                DWORD length = 0;
                char* word = NextValueWord(&value, &ending, &length);
                ASSERT_NE(word, nullptr);
                ASSERT_EQ(length, ends ? at : text.size()) << c << " at " << at << " of " << capacity;
                ASSERT_EQ(ending, ends ? c : 0) << c << " at " << at;
            }
        }
    }
}

// A quoted text decodes the same whether the bytes behind it may be read ahead or
// not: each kind of byte at each place of a run, and runs of any length.
TEST(ModelValues, QuotedTextsDecodeTheSameReadAheadOrNot) {
    std::vector<std::string> texts;
    for (const char* special : {"\"", "%\"", "%%", "<41>", "<4", "\r\n", "\n", "<>", "x", "%"}) {
        for (size_t at = 0; at < 40; ++at) texts.push_back("\"" + std::string(at, 'p') + special + std::string(at % 7, 'q') + "\" after");
    }
    for (size_t run = 0; run < 70; ++run) {
        texts.push_back("\"" + std::string(run, 'r') + "\"");
        texts.push_back("  \"" + std::string(run, 'r'));  // no closing quote
    }
    for (const std::string& text : texts) {
        std::vector<char> plain(text.begin(), text.end());
        plain.push_back(0);
        std::vector<char> ahead(plain);
        ahead.resize(ahead.size() + 40, 'z');  // read ahead, never taken
        DWORD size[2] = {}, consumed[2] = {};
        BYTE following[2] = {};
        DecodeQuotedString(plain.data(), &size[0], &consumed[0], &following[0]);
        DecodeQuotedString(ahead.data(), &size[1], &consumed[1], &following[1], ahead.data() + ahead.size());
        ASSERT_EQ(size[1], size[0]) << text;
        ASSERT_EQ(consumed[1], consumed[0]) << text;
        ASSERT_EQ(following[1], following[0]) << text;
        ASSERT_EQ(std::string(ahead.data(), size[1]), std::string(plain.data(), size[0])) << text;
    }
}

}  // namespace
