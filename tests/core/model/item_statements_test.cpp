// The item statements of a model description build the parse tree: items of every
// kind with their options, values, paper data and commands; what does not fit is
// dropped. Many numbered variants and page values land where a walk of the lists
// would put them.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/model_parse_tree.h"
#include "core/model/model_values.h"
#include "core/settings/companion_tables.h"
#include "platform/heap.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/vocabulary_names.h"

namespace {

std::string Text(ModelRef ref) {
    const char* text = RefPointer<const char>(ref);
    return text != nullptr ? std::string(text) : std::string("(none)");
}

std::vector<WORD> OptionIds(const ItemNode* item) {
    std::vector<WORD> ids;
    for (auto* option = RefPointer<OptionEntry>(item->data); option != nullptr;
         option = RefPointer<OptionEntry>(option->next)) {
        ids.push_back(static_cast<WORD>(option->optionId));
    }
    return ids;
}

class ItemStatements : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        const std::string text = ReadSourceFile("tests/fixtures/item_statements.qpd");
        ASSERT_TRUE(WriteMachineFile(u"C:\\models\\ITEMS.QPD", text));
        tree_ = ParseModelDescription(u"C:\\models\\ITEMS.QPD");
        ASSERT_NE(tree_, nullptr);
    }
    void TearDown() override {
        FreeModelParseTree(tree_);
        MachineTest::TearDown();
    }

    ItemNode* Item(const char* symbol) {
        ItemNode* item = FindItemNode(KeyOf(symbol), tree_);
        EXPECT_NE(item, nullptr) << symbol;
        return item;
    }

    ModelParseTree* tree_ = nullptr;
};

TEST_F(ItemStatements, FileWideValues) {
    const ModelImageHeader* header = tree_->header;
    EXPECT_EQ(std::u16string(header->fileVersion), u"\"7.99\"");
    EXPECT_EQ(std::u16string(RefPointer<const WCHAR>(header->uiResDllName)), u"QVEXUIUS.DLL");
    EXPECT_EQ(std::u16string(RefPointer<const WCHAR>(header->excDepDllName)), u"QVEXEXC.DLL");
    ASSERT_EQ(header->deviceFontCount, 2u);
    auto* fonts = RefPointer<ModelRef>(header->deviceFonts);
    EXPECT_EQ(Text(RefPointer<FontListRow>(fonts[1])->name), "Times");
    EXPECT_EQ(RefPointer<FontListRow>(fonts[1])->fontId, 2u);
    ASSERT_EQ(header->fontCartridgeCount, 1u);
    EXPECT_EQ(RefPointer<FontListRow>(RefPointer<ModelRef>(header->fontCartridge)[0])->fontId, 7u);
}

TEST_F(ItemStatements, PickOneOptionsDefaultAndIndex) {
    ItemNode* item = Item("QPD_Orientation");
    EXPECT_EQ(item->uiType, kUiPickOne);
    EXPECT_EQ(item->settingId, 7);
    EXPECT_EQ(OptionIds(item), (std::vector<WORD>{OptionOf("PORTRAIT"), OptionOf("LANDSCAPE")}));
    EXPECT_EQ(item->defaultIndex, 1);  // LANDSCAPE; the default after CloseUI was dropped
    EXPECT_EQ(Text(RefPointer<OptionEntry>(item->data)->command), "@PJL SET ORIENTATION=PORTRAIT");
    EXPECT_EQ(RefPointer<ItemNode>(tree_->header->itemIndexLow[7 - 1]), item);

    ItemNode* variant = FindItemNodeVariant(KeyOf("QPD_Orientation"), 2, tree_);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->data, item->data);  // shares the base item's options
    EXPECT_EQ(variant->defaultIndex, 1);   // keeps the copied position
}

