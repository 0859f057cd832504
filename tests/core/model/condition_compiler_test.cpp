// Conditions compile to postfix programs strictly from left to right; labels and
// references between rule statements are read per parse.

#include "core/model/condition_compiler.h"

#include <gtest/gtest.h>

#include "tests/support/vocabulary_names.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/model/model_parse_tree.h"
#include "core/model/rule_labels.h"
#include "core/settings/companion_tables.h"
#include "platform/heap.h"

namespace {

using Program = std::vector<std::pair<int, int>>;

// A statement as the reader leaves it, handed to the dispatcher.
class Statements {
public:
    Statements() : buffers_(CreateStatementBuffers()) {}
    ~Statements() { FreeStatementBuffers(buffers_); }

    int Dispatch(ModelParseTree* tree, const char* keyword, const char* token, const std::string& value) {
        Fill(&buffers_->keyword, keyword);
        Fill(&buffers_->token1, token);
        Fill(&buffers_->token2, "");
        Fill(&buffers_->value, value);
        return DispatchModelStatement(tree, buffers_);
    }
    StatementBuffer* Value(const std::string& text) {
        Fill(&buffers_->value, text);
        buffers_->value.length = 0;
        return &buffers_->value;
    }

private:
    static void Fill(StatementBuffer* buffer, const std::string& text) {
        if (text.size() > buffer->capacity) {
            GlobalFree(buffer->bytes);
            buffer->bytes = static_cast<BYTE*>(GlobalAlloc(GPTR, text.size() + 1));
            buffer->capacity = static_cast<DWORD>(text.size());
        }
        std::memcpy(buffer->bytes, text.c_str(), text.size() + 1);
        buffer->length = static_cast<DWORD>(text.size());
    }
    ModelStatementBuffers* buffers_;
};

Program Elements(const ConditionElement* program, DWORD size) {
    Program elements;
    for (DWORD i = 0; i < size / sizeof(ConditionElement); ++i) elements.emplace_back(program[i].kind, program[i].operand);
    return elements;
}

class ConditionCompiler : public ::testing::Test {
protected:
    void SetUp() override { tree_ = CreateModelParseTree(); }
    void TearDown() override { FreeModelParseTree(tree_); }

    // The validated program of `text`, or an empty one when it does not compile or
    // does not validate.
    Program Compile(const std::string& text) {
        DWORD size = 0;
        ConditionElement* program = CompileCondition(tree_, statements_.Value(text), &size);
        Program elements;
        if (program != nullptr && ValidateConditionProgram(program, size)) elements = Elements(program, size);
        return elements;  // the program stays in the tree's arena
    }
    int JudgeCount() {
        int count = 0;
        for (JudgeNode* judge = tree_->ruleLists[kRuleJudge]; judge != nullptr; judge = judge->next) ++count;
        return count;
    }

