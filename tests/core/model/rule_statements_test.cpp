// A model description's conditions, rule groups and command groups come out of a
// parse as the image builder needs them: programs, groups of entries with their
// references as label numbers, the Exclusive list and the five command groups.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/condition_compiler.h"
#include "core/model/model_image_access.h"
#include "core/model/model_image_builder.h"
#include "core/model/model_image_check.h"
#include "core/model/model_parse_tree.h"
#include "core/model/rule_labels.h"
#include "core/settings/companion_tables.h"
#include "platform/heap.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/vocabulary_names.h"

namespace {

// The low 16 bits of a reference field: the label number the image builder looks up.
int Label(ModelRef reference) {
    return static_cast<WORD>(reference);
}

template <typename Entry>
std::vector<Entry*> Chain(ModelRef first) {
    std::vector<Entry*> entries;
    for (auto* entry = RefPointer<Entry>(first); entry != nullptr; entry = RefPointer<Entry>(entry->next)) {
        entries.push_back(entry);
    }
    return entries;
}

std::vector<CommandEntryHead*> Commands(ModelRef first) {
    return Chain<CommandEntryHead>(first);
}

CommandGroup* Nested(const CommandEntryHead* entry) {
    EXPECT_EQ(entry->kind, kCommandNested);
    return RefPointer<CommandGroup>(reinterpret_cast<const CommandNestedEntry*>(entry)->group);
}

LONGLONG StringNumber(const CommandEntryHead* entry) {
    EXPECT_EQ(entry->kind, kCommandStringType);
    return static_cast<LONGLONG>(reinterpret_cast<const CommandStringTypeEntry*>(entry)->length);
}

const CommandGroupTypeEntry* GroupType(const CommandEntryHead* entry) {
    EXPECT_EQ(entry->kind, kCommandGroupType);
    return reinterpret_cast<const CommandGroupTypeEntry*>(entry);
}

class RuleStatements : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        const std::string text = ReadSourceFile("tests/fixtures/rule_statements.qpd");
        ASSERT_TRUE(WriteMachineFile(u"C:\\models\\RULES.QPD", text));
        tree_ = ParseModelDescription(u"C:\\models\\RULES.QPD");
        ASSERT_NE(tree_, nullptr);
    }
    void TearDown() override {
        FreeModelParseTree(tree_);
        MachineTest::TearDown();
    }

    std::vector<RuleGroupNode*> Groups(int group) {
        std::vector<RuleGroupNode*> nodes;
        for (RuleGroupNode* node = tree_->ruleLists[group]; node != nullptr; node = node->next) nodes.push_back(node);
        return nodes;
    }
    RuleGroupNode* Group(int group, LONG label) {
        for (RuleGroupNode* node : Groups(group)) {
            if (node->label == label) return node;
        }
        ADD_FAILURE() << "no group " << label;
        return nullptr;
    }
    CommandGroup* Slot(int slot) { return RefPointer<CommandGroup>(tree_->header->commandGroups[slot]); }

    ModelParseTree* tree_ = nullptr;
};

TEST_F(RuleStatements, JudgesKeepTheirValidPrograms) {
    std::vector<LONG> labels;
    for (RuleGroupNode* judge : Groups(kRuleJudge)) {
        labels.push_back(judge->label);
        auto* program = RefPointer<ConditionElement>(judge->first);
        EXPECT_TRUE(ValidateConditionProgram(program, static_cast<DWORD>(judge->programSize))) << judge->label;
    }
    EXPECT_EQ(labels, (std::vector<LONG>{1, 2, 3, 4, 7}));
    // ColorOnA4 holds both referenced programs in place: 3 + 3 elements, the operator
    // and the end element.
    EXPECT_EQ(Group(kRuleJudge, 3)->programSize, 8 * 4);
    // The labels died with the parse.
    EXPECT_EQ(tree_->labels[kRuleJudge], nullptr);
}

TEST_F(RuleStatements, CommandStringsKeepTheirDecodedBytes) {
    std::vector<std::string> texts;
    for (CommandStringNode* node = tree_->commandStrings; node != nullptr; node = node->next) {
        texts.push_back(std::to_string(node->number) + ":" + std::string(node->text, node->length));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{std::string("1:@PJL JOB\n\0", 12), std::string("2:@PJL EOJ\n\0", 12),
                                               std::string("3:\x1b" "E\0x\0", 7)}));
}

