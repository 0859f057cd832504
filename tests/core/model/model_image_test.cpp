// The image builder turns a parse tree into one position-independent block: rule,
// item and command sections at the exact offsets of the stored format, shared data
// and rule groups referenced once, and the check that loaded caches pass.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/model_image_access.h"
#include "core/model/model_image_builder.h"
#include "core/model/model_image_check.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "core/settings/companion_tables.h"
#include "platform/heap.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/vocabulary_names.h"

namespace {

WORD SettingOf(const char* symbol) {
    const SymbolRow* row = FindSymbolByName(symbol);
    return row != nullptr ? static_cast<WORD>(row->fieldId) : 0;
}

std::string Fixture(const char* name) {
    return ReadSourceFile(std::string("tests/fixtures/") + name);
}

class ModelImageTest : public MachineTest {
protected:
    void TearDown() override {
        GlobalFree(image_);
        MachineTest::TearDown();
    }

    // Compiles `text` as a model description; the image stays for the test.
    const ModelImage* Compile(const std::string& text) {
        EXPECT_TRUE(WriteMachineFile(u"C:\\models\\TEST.QPD", text));
        GlobalFree(image_);
        image_ = CompileModelImage(ParseModelDescription(u"C:\\models\\TEST.QPD"));
        EXPECT_NE(image_, nullptr);
        if (image_ != nullptr) {
            EXPECT_TRUE(CheckModelImage(ImageBytes(image_), image_->header.totalSize));
        }
        return image_;
    }

    template <typename T>
    T Record(DWORD offset) const {
        T record;
        EXPECT_TRUE(ReadImageRecord(image_, offset, &record)) << offset;
        return record;
    }

    std::string Text(ModelRef ref) const {
        const char* text = ImageText(image_, ref);
        return text != nullptr ? std::string(text) : std::string("(none)");
    }

    // The items of the chain, in chain order.
    std::vector<std::pair<DWORD, ItemNode>> Items() const {
        std::vector<std::pair<DWORD, ItemNode>> items;
        for (DWORD at = PlainOffset(image_->header.firstItem); at != 0 && items.size() < 1000;) {
            auto node = Record<ItemNode>(at);
            items.push_back({at, node});
            at = PlainOffset(node.next);
        }
        return items;
    }

    const ItemNode* FindItem(const std::vector<std::pair<DWORD, ItemNode>>& items, const char* symbol,
                             SHORT sharing = 0) const {
        for (const auto& [at, node] : items) {
            if (static_cast<WORD>(node.symbolKey) == KeyOf(symbol) && node.sharingKey == sharing) return &node;
        }
        ADD_FAILURE() << symbol << " " << sharing;
        return nullptr;
    }

    std::vector<WORD> OptionIds(DWORD first) const {
        std::vector<WORD> ids;
        for (DWORD at = first; at != 0 && ids.size() < 100;) {
            auto option = Record<OptionEntry>(at);
            ids.push_back(static_cast<WORD>(option.optionId));
            at = PlainOffset(option.next);
        }
        return ids;
    }

    // The program at an encoded reference as {kind, operand} pairs, end included.
    std::vector<std::pair<int, int>> Program(ModelRef ref) const {
        std::vector<std::pair<int, int>> elements;
        DWORD at = RuleOffset(ref);
        for (DWORD i = 0; at != 0 && i < 64; ++i) {
            ConditionElement element = ImageProgramElement(image_, at, i);
            elements.push_back({element.kind, element.operand});
            if (element.kind == kConditionOperator && element.operand == kOperatorEnd) break;
        }
        return elements;
    }