TEST_F(ItemStatements, IdListOptionsAndADefaultTheItemDoesNotHave) {
    ItemNode* item = Item("QPD_Color");
    EXPECT_EQ(OptionIds(item), (std::vector<WORD>{OptionOf("MONO"), OptionOf("COLOR")}));
    auto* mono = RefPointer<OptionEntry>(item->data);
    EXPECT_EQ(mono->command, 0u);
    EXPECT_EQ(Text(RefPointer<OptionEntry>(mono->next)->command), "color on");
    EXPECT_EQ(item->defaultIndex, 0);
}

TEST_F(ItemStatements, PaperOptionsCarrySizesAndPrintableAreas) {
    ItemNode* item = Item("QPD_PaperSize");
    EXPECT_EQ(item->uiType, kUiPickPage);
    auto* a4 = RefPointer<PaperOptionEntry>(item->data);
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->head.optionId, OptionOf("A4"));
    const char* command = RefPointer<const char>(a4->head.command);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(std::string(command), std::string("A\"BAB"));  // escape and hexadecimal section decoded
    EXPECT_EQ(RefPointer<OptionEntry>(a4->head.next)->command, 0u);  // an empty text gives no command
    EXPECT_EQ(a4->paperWidth, 2100);
    EXPECT_EQ(a4->paperLength, 2970);

    auto* first = RefPointer<PageValueEntry>(a4->pageValues);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->resolution, 600);
    EXPECT_EQ(first->orientation, OptionOf("PORTRAIT"));
    EXPECT_EQ(first->furtherKey, 0);
    EXPECT_EQ(std::vector<LONG>({first->left, first->top, first->printableWidth, first->printableLength,
                                 first->paperWidth, first->paperLength}),
              std::vector<LONG>({50, 50, 2000, 2870, 2100, 2970}));
    auto* second = RefPointer<PageValueEntry>(first->next);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->furtherKey, static_cast<SHORT>(KeyOf("QPD_Color")));
    EXPECT_EQ(second->furtherOption, static_cast<SHORT>(OptionOf("COLOR")));
    EXPECT_EQ(second->printableLength, 2000);
    EXPECT_EQ(second->paperWidth, 0);
    EXPECT_EQ(second->next, 0u);  // the entry with an unknown orientation was dropped
}

TEST_F(ItemStatements, SlotPapersNeedEveryPaperKnown) {
    ItemNode* item = Item("QPD_DefaultSource");
    EXPECT_EQ(item->uiType, kUiPickSlot);
    EXPECT_EQ(item->defaultIndex, 1);
    auto* tray1 = RefPointer<SlotOptionEntry>(item->data);
    ASSERT_EQ(tray1->paperCount, 2);
    auto* papers = RefPointer<WORD>(tray1->papers);
    EXPECT_EQ(papers[0], OptionOf("A4"));
    EXPECT_EQ(papers[1], OptionOf("LETTER"));
    auto* tray2 = RefPointer<SlotOptionEntry>(tray1->head.next);
    EXPECT_EQ(tray2->paperCount, 0);
    EXPECT_EQ(tray2->papers, 0u);
}

TEST_F(ItemStatements, BooleanNumericStringAndFontItems) {
    auto* collate = RefPointer<BooleanItemValue>(Item("QPD_Collate")->data);
    ASSERT_NE(collate, nullptr);
    EXPECT_EQ(collate->defaultValue, 1);
    EXPECT_EQ(Text(collate->trueCommand), "collate on");
    EXPECT_EQ(Text(collate->falseCommand), "collate off");

    ItemNode* scale = Item("QPD_Scale");
    auto* numeric = RefPointer<NumericItemValue>(scale->data);
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(numeric->parameter[0], 3);
    EXPECT_EQ(numeric->parameter[1], 1);
    EXPECT_EQ(numeric->defaultValue, 100);
    EXPECT_EQ(numeric->minimum, 25);
    EXPECT_EQ(numeric->maximum, 400);
    EXPECT_EQ(numeric->parameter[2], 0);
    auto* commands = RefPointer<ItemCommandStrings>(scale->commands);
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(Text(commands->first), "scale=");
    EXPECT_EQ(Text(commands->second), "pct");

    auto* string = RefPointer<StringItemValue>(Item("QPD_DocumentName")->data);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->maxLength, 40);
    EXPECT_EQ(string->inputKind, 2);
    EXPECT_EQ(string->displayKind, 0x100);

    auto* fonts = RefPointer<FontTableOptionEntry>(Item("QPD_FontTable")->data);
    ASSERT_NE(fonts, nullptr);
    ASSERT_EQ(fonts->count, 2);
    EXPECT_EQ(Text(RefPointer<ModelRef>(fonts->faceNames)[1]), "Times New Roman");
    EXPECT_EQ(Text(RefPointer<ModelRef>(fonts->fontNames)[0]), "Helvetica");

    EXPECT_EQ(Item("QPD_TTOption")->uiType, kUiTypeUnknown);
}