TEST_F(RuleStatements, ItemRulesMakeOneEntryPerFourFields) {
    std::vector<LONG> labels;
    for (RuleGroupNode* group : Groups(kRuleItem)) labels.push_back(group->label);
    EXPECT_EQ(labels, (std::vector<LONG>{1, 2, 3}));  // "Item Paper" has label 0

    // With and without inner braces, two entries each.
    for (LONG label : {1, 2}) {
        auto rules = Chain<OptionRule>(Group(kRuleItem, label)->first);
        ASSERT_EQ(rules.size(), 2u) << label;
        EXPECT_EQ(rules[0]->optionId, OptionOf("MONO"));
        EXPECT_EQ(rules[1]->optionId, OptionOf("COLOR"));
    }
    auto braced = Chain<OptionRule>(Group(kRuleItem, 1)->first);
    EXPECT_EQ(braced[0]->disableProgram, 0x10002u);  // Judge2
    EXPECT_EQ(braced[0]->restrictProgram, 0u);       // NULL
    EXPECT_EQ(braced[1]->restrictProgram, 2u);       // IsA4
    EXPECT_EQ(braced[1]->lockProgram, 0x10003u);     // Judge3
    auto bare = Chain<OptionRule>(Group(kRuleItem, 2)->first);
    EXPECT_EQ(Label(bare[0]->disableProgram), 1);  // IsColor
    EXPECT_EQ(Label(bare[0]->lockProgram), 3);     // ColorOnA4
    EXPECT_EQ(Label(bare[1]->disableProgram), 4);

    // Six fields: the second entry has only its option and disable program.
    auto shortList = Chain<OptionRule>(Group(kRuleItem, 3)->first);
    ASSERT_EQ(shortList.size(), 2u);
    EXPECT_EQ(shortList[1]->optionId, OptionOf("LETTER"));
    EXPECT_EQ(Label(shortList[1]->disableProgram), 2);
    EXPECT_EQ(shortList[1]->restrictProgram, 0u);
    EXPECT_EQ(shortList[1]->lockProgram, 0u);
}

TEST_F(RuleStatements, ActionsSetSettingsOrOpenDialogs) {
    auto actions = Chain<ActionEntry>(Group(kRuleAction, 2)->first);
    ASSERT_EQ(actions.size(), 4u);
    // Default: the option at the paper item's default position (LETTER).
    EXPECT_EQ(actions[0]->target, 8);
    EXPECT_EQ(actions[0]->kind, 0);
    EXPECT_EQ(actions[0]->value, OptionOf("LETTER"));
    EXPECT_EQ(actions[1]->target, 15);
    EXPECT_EQ(actions[1]->value, 25);
    const DialogPage* basic = FindDialogPageByName(nullptr, "QPD_IDD_BASIC");
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(actions[2]->target, static_cast<WORD>(basic->dialogId));
    EXPECT_EQ(actions[2]->kind, 1);
    EXPECT_EQ(actions[2]->value, 0);
    EXPECT_EQ(actions[3]->target, 0);  // an unknown setting
    EXPECT_EQ(actions[3]->value, OptionOf("COLOR"));
    EXPECT_EQ(Chain<ActionEntry>(Group(kRuleAction, 1)->first)[0]->value, OptionOf("MONO"));
}

TEST_F(RuleStatements, TransactReferencesByNumberOrEarlierName) {
    auto steps = Chain<TransactRule>(Group(kRuleTransact, 1)->first);
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0]->condition, 1u);       // IsColor
    EXPECT_EQ(steps[0]->action, 1u);          // SetMono
    EXPECT_EQ(steps[1]->condition, 0u);       // NULL: always
    EXPECT_EQ(steps[1]->action, 0x30002u);    // Action2
    EXPECT_EQ(Label(steps[2]->condition), Label(steps[0]->condition));  // Judge1 and IsColor alike
    EXPECT_EQ(steps[2]->action, 0u);          // LateAction is named after this statement
    EXPECT_EQ(Label(steps[3]->condition), 0); // JudgePaper reads as Judge number 0
    EXPECT_EQ(steps[4]->condition, 0u);       // ItemPaper reads as an Item reference
}

