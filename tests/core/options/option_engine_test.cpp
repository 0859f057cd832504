// The option keyword engine: keyword lookups with their interface masks and model
// conditions, the condition walks, value-row lookups and the conversions of values to
// text and back through the value rows and through the model description's items.

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/model/model_image_cache.h"
#include "core/options/option_convert.h"
#include "core/options/option_engine.h"
#include "core/settings/field_access.h"
#include "core/settings/settings_context.h"
#include "tests/support/own_model_fixture.h"

namespace {

class OptionEngine : public OwnModelContextTest {
protected:
    std::string ModelText() override { return ReadSourceFile("tests/core/options/options.qpd"); }
    std::string Format(WORD item, ULONGLONG kind, ULONGLONG value) {
        char text[64] = {};
        const DWORD size = FormatNodeValue(ctx_, item, 0, kind, value, sizeof(text), text);
        EXPECT_EQ(size, size == 0 ? 0u : std::strlen(text) + 1);
        return size == 0 ? "<none>" : text;
    }
};

const OptionKeyword* Row(int index) { return &GetOptionKeywordTable(nullptr)->rows[index]; }

TEST_F(OptionEngine, KeywordLookupsHonourMasksAndModelConditions) {
    EXPECT_EQ(FindOptionKeyword(ctx_, "PAPER", kInterfaceCommand), Row(31));
    EXPECT_EQ(FindOptionKeyword(ctx_, "TRAY", kInterfacePrinterOption), Row(2));
    EXPECT_EQ(FindOptionKeywordForItem(ctx_, 703, kInterfacePrinterOption), Row(52));
    EXPECT_EQ(FindOptionKeyword(ctx_, "COPIES", kInterfacePrinterOption), nullptr);  // command base only
    EXPECT_EQ(FindOptionKeyword(ctx_, "paper", kInterfaceCommand), nullptr);
    EXPECT_EQ(FindOptionKeywordForItem(ctx_, 0, kInterfaceCommand), nullptr);
    EXPECT_EQ(FindOptionKeywordById(ctx_, 0, kInterfaceCommand), Row(48));
    EXPECT_EQ(MapOptionKey(61), 119);
    EXPECT_EQ(MapOptionKey(119), 0);

    // STAPLE's model condition belongs to the row: absent in every mode until the
    // model supports one of its finishers; the plain lookup by id ignores it.
    for (ULONGLONG mode : {kInterfaceCommand, kInterfacePrinterOption}) {
        EXPECT_EQ(FindOptionKeyword(ctx_, "STAPLE", mode), nullptr) << mode;
        EXPECT_EQ(FindOptionKeywordForItem(ctx_, 121, mode), nullptr) << mode;
    }
    EXPECT_EQ(FindOptionKeywordById(ctx_, 121, kInterfaceCommand), Row(4));
    Set(10086, 1);  // installed, but the model does not say it supports it
    EXPECT_EQ(FindOptionKeyword(ctx_, "STAPLE", kInterfaceCommand), nullptr);
    Set(318, 1);    // qdmOutOption2SupportFIN1NA (10086 remapped)
    EXPECT_EQ(FindOptionKeyword(ctx_, "STAPLE", kInterfaceCommand), Row(4));
}

TEST_F(OptionEngine, ModelSupportRemapRanges) {
    struct { WORD id, target; } cases[] = {
        {10014, 246}, {10045, 277}, {10046, 278}, {10097, 329}, {10109, 341}, {10110, 0},
        {10290, 414}, {10321, 445}, {10322, 481}, {10353, 512}, {10013, 0}, {10354, 0}, {58, 0},
    };
    for (auto c : cases) EXPECT_EQ(MapModelSupportId(c.id), c.target) << c.id;
}

TEST_F(OptionEngine, ConditionWalks) {
    // a ; b | c  -- a closes its group, b or c must hold besides.
    const WORD a = 10302, b = 10303, c = 10300;
    ConditionTerm terms[3] = {{&terms[1], kConditionCloseGroup, a, 1}, {&terms[2], kConditionOr, b, 1},
                              {nullptr, kConditionOr, c, 1}};
    struct { DWORD a, b, c; int holds; } cases[] = {
        {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 0},
    };
    for (auto k : cases) {
        Set(a, k.a), Set(b, k.b), Set(c, k.c);
        EXPECT_EQ(TestOptionConditionList(ctx_, terms), k.holds) << k.a << k.b << k.c;
    }
    EXPECT_EQ(TestOptionConditionList(ctx_, nullptr), 1);

    // x & y | z: an alternative of two terms, or z.
    const WORD x = 10059, y = 10097, z = 10302;
    ConditionTerm pair[3] = {{&pair[1], kConditionAnd, x, 0}, {&pair[2], kConditionOr, y, 1}, {nullptr, 0, z, 1}};
    struct { DWORD x, y, z; int holds; } pairCases[] = {
        {0, 1, 0, 1}, {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 1, 1}, {0, 0, 1, 1},
    };
    for (auto k : pairCases) {
        Set(x, k.x), Set(y, k.y), Set(z, k.z);
        EXPECT_EQ(TestOptionConditionList(ctx_, pair), k.holds) << k.x << k.y << k.z;
    }

    // The support walk maps ids; a term outside the ranges counts as absent.
    ConditionTerm support[2] = {{&support[1], kConditionCloseGroup, 58, 1}, {nullptr, 0, 10097, 1}};
    Set(58, 0);
    EXPECT_EQ(TestModelSupportList(ctx_, support), 0);
    Set(329, 1);
    EXPECT_EQ(TestModelSupportList(ctx_, support), 1);
    ConditionTerm outside[1] = {{nullptr, 0, 58, 1}};
    EXPECT_EQ(TestModelSupportList(ctx_, outside), 1);
}

TEST_F(OptionEngine, ValueRowByTextPrefersTheRowWhoseConditionHolds) {
    const OptionKeyword* punch = Row(5);
    const OptionValue* top = FindValueRowByText(ctx_, punch, "PUNCH", "TOP");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->value, 1);  // none holds: the first
    Set(10094, 1);  // FIN3NA: rows 1 and 17 hold; the first is taken
    EXPECT_EQ(FindValueRowByText(ctx_, punch, "PUNCH", "TOP")->value, 1);
    Set(10094, 0);
    Set(10072, 1);  // the punch unit: only row 67 holds
    EXPECT_EQ(FindValueRowByText(ctx_, punch, "PUNCH", "TOP")->value, 67);
    EXPECT_EQ(FindValueRowByText(ctx_, punch, "PUNCH", "BOTTOM"), nullptr);
}