TEST_F(ItemStatements, IdentityItemTakesItsTargetsOptions) {
    ItemNode* paper = Item("QPD_PaperSize");
    ItemNode* output = Item("QPD_OutPaperSize");
    EXPECT_EQ(output->uiType, kUiIdentity | kUiPickPage);
    EXPECT_EQ(output->sharingKey, paper->symbolKey);
    EXPECT_EQ(output->data, paper->data);
    EXPECT_EQ(output->defaultIndex, paper->defaultIndex);
}

TEST_F(ItemStatements, DroppedStatementsLeaveNoTrace) {
    EXPECT_EQ(FindItemNode(KeyOf("QPD_Duplex"), tree_), nullptr);
    EXPECT_EQ(tree_->openItemName, nullptr);
}

// Hundreds of numbered variants and page values for two papers in turn: each lookup
// finds the item a walk of the list finds, each paper keeps its page values in
// statement order, a command pair stays with the variants that share it when the base
// item replaces its own, and the tree frees every record once.
class ManyVariants : public MachineTest {};

TEST_F(ManyVariants, LookupsOrderAndOwnersMatchAWalkOfTheLists) {
    constexpr int kVariants = 300, kPageValues = 400;
    std::ostringstream text;
    text << "*OpenUI *QPD_Orientation: PickOne\n*DefaultQPD_Orientation: LANDSCAPE\n"
            "*QPD_Orientation PORTRAIT: \"p\"\n*QPD_Orientation LANDSCAPE: \"l\"\n"
            "*OptionCommand: {\"base\" \"0\"}\n*CloseUI: *QPD_Orientation\n"
            "*OpenUI *QPD_PaperSize: PickOne | PickPage\n*QPD_PaperSize A4: \"a4\"\n*QPD_PaperSize LETTER: \"l\"\n";
    for (int i = 0; i < kPageValues; ++i) {
        text << "*PageValue QPD_PaperSize " << (i % 2 == 0 ? "A4" : "LETTER") << ": 600 PORTRAIT \"" << i
             << " 0 1 1\"\n";
    }
    text << "*CloseUI: *QPD_PaperSize\n";
    for (int v = 1; v <= kVariants; ++v) {
        text << "*OpenUI *QPD_Orientation " << v << ": PickOne\n";
        if (v % 3 == 0) text << "*OptionCommand: {\"v" << v << "\" \"x\"}\n";
        if (v % 2 == 1) text << "*DefaultQPD_Orientation: PORTRAIT\n";
        text << "*CloseUI: *QPD_Orientation\n";
    }
    // A repeated number reaches the first variant of that number; a second base item
    // of the key reaches the first base item, whose pair the variants keep.
    text << "*OpenUI *QPD_Orientation 7: PickOne\n*OptionCommand: {\"seven again\" \"\"}\n"
            "*CloseUI: *QPD_Orientation\n"
            "*OpenUI *QPD_Orientation: PickOne\n*OptionCommand: {\"base again\" \"\"}\n"
            "*CloseUI: *QPD_Orientation\n";
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\MANY.QPD", text.str()));
    const size_t live = QvexLiveAllocations();
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\MANY.QPD");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->droppedStatements, 0u);

    const WORD key = KeyOf("QPD_Orientation");
    auto walk = [&](WORD variant) -> ItemNode* {
        for (auto* item = RefPointer<ItemNode>(tree->header->firstItem); item != nullptr;
             item = RefPointer<ItemNode>(item->next)) {
            if (static_cast<WORD>(item->symbolKey) == key && static_cast<WORD>(item->sharingKey) == variant)
                return item;
        }
        return nullptr;
    };
    ItemNode* base = FindItemNode(key, tree);
    ASSERT_EQ(base, walk(0));
    EXPECT_EQ(FindItemNodeVariant(key, 0, tree), base);
    EXPECT_EQ(FindItemNodeVariant(key, kVariants + 1, tree), nullptr);
    EXPECT_EQ(Text(RefPointer<ItemCommandStrings>(base->commands)->first), "base again");
    for (int v = 1; v <= kVariants; ++v) {
        ItemNode* variant = FindItemNodeVariant(key, static_cast<WORD>(v), tree);
        ASSERT_EQ(variant, walk(static_cast<WORD>(v))) << v;
        ASSERT_NE(variant, nullptr) << v;
        EXPECT_EQ(variant->data, base->data) << v;
        EXPECT_EQ(variant->defaultIndex, v % 2 == 1 ? 0 : 1) << v;
        const std::string expected = v == 7 ? "seven again" : v % 3 == 0 ? "v" + std::to_string(v) : "base";
        EXPECT_EQ(Text(RefPointer<ItemCommandStrings>(variant->commands)->first), expected) << v;
    }

    auto* a4 = RefPointer<PaperOptionEntry>(FindItemNode(KeyOf("QPD_PaperSize"), tree)->data);
    ASSERT_NE(a4, nullptr);
    auto* letter = RefPointer<PaperOptionEntry>(a4->head.next);
    ASSERT_NE(letter, nullptr);
    for (auto* paper : {a4, letter}) {
        std::vector<LONG> lefts;
        for (auto* value = RefPointer<PageValueEntry>(paper->pageValues); value != nullptr;
             value = RefPointer<PageValueEntry>(value->next)) {
            lefts.push_back(value->left);
        }
        std::vector<LONG> expected;
        for (LONG i = paper == a4 ? 0 : 1; i < kPageValues; i += 2) expected.push_back(i);
        EXPECT_EQ(lefts, expected);
    }

    FreeModelParseTree(tree);
    EXPECT_EQ(QvexLiveAllocations(), live);
}

