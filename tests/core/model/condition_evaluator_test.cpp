// The condition evaluator on hand-made programs: operators on unsigned values, the
// operands it reads (settings, text lengths, module items), and malformed programs
// that must answer 0 without reading or writing outside the program or the stack.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/model/condition_evaluator.h"
#include "core/model/model_image_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/value_types.h"
#include "tests/core/model/model_context_fixture.h"

namespace {

// Except for the last test, which calls EvalCoreJudgeHook directly, the tests write a program as
// an array of kind and operand pairs and pass it to Run, which wraps it in a minimal image, points
// the context at it and evaluates it. Operands come from settings stored in the fixture's context
// beforehand, or from a counting hook installed for module items. The hook's counter and the stack
// top in the context outlive a single Run, so tests reset them before measuring.
int gHookCalls = 0;
DWORD gHookValue = 0;

// Ignores the item id, so gHookValue is the answer for whichever item is asked.
DWORD CountingHook(SettingsContext*, WORD) {
    ++gHookCalls;
    return gHookValue;
}

class ConditionEvaluatorTest : public ModelContextTest {
protected:
    // The context must stop pointing into block_ before the base class tears it down. A null
    // realImage_ means Run was never called and nothing was replaced.
    void TearDown() override {
        if (ctx_ != nullptr && realImage_ != nullptr) ctx_->modelImage = realImage_;
        ModelContextTest::TearDown();
    }

    // Runs `program` from an image that holds only it, at the image's very end.
    DWORD Run(const std::vector<ConditionElement>& program) {
        // Saved on the first call only: by the second, modelImage already points into block_, and
        // saving that would lose the real image.
        if (realImage_ == nullptr) realImage_ = ctx_->modelImage;
        const size_t bytes = program.size() * sizeof(ConditionElement);
        block_.assign(kModelImageHeaderSize + bytes, 0);
        // The size ends exactly at the last element, so a program without an end element runs into
        // the image's end.
        const DWORD total = static_cast<DWORD>(block_.size());
        std::memcpy(block_.data() + offsetof(ModelImageHeader, totalSize), &total, 4);
        if (bytes != 0) std::memcpy(block_.data() + kModelImageHeaderSize, program.data(), bytes);
        ctx_->modelImage = reinterpret_cast<const ModelImage*>(block_.data());
        return EvaluateCondition(EncodeRuleOffset(kModelImageHeaderSize), ctx_);
    }

    // The first setting of the settings record whose value type is `type`, without a
    // value map.
    WORD FindSettingOfType(UINT type, UINT minimumSize = 0) {
        // Answers 0 when no row fits, which callers must check before using the id. Ids 746 to
        // 1538 are passed over; item 1347, which the hook answers, lies among them.
        for (int i = 0; i < ctx_->catalogue->count; ++i) {
            const FieldDescriptor& d = ctx_->catalogue->rows[i];
            if (d.id > 0 && (d.id < 746 || d.id > 1538) && GetPackedType(d.packed) == type && GetPackedSize(d.packed) >= minimumSize &&
                GetPackedArea(d.packed) != 0 && (d.side == nullptr || d.side->valueMap == nullptr))
                return static_cast<WORD>(d.id);
        }
        return 0;
    }

