// The parse tree: its life cycle, the keyword table and the statement dispatcher,
// and the lookups of items and options that the statement handlers share.

#include "core/model/model_parse_tree.h"
#include "core/model/command_groups.h"
#include "core/model/condition_compiler.h"
#include "core/model/item_statements.h"
#include "core/model/model_statements.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/model/rule_labels.h"
#include "core/model/rule_statements.h"
#include "platform/heap.h"

namespace {

struct KeywordRow {
    const char* keyword;
    ModelStatementHandler handler;
};

const KeywordRow kModelKeywordTable[] = {
    {"FileVersion", HandleFileVersion},     {"OpenUI", HandleOpenUI},
    {"CloseUI", HandleCloseUI},             {"NumericValue", HandleNumericValue},
    {"StringValue", HandleStringValue},     {"PageValue", HandlePageValue},
    {"PageMMValue", HandlePageMMValue},     {"SlotPaper", HandleSlotPaper},
    {"OptionCommand", HandleOptionCommand}, {"CommandGroup", HandleCommandGroup},
    {"DeviceFonts", HandleDeviceFonts},     {"FontCartridge", HandleFontCartridge},
    {"TTFS", HandleTTFS},                   {"CommandString", HandleCommandString},
    {"Judge", HandleJudge},           {"Item", HandleItemRule},
    {"Action", HandleActionRule},          {"Transact", HandleTransactRule},
    {"AlertAction", HandleAlertActionRule},     {"Alert", HandleAlertRule},
    {"Exclusive", HandleExclusive},       {"UIResDLLName", HandleUIResDLLName},
    {"ExcDepDLLName", HandleExcDepDLLName},
};
static_assert(std::size(kModelKeywordTable) == 23);

const char* Keyword(const ModelStatementBuffers* statement) {
    return reinterpret_cast<const char*>(statement->keyword.bytes);
}

void FreeText(ModelRef text) {
    GlobalFree(RefPointer<void>(text));
}

void FreeOptions(WORD type, OptionEntry* option) {
    while (option != nullptr) {
        OptionEntry* next = RefPointer<OptionEntry>(option->next);
        FreeText(option->command);
        switch (type) {
            case kUiPickPage: {
                auto* paper = reinterpret_cast<PaperOptionEntry*>(option);
                for (auto* value = RefPointer<PageValueEntry>(paper->pageValues); value != nullptr;) {
                    auto* following = RefPointer<PageValueEntry>(value->next);
                    GlobalFree(value);
                    value = following;
                }
                break;
            }
            case kUiPickSlot:
                FreeText(reinterpret_cast<SlotOptionEntry*>(option)->papers);
                break;
            case kUiFontTbl: {
                auto* fonts = reinterpret_cast<FontTableOptionEntry*>(option);
                auto* faces = RefPointer<ModelRef>(fonts->faceNames);
                auto* names = RefPointer<ModelRef>(fonts->fontNames);
                for (LONG i = 0; i < fonts->count; ++i) {
                    if (faces != nullptr) FreeText(faces[i]);
                    if (names != nullptr) FreeText(names[i]);
                }
                GlobalFree(faces);
                GlobalFree(names);
                break;
            }
            default:
                break;
        }
        GlobalFree(option);
        option = next;
    }
}

void FreeItemData(const ItemNode* item) {
    WORD type = item->uiType & ~kUiFlagBits;
    void* data = RefPointer<void>(item->data);
    if (data == nullptr) return;
    if (type & 3) {
        FreeOptions(type, static_cast<OptionEntry*>(data));
        return;
    }
    if (type == kUiBoolean) {
        auto* value = static_cast<BooleanItemValue*>(data);
        FreeText(value->trueCommand);
        FreeText(value->falseCommand);
    }
    GlobalFree(data);
}

void FreeFontTable(ModelRef table, DWORD count) {
    auto* rows = RefPointer<ModelRef>(table);
    if (rows == nullptr) return;
    for (DWORD i = 0; i < count; ++i) {
        auto* row = RefPointer<FontListRow>(rows[i]);
        if (row == nullptr) continue;
        FreeText(row->name);
        GlobalFree(row);
    }
    GlobalFree(rows);
}

// Frees a chain of rule entries or constraint records: each begins with the address
// of the next.
void FreeEntryChain(ModelRef first) {
    for (auto* entry = RefPointer<ModelRef>(first); entry != nullptr;) {
        auto* next = RefPointer<ModelRef>(*entry);
        GlobalFree(entry);
        entry = next;
    }
}

void FreeRuleLists(ModelParseTree* tree) {
    for (auto* node = tree->commandStrings; node != nullptr;) {
        auto* next = node->next;
        GlobalFree(node->text);
        GlobalFree(node);
        node = next;
    }
    for (int group = 0; group < kRuleGroups; ++group) {
        for (RuleGroupNode* node = tree->ruleLists[group]; node != nullptr;) {
            RuleGroupNode* next = node->next;
            if (group == kRuleJudge) {
                GlobalFree(RefPointer<void>(node->first));
            } else {
                FreeEntryChain(node->first);
            }
            GlobalFree(node);
            node = next;
        }
    }
    FreeEntryChain(PointerRef(tree->exclusiveList));
    for (ModelRef& slot : tree->header->commandGroups) {
        FreeCommandGroup(RefPointer<CommandGroup>(slot));
        slot = 0;
    }
    FreeRuleLabelLists(tree);
}

// Index keys: a symbol key alone, or a key with its variant; never 0 (a free slot).
ULONGLONG KeyOnly(WORD key) {
    return 0x100000000ull | key;
}
ULONGLONG KeyAndVariant(WORD key, WORD variant) {
    return 0x200000000ull | (static_cast<ULONGLONG>(key) << 16) | variant;
}

void FreeItemCommands(const ItemNode* item) {
    auto* commands = RefPointer<ItemCommandStrings>(item->commands);
    FreeText(commands->first);
    FreeText(commands->second);
    GlobalFree(commands);
}

// Frees the records the items hold. Variants and Identity items share their base
// item's records, which always come earlier in the list: each record is freed by the
// first item that names it (and as that item's kind reads it).
void FreeItemRecords(ItemNode* first) {
    DWORD count = 0;
    for (auto* item = first; item != nullptr; item = RefPointer<ItemNode>(item->next)) ++count;
    struct Holder {
        ModelRef record;
        DWORD item;
    };
    auto* holders = static_cast<Holder*>(GlobalAlloc(GPTR, (sizeof(Holder) * 2 + 1) * static_cast<SIZE_T>(count) + 1));
    if (holders == nullptr) {
        // Without room for the sort, the slow scan finds the same first holders.
        for (auto* item = first; item != nullptr; item = RefPointer<ItemNode>(item->next)) {
            bool dataOwned = item->data != 0, commandsOwned = item->commands != 0;
            for (auto* earlier = first; earlier != item && (dataOwned || commandsOwned);
                 earlier = RefPointer<ItemNode>(earlier->next)) {
                if (earlier->data == item->data) dataOwned = false;
                if (earlier->commands == item->commands) commandsOwned = false;
            }
            if (dataOwned) FreeItemData(item);
            if (commandsOwned) FreeItemCommands(item);
        }
        return;
    }
    auto* owns = reinterpret_cast<BYTE*>(holders + 2 * static_cast<SIZE_T>(count));  // 1 data, 2 commands
    Holder* data = holders;
    Holder* commands = holders + count;
    DWORD dataCount = 0, commandCount = 0, index = 0;
    for (auto* item = first; item != nullptr; item = RefPointer<ItemNode>(item->next), ++index) {
        if (item->data != 0) data[dataCount++] = {item->data, index};
        if (item->commands != 0) commands[commandCount++] = {item->commands, index};
    }
    auto byRecordThenItem = [](const Holder& a, const Holder& b) {
        return a.record != b.record ? a.record < b.record : a.item < b.item;
    };
    std::sort(data, data + dataCount, byRecordThenItem);
    std::sort(commands, commands + commandCount, byRecordThenItem);
    for (DWORD i = 0; i < dataCount; ++i) {
        if (i == 0 || data[i].record != data[i - 1].record) owns[data[i].item] |= 1;
    }
    for (DWORD i = 0; i < commandCount; ++i) {
        if (i == 0 || commands[i].record != commands[i - 1].record) owns[commands[i].item] |= 2;
    }
    index = 0;
    for (auto* item = first; item != nullptr; item = RefPointer<ItemNode>(item->next), ++index) {
        if (owns[index] & 1) FreeItemData(item);
        if (owns[index] & 2) FreeItemCommands(item);
    }
    GlobalFree(holders);
}

}  // namespace