TEST_F(OptionEngine, TableValuesConvertBothWays) {
    char text[32] = {};
    const OptionKeyword* collate = Row(0);
    EXPECT_EQ(FormatTableValue(nullptr, collate, 6, sizeof(text), text, 0), 10u);
    EXPECT_STREQ(text, "ROTATEALL");
    EXPECT_EQ(FormatTableListValue(nullptr, collate, 9, sizeof(text), text, 0), 4u);
    EXPECT_STREQ(text, "OFF");  // the no-value row matches any number
    EXPECT_EQ(FormatTableListValue(nullptr, collate, 6, 5, text, 0), 10u);  // too small: size only
    EXPECT_STREQ(text, "OFF");

    BYTE isSet[kOptionHandleItemCount] = {};
    DWORD values[kOptionHandleItemCount] = {};
    OptionHandleItems handle = {isSet, values};
    isSet[61] = 1, values[61] = 1;
    EXPECT_EQ(FormatTableListValue(&handle, collate, 1, sizeof(text), text, 0), 5u);
    EXPECT_STREQ(text, "SORT");
    values[61] = 0;
    EXPECT_EQ(FormatTableListValue(&handle, collate, 1, sizeof(text), text, 0), 4u);
    EXPECT_STREQ(text, "OFF");
    EXPECT_EQ(FormatTableListValue(nullptr, collate, 1, sizeof(text), text, 1), 0u);  // rows have no names

    EXPECT_EQ(ParseTableValue(Row(2), "TRAY3"), 2);
    EXPECT_EQ(ParseTableValue(Row(2), "TRAY9"), 0);
    EXPECT_EQ(ParseTableValue(Row(32), "17"), 17);  // a number without a range
}