TEST_F(RuleStatements, AlertsAndTheirAnswers) {
    auto answers = Chain<AlertActionRule>(Group(kRuleAlertAction, 1)->first);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]->answerKey, KeyOf("QPD_IDC_ADVANCED_BUTTON_DEFAULT"));
    EXPECT_EQ(answers[0]->transact, 1u);  // ToMono
    EXPECT_EQ(answers[0]->dialogId, static_cast<WORD>(FindDialogPageByName(nullptr, "QPD_IDD_BASIC")->dialogId));
    EXPECT_EQ(answers[0]->controlId,
              static_cast<WORD>(FindControlBySymbolName(nullptr, nullptr, "QPD_IDC_ADVANCED_BUTTON_DEFAULT")->controlId));

    ASSERT_EQ(Groups(kRuleAlert).size(), 1u);  // Alert 2 never closes its list
    auto alerts = Chain<AlertRule>(Group(kRuleAlert, 1)->first);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->condition, 1u);
    EXPECT_EQ(alerts[0]->messageKey, FindMessageDefByName(nullptr, "QPD_AuthenticationPasswordNullMessage")->symbolKey);
    EXPECT_EQ(alerts[0]->iconStyle, 0x10);
    EXPECT_EQ(alerts[0]->buttonStyle, 4);
    EXPECT_EQ(alerts[0]->timing, 2);
    EXPECT_EQ(alerts[0]->alertAction, 1u);
    EXPECT_EQ(alerts[1]->messageKey, 0);
    EXPECT_EQ(alerts[1]->iconStyle, -1);
    EXPECT_EQ(alerts[1]->buttonStyle, -1);
    EXPECT_EQ(alerts[1]->timing, -1);
    EXPECT_EQ(alerts[1]->alertAction, 0x60001u);
}

TEST_F(RuleStatements, ExclusiveStatementsFormOneList) {
    auto records = Chain<ItemConstraintRecord>(PointerRef(tree_->exclusiveList));  // chained by address
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->symbolKey, KeyOf("QPD_Color"));
    EXPECT_EQ(records[0]->disableProgram, 0x10001u);
    EXPECT_EQ(records[0]->optionRules, 1u);  // ColorRules
    EXPECT_EQ(records[0]->alerts, 0x50001u);
    EXPECT_EQ(records[0]->transact, 1u);
    EXPECT_EQ(records[0]->lockProgram, 0x10002u);
    EXPECT_EQ(records[1]->symbolKey, KeyOf("QPD_PaperSize"));
    EXPECT_EQ(records[1]->optionRules, 0x20002u);
    EXPECT_EQ(records[1]->secondTransact, 0x40001u);
    EXPECT_EQ(records[1]->lockProgram, 2u);
    EXPECT_EQ(tree_->lastExclusive, records[1]);
}

TEST_F(RuleStatements, JobStartCommandsWithConditionalBranches) {
    CommandGroup* group = Slot(kCommandJobStart);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->condition, 0u);
    EXPECT_EQ(group->elseList, 0u);
    auto entries = Commands(group->thenList);
    ASSERT_EQ(entries.size(), 5u);  // the unknown item and string 0 make no entry
    EXPECT_EQ(StringNumber(entries[0]), 1);
    EXPECT_EQ(GroupType(entries[1])->symbolKey, KeyOf("QPD_Color"));  // "Type :" reads as "Type:"
    EXPECT_EQ(GroupType(entries[1])->number, 0);
    EXPECT_EQ(GroupType(entries[2])->symbolKey, KeyOf("QPD_PaperSize"));
    EXPECT_EQ(GroupType(entries[2])->number, 3);

    CommandGroup* ifColor = Nested(entries[3]);
    EXPECT_EQ(ifColor->condition, 1u);  // IsColor
    auto then = Commands(ifColor->thenList);
    ASSERT_EQ(then.size(), 1u);
    EXPECT_EQ(StringNumber(then[0]), 3);
    // ElseIf with its own Else: one nested entry in the else-list.
    auto orElse = Commands(ifColor->elseList);
    ASSERT_EQ(orElse.size(), 1u);
    CommandGroup* elseIf = Nested(orElse[0]);
    EXPECT_EQ(elseIf->condition, 0x10002u);
    ASSERT_EQ(Commands(elseIf->thenList).size(), 1u);
    EXPECT_EQ(Commands(elseIf->thenList)[0]->kind, kCommandFontType);
    ASSERT_EQ(Commands(elseIf->elseList).size(), 1u);
    EXPECT_EQ(GroupType(Commands(elseIf->elseList)[0])->symbolKey, KeyOf("QPD_Color"));

    // "Command :" with NULL: emitted always.
    CommandGroup* always = Nested(entries[4]);
    EXPECT_EQ(always->condition, 0u);
    EXPECT_EQ(StringNumber(Commands(always->thenList)[0]), 2);
}