ModelParseTree* CreateModelParseTree() {
    auto* tree = static_cast<ModelParseTree*>(GlobalAlloc(GPTR, sizeof(ModelParseTree)));
    if (tree == nullptr) return nullptr;
    tree->header = static_cast<ModelImageHeader*>(GlobalAlloc(GPTR, sizeof(ModelImageHeader)));
    if (tree->header == nullptr) {
        GlobalFree(tree);
        return nullptr;
    }
    return tree;
}

void FreeModelParseTree(ModelParseTree* tree) {
    if (tree == nullptr) return;
    // The index's block goes first: freed after the many small nodes, it would make
    // the heap sort all of them at once.
    FreeFirstEntryIndex(&tree->itemIndex);
    ModelImageHeader* header = tree->header;
    auto* first = RefPointer<ItemNode>(header->firstItem);
    FreeItemRecords(first);
    for (auto* item = first; item != nullptr;) {
        auto* next = RefPointer<ItemNode>(item->next);
        GlobalFree(item);
        item = next;
    }
    FreeRuleLists(tree);
    FreeText(header->uiResDllName);
    FreeText(header->excDepDllName);
    FreeFontTable(header->deviceFonts, header->deviceFontCount);
    FreeFontTable(header->fontCartridge, header->fontCartridgeCount);
    GlobalFree(header);
    GlobalFree(tree->openNameBuffer);
    GlobalFree(tree);
}