TEST_F(OptionEngine, NodeValuesConvertThroughTheModelItems) {
    EXPECT_EQ(Format(10012, kValueKindList, 2027), "256MB");
    EXPECT_EQ(Format(10012, kValueKindList, 2028), "<none>");
    EXPECT_EQ(ParseNodeValue(ctx_, 10012, 0, kValueKindList, "128MB"), 2026u);
    EXPECT_EQ(ParseNodeValue(ctx_, 10012, 0, kValueKindList, "1GB"), 0u);

    EXPECT_EQ(Format(58, kValueKindBoolean, 1), "ON");
    EXPECT_EQ(Format(58, kValueKindBoolean, 0), "OFF");
    EXPECT_EQ(ParseNodeValue(ctx_, 58, 0, kValueKindBoolean, "ON"), 1u);
    EXPECT_EQ(ParseNodeValue(ctx_, 58, 0, kValueKindBoolean, "OFF"), 0u);

    // Scale: text = value x 2 / 1. Margins count dots at the destination resolution.
    EXPECT_EQ(Format(89, kValueKindNumber, 50), "100");
    EXPECT_EQ(Format(89, kValueKindNumber, 0), "0");
    EXPECT_EQ(ParseNodeValue(ctx_, 89, 0, kValueKindNumber, "100"), 50u);
    EXPECT_EQ(ParseNodeValue(ctx_, 89, 0, kValueKindNumber, "1"), 1u);  // 0 becomes 1
    EXPECT_EQ(ParseNodeValue(ctx_, 89, 0, kValueKindNumber, "0"), 0u);
    Set(38, 600);
    EXPECT_EQ(Format(98, kValueKindNumber, 1200), "600");
    EXPECT_EQ(Format(98, kValueKindNumber, 1), "1");  // converts to 0: reads "1"
    EXPECT_EQ(ParseNodeValue(ctx_, 98, 0, kValueKindNumber, "600"), 1200u);
    // Only a division by zero gives no text or 0: a zero numerator on a parse, a zero
    // denominator on a format, a zero resolution on a parse of a length in dots.
    // Any other factor of 0 converts, and its result of 0 becomes 1.
    EXPECT_EQ(ParseNodeValue(ctx_, 99, 0, kValueKindNumber, "600"), 0u);  // numerator 0
    EXPECT_EQ(Format(99, kValueKindNumber, 1200), "1");
    EXPECT_EQ(Format(90, kValueKindNumber, 50), "<none>");               // denominator 0
    EXPECT_EQ(ParseNodeValue(ctx_, 90, 0, kValueKindNumber, "100"), 1u);
    Set(38, 0);
    EXPECT_EQ(ParseNodeValue(ctx_, 98, 0, kValueKindNumber, "600"), 0u);  // resolution 0
    EXPECT_EQ(Format(98, kValueKindNumber, 1200), "1");
    // No item at all: no text.
    EXPECT_EQ(Format(12, kValueKindNumber, 3), "<none>");
}

TEST_F(OptionEngine, StringValuesAreQuotedAndEmptyGivesNoText) {
    FieldDescriptor* field = nullptr;
    GetFieldValue(ctx_, 10003, &field);
    ASSERT_NE(field, nullptr);
    WriteFieldText(ctx_, field, "");
    EXPECT_EQ(Format(10003, kValueKindText, 0), "<none>");
    WriteFieldText(ctx_, field, "4711");
    EXPECT_EQ(Format(10003, kValueKindText, 0), "\"4711\"");
    char small[6] = {};
    EXPECT_EQ(FormatNodeValue(ctx_, 10003, 0, kValueKindText, 0, sizeof(small), small), 7u);
    EXPECT_EQ(small[0], 0);
}

}  // namespace