// Numbered variants opened in any order, again and again, each reach the first item
// of their number, whose command the last of them sets; numbers above, at and below
// those seen before take different roads through the lookup. The answers stay those
// of a walk of the list when memory runs out at any allocation of the parse.
TEST_F(ManyVariants, VariantsInAnyOrderReachTheFirstItemOfTheirNumber) {
    const std::vector<int> opened = {-1, 5, 9, 9, 3, 12, 5, 0, 12, 1, 40000, 3, 2, 40000, 7, 1, 12};
    std::ostringstream text;
    text << "*OpenUI *QPD_Orientation: PickOne\n*QPD_Orientation PORTRAIT: \"p\"\n*CloseUI: *QPD_Orientation\n";
    std::map<int, std::string> last;
    for (size_t i = 0; i < opened.size(); ++i) {
        const int v = opened[i];
        text << "*OpenUI *QPD_Orientation" << (v < 0 ? std::string() : " " + std::to_string(v)) << ": PickOne\n"
             << "*OptionCommand: {\"c" << i << "\" \"\"}\n*CloseUI: *QPD_Orientation\n";
        last[v < 0 ? 0 : v] = "c" + std::to_string(i);
    }
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\ORDER.QPD", text.str()));
    const WORD key = KeyOf("QPD_Orientation");

    auto check = [&](ModelParseTree* tree, const std::string& when) {
        std::map<int, ItemNode*> first;
        for (auto* item = RefPointer<ItemNode>(tree->header->firstItem); item != nullptr;
             item = RefPointer<ItemNode>(item->next)) {
            if (static_cast<WORD>(item->symbolKey) == key) first.emplace(static_cast<WORD>(item->sharingKey), item);
        }
        ASSERT_EQ(first.size(), last.size()) << when;
        for (const auto& [v, command] : last) {
            ASSERT_EQ(FindItemNodeVariant(key, static_cast<WORD>(v), tree), first[v]) << when << " variant " << v;
            ASSERT_NE(first[v]->commands, 0u) << when << " variant " << v;
            EXPECT_EQ(Text(RefPointer<ItemCommandStrings>(first[v]->commands)->first), command)
                << when << " variant " << v;
        }
        EXPECT_EQ(FindItemNodeVariant(key, 4, tree), nullptr) << when;
    };
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\ORDER.QPD");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->droppedStatements, 0u);
    check(tree, "whole");
    FreeModelParseTree(tree);

    // A parse that runs out of memory on the way drops what it could not hold; what it
    // kept answers as the list does.
    int whole = 0, walked = 0;
    for (unsigned n = 1; n <= 80; ++n) {
        const size_t live = QvexLiveAllocations();
        QvexFailNthAllocation(n);
        tree = ParseModelDescription(u"C:\\models\\ORDER.QPD");
        QvexFailNthAllocation(0);
        if (tree != nullptr && tree->droppedStatements == 0) {
            ++whole;
            walked += tree->itemIndex.lost ? 1 : 0;
            check(tree, "allocation " + std::to_string(n) + " failing");
        }
        FreeModelParseTree(tree);
        EXPECT_EQ(QvexLiveAllocations(), live) << n;
    }
    EXPECT_GT(whole, 0);
    EXPECT_GT(walked, 0) << "no failure left the item index to the lists";
}