    ModelImage* image_ = nullptr;
};

TEST_F(ModelImageTest, ItemSectionKeepsEveryKindOfItemWithSharedDataReferencedOnce) {
    const ModelImage* image = Compile(Fixture("item_statements.qpd"));
    ASSERT_NE(image, nullptr);
    const ModelImageHeader& h = image->header;
    EXPECT_EQ(std::u16string(ImageWideText(image, h.uiResDllName)), u"QVEXUIUS.DLL");
    EXPECT_EQ(std::u16string(ImageWideText(image, h.excDepDllName)), u"QVEXEXC.DLL");
    ASSERT_EQ(h.deviceFontCount, 2u);
    auto times = Record<FontListRow>(PlainOffset(Record<ModelRef>(PlainOffset(h.deviceFonts) + 8)));
    EXPECT_EQ(Text(times.name), "Times");
    EXPECT_EQ(times.fontId, 2u);
    EXPECT_EQ(h.firstConstraint, 0u);

    // Sharing items stand first, in reverse order of their appearance.
    auto items = Items();
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0].second.symbolKey, KeyOf("QPD_Orientation"));
    EXPECT_EQ(items[0].second.sharingKey, 2);
    EXPECT_EQ(items[1].second.symbolKey, KeyOf("QPD_OutPaperSize"));
    EXPECT_EQ(items[2].second.symbolKey, KeyOf("QPD_Orientation"));
    EXPECT_EQ(items[3].second.symbolKey, KeyOf("QPD_PaperSize"));

    // A variant and an Identity item refer to their base item's data.
    const ItemNode* orientation = FindItem(items, "QPD_Orientation");
    const ItemNode* variant = FindItem(items, "QPD_Orientation", 2);
    const ItemNode* paper = FindItem(items, "QPD_PaperSize");
    const ItemNode* identity = FindItem(items, "QPD_OutPaperSize", static_cast<SHORT>(KeyOf("QPD_PaperSize")));
    ASSERT_TRUE(orientation && variant && paper && identity);
    EXPECT_NE(orientation->data, 0u);
    EXPECT_EQ(variant->data, orientation->data);
    EXPECT_EQ(variant->defaultIndex, orientation->defaultIndex);
    EXPECT_EQ(identity->data, paper->data);
    EXPECT_EQ(identity->uiType, kUiIdentity | kUiPickPage);
    // The index names base items.
    EXPECT_EQ(FindImageItem(image, SettingOf("QPD_Orientation")), items[2].first);
    EXPECT_EQ(OptionIds(PlainOffset(orientation->data)),
              (std::vector<WORD>{OptionOf("PORTRAIT"), OptionOf("LANDSCAPE")}));
    EXPECT_EQ(Text(Record<OptionEntry>(PlainOffset(orientation->data)).command), "@PJL SET ORIENTATION=PORTRAIT");

    // Paper options with their sizes and printable areas.
    auto a4 = Record<PaperOptionEntry>(PlainOffset(paper->data));
    EXPECT_EQ(a4.head.optionId, OptionOf("A4"));
    EXPECT_EQ(Text(a4.head.command), "A\"BAB");
    EXPECT_EQ(a4.paperWidth, 2100);
    EXPECT_EQ(a4.paperLength, 2970);
    auto portrait = Record<PageValueEntry>(PlainOffset(a4.pageValues));
    auto landscape = Record<PageValueEntry>(PlainOffset(portrait.next));
    EXPECT_EQ(portrait.orientation, OptionOf("PORTRAIT"));
    EXPECT_EQ(portrait.printableLength, 2870);
    EXPECT_EQ(landscape.furtherKey, static_cast<SHORT>(KeyOf("QPD_Color")));
    EXPECT_EQ(landscape.left, 60);
    EXPECT_EQ(landscape.next, 0u);

    // Slot papers, Boolean texts, numeric and string values, font names.
    auto tray1 = Record<SlotOptionEntry>(PlainOffset(FindItem(items, "QPD_DefaultSource")->data));
    ASSERT_EQ(tray1.paperCount, 2);
    EXPECT_EQ(Record<WORD>(PlainOffset(tray1.papers) + 2), OptionOf("LETTER"));
    EXPECT_EQ(Record<SlotOptionEntry>(PlainOffset(tray1.head.next)).paperCount, 0);
    auto collate = Record<BooleanItemValue>(PlainOffset(FindItem(items, "QPD_Collate")->data));
    EXPECT_EQ(collate.defaultValue, 1);
    EXPECT_EQ(Text(collate.falseCommand), "collate off");
    const ItemNode* scale = FindItem(items, "QPD_Scale");
    auto numeric = Record<NumericItemValue>(PlainOffset(scale->data));
    EXPECT_EQ(numeric.maximum, 400);
    auto scaleCommands = Record<ItemCommandStrings>(PlainOffset(scale->commands));
    EXPECT_EQ(Text(scaleCommands.first), "scale=");
    EXPECT_EQ(Text(scaleCommands.second), "pct");
    EXPECT_EQ(Record<StringItemValue>(PlainOffset(FindItem(items, "QPD_DocumentName")->data)).displayKind, 0x100);
    auto fonts = Record<FontTableOptionEntry>(PlainOffset(FindItem(items, "QPD_FontTable")->data));
    ASSERT_EQ(fonts.count, 2);
    EXPECT_EQ(Text(Record<ModelRef>(PlainOffset(fonts.faceNames) + 8)), "Times New Roman");
    EXPECT_EQ(Text(Record<ModelRef>(PlainOffset(fonts.fontNames))), "Helvetica");
    EXPECT_EQ(FindItem(items, "QPD_TTOption")->data, 0u);
}

