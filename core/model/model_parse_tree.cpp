// The parse tree: its life cycle, the keyword table and the statement dispatcher,
// and the lookups of items and options that the statement handlers share.

#include "core/model/model_parse_tree.h"
#include "core/model/model_statements.h"

#include <cstring>

#include "core/model/rule_labels.h"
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
    ModelImageHeader* header = tree->header;
    // Variants and Identity items share their base item's records, which always come
    // earlier in the list: each record is freed by the first item that names it.
    // (A scan rather than a hash set: std containers would add exported symbols to
    // every library that links the reader.)
    auto* first = RefPointer<ItemNode>(header->firstItem);
    for (auto* item = first; item != nullptr; item = RefPointer<ItemNode>(item->next)) {
        bool dataOwned = item->data != 0, commandsOwned = item->commands != 0;
        for (auto* earlier = first; earlier != item && (dataOwned || commandsOwned);
             earlier = RefPointer<ItemNode>(earlier->next)) {
            if (earlier->data == item->data) dataOwned = false;
            if (earlier->commands == item->commands) commandsOwned = false;
        }
        if (dataOwned) FreeItemData(item);
        if (commandsOwned) {
            auto* commands = RefPointer<ItemCommandStrings>(item->commands);
            FreeText(commands->first);
            FreeText(commands->second);
            GlobalFree(commands);
        }
    }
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
    GlobalFree(tree->openItemName);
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
            for (int i = 0; i < static_cast<int>(std::size(kModelKeywordTable)); ++i) {
                if (std::strcmp(kModelKeywordTable[i].keyword, keyword) == 0) {
                    row = i;
                    break;
                }
            }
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

ItemNode* FindItemNode(WORD key, const ModelParseTree* tree) {
    for (auto* item = RefPointer<ItemNode>(tree->header->firstItem); item != nullptr;
         item = RefPointer<ItemNode>(item->next)) {
        if (static_cast<WORD>(item->symbolKey) == key) return item;
    }
    return nullptr;
}

ItemNode* FindItemNodeVariant(WORD key, WORD variant, const ModelParseTree* tree) {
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