TEST_F(RuleStatements, OtherInsertionPoints) {
    EXPECT_EQ(Slot(kCommandPageStart), nullptr);  // only an Else part
    EXPECT_EQ(Slot(kCommandDocReset), nullptr);
    // A later group replaces an earlier one of the same point.
    ASSERT_NE(Slot(kCommandJobEnd), nullptr);
    EXPECT_EQ(StringNumber(Commands(Slot(kCommandJobEnd)->thenList)[0]), 2);
    // A brace that closes a list right behind a word still closes that list.
    ASSERT_NE(Slot(kCommandPageEnd), nullptr);
    auto entries = Commands(Slot(kCommandPageEnd)->thenList);
    ASSERT_EQ(entries.size(), 2u);
    auto inner = Commands(Nested(entries[0])->thenList);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]->kind, kCommandFontType);
    EXPECT_EQ(StringNumber(entries[1]), 2);
}

// An item holds one rule per option (the lookup takes the first): a group naming an
// option twice is refused whole, with the option in its finding, so that the
// description check reports what would otherwise be lost without a word.
TEST_F(RuleStatements, AnItemGroupNamingAnOptionTwiceIsRefused) {
    const std::string text =
        "*Judge 1=IsA4: QPD_PaperSize == A4\n"
        "*Judge 2=IsA3: QPD_PaperSize == A3\n"
        "*Item 5=Twice: { {MONO IsA4 NULL NULL} {COLOR IsA4 NULL NULL} {MONO IsA3 NULL NULL} }\n"
        "*Item 6=Once: { {MONO IsA4 NULL NULL} {COLOR IsA3 NULL NULL} }\n";
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\TWICE.QPD", text));
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\TWICE.QPD");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->droppedStatements, 1u);
    EXPECT_EQ(tree->firstDroppedLine, 3u);
    ASSERT_EQ(tree->findings.count[kFindingDroppedStatement], 1u);
    const std::string finding = tree->findings.first[kFindingDroppedStatement][0];
    EXPECT_NE(finding.find("option " + std::to_string(OptionOf("MONO")) + " has a second rule"), std::string::npos)
        << finding;
    std::vector<LONG> labels;
    for (RuleGroupNode* node = tree->ruleLists[kRuleItem]; node != nullptr; node = node->next) labels.push_back(node->label);
    EXPECT_EQ(labels, (std::vector<LONG>{6}));
    FreeModelParseTree(tree);
}

// Every Command opens a list inside the one that holds it: a group nested deeper
// than the reader takes is refused whole, and the earlier group of its point stays.
TEST_F(RuleStatements, CommandNestingHasABound) {
    auto nested = [](int commands) {
        std::string text = "*CommandGroup: DocReset { ";
        for (int i = 0; i < commands; ++i) text += "Command: NULL { ";
        text += "Type: FontType ";
        for (int i = 0; i < commands; ++i) text += "} ";
        return text + "}\n";
    };
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\DEEP.QPD", nested(255) + nested(300)));
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\DEEP.QPD");
    ASSERT_NE(tree, nullptr);
    int depth = 0;
    auto* group = RefPointer<CommandGroup>(tree->header->commandGroups[kCommandDocReset]);
    while (group != nullptr) {
        auto* entry = RefPointer<CommandEntryHead>(group->thenList);
        ASSERT_NE(entry, nullptr);
        if (entry->kind != kCommandNested) break;
        group = Nested(entry);
        ++depth;
    }
    EXPECT_EQ(depth, 255);
    FreeModelParseTree(tree);
}