TEST_F(ModelImageTest, RuleAndCommandSectionsResolveEveryReference) {
    const ModelImage* image = Compile(Fixture("rule_statements.qpd"));
    ASSERT_NE(image, nullptr);
    const WORD color = SettingOf("QPD_Color"), paperSize = SettingOf("QPD_PaperSize");
    const WORD colorOn = OptionOf("COLOR"), a4 = OptionOf("A4");
    using P = std::vector<std::pair<int, int>>;
    const P isColor{{1, color}, {2, colorOn}, {3, kOperatorEqual}, {3, kOperatorEnd}};
    const P isA4{{1, paperSize}, {2, a4}, {3, kOperatorEqual}, {3, kOperatorEnd}};

    // Two Exclusive records, back to back; the items point at theirs.
    DWORD first = PlainOffset(image->header.firstConstraint);
    auto colorRecord = Record<ItemConstraintRecord>(first);
    auto paperRecord = Record<ItemConstraintRecord>(PlainOffset(colorRecord.next));
    EXPECT_EQ(PlainOffset(colorRecord.next), first + 72);
    EXPECT_EQ(paperRecord.next, 0u);
    EXPECT_EQ(colorRecord.symbolKey, static_cast<SHORT>(KeyOf("QPD_Color")));
    EXPECT_EQ(Record<ItemNode>(FindImageItem(image, color)).constraint, first);
    EXPECT_EQ(Record<ItemNode>(FindImageItem(image, paperSize)).constraint, first + 72);

    EXPECT_EQ(Program(colorRecord.disableProgram), isColor);
    EXPECT_EQ(Program(colorRecord.lockProgram), isA4);
    EXPECT_EQ(colorRecord.restrictProgram, 0u);
    EXPECT_EQ(Program(paperRecord.lockProgram), isA4);
    // A referenced Judge is copied into the program that names it.
    auto colorRules = Record<OptionRule>(RuleOffset(colorRecord.optionRules));
    auto second = Record<OptionRule>(RuleOffset(colorRules.next));
    EXPECT_EQ(colorRules.optionId, static_cast<SHORT>(OptionOf("MONO")));
    EXPECT_EQ(Program(colorRules.disableProgram), isA4);
    EXPECT_EQ(Program(second.restrictProgram), isA4);
    EXPECT_EQ(Program(second.lockProgram),
              (P{{1, color}, {2, colorOn}, {3, 1}, {1, paperSize}, {2, a4}, {3, 1}, {3, kOperatorAnd}, {3, kOperatorEnd}}));
    EXPECT_EQ(second.next, 0u);
    // Rule chains run forward, each record directly behind the one before.
    EXPECT_EQ(RuleOffset(colorRules.next), RuleOffset(colorRecord.optionRules) + 40);

    // Alert -> AlertAction -> Transact -> Action.
    auto alert = Record<AlertRule>(RuleOffset(colorRecord.alerts));
    EXPECT_EQ(Program(alert.condition), isColor);
    EXPECT_EQ(alert.timing, 2);
    auto answer = Record<AlertActionRule>(RuleOffset(alert.alertAction));
    auto transact = Record<TransactRule>(RuleOffset(answer.transact));
    EXPECT_EQ(answer.transact, colorRecord.transact);
    auto action = Record<ActionEntry>(RuleOffset(transact.action));
    EXPECT_EQ(action.target, color);
    EXPECT_EQ(action.value, static_cast<LONG>(OptionOf("MONO")));
    // {Judge1 LateAction}: a label name used before its statement resolves to no
    // group; {JudgePaper Action1}: JudgePaper reads as Judge 0, no program;
    // {ItemPaper Action3}: a number reaches the later group.
    auto steps = std::vector<TransactRule>{transact};
    while (steps.back().next != 0 && steps.size() < 10) steps.push_back(Record<TransactRule>(RuleOffset(steps.back().next)));
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[1].condition, 0u);
    EXPECT_EQ(steps[2].action, 0u);
    EXPECT_EQ(steps[3].condition, 0u);
    EXPECT_EQ(steps[3].action, transact.action);
    EXPECT_EQ(steps[4].condition, 0u);
    EXPECT_EQ(Record<ActionEntry>(RuleOffset(steps[4].action)).value, static_cast<LONG>(OptionOf("COLOR")));

    // JobStart: StringType 1, GroupType x2, the Command/ElseIf/Else nest, Command NULL.
    auto job = Record<CommandGroup>(PlainOffset(image->header.commandGroups[kCommandJobStart]));
    EXPECT_EQ(job.condition, 0u);
    EXPECT_EQ(job.elseList, 0u);
    std::vector<DWORD> entries;
    for (DWORD at = PlainOffset(job.thenList); at != 0 && entries.size() < 20;
         at = PlainOffset(Record<CommandEntryHead>(at).next))
        entries.push_back(at);
    ASSERT_EQ(entries.size(), 5u);
    auto jobString = Record<CommandStringTypeEntry>(entries[0]);
    EXPECT_EQ(jobString.length, 10u);
    EXPECT_EQ(std::string(ImageText(image, jobString.text), 10), std::string("@PJL JOB\n", 10));
    EXPECT_EQ(Record<CommandGroupTypeEntry>(entries[2]).number, 3);
    // Lists are written last entry first.
    EXPECT_GT(entries[0], entries[1]);
    auto nested = Record<CommandGroup>(PlainOffset(Record<CommandNestedEntry>(entries[3]).group));
    EXPECT_EQ(Program(nested.condition), isColor);
    auto escape = Record<CommandStringTypeEntry>(PlainOffset(nested.thenList));
    EXPECT_EQ(escape.length, 5u);
    EXPECT_EQ(std::memcmp(ImageText(image, escape.text), "\x1B" "E\0x", 5), 0);
    auto elseIf = Record<CommandGroup>(PlainOffset(Record<CommandNestedEntry>(PlainOffset(nested.elseList)).group));
    EXPECT_EQ(Program(elseIf.condition), isA4);
    EXPECT_EQ(Record<CommandEntryHead>(PlainOffset(elseIf.thenList)).kind, kCommandFontType);
    EXPECT_EQ(Record<CommandEntryHead>(PlainOffset(elseIf.elseList)).kind, kCommandGroupType);
    auto always = Record<CommandGroup>(PlainOffset(Record<CommandNestedEntry>(entries[4]).group));
    EXPECT_EQ(always.condition, 0u);

    // PageStart had only an else part; the later JobEnd replaced the earlier.
    EXPECT_EQ(image->header.commandGroups[kCommandPageStart], 0u);
    EXPECT_EQ(image->header.commandGroups[kCommandDocReset], 0u);
    auto jobEnd = Record<CommandGroup>(PlainOffset(image->header.commandGroups[kCommandJobEnd]));
    EXPECT_EQ(std::string(ImageText(image, Record<CommandStringTypeEntry>(PlainOffset(jobEnd.thenList)).text)),
              "@PJL EOJ\n");
}

