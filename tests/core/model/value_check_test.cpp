// The value check on the value-check fixture: states and answers, the function-select
// pairs, the settings with rules of their own, the repairing wrappers and the
// public-field validators with their fallbacks.

#include <gtest/gtest.h>

#include "core/model/node_queries.h"
#include "core/model/value_check.h"
#include "core/settings/field_catalogue.h"
#include "tests/core/model/model_context_fixture.h"

namespace {

class ValueCheckTest : public ModelContextTest {
protected:
    int State(WORD id, DWORD value) {
        return GetFieldValueState(FindFieldDescriptor(ctx_, id), id, value, ctx_);
    }
};

TEST_F(ValueCheckTest, RestrictedValueIsAllowedAndNotRepaired) {
    Set(7, 1);  // portrait restricts LETTER
    SetFieldOptionValueById(ctx_, 8, 41);
    ctx_->working->mergeFlags = 0x40000000;
    EXPECT_EQ(State(8, 1), kValueRestricted);
    EXPECT_EQ(IsFieldValueAllowed(8, 1, ctx_), kAnswerAllowed);
    EXPECT_EQ(EnforceFieldValue(8, 1, ctx_), kAnswerAllowed);
    EXPECT_EQ(Get(8), 9u);
    Set(7, 2);
    EXPECT_EQ(State(8, 1), kValueAllowed);
    EXPECT_EQ(State(8, 5), kValueRefused);  // LEGAL is no option of the model
}

TEST_F(ValueCheckTest, DuplexTypeCountsItsRuleOnlyWhileDuplexIsOn) {
    SetFieldOptionValueById(ctx_, 8, 40);  // A3 disables TOP
    struct {
        DWORD function, type;
        int state, answer;
    } cases[] = {{0, 1, kValueAllowed, 1}, {1, 1, kValueDisabled, 0}, {1, 3, kValueAllowed, 1}};
    for (const auto& c : cases) {
        Set(58, c.function);
        EXPECT_EQ(State(94, c.type), c.state) << c.function << "/" << c.type;
        EXPECT_EQ(IsFieldValueAllowed(94, c.type, ctx_), c.answer) << c.function << "/" << c.type;
    }
}

TEST_F(ValueCheckTest, UserColourProfilesAndColourMode255AreAlwaysAllowed) {
    Set(7, 1);  // portrait disables matching modes 32 and 205 of the text object
    struct {
        WORD id;
        DWORD value;
        int answer;
    } cases[] = {{984, 205, 1}, {984, 32, 0}, {984, 216, 0}, {984, 0, 1},
                 {987, 1, 1},   {987, 7, 0},  {987, 255, 0},  // only the overall colour mode keeps 255
                 {133, 205, 2}, {134, 255, 2}};               // the overall settings are not linked
    for (const auto& c : cases) EXPECT_EQ(IsFieldValueAllowed(c.id, c.value, ctx_), c.answer) << c.id << "=" << c.value;
    EXPECT_EQ(State(984, 32), kValueDisabled);
    // Checked against a colour-mode item, the overall colour mode keeps 255 and 128
    // is refused as for any setting.
    const ModelOffset item = GetItemNode(987, ctx_);
    ASSERT_NE(item, 0u);
    FieldDescriptor* colorMode = FindFieldDescriptor(ctx_, 134);
    EXPECT_EQ(CheckValueAgainstItem(colorMode, 134, 255, ctx_, item), kValueAllowed);
    EXPECT_EQ(CheckValueAgainstItem(colorMode, 134, 128, ctx_, item), kValueRefused);
}

DWORD TestNupKinds(DWORD type) {
    return type == 1 ? 1 : type == 3 ? 2 : type == 33 ? 3 : 0;
}

TEST_F(ValueCheckTest, NupCheckMovesTheKindAndType) {
    QvexUseNupKinds(TestNupKinds);
    // Types that do not turn the page keep the portrait half of the N-up value map.
    Set(56, 1);
    Set(7, 1);
    Set(91, 2);
    Set(92, 33);
    // A two-up type while four-up is the kind: the kind follows and the type falls
    // back to the first portrait type of the kind.
    EXPECT_EQ(State(92, 1), kValueAllowed);
    EXPECT_EQ(Get(91), 1u);
    EXPECT_EQ(Get(92), 1u);
    // Kind 1 and a type of another kind: only the kind changes.
    Set(92, 0);
    EXPECT_EQ(IsFieldValueAllowed(92, 33, ctx_), kAnswerAllowed);
    EXPECT_EQ(Get(91), 3u);
    EXPECT_EQ(Get(92), 0u);
    // N-up off: nothing moves.
    Set(56, 0);
    Set(91, 2);
    EXPECT_EQ(State(92, 1), kValueAllowed);
    EXPECT_EQ(Get(91), 2u);
    EXPECT_EQ(Get(92), 0u);
}

TEST_F(ValueCheckTest, EnforcingPresetAndScaleValues) {
    Set(37, 5);
    EXPECT_EQ(EnforceFieldValue(37, 125, ctx_), kAnswerAllowed);  // preset 6 is kept
    EXPECT_EQ(Get(37), 5u);
    EXPECT_EQ(EnforceFieldValue(37, 300, ctx_), kAnswerAllowed);
    EXPECT_EQ(Get(37), 0u);  // option 0: no preset number kept

    Set(89, 100);
    ctx_->working->mergeFlags = 0x40000000;
    EXPECT_EQ(EnforceFieldValue(89, 500, ctx_), kAnswerAllowed);
    EXPECT_EQ(Get(89), 400u);
    EXPECT_EQ(EnforceFieldValue(89, 10, ctx_), kAnswerAllowed);
    EXPECT_EQ(Get(89), 25u);
    // Without the flag the setting goes back to its model default instead (not
    // clamped).
    ctx_->working->mergeFlags = 0;
    EXPECT_EQ(EnforceFieldValue(89, 500, ctx_), kAnswerAllowed);
    EXPECT_EQ(Get(89), 100u);
    EXPECT_EQ(IsFieldValueInRange(89, 400, ctx_), 1);
    EXPECT_EQ(IsFieldValueInRange(89, 401, ctx_), 0);
}

TEST_F(ValueCheckTest, UnlinkedAndUnknownSettingsAndTheValidatorFallbacks) {
    EXPECT_EQ(IsFieldValueAllowed(18, 1, ctx_), kAnswerNoItem);  // TypeUnknown
    EXPECT_EQ(IsFieldValueSelectable(18, 1, ctx_), kAnswerNoItem);
    EXPECT_EQ(IsFieldValueAllowed(16, 1, ctx_), kAnswerNoItem);  // no item
    EXPECT_EQ(IsFieldValueAllowed(0, 1, ctx_), kAnswerNotLinked);
    struct {
        int (*validator)(LONG, SettingsContext*);
        LONG value;
        int valid;
    } cases[] = {
        {IsValidTTOption, 4, 1}, {IsValidTTOption, 5, 0}, {IsValidDuplex, 3, 1}, {IsValidDuplex, 0x10002, 1},
        {IsValidDuplex, 4, 0},   {IsValidPaperSize, 9, 1}, {IsValidPaperSize, 5, 0}, {IsValidOrientation, 2, 1},
        {IsValidColor, 3, 0},    {AlwaysValid, -9, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.validator(c.value, ctx_), c.valid) << c.value;
    for (DWORD code : {256u, 384u, 393u, 448u}) EXPECT_EQ(IsCustomPaperCode(code, ctx_), 1) << code;
    for (DWORD code : {383u, 394u, 1024u}) EXPECT_EQ(IsCustomPaperCode(code, ctx_), 0) << code;
    EXPECT_EQ(IsPrintQualityPreset(-4, ctx_), 1);
    EXPECT_EQ(IsPrintQualityPreset(0, ctx_), 0);
}

}  // namespace