// The branches of an ElseIf chain continue the list they follow: a chain of any
// length is one level, read whole, while Commands nested inside a branch still count.
TEST_F(RuleStatements, AnElseIfChainIsOneLevel) {
    auto chain = [](int branches, int nestedInLast) {
        std::string text = "*CommandGroup: DocReset { Command: IsColor { Type: StringType 1 } ";
        for (int i = 0; i < branches; ++i) {
            text += "ElseIf: IsA4 { ";
            if (i + 1 == branches)
                for (int n = 0; n < nestedInLast; ++n) text += "Command: NULL { ";
            text += "Type: FontType ";
            if (i + 1 == branches)
                for (int n = 0; n < nestedInLast; ++n) text += "} ";
            text += "} ";
        }
        return text + "Else { Type: StringType 2 } }\n";
    };
    const std::string judges = "*Judge 1=IsColor: QPD_Color == COLOR\n*Judge 2=IsA4: QPD_PaperSize == A4\n";
    for (int branches : {1, 257, 2000}) {
        ASSERT_TRUE(WriteMachineFile(u"C:\\models\\CHAIN.QPD", judges + chain(branches, 0)));
        ModelParseTree* tree = ParseModelDescription(u"C:\\models\\CHAIN.QPD");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->droppedStatements, 0u) << branches;
        int found = 0;
        auto* slot = RefPointer<CommandGroup>(tree->header->commandGroups[kCommandDocReset]);
        auto* group = slot != nullptr && slot->thenList != 0 ? Nested(Commands(slot->thenList)[0]) : nullptr;
        EXPECT_EQ(group != nullptr ? group->condition : 0u, 1u) << branches;
        for (; group != nullptr; ++found) {
            auto branch = Commands(group->elseList);
            if (branch.size() != 1u || branch[0]->kind != kCommandNested) {
                EXPECT_EQ(branch.size() == 1u ? StringNumber(branch[0]) : 0, 2) << "the Else of the last branch";
                break;
            }
            group = Nested(branch[0]);
            EXPECT_EQ(group->condition, 2u);
        }
        EXPECT_EQ(found, branches);
        FreeModelParseTree(tree);
    }
    // The compiled image carries the long chain, and its check walks it at one depth.
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\CHAIN.QPD", "*FileVersion: \"7.99\"\n" + judges + chain(2000, 0)));
    ModelParseTree* compiled = ParseModelDescription(u"C:\\models\\CHAIN.QPD");
    ASSERT_NE(compiled, nullptr);
    const ULONGLONG size = ComputeModelImageSize(compiled);
    ModelImage* image = CompileModelImage(compiled);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->header.totalSize, size);
    EXPECT_TRUE(CheckModelImage(ImageBytes(image), image->header.totalSize));
    GlobalFree(image);

    // Nesting inside a branch counts from the chain's level: 254 more levels fit
    // (the group and the Command holding the chain are two), one more drops the group
    // and is reported as a dropped statement.
    for (int nested : {254, 255}) {
        ASSERT_TRUE(WriteMachineFile(u"C:\\models\\CHAIN.QPD", judges + chain(300, nested)));
        ModelParseTree* tree = ParseModelDescription(u"C:\\models\\CHAIN.QPD");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->droppedStatements, nested == 254 ? 0u : 1u) << nested;
        EXPECT_EQ(tree->header->commandGroups[kCommandDocReset] != 0, nested == 254) << nested;
        FreeModelParseTree(tree);
    }
}