int DispatchModelStatement(ModelParseTree* tree, ModelStatementBuffers* statement) {
    const char* keyword = Keyword(statement);
    statement->value.length = 0;  // the handlers read the value from its start
    int accepted = 0;
    if (tree->openItemName != nullptr && std::strcmp(keyword, tree->openItemName) == 0) {
        accepted = HandleOptionStatement(tree, statement);
    } else if (tree->openItemName != nullptr && std::strncmp(keyword, "Default", 7) == 0 &&
               std::strcmp(keyword + 7, tree->openItemName) == 0) {
        accepted = HandleDefaultStatement(tree, statement);
    } else {
        int row = -1;
        int remembered = tree->keywordRowMemory - 1;
        if (remembered >= 0 && std::strcmp(kModelKeywordTable[remembered].keyword, keyword) == 0) {
            row = remembered;
        } else {
            // Keyword to the first row of that keyword.
            // A keyword is a few bytes: FNV-1a over them, inline, costs less than the
            // library's string hash.
            struct KeywordHash {
                size_t operator()(std::string_view text) const noexcept {
                    size_t hash = 0xCBF29CE484222325ull;
                    for (char c : text) hash = (hash ^ static_cast<BYTE>(c)) * 0x100000001B3ull;
                    return hash;
                }
            };
            static const auto rows = [] {
                std::unordered_map<std::string_view, int, KeywordHash> made;
                for (int i = 0; i < static_cast<int>(std::size(kModelKeywordTable)); ++i)
                    made.emplace(kModelKeywordTable[i].keyword, i);
                return made;
            }();
            auto found = rows.find(std::string_view(keyword, statement->keyword.length));
            if (found != rows.end()) row = found->second;
        }
        if (row < 0) {
            tree->keywordRowMemory = 0;
            return STATEMENT_SYNTAX_ERROR;
        }
        tree->keywordRowMemory = row + 1;
        accepted = kModelKeywordTable[row].handler(tree, statement);
    }
    return accepted == 1 ? STATEMENT_OK : STATEMENT_SYNTAX_ERROR;
}

void AppendItemNode(ModelParseTree* tree, ItemNode* node) {
    if (tree->lastItem == nullptr) {
        tree->header->firstItem = PointerRef(node);
    } else {
        tree->lastItem->next = PointerRef(node);
    }
    tree->lastItem = node;
    WORD key = static_cast<WORD>(node->symbolKey);
    if (EnterFirstEntry(&tree->itemIndex, KeyOnly(key), node))
        EnterFirstEntry(&tree->itemIndex, KeyAndVariant(key, static_cast<WORD>(node->sharingKey)), node);
}

ItemNode* FindItemNode(WORD key, const ModelParseTree* tree) {
    if (!tree->itemIndex.lost) return static_cast<ItemNode*>(FindFirstEntry(&tree->itemIndex, KeyOnly(key)));
    for (auto* item = RefPointer<ItemNode>(tree->header->firstItem); item != nullptr;
         item = RefPointer<ItemNode>(item->next)) {
        if (static_cast<WORD>(item->symbolKey) == key) return item;
    }
    return nullptr;
}

ItemNode* FindItemNodeVariant(WORD key, WORD variant, const ModelParseTree* tree) {
    if (!tree->itemIndex.lost)
        return static_cast<ItemNode*>(FindFirstEntry(&tree->itemIndex, KeyAndVariant(key, variant)));
    for (auto* item = RefPointer<ItemNode>(tree->header->firstItem); item != nullptr;
         item = RefPointer<ItemNode>(item->next)) {
        if (static_cast<WORD>(item->symbolKey) == key && static_cast<WORD>(item->sharingKey) == variant) return item;
    }
    return nullptr;
}

OptionEntry* FindOption(WORD optionId, OptionEntry* first) {
    for (OptionEntry* option = first; option != nullptr; option = RefPointer<OptionEntry>(option->next)) {
        if (static_cast<WORD>(option->optionId) == optionId) return option;
    }
    return nullptr;
}

void AppendOption(ItemNode* item, OptionEntry* option) {
    if (item->data == 0) {
        item->data = PointerRef(option);
        return;
    }
    OptionEntry* last = nullptr;
    for (auto* entry = RefPointer<OptionEntry>(item->data); entry != nullptr;
         entry = RefPointer<OptionEntry>(entry->next)) {
        if (entry->optionId == option->optionId) {
            GlobalFree(RefPointer<void>(option->command));
            GlobalFree(option);
            return;
        }
        last = entry;
    }
    last->next = PointerRef(option);
}