    const ModelImage* realImage_ = nullptr;
    std::vector<BYTE> block_;
};

using P = std::vector<ConditionElement>;
constexpr ConditionElement End{3, 10};
// Codes 1 to 9 are ==, !=, &&, ||, !, >, <, >= and <=; code 10 ends the program.
constexpr ConditionElement Op(WORD code) { return {3, code}; }
constexpr ConditionElement Lit(WORD value) { return {2, value}; }
constexpr ConditionElement Setting(WORD id) { return {1, id}; }

// Logical results are 0 or 1, so 0 || 7 gives 1, not 7. Read as a signed 16-bit number, 40000
// would be -25536 and both of its comparisons would fail.
TEST_F(ConditionEvaluatorTest, OperatorsCompareUnsignedValuesInProgramOrder) {
    Set(7, 1);  // portrait: option 2026
    struct {
        const char* what;
        P program;
        DWORD result;
    } cases[] = {
        {"setting holds the option", {Setting(7), Lit(2026), Op(1), End}, 1},
        {"setting holds another option", {Setting(7), Lit(2027), Op(1), End}, 0},
        {"not equal", {Setting(7), Lit(2027), Op(2), End}, 1},
        {"a lone operand answers its option id", {Setting(7), End}, 2026},
        {"a literal above 32767 is not negative", {Lit(40000), Lit(1), Op(6), End}, 1},
        {"less", {Lit(1), Lit(40000), Op(7), End}, 1},
        {">= and <=", {Lit(5), Lit(5), Op(8), Lit(5), Lit(5), Op(9), Op(3), End}, 1},
        {"or", {Lit(0), Lit(7), Op(4), End}, 1},
        {"not", {Lit(0), Op(5), End}, 1},
        {"unknown kinds and operator codes are skipped", {Lit(3), {9, 1}, Op(11), Op(0), End}, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.program), c.result) << c.what;
}

TEST_F(ConditionEvaluatorTest, AllOnesSettingIsGreaterThanAnyLiteral) {
    // As a signed value, all ones would be -1: not above 0xFFFF, and less than 0.
    const WORD id = FindSettingOfType(6);
    ASSERT_NE(id, 0);
    Set(id, 0xFFFFFFFF);
    EXPECT_EQ(Run({Setting(id), Lit(0xFFFF), Op(6), End}), 1u);
    EXPECT_EQ(Run({Setting(id), Lit(0), Op(7), End}), 0u);
}

TEST_F(ConditionEvaluatorTest, TextSettingCountsItsCharacters) {
    // A size of at least 16 leaves room for the five characters and their terminator, 12 bytes in
    // UTF-16.
    WORD id = FindSettingOfType(8, 16);
    if (id == 0) id = FindSettingOfType(11, 16);
    ASSERT_NE(id, 0);
    SetFieldText(ctx_, FindFieldDescriptor(ctx_, id), u"abcde");
    EXPECT_EQ(Run({Setting(id), Lit(5), Op(1), End}), 1u);
}

TEST_F(ConditionEvaluatorTest, AndEvaluatesBothSidesAndRepeatedOperandIsReadOnce) {
    QvexUseModuleConditionItems(CountingHook);
    gHookCalls = 0;
    gHookValue = 1;
    // The left side is already 0, yet the hook is still called: there is no short circuit.
    EXPECT_EQ(Run({Lit(0), Setting(1347), Op(3), End}), 0u);
    EXPECT_EQ(gHookCalls, 1);
    gHookCalls = 0;
    // Both operands get the value of one call. The count is 1 again after the reset, so the value
    // kept from the previous Run was not reused.
    EXPECT_EQ(Run({Setting(1347), Setting(1347), Op(1), End}), 1u);
    EXPECT_EQ(gHookCalls, 1);
}

TEST_F(ConditionEvaluatorTest, MalformedProgramsAnswerZeroAndKeepTheStackTop) {
    P overflow(257, Lit(1));
    overflow.push_back(End);
    // 255 ANDs reduce 256 ones to a single 1, so this program fills the stack exactly and still
    // succeeds.
    P full(256, Lit(1));
    for (int i = 0; i < 255; ++i) full.push_back(Op(3));
    full.push_back(End);
    struct {
        const char* what;
        P program;
        DWORD result;
    } cases[] = {
        {"unknown setting", {Lit(1), Setting(9999), Op(1), End}, 0},
        {"underflow", {Lit(1), Op(1), End}, 0},
        {"end on an empty stack", {End}, 0},
        {"a 257th value", overflow, 0},
        {"256 values fit", full, 1},
        {"no end element before the image ends", {Lit(1), Lit(1), Op(1)}, 0},
        {"empty program at the image end", {}, 0},
    };
    for (const auto& c : cases) {
        ctx_->working->conditions.top = 0;
        EXPECT_EQ(Run(c.program), c.result) << c.what;
        EXPECT_EQ(ctx_->working->conditions.top, 0) << c.what;
    }
    // An evaluation nested in another stacks above the outer entries and never takes
    // them as its own operands.
    ctx_->working->conditions.top = 250;
    // Seven literals above 250 entries would make 257, one more than the stack holds.
    EXPECT_EQ(Run({Lit(1), Lit(1), Lit(1), Lit(1), Lit(1), Lit(1), Lit(1), End}), 0u);
    EXPECT_EQ(ctx_->working->conditions.top, 250);
    // AND finds just one value of its own here; taking the outer entry below it as the second
    // would break the nesting.
    EXPECT_EQ(Run({Lit(1), Op(3), End}), 0u);
    EXPECT_EQ(ctx_->working->conditions.top, 250);
    ctx_->working->conditions.top = 0;
    EXPECT_EQ(EvaluateCondition(0, ctx_), 0u);
}

TEST_F(ConditionEvaluatorTest, CoreJudgeHookNeedsAllItsConditions) {
    Set(350, 0x100);
    Set(245, 0);
    Set(727, 0);
    Set(603, 1);
    Set(728, 1);
    EXPECT_EQ(EvalCoreJudgeHook(ctx_, 1507), 1u);
    EXPECT_EQ(EvalCoreJudgeHook(ctx_, 1508), 0u);
    // Only setting 727 changes between the two checks of 1507, so it alone turns the answer to 0.
    Set(727, 1);
    EXPECT_EQ(EvalCoreJudgeHook(ctx_, 1507), 0u);
}

}  // namespace