// A branch with nothing in either part is dropped from the else part that holds it,
// which can leave the branch before it with nothing: the branches with empty
// then-lists at the end of a chain without an Else all go, and none before a branch
// that has commands, nor any when the chain ends in an Else with commands.
TEST_F(RuleStatements, EmptyBranchesAtTheEndOfAnElseIfChainAreDropped) {
    struct Case {
        const char* branches;  // per ElseIf: F with a command, . empty
        const char* orElse;
        size_t kept;
    };
    const Case cases[] = {
        {".", "", 0},       {"F", "", 1},          {"F.", "", 1},
        {"..", "", 0},      {".F", "", 2},         {".F..", "", 2},
        {"F.F.", "", 3},    {"..", "Else { }", 0}, {"..", "Else { Type: StringType 2 }", 2},
        {"F.", "Else { Type: FontType }", 2},
    };
    const std::string judges = "*Judge 1=IsColor: QPD_Color == COLOR\n*Judge 2=IsA4: QPD_PaperSize == A4\n";
    for (const Case& c : cases) {
        std::string text = judges + "*CommandGroup: DocReset { Command: IsColor { Type: StringType 1 } ";
        for (const char* b = c.branches; *b != 0; ++b) text += *b == 'F' ? "ElseIf: IsA4 { Type: FontType } " : "ElseIf: IsA4 { } ";
        text += std::string(c.orElse) + " }\n";
        ASSERT_TRUE(WriteMachineFile(u"C:\\models\\EMPTY.QPD", text));
        ModelParseTree* tree = ParseModelDescription(u"C:\\models\\EMPTY.QPD");
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->droppedStatements, 0u) << c.branches << c.orElse;
        auto* slot = RefPointer<CommandGroup>(tree->header->commandGroups[kCommandDocReset]);
        ASSERT_NE(slot, nullptr);
        CommandGroup* group = Nested(Commands(slot->thenList)[0]);
        std::string found;
        for (;;) {
            auto branch = Commands(group->elseList);
            if (branch.size() != 1u || branch[0]->kind != kCommandNested || Nested(branch[0])->condition != 2u) break;
            group = Nested(branch[0]);
            found += group->thenList != 0 ? 'F' : '.';
        }
        EXPECT_EQ(found, std::string(c.branches).substr(0, c.kept)) << c.branches << c.orElse;
        EXPECT_EQ(group->elseList != 0, std::strchr(c.orElse, ':') != nullptr) << c.branches << c.orElse;
        FreeModelParseTree(tree);
    }
}

}  // namespace

// A NULL field is stepped over without reading it as a token, whatever byte ends
// it; a word that begins with NULL is read whole and, as NULL with a label number
// behind it, refers to nothing even where a label of that name exists.
TEST_F(MachineTest, ExclusiveNullFieldsWhateverEndsThem) {
    const std::string text =
        "*OpenUI *QPD_Color: PickOne\n*DefaultQPD_Color: COLOR\n*QPD_Color: IDList{ MONO COLOR }\n"
        "*CloseUI: *QPD_Color\n"
        "*Judge 1=IsColor: QPD_Color == COLOR\n"
        "*Judge 8=NULLX: QPD_Color == MONO\n"
        "*Judge 9=NULL_9: QPD_Color == COLOR\n"
        "*Exclusive: { QPD_Color NULLX NULL NULL NULL NULL NULL NULL_9}\n"
        "*Exclusive: {QPD_Color NULL\tNULL NULL NULL NULL NULL {NULL}}\n"
        "*Exclusive: { QPD_Color NULL IsColor NULL\r\nNULL NULL NULL\n  IsColor }\n";
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\NULLS.QPD", text));
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\NULLS.QPD");
    ASSERT_NE(tree, nullptr);
    auto records = Chain<ItemConstraintRecord>(PointerRef(tree->exclusiveList));
    ASSERT_EQ(records.size(), 3u);
    const ItemConstraintRecord* named = records[0];
    EXPECT_EQ(named->symbolKey, KeyOf("QPD_Color"));
    EXPECT_EQ(named->disableProgram | named->restrictProgram | named->optionRules | named->alerts | named->transact |
                  named->secondTransact | named->lockProgram,
              0u);
    const ItemConstraintRecord* empty = records[1];
    EXPECT_EQ(empty->symbolKey, KeyOf("QPD_Color"));
    EXPECT_EQ(empty->disableProgram | empty->restrictProgram | empty->optionRules | empty->alerts | empty->transact |
                  empty->secondTransact | empty->lockProgram,
              0u);
    // Fields that go on over line ends.
    EXPECT_EQ(records[2]->symbolKey, KeyOf("QPD_Color"));
    EXPECT_EQ(records[2]->restrictProgram, 1u);
    EXPECT_EQ(records[2]->lockProgram, 1u);
    EXPECT_EQ(records[2]->disableProgram | records[2]->optionRules | records[2]->alerts | records[2]->transact, 0u);
    EXPECT_EQ(tree->unresolvedReferences, 0u);
    FreeModelParseTree(tree);
}