    ModelParseTree* tree_ = nullptr;
    Statements statements_;
};

constexpr int L = kConditionLiteral, S = kConditionSetting, O = kConditionOperator;

TEST_F(ConditionCompiler, ExpressionsBecomePostfixFromLeftToRight) {
    WORD color = OptionOf("COLOR");
    const Program orThenAnd = {{L, 1}, {L, 2}, {O, 4}, {L, 3}, {O, 3}, {O, 10}};
    struct {
        const char* text;
        Program program;  // empty: rejected
    } cases[] = {
        {"1||2&&3", orThenAnd},
        {"(1 || 2) && 3", orThenAnd},
        {"1 || (2 && 3)", {{L, 1}, {L, 2}, {L, 3}, {O, 3}, {O, 4}, {O, 10}}},
        {"!1", {{L, 1}, {O, 5}, {O, 10}}},
        {"!(1 || 2)", {{L, 1}, {L, 2}, {O, 4}, {O, 5}, {O, 10}}},
        {"1&&!2", {}},
        {"1 && !2", {}},
        {"1&&(!2)", {{L, 1}, {L, 2}, {O, 5}, {O, 3}, {O, 10}}},
        {"QPD_Color == COLOR", {{S, 15}, {L, color}, {O, 1}, {O, 10}}},
        {"1 >= 2 <= 3 > 4 < 5 != 6", {{L, 1}, {L, 2}, {O, 8}, {L, 3}, {O, 9}, {L, 4}, {O, 6}, {L, 5}, {O, 7}, {L, 6}, {O, 2}, {O, 10}}},
        {"65536", {{L, 0}, {O, 10}}},
        {"65537", {{L, 1}, {O, 10}}},
        {"1 = 2", {}},
        {"1 2", {}},
        {"1 &&", {}},
        {"(1 == 2", {}},
        {"1 == 2)", {}},
        {"NoSuchName == 1", {}},
        {"12A == 1", {}},
        {"", {}},
        {"1 == 2 } 3", {{L, 1}, {L, 2}, {O, 1}, {O, 10}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Compile(c.text), c.program) << c.text;
}

TEST_F(ConditionCompiler, TokensEndWhereTheClassTableSays) {
    // A name run is looked for sixteen bytes at a time, and a byte at a time near the
    // end of the buffer's block: both end it where the class table does, read it in
    // place with the same kind and bytes as the copied token, and stop at the same
    // position.
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const bool keyword = (kModelCharClassTable[b] & CC_KEYWORD) != 0;
        for (size_t at : {1u, 14u, 15u, 16u, 17u, 31u, 32u, 40u}) {
            for (size_t blanks : {1u, 2000u}) {  // the second outgrows the block: its end comes near
                const std::string head(at, 'K');
                const std::string text = std::string(blanks, ' ') + head + byte + "z";
                StatementBuffer* value = statements_.Value(text);
                const ConditionToken token = NextConditionToken(value);
                const std::string expected = keyword ? head + byte + "z" : head;
                EXPECT_EQ(std::string(token.text, token.length), expected) << b << " at " << at;
                EXPECT_EQ(token.kind, kTokenName) << b << " at " << at;
                EXPECT_EQ(value->length, blanks + expected.size()) << b << " at " << at;

                value = statements_.Value(text);
                char copy[kConditionTokenSize];
                DWORD length = 0;
                EXPECT_EQ(ScanConditionToken(value, copy, &length), kTokenName);
                EXPECT_EQ(std::string(copy), expected) << b << " at " << at;
                EXPECT_EQ(length, expected.size());
            }
        }
    }
    // Kinds, the cut of a long name and the end of the text, which leaves the
    // position on its zero.
    struct {
        const char* text;
        int kind;
        size_t length;
        size_t position;
    } cases[] = {
        {"  1200 ", kTokenNumber, 4, 6}, {"12A", kTokenName, 3, 3},   {"&&!x", kTokenOperator, 3, 3},
        {"(a", kTokenBracket, 1, 1},     {"}", kTokenBracket, 1, 1},  {"\"x", kTokenOther, 1, 1},
        {" \r\n ", kTokenOther, 0, 4},   {"", kTokenOther, 0, 0},
    };
    for (const auto& c : cases) {
        StatementBuffer* value = statements_.Value(c.text);
        const ConditionToken token = NextConditionToken(value);
        EXPECT_EQ(token.kind, c.kind) << c.text;
        EXPECT_EQ(token.length, c.length) << c.text;
        EXPECT_EQ(value->length, c.position) << c.text;
    }
    const std::string longName(300, 'N');
    StatementBuffer* value = statements_.Value(longName + " x");
    const ConditionToken token = NextConditionToken(value);
    EXPECT_EQ(token.length, kConditionTokenSize - 1);
    EXPECT_EQ(value->length, longName.size());
}

TEST_F(ConditionCompiler, RuleFieldsAreReadWhereTheyStand) {
    // Fields glued to the braces around them, and one longer than a token holds,
    // which is cut as a copied token was: only a field's own bytes name a label.
    const std::string longName(kConditionTokenSize - 1, 'L');
    ASSERT_EQ(statements_.Dispatch(tree_, "Judge", ("1=" + longName).c_str(), "1 == 1"), STATEMENT_OK);
    ASSERT_EQ(statements_.Dispatch(tree_, "Judge", "2=Short", "1 == 1"), STATEMENT_OK);
    ASSERT_EQ(statements_.Dispatch(tree_, "Action", "3=Set", "{QPD_Color COLOR}"), STATEMENT_OK);
    ASSERT_EQ(statements_.Dispatch(tree_, "Transact", "4", "{{Short Set}{" + longName + "MORE Action3}{Shorter NULL}}"),
              STATEMENT_OK);
    const RuleGroupNode* group = tree_->ruleLists[kRuleTransact];
    ASSERT_NE(group, nullptr);
    std::vector<std::pair<DWORD, DWORD>> steps;
    for (auto* step = RefPointer<TransactRule>(group->first); step != nullptr;
         step = RefPointer<TransactRule>(step->next)) {
        steps.emplace_back(static_cast<DWORD>(step->condition), static_cast<DWORD>(step->action));
    }
    EXPECT_EQ(steps, (std::vector<std::pair<DWORD, DWORD>>{{2, 3}, {1, 0x30003}, {0, 0}}));
    EXPECT_EQ(tree_->unresolvedReferences, 1u);  // Shorter
    const ActionEntry* action = RefPointer<ActionEntry>(tree_->ruleLists[kRuleAction]->first);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->target, 15);
    EXPECT_EQ(action->value, OptionOf("COLOR"));
}

TEST_F(ConditionCompiler, StackHoldsAtMost127Values) {
    auto nested = [](int values) {
        std::string text;
        for (int i = 1; i < values; ++i) text += "1 == (";
        text += "1";
        text += std::string(values - 1, ')');
        return text;
    };
    Program deepest = Compile(nested(127));
    ASSERT_EQ(deepest.size(), 127u + 126u + 1u);
    EXPECT_EQ(deepest[126], std::make_pair(L, 1));
    EXPECT_EQ(deepest[127], std::make_pair(O, 1));
    EXPECT_TRUE(Compile(nested(128)).empty());
    // Nesting costs no stack of the compiler: a very deep text is simply rejected.
    EXPECT_TRUE(Compile(std::string(200000, '(') + "1").empty());
}

TEST_F(ConditionCompiler, JudgesReferToEarlierJudgesOnly) {
    EXPECT_EQ(statements_.Dispatch(tree_, "Judge", "1=IsColor", "QPD_Color == COLOR"), STATEMENT_OK);
    EXPECT_EQ(statements_.Dispatch(tree_, "Judge", "2", "Later || 1"), STATEMENT_SYNTAX_ERROR);
    EXPECT_EQ(statements_.Dispatch(tree_, "Judge", "3=Later", "1 == 1"), STATEMENT_OK);
    EXPECT_EQ(statements_.Dispatch(tree_, "Judge", "4", "IsColor && Later"), STATEMENT_OK);
    EXPECT_EQ(statements_.Dispatch(tree_, "Judge", "0=Zero", "1 == 1"), STATEMENT_SYNTAX_ERROR);
    EXPECT_EQ(statements_.Dispatch(tree_, "Judge", "5", "Zero"), STATEMENT_SYNTAX_ERROR);
    ASSERT_EQ(JudgeCount(), 3);

    JudgeNode* fourth = tree_->ruleLists[kRuleJudge]->next->next;
    EXPECT_EQ(fourth->label, 4);
    Program inlined = {{S, 15}, {L, OptionOf("COLOR")}, {O, 1}, {L, 1}, {L, 1}, {O, 1}, {O, 3}, {O, 10}};
    EXPECT_EQ(Elements(RefPointer<ConditionElement>(fourth->first), static_cast<DWORD>(fourth->programSize)), inlined);
}

TEST_F(ConditionCompiler, ChainedReferencesStopAtTheProgramLimit) {
    // Each Judge names the one before it twice, so its program doubles.
    ASSERT_EQ(statements_.Dispatch(tree_, "Judge", "1=J1", "1 == 1"), STATEMENT_OK);
    for (int n = 2; n <= 20; ++n) {
        std::string label = std::to_string(n) + "=J" + std::to_string(n);
        std::string previous = "J" + std::to_string(n - 1);
        statements_.Dispatch(tree_, "Judge", label.c_str(), previous + " || " + previous);
    }
    EXPECT_EQ(JudgeCount(), 13);
    JudgeNode* last = tree_->ruleLists[kRuleJudge];
    while (last->next != nullptr) last = last->next;
    EXPECT_EQ(last->label, 13);
    EXPECT_EQ(static_cast<DWORD>(last->programSize), kConditionProgramLimit);
}

TEST_F(ConditionCompiler, LabelListsBelongToTheirParse) {
    ModelParseTree* other = CreateModelParseTree();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(statements_.Dispatch(tree_, "Judge", "1=OnlyHere", "1 == 1"), STATEMENT_OK);
    EXPECT_EQ(statements_.Dispatch(other, "Judge", "1", "OnlyHere"), STATEMENT_SYNTAX_ERROR);
    EXPECT_EQ(LookupLabel(other, "OnlyHere", kRuleJudge), 0);
    EXPECT_EQ(LookupLabel(tree_, "OnlyHere", kRuleJudge), 1);
    FreeModelParseTree(other);
}

TEST_F(ConditionCompiler, NamesFindTheirFirstLabelAmongMany) {
    // A dropped Judge keeps its name, a repeated name answers its first label, and
    // a repeated number its first Judge; hundreds of distinct names each find their own.
    ASSERT_EQ(statements_.Dispatch(tree_, "Judge", "1=Same", "1 &&"), STATEMENT_SYNTAX_ERROR);
    ASSERT_EQ(statements_.Dispatch(tree_, "Judge", "2=Same", "1 == 1"), STATEMENT_OK);
    ASSERT_EQ(statements_.Dispatch(tree_, "Judge", "3=Twice", "QPD_Color == COLOR"), STATEMENT_OK);
    ASSERT_EQ(statements_.Dispatch(tree_, "Judge", "3=Again", "1 == 1"), STATEMENT_OK);
    for (int n = 10; n < 400; ++n) {
        const std::string label = std::to_string(n) + "=Name" + std::to_string(n);
        ASSERT_EQ(statements_.Dispatch(tree_, "Judge", label.c_str(), "1 == " + std::to_string(n)), STATEMENT_OK);
    }
    EXPECT_EQ(statements_.Dispatch(tree_, "Judge", "500", "Same"), STATEMENT_SYNTAX_ERROR);
    EXPECT_EQ(LookupLabel(tree_, "Same", kRuleJudge), 1);
    EXPECT_EQ(LookupLabel(tree_, "Same", kRuleItem), 0);
    EXPECT_EQ(LookupLabel(tree_, "Missing", kRuleJudge), 0);
    // Both names of number 3 find the first Judge 3, the colour test.
    for (const char* name : {"Twice", "Again"}) {
        const JudgeNode* judge = FindJudgeByLabel(tree_, name);
        ASSERT_NE(judge, nullptr) << name;
        EXPECT_EQ(Elements(RefPointer<ConditionElement>(judge->first), static_cast<DWORD>(judge->programSize)),
                  (Program{{S, 15}, {L, OptionOf("COLOR")}, {O, 1}, {O, 10}}))
            << name;
    }
    for (int n = 10; n < 400; n += 37) {
        const std::string name = "Name" + std::to_string(n);
        EXPECT_EQ(LookupLabel(tree_, name.c_str(), kRuleJudge), n);
        const JudgeNode* judge = FindJudgeByLabel(tree_, name.c_str());
        ASSERT_NE(judge, nullptr) << name;
        EXPECT_EQ(judge->label, n);
    }
}

TEST(RuleLabels, LabelNumbersWrapInsteadOfOverflowing) {
    struct {
        const char* text;
        LONG number;
    } cases[] = {{"12=PaperIsA4", 12}, {"-5", -5},           {"1-2", -12},         {"Paper", 0},
                 {"7 8", 7},           {"4294967297", 1},   {"99999999999", static_cast<LONG>(1215752191u)},
                 {"J1u2dge", 12},      {"", 0}};
    for (auto c : cases) {
        EXPECT_EQ(ParseLabelNumber(c.text), c.number) << c.text;
        EXPECT_EQ(ParseLabelNumber(c.text, std::strlen(c.text)), c.number) << c.text;
    }
    EXPECT_STREQ(LabelNameOf("12=PaperIsA4"), "PaperIsA4");
    EXPECT_EQ(LabelNameOf("12"), nullptr);
    // A statement's label token read in one pass gives the same number and name.
    for (const char* text : {"12=PaperIsA4", "12", "=Name", "12=", "7 8=Late", "1-2=A=B", "Paper"}) {
        LONG number = -1;
        const char* name = nullptr;
        size_t length = 0;
        const bool named = ReadLabelToken(text, std::strlen(text), &number, &name, &length);
        EXPECT_EQ(number, ParseLabelNumber(text)) << text;
        const char* expected = LabelNameOf(text);
        EXPECT_EQ(named, expected != nullptr) << text;
        EXPECT_EQ(named ? std::string(name, length) : "", expected != nullptr ? expected : "") << text;
    }
}

TEST(RuleLabels, ReferencesReadTheirGroupFromThePrefix) {
    ModelParseTree* tree = CreateModelParseTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(AddLabel(tree, kRuleJudge, "IsColor", 7));
    ASSERT_TRUE(AddLabel(tree, kRuleJudge, "JudgePaper", 9));
    struct {
        const char* word;
        int group;
        DWORD reference;
    } cases[] = {
        {"Judge7", kRuleJudge, 0x10007},          {"IsColor", kRuleJudge, 7},
        {"Judge7", kRuleItem, 0},                 {"IsColor", kRuleItem, 0},
        {"NULL", kRuleJudge, 0},                  {"Unknown", kRuleJudge, 0},
        {"AlertAction3", kRuleAlertAction, 0x60003}, {"Alert3", kRuleAlert, 0x50003},
        {"AlertAction3", kRuleAlert, 0},          {"Transact2", kRuleTransact, 0x40002},
        {"Action2", kRuleAction, 0x30002},        {"Item4", kRuleItem, 0x20004},
        {"JudgePaper", kRuleJudge, 0x10000},      // a name with a group prefix is that group's number 0
    };
    for (auto c : cases) {
        EXPECT_EQ(ResolveRuleReference(tree, c.word, c.group), c.reference) << c.word;
        // Read where it stands in a value, with more bytes behind it and no zero.
        const std::string inPlace = std::string(c.word) + "}7Judge";
        EXPECT_EQ(ResolveRuleReference(tree, inPlace.c_str(), std::strlen(c.word), c.group), c.reference) << c.word;
    }
    // Only the word's own bytes count: a longer word is another name.
    EXPECT_EQ(ResolveRuleReference(tree, "NULLX", 5, kRuleJudge), 0u);
    EXPECT_STREQ(tree->unresolved, "IsColor");  // the first name left unresolved, of the Item group
    tree->unresolved[0] = 0;
    EXPECT_EQ(ResolveRuleReference(tree, "IsColorful", 7, kRuleJudge), 7u);
    EXPECT_EQ(ResolveRuleReference(tree, "IsColo", 6, kRuleJudge), 0u);
    EXPECT_STREQ(tree->unresolved, "IsColo");
    FreeModelParseTree(tree);
}

}  // namespace