// A variant names its base item's options in their order, in reverse and skipping
// about, with new ones between: each option the list holds is found wherever the
// search for it begins, and only the new ones are added, in statement order.
TEST_F(ManyVariants, AVariantsOptionsAreFoundInAnyOrder) {
    const std::vector<const char*> base = {"PORTRAIT", "LANDSCAPE", "MONO", "COLOR", "A4"};
    const std::vector<std::vector<const char*>> variants = {
        {"PORTRAIT", "LANDSCAPE", "MONO", "COLOR", "A4"},
        {"A4", "COLOR", "MONO", "LANDSCAPE", "PORTRAIT"},
        {"MONO", "LETTER", "PORTRAIT", "A4", "LETTER", "LANDSCAPE"},
        {"A4", "PORTRAIT", "LETTER", "COLOR"},
    };
    std::ostringstream text;
    text << "*OpenUI *QPD_Orientation: PickOne\n";
    for (const char* name : base) text << "*QPD_Orientation " << name << ": \"" << name << "\"\n";
    text << "*CloseUI: *QPD_Orientation\n";
    for (size_t v = 0; v < variants.size(); ++v) {
        text << "*OpenUI *QPD_Orientation " << v + 1 << ": PickOne\n";
        for (const char* name : variants[v]) text << "*QPD_Orientation " << name << ": \"dropped\"\n";
        text << "*CloseUI: *QPD_Orientation\n";
    }
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\ORDERS.QPD", text.str()));
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\ORDERS.QPD");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->droppedStatements, 0u);
    ItemNode* item = FindItemNode(KeyOf("QPD_Orientation"), tree);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(OptionIds(item), (std::vector<WORD>{OptionOf("PORTRAIT"), OptionOf("LANDSCAPE"), OptionOf("MONO"),
                                                  OptionOf("COLOR"), OptionOf("A4"), OptionOf("LETTER")}));
    int dropped = 0;
    for (auto* option = RefPointer<OptionEntry>(item->data); option != nullptr;
         option = RefPointer<OptionEntry>(option->next)) {
        dropped += Text(option->command) == "dropped" ? 1 : 0;
    }
    EXPECT_EQ(dropped, 1) << "only LETTER, which the base item lacks, comes from a variant";
    FreeModelParseTree(tree);
}