TEST_F(ModelImageTest, ExactOffsetsOfSmallImages) {
    // No items: the header alone.
    const ModelImage* image = Compile("*FileVersion: 7.99\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->header.totalSize, kModelImageHeaderSize);
    EXPECT_EQ(image->header.firstItem, 0u);
    for (int i = 0; i < kItemIndexLowCount; ++i) ASSERT_EQ(image->header.itemIndexLow[i], 0u);

    // An odd PickSlot paper count: the 6-byte array at 16,712, the command text at
    // 16,718, the slot entry at 16,726, off every 8-byte bound, the node behind it.
    image = Compile(
        "*OpenUI *QPD_DefaultSource: PickSlot\n"
        "*QPD_DefaultSource TRAY1: \"t1\"\n"
        "*SlotPaper QPD_DefaultSource TRAY1: {A4 LETTER A4}\n"
        "*CloseUI: *QPD_DefaultSource\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->header.totalSize, 16712u + 6 + 8 + 40 + 48);
    EXPECT_EQ(image->header.firstItem, 16766u);
    auto node = Record<ItemNode>(16766);
    EXPECT_EQ(node.data, 16726u);
    auto slot = Record<SlotOptionEntry>(16726);
    EXPECT_EQ(slot.papers, 16712u);
    EXPECT_EQ(slot.head.command, 16718u);
    EXPECT_EQ(Text(slot.head.command), "t1");
    EXPECT_EQ(Record<WORD>(16716), OptionOf("A4"));

    // Rules without any Exclusive: no constraint records, and the item section starts
    // right behind the last rule record (a 16-byte program, a 40-byte option rule).
    image = Compile(
        "*OpenUI *QPD_Color: PickOne\n*QPD_Color MONO: \"\"\n*CloseUI: *QPD_Color\n"
        "*Judge 1: QPD_Color == COLOR\n"
        "*Item 1: { MONO Judge1 NULL NULL }\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->header.firstConstraint, 0u);
    EXPECT_EQ(image->header.totalSize, 16712u + 16 + 40 + 24 + 48);
    EXPECT_EQ(Record<ItemNode>(PlainOffset(image->header.firstItem)).data, 16768u);
    EXPECT_EQ(Record<ItemNode>(PlainOffset(image->header.firstItem)).constraint, 0u);
}

TEST_F(ModelImageTest, SharingRulesOfTheItemSection) {
    const ModelImage* image = Compile(
        "*FileVersion: 123456789012345678\n"
        // Two base items of one setting: the index names the first.
        "*OpenUI *QPD_Color: PickOne\n*QPD_Color MONO: \"first\"\n*CloseUI: *QPD_Color\n"
        "*OpenUI *QPD_Color: PickOne\n*QPD_Color COLOR: \"second\"\n*CloseUI: *QPD_Color\n"
        // A variant without an OptionCommand of its own carries its own copy of the pair.
        "*OpenUI *QPD_Orientation: PickOne\n*OptionCommand: {\"on\" \"off\"}\n*CloseUI: *QPD_Orientation\n"
        "*OpenUI *QPD_Orientation 3: PickOne\n*CloseUI: *QPD_Orientation\n"
        // A variant of an item without data has none.
        "*OpenUI *QPD_Collate: Boolean\n*CloseUI: *QPD_Collate\n"
        "*OpenUI *QPD_Collate 1: Boolean\n*CloseUI: *QPD_Collate\n"
        // Two Exclusive records naming one Item group share its option rules.
        "*Judge 1: QPD_Color == MONO\n*Item 1: { MONO Judge1 NULL NULL }\n"
        "*Exclusive: { QPD_Color NULL NULL Item1 NULL NULL NULL NULL QPD_Collate NULL NULL Item1 NULL NULL NULL NULL }\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::u16string(image->header.fileVersion), u"12345678901234");

    auto items = Items();
    auto first = Record<ItemNode>(FindImageItem(image, SettingOf("QPD_Color")));
    EXPECT_EQ(Text(Record<OptionEntry>(PlainOffset(first.data)).command), "first");

    const ItemNode* base = FindItem(items, "QPD_Orientation");
    const ItemNode* variant = FindItem(items, "QPD_Orientation", 3);
    ASSERT_TRUE(base && variant);
    EXPECT_NE(variant->commands, base->commands);
    auto copy = Record<ItemCommandStrings>(PlainOffset(variant->commands));
    EXPECT_EQ(Text(copy.first), "on");
    EXPECT_EQ(Text(copy.second), "off");
    EXPECT_EQ(FindItem(items, "QPD_Collate", 1)->data, 0u);

    DWORD constraint = PlainOffset(image->header.firstConstraint);
    auto colorRecord = Record<ItemConstraintRecord>(constraint);
    auto collateRecord = Record<ItemConstraintRecord>(PlainOffset(colorRecord.next));
    EXPECT_NE(colorRecord.optionRules, 0u);
    EXPECT_EQ(collateRecord.optionRules, colorRecord.optionRules);
    EXPECT_EQ(FindItem(items, "QPD_Collate")->constraint, constraint + 72);
}

TEST_F(ModelImageTest, BaseItemsNewCommandPairLeavesItsVariantThePairItCopied) {
    const ModelImage* image = Compile(
        "*OpenUI *QPD_Orientation: PickOne\n*OptionCommand: {\"a\" \"b\"}\n*CloseUI: *QPD_Orientation\n"
        "*OpenUI *QPD_Orientation 2: PickOne\n*CloseUI: *QPD_Orientation\n"
        "*OpenUI *QPD_Orientation: PickOne\n*OptionCommand: {\"c\" \"d\"}\n*CloseUI: *QPD_Orientation\n");
    ASSERT_NE(image, nullptr);
    auto items = Items();
    const ItemNode* base = FindItem(items, "QPD_Orientation");
    const ItemNode* variant = FindItem(items, "QPD_Orientation", 2);
    ASSERT_TRUE(base && variant);
    EXPECT_EQ(Text(Record<ItemCommandStrings>(PlainOffset(base->commands)).first), "c");
    EXPECT_EQ(Text(Record<ItemCommandStrings>(PlainOffset(variant->commands)).first), "a");
}

TEST_F(ModelImageTest, ImageThatWouldReach2To27BytesIsNotBuilt) {
    // Judge 12 is a 32 KiB program; 4,100 statements naming it need more than 2^27 bytes.
    std::string text = "*Judge 1=J1: QPD_Color == COLOR\n";
    for (int i = 2; i <= 12; ++i)
        text += "*Judge " + std::to_string(i) + "=J" + std::to_string(i) + ": J" + std::to_string(i - 1) + " || J" +
                std::to_string(i - 1) + "\n";
    for (int i = 13; i < 13 + 4100; ++i) text += "*Judge " + std::to_string(i) + ": J12\n";
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\BIG.QPD", text));
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\BIG.QPD");
    ASSERT_NE(tree, nullptr);
    EXPECT_GE(ComputeModelImageSize(tree), ULONGLONG{1} << 27);
    const size_t live = QvexLiveAllocations();
    EXPECT_EQ(CompileModelImage(tree), nullptr);
    EXPECT_LT(QvexLiveAllocations(), live);  // the tree went with it
}

// A cache file is outside input: the check takes a condition program exactly when
// the evaluator could run it, and a text only when its end lies inside the block.
// Each case adds its records after a sound image and points the header at them.
TEST_F(ModelImageTest, CheckTakesOnlyProgramsTheEvaluatorCanRunAndTextsThatEnd) {
    ASSERT_NE(Compile(Fixture("item_statements.qpd")), nullptr);
    const std::string sound(reinterpret_cast<const char*>(ImageBytes(image_)), image_->header.totalSize);
    auto put = [](std::string* bytes, size_t at, ULONGLONG value, size_t width) {
        std::memcpy(bytes->data() + at, &value, width);
    };
    // The image with `tail` after it and the header's fields at `fields` set to
    // `values`, where a value counts from the tail's start.
    auto check = [&](const std::string& tail, std::vector<std::pair<size_t, ULONGLONG>> fields) {
        std::string bytes = sound + tail;
        put(&bytes, offsetof(ModelImageHeader, totalSize), bytes.size(), 4);
        for (const auto& [field, value] : fields)
            put(&bytes, field, value, field == offsetof(ModelImageHeader, deviceFontCount) ? 4 : 8);
        return CheckModelImage(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    };
    const ULONGLONG end = sound.size();

    // A program, then a command group whose condition it is, as the job start's group.
    auto program = [&](const std::vector<std::pair<WORD, WORD>>& elements) {
        std::string tail;
        for (const auto& [kind, operand] : elements) {
            const ConditionElement element{kind, operand};
            tail.append(reinterpret_cast<const char*>(&element), sizeof(element));
        }
        const size_t group = tail.size();
        const CommandGroup record{(end * 16) + 1, 0, 0};
        tail.append(reinterpret_cast<const char*>(&record), sizeof(record));
        return check(tail, {{offsetof(ModelImageHeader, commandGroups), end + group}});
    };
    const std::pair<WORD, WORD> setting{kConditionSetting, 1}, literal{kConditionLiteral, 2},
        equal{kConditionOperator, kOperatorEqual}, both{kConditionOperator, kOperatorAnd},
        negate{kConditionOperator, kOperatorNot}, stop{kConditionOperator, kOperatorEnd};
    auto stacked = [&](int values) {
        std::vector<std::pair<WORD, WORD>> elements(static_cast<size_t>(values), setting);
        elements.insert(elements.end(), static_cast<size_t>(values - 1), both);
        elements.push_back(stop);
        return elements;
    };
    EXPECT_TRUE(program({setting, literal, equal, stop}));
    EXPECT_TRUE(program({setting, negate, stop}));
    EXPECT_TRUE(program(stacked(kConditionStackLimit)));
    EXPECT_FALSE(program(stacked(kConditionStackLimit + 1))) << "more values than the evaluator stacks";
    EXPECT_FALSE(program({setting, {4, 0}, stop})) << "an element of no kind";
    EXPECT_FALSE(program({negate, setting, stop})) << "a negation with nothing to negate";
    EXPECT_FALSE(program({setting, equal, stop})) << "an operator short of an operand";
    EXPECT_FALSE(program({setting, literal, stop})) << "two values left";

    // A font row whose name is the tail's last text, as the one device font.
    auto fontName = [&](const std::string& text) {
        std::string tail(8 + sizeof(FontListRow), '\0');
        put(&tail, 0, end + 8, 8);
        put(&tail, 8 + offsetof(FontListRow, name), end + tail.size(), 8);
        return check(tail + text, {{offsetof(ModelImageHeader, deviceFonts), end},
                                   {offsetof(ModelImageHeader, deviceFontCount), 1}});
    };
    EXPECT_TRUE(fontName(std::string("AB\0\0\0\0\0\0", 8)));
    EXPECT_TRUE(fontName(std::string("ABC\0", 4))) << "an end in the block's last byte";
    EXPECT_FALSE(fontName("ABCD")) << "no end before the block's";
}

TEST_F(ModelImageTest, MemoryRunningOutYieldsNoImageAndLeaksNothing) {
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\TEST.QPD", Fixture("rule_statements.qpd") + Fixture("item_statements.qpd")));
    int failures = 0;
    for (unsigned n = 1; n <= 16; ++n) {
        ModelParseTree* tree = ParseModelDescription(u"C:\\models\\TEST.QPD");
        ASSERT_NE(tree, nullptr);
        const size_t live = QvexLiveAllocations();
        QvexFailNthAllocation(n);
        ModelImage* image = CompileModelImage(tree);
        QvexFailNthAllocation(0);
        if (image == nullptr) {
            ++failures;
        } else {
            EXPECT_TRUE(CheckModelImage(ImageBytes(image), image->header.totalSize));
            GlobalFree(image);
        }
        EXPECT_LT(QvexLiveAllocations(), live) << n;
    }
    // The working tables and the block: every one of them fails the build.
    EXPECT_GE(failures, 10);
}

}  // namespace
