// The parse tree: its life cycle, the keyword table and the statement dispatcher,
// and the lookups of items and options that the statement handlers share.

#include "core/model/model_parse_tree.h"
#include "core/model/command_groups.h"
#include "core/model/condition_compiler.h"
#include "core/model/item_statements.h"
#include "core/model/model_statements.h"

#include <array>
#include <cstring>
#include <iterator>

#include "core/model/rule_labels.h"
#include "core/model/rule_statements.h"
#include "platform/heap.h"

namespace {

struct KeywordRow {
    const char* name;
    ModelStatementHandler handler;
};

constexpr KeywordRow kModelKeywordTable[] = {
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

// The keyword table's rows by the length of their name: a statement's keyword is
// compared only with the few names of its length, first byte first, so a keyword
// costs no hash. Names are unique, so the first match is the only one.
constexpr size_t kLongestKeyword = 16;
struct KeywordsOfLength {
    BYTE count;
    BYTE rows[6];
};
constexpr std::array<KeywordsOfLength, kLongestKeyword + 1> MakeKeywordsByLength() {
    std::array<KeywordsOfLength, kLongestKeyword + 1> byLength{};
    for (size_t i = 0; i < std::size(kModelKeywordTable); ++i) {
        size_t length = 0;
        while (kModelKeywordTable[i].name[length] != 0) ++length;
        KeywordsOfLength& bucket = byLength[length];
        bucket.rows[bucket.count++] = static_cast<BYTE>(i);
    }
    return byLength;
}

constexpr bool KeywordBucketsHoldEveryName() {
    size_t filed = 0;
    for (const KeywordsOfLength& bucket : MakeKeywordsByLength()) {
        if (bucket.count > std::size(bucket.rows)) return false;
        filed += bucket.count;
    }
    return filed == std::size(kModelKeywordTable);
}
static_assert(KeywordBucketsHoldEveryName());
constexpr std::array<KeywordsOfLength, kLongestKeyword + 1> kKeywordsByLength = MakeKeywordsByLength();

// The row named by the `length` bytes at `keyword`, or null.
const KeywordRow* FindKeyword(const char* keyword, DWORD length) {
    if (length > kLongestKeyword) return nullptr;
    const KeywordsOfLength& bucket = kKeywordsByLength[length];
    for (BYTE i = 0; i < bucket.count; ++i) {
        const KeywordRow& row = kModelKeywordTable[bucket.rows[i]];
        if (row.name[0] == keyword[0] && std::memcmp(row.name, keyword, length) == 0) return &row;
    }
    return nullptr;
}

const char* Keyword(const ModelStatementBuffers* statement) {
    return reinterpret_cast<const char*>(statement->keyword.bytes);
}

// Index keys: a symbol key alone, or a key with its variant; never 0 (a free slot).
ULONGLONG KeyOnly(WORD key) {
    return 0x100000000ull | key;
}
ULONGLONG KeyAndVariant(WORD key, WORD variant) {
    return 0x200000000ull | (static_cast<ULONGLONG>(key) << 16) | variant;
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
    FreeFirstEntryIndex(&tree->itemIndex);
    FreeRuleLabelLists(tree);
    // Items, options, values, texts, rules and command groups all live in the arena;
    // records that variants share with their base item are in it once.
    FreeNodeArena(&tree->nodes);
    GlobalFree(tree->header);
    GlobalFree(tree->openNameBuffer);
    GlobalFree(tree);
}

int DispatchModelStatement(ModelParseTree* tree, ModelStatementBuffers* statement) {
    const char* keyword = Keyword(statement);
    const DWORD length = statement->keyword.length;
    statement->value.length = 0;  // the handlers read the value from its start
    // The keyword's bytes never include a NUL, so comparing lengths first is exact.
    const DWORD open = tree->openNameLength;
    int accepted = 0;
    if (tree->openItemName != nullptr && length == open && std::memcmp(keyword, tree->openItemName, open) == 0) {
        accepted = HandleOptionStatement(tree, statement);
    } else if (tree->openItemName != nullptr && length == 7 + open && std::memcmp(keyword, "Default", 7) == 0 &&
               std::memcmp(keyword + 7, tree->openItemName, open) == 0) {
        accepted = HandleDefaultStatement(tree, statement);
    } else {
        const KeywordRow* row = FindKeyword(keyword, length);
        if (row == nullptr) return STATEMENT_SYNTAX_ERROR;
        accepted = row->handler(tree, statement);
    }
    return accepted == 1 ? STATEMENT_OK : STATEMENT_SYNTAX_ERROR;
}

void AppendItemNode(ModelParseTree* tree, ItemNode* node, ItemNode** first, ItemNode** firstVariant) {
    if (tree->lastItem == nullptr) {
        tree->header->firstItem = PointerRef(node);
    } else {
        tree->lastItem->next = PointerRef(node);
    }
    tree->lastItem = node;
    const WORD key = static_cast<WORD>(node->symbolKey);
    const WORD variant = static_cast<WORD>(node->sharingKey);
    // Filing the item finds the first ones of its key and variant on the way; only an
    // index that could not be kept has its lists walked.
    void* ofKey = EnterFirstEntry(&tree->itemIndex, KeyOnly(key), node);
    void* ofVariant = ofKey != nullptr ? EnterFirstEntry(&tree->itemIndex, KeyAndVariant(key, variant), node) : nullptr;
    *first = ofKey != nullptr ? static_cast<ItemNode*>(ofKey) : FindItemNode(key, tree);
    *firstVariant = ofVariant != nullptr ? static_cast<ItemNode*>(ofVariant) : FindItemNodeVariant(key, variant, tree);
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

void AppendOption(ModelParseTree* tree, ItemNode* item, OptionEntry* option) {
    if (item->data == 0) {
        item->data = PointerRef(option);
        return;
    }
    OptionEntry* last = nullptr;
    for (auto* entry = RefPointer<OptionEntry>(item->data); entry != nullptr;
         entry = RefPointer<OptionEntry>(entry->next)) {
        if (entry->optionId == option->optionId) {
            ArenaRelease(&tree->nodes, RefPointer<void>(option->command));
            ArenaRelease(&tree->nodes, option);
            return;
        }
        last = entry;
    }
    last->next = PointerRef(option);
}