// Options reach an item's list in statement order however the items interleave: a
// variant appends to its base item's list after other items were filled, an identity
// item to its target's, and an option id the list already holds is dropped each time.
// An identity item that comes first under its key does not hide a later plain item
// of that key from the lookup by key and variant.
TEST_F(ManyVariants, OptionsOfInterleavedItemsAndLookupsAfterAnIdentityItem) {
    const std::string text =
        "*OpenUI *QPD_Orientation: PickOne\n*QPD_Orientation PORTRAIT: \"p\"\n"
        "*QPD_Orientation LANDSCAPE: \"l\"\n*QPD_Orientation PORTRAIT: \"dropped\"\n*CloseUI: *QPD_Orientation\n"
        "*OpenUI *QPD_Color: PickOne\n*QPD_Color: IDList{ MONO MONO {COLOR \"c\"} }\n*CloseUI: *QPD_Color\n"
        "*OpenUI *QPD_Orientation 2: PickOne\n*QPD_Orientation LANDSCAPE: \"dropped\"\n"
        "*QPD_Orientation: IDList{ MONO {PORTRAIT \"dropped\"} COLOR }\n*CloseUI: *QPD_Orientation\n"
        "*OpenUI *QPD_Color: PickOne\n*QPD_Color A4: \"a4\"\n*QPD_Color MONO: \"dropped\"\n*CloseUI: *QPD_Color\n"
        "*OpenUI *QPD_OutPaperSize: Identity *QPD_Orientation\n*QPD_OutPaperSize A4: \"a4\"\n"
        "*QPD_OutPaperSize COLOR: \"dropped\"\n*CloseUI: *QPD_OutPaperSize\n"
        "*OpenUI *QPD_OutPaperSize: PickOne\n*CloseUI: *QPD_OutPaperSize\n"
        "*OpenUI *QPD_Orientation: PickOne\n*QPD_Orientation LETTER: \"letter\"\n*CloseUI: *QPD_Orientation\n";
    ASSERT_TRUE(WriteMachineFile(u"C:\\models\\LISTS.QPD", text));
    ModelParseTree* tree = ParseModelDescription(u"C:\\models\\LISTS.QPD");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->droppedStatements, 0u);
    ItemNode* orientation = FindItemNode(KeyOf("QPD_Orientation"), tree);
    ItemNode* color = FindItemNode(KeyOf("QPD_Color"), tree);
    ASSERT_NE(orientation, nullptr);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(OptionIds(orientation), (std::vector<WORD>{OptionOf("PORTRAIT"), OptionOf("LANDSCAPE"), OptionOf("MONO"),
                                                         OptionOf("COLOR"), OptionOf("A4"), OptionOf("LETTER")}));
    EXPECT_EQ(OptionIds(color), (std::vector<WORD>{OptionOf("MONO"), OptionOf("COLOR"), OptionOf("A4")}));
    for (auto* option = RefPointer<OptionEntry>(orientation->data); option != nullptr;
         option = RefPointer<OptionEntry>(option->next)) {
        EXPECT_NE(Text(option->command), "dropped");
    }

    const WORD output = KeyOf("QPD_OutPaperSize");
    ItemNode* identity = FindItemNode(output, tree);
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->sharingKey, static_cast<SHORT>(KeyOf("QPD_Orientation")));
    EXPECT_EQ(FindItemNodeVariant(output, KeyOf("QPD_Orientation"), tree), identity);
    ItemNode* plain = FindItemNodeVariant(output, 0, tree);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, identity);
    EXPECT_EQ(plain->sharingKey, 0);
    EXPECT_EQ(FindItemNodeVariant(output, 2, tree), nullptr);
    FreeModelParseTree(tree);
}

}  // namespace
