// Handlers of the item statements of a model description: OpenUI and CloseUI, the
// option and default statements, the value, paper, slot, command and font statements
// and the file-wide values. A statement that names something unknown, comes at the
// wrong place or does not fit the item's kind changes nothing.

#include "core/model/item_statements.h"

#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "core/model/model_parse_tree.h"
#include "core/model/model_statements.h"
#include "core/model/model_values.h"
#include "core/settings/companion_tables.h"
#include "core/settings/setting_id_ranges.h"
#include "core/settings/text_buffers.h"
#include "platform/heap.h"

namespace {

const char* Text(const StatementBuffer& buffer) {
    return reinterpret_cast<const char*>(buffer.bytes);
}

bool IsEmpty(const StatementBuffer& buffer) {
    return buffer.bytes[0] == 0;
}

// An item's command pair while parsing, with the number of items that name it (the
// item and the variants that took it over): a replaced pair is freed when no other
// item names it.
struct ParsedCommandPair {
    ItemCommandStrings pair;
    ULONGLONG holders;
};
static_assert(offsetof(ParsedCommandPair, pair) == 0);

// A paper option while parsing, with its last page value, so that each PageValue is
// appended without walking the paper's list.
struct ParsedPaperOption {
    PaperOptionEntry paper;
    ModelRef lastPageValue;
};
static_assert(offsetof(ParsedPaperOption, paper) == 0);

// A zeroed record of the tree, freed with it.
template <typename T>
T* Allocate(ModelParseTree* tree, SIZE_T bytes = sizeof(T)) {
    return static_cast<T*>(ArenaAllocate(&tree->nodes, bytes));
}

WORD BaseType(const ItemNode* item) {
    return item->uiType & ~kUiFlagBits;
}

// The value named by the `length` bytes at `name` (null for none).
const ValueSymbolRow* ValueName(const char* name, DWORD length) {
    return name != nullptr ? FindValueSymbolByName(name, length) : nullptr;
}

// The value named by the next word of `value`, and the word (null at the end).
const ValueSymbolRow* NextValueName(StatementBuffer* value, BYTE* ending = nullptr, char** word = nullptr) {
    DWORD length = 0;
    char* next = NextValueWord(value, ending, &length);
    if (word != nullptr) *word = next;
    return ValueName(next, length);
}

// The item that statements inside an open item change: the first with the open key,
// so that inside a variant they reach the base item whose options it shares.
ItemNode* OpenItem(const ModelParseTree* tree) {
    return tree->openItemName != nullptr ? tree->openItem : nullptr;
}

ItemNode* OpenItemVariant(const ModelParseTree* tree) {
    return tree->openItemName != nullptr ? tree->openItemVariant : nullptr;
}

// The open item's option named by the statement's second token. Paper, slot and
// font statements only apply to items whose options have the matching size.
OptionEntry* OpenItemOption(ModelParseTree* tree, ModelStatementBuffers* statement, WORD type) {
    ItemNode* item = OpenItem(tree);
    if (item == nullptr || BaseType(item) != type || IsEmpty(statement->token2)) return nullptr;
    const ValueSymbolRow* value = FindValueSymbolByName(Text(statement->token2), statement->token2.length);
    if (value == nullptr) return nullptr;
    return FindOption(value->optionId, RefPointer<OptionEntry>(item->data));
}

void EnterItemIndex(ModelImageHeader* header, WORD settingId, ItemNode* node) {
    ModelRef* slot = nullptr;
    if (kIds_IndexedLow.Holds(settingId)) {
        slot = &header->itemIndexLow[settingId - kIds_IndexedLow.first];
    } else if (kIds_High.Holds(settingId)) {
        slot = &header->itemIndexHigh[settingId - kIds_High.first];
    } else if (kIds_IndexedWork.Holds(settingId)) {
        slot = &header->itemIndexWork[settingId - kIds_IndexedWork.first];
    }
    if (slot != nullptr) *slot = PointerRef(node);
}

void ReplaceText(ModelParseTree* tree, ModelRef* field, char* text) {
    ArenaRelease(&tree->nodes, RefPointer<void>(*field));
    *field = PointerRef(text);
}

// Reads the numbers of a quoted list into `fields` in order; stops when a number
// ends the value or the closing quote follows it.
void ReadNumberList(StatementBuffer* value, LONG* const* fields, int count) {
    for (int i = 0; i < count; ++i) {
        BYTE following = 0;
        *fields[i] = NextValueNumber(value, &following);
        if (following == 0 || following == '"') return;
    }
}

// Counts the {...} pairs of an IDList up to the brace that closes the list, leaving
// the read position where it was.
int CountPairs(StatementBuffer* value) {
    DWORD start = value->length;
    int pairs = 0;
    while (SkipPastChar(value, '{') && SkipPastChar(value, '}')) {
        ++pairs;
        SkipValueBlanks(value);
        if (value->bytes[value->length] == '}') break;
    }
    value->length = start;
    return pairs;
}

// Reads "IDList" and moves past the brace that opens the list.
bool OpenIdList(StatementBuffer* value) {
    BYTE ending = 0;
    char* word = NextValueWord(value, &ending);
    if (word == nullptr || std::strcmp(word, "IDList") != 0 || ending == 0) return false;
    return ending == '{' || SkipPastChar(value, '{');
}

OptionEntry* NewOption(ModelParseTree* tree, const ItemNode* item, const ValueSymbolRow* value) {
    SIZE_T bytes = BaseType(item) == kUiPickPage ? sizeof(ParsedPaperOption) : OptionEntrySize(item->uiType);
    auto* option = Allocate<OptionEntry>(tree, bytes);
    if (option != nullptr) option->optionId = value->optionId;
    return option;
}

int HandleFontTable(ModelParseTree* tree, ModelStatementBuffers* statement, ModelRef* table, DWORD* count) {
    DWORD rows = 0;
    FontListRow** list = ParseFontList(&tree->nodes, &statement->value, &rows);
    if (list == nullptr) return 1;
    // A later statement replaces an earlier table.
    auto* old = RefPointer<ModelRef>(*table);
    for (DWORD i = 0; old != nullptr && i < *count; ++i) {
        auto* row = RefPointer<FontListRow>(old[i]);
        if (row == nullptr) continue;
        ArenaRelease(&tree->nodes, RefPointer<void>(row->name));
        ArenaRelease(&tree->nodes, row);
    }
    ArenaRelease(&tree->nodes, old);
    *table = PointerRef(list);
    *count = rows;
    return 1;
}

// Bytes that end a word: a zero, a blank or a tab; in a UI type word a '|' as well.
struct WordEnds {
    bool ends[256];
};
constexpr WordEnds MakeWordEnds(bool bar) {
    WordEnds table{};
    table.ends[0] = table.ends[static_cast<BYTE>(' ')] = table.ends[static_cast<BYTE>('\t')] = true;
    table.ends[static_cast<BYTE>('|')] = bar;
    return table;
}
constexpr WordEnds kEndsTypeWord = MakeWordEnds(true);
constexpr WordEnds kEndsWord = MakeWordEnds(false);

size_t WordLength(const char* text, const WordEnds& ends) {
    size_t n = 0;
    while (!ends.ends[static_cast<BYTE>(text[n])]) ++n;
    return n;
}

}  // namespace

WORD ParseUiType(StatementBuffer* value, ItemNode* node) {
    const char* text = reinterpret_cast<const char*>(value->bytes);
    size_t n = WordLength(text, kEndsTypeWord);
    // A word that names no type, however long, reads as the end value.
    WORD type = static_cast<WORD>(LookupModelNameBytes(kModelUiTypeNames, text, n));
    const char* p = text + n;
    if (*p == 0) return type;
    if (type == kUiIdentity) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '*') {
            ++p;
            // The target's name is read as at most 255 bytes.
            size_t length = WordLength(p, kEndsWord);
            if (length > 255) length = 255;
            const SymbolRow* symbol = FindSymbolByName(p, length);
            if (symbol != nullptr) node->sharingKey = symbol->symbolKey;
        }
        return type;
    }
    if (*p != '|') {
        p = std::strchr(p, '|');
        if (p == nullptr) return type;
    }
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    const size_t length = WordLength(p, kEndsWord);
    return static_cast<WORD>(type | LookupModelNameBytes(kModelUiTypeNames, p, length));
}

FontListRow** ParseFontList(NodeArena* arena, StatementBuffer* value, DWORD* count) {
    *count = 0;
    if (!OpenIdList(value)) return nullptr;
    int pairs = CountPairs(value);
    if (pairs == 0) return nullptr;
    auto* rows = static_cast<FontListRow**>(ArenaAllocate(arena, sizeof(FontListRow*) * static_cast<SIZE_T>(pairs)));
    if (rows == nullptr) return nullptr;
    DWORD read = 0;
    for (int i = 0; i < pairs; ++i) {
        if (!SkipPastChar(value, '{')) break;
        BYTE following = 0;
        char* name = TakeQuotedString(arena, value, &following);
        if (name == nullptr) break;
        auto* row = static_cast<FontListRow*>(ArenaAllocate(arena, sizeof(FontListRow)));
        if (row == nullptr) {
            ArenaRelease(arena, name);
            break;
        }
        row->name = PointerRef(name);
        if (following != 0) row->fontId = static_cast<DWORD>(NextValueNumber(value, nullptr));
        rows[read++] = row;
        SkipPastChar(value, '}');
    }
    *count = read;
    return rows;
}

int HandleFileVersion(ModelParseTree* tree, ModelStatementBuffers* statement) {
    AnsiToWide(tree->header->fileVersion, Text(statement->value), 15);
    return 1;
}

int HandleOpenUI(ModelParseTree* tree, ModelStatementBuffers* statement) {
    const char* token = Text(statement->token1);
    if (tree->openItemName != nullptr || token[0] != '*') return 0;
    // A token's bytes hold no zero: its length is the name's, asterisk included.
    const size_t nameLength = statement->token1.length - 1;
    const SymbolRow* symbol = FindSymbolByName(token + 1, nameLength);
    if (symbol == nullptr) return 0;
    // The open item's name lives in one buffer of the tree, grown only for a longer
    // name: an item is opened and closed for every item of the description.
    if (nameLength >= tree->openNameCapacity) {
        const size_t capacity = nameLength + 1 > 64 ? nameLength + 1 : 64;
        auto* grown = static_cast<char*>(GlobalAlloc(GPTR, capacity));
        if (grown == nullptr) return 0;
        GlobalFree(tree->openNameBuffer);
        tree->openNameBuffer = grown;
        tree->openNameCapacity = static_cast<DWORD>(capacity);
    }
    auto* node = Allocate<ItemNode>(tree);
    if (node == nullptr) return 0;
    char* name = tree->openNameBuffer;
    std::memcpy(name, token + 1, nameLength + 1);

    ItemNode* base = IsEmpty(statement->token2) ? nullptr : FindItemNode(static_cast<WORD>(symbol->symbolKey), tree);
    if (base != nullptr) {
        // A numbered variant repeats its base item and shares its options.
        *node = *base;
        if (auto* pair = RefPointer<ParsedCommandPair>(base->commands)) ++pair->holders;
        node->sharingKey = static_cast<SHORT>(ParseSignedDecimal(Text(statement->token2), nullptr));
        node->next = 0;
    } else {
        node->symbolKey = symbol->symbolKey;
        node->settingId = static_cast<WORD>(symbol->fieldId);
        node->uiType = ParseUiType(&statement->value, node);
        if ((node->uiType & kUiIdentity) && node->sharingKey != 0) {
            if (ItemNode* target = FindItemNode(static_cast<WORD>(node->sharingKey), tree)) {
                node->uiType |= target->uiType;
                node->defaultIndex = target->defaultIndex;
                node->data = target->data;
            }
        }
        EnterItemIndex(tree->header, node->settingId, node);
    }
    AppendItemNode(tree, node, &tree->openItem, &tree->openItemVariant);
    tree->openItemName = name;
    tree->openNameLength = static_cast<DWORD>(nameLength);
    return 1;
}

int HandleCloseUI(ModelParseTree* tree, ModelStatementBuffers* /*statement*/) {
    if (ItemNode* item = OpenItemVariant(tree); item != nullptr && (item->uiType & 1)) {
        // The default statement stored an option id; the item keeps its position.
        SHORT position = 0, count = 0;
        bool found = false;
        for (auto* option = RefPointer<OptionEntry>(item->data); option != nullptr;
             option = RefPointer<OptionEntry>(option->next), ++count) {
            if (!found && static_cast<WORD>(option->optionId) == static_cast<WORD>(item->defaultIndex)) {
                position = count;
                found = true;
            }
        }
        const bool variantInRange = item->sharingKey != 0 && item->defaultIndex >= 0 && item->defaultIndex < count;
        if (found) {
            item->defaultIndex = position;
        } else if (!variantInRange) {
            item->defaultIndex = 0;
        }
        // A default that names no option leaves the job without the item's command.
        // (A list without a default may be filled while the dialog runs.)
        const char* name = tree->openItemName != nullptr ? tree->openItemName : "?";
        if (count == 0 && tree->openItemDefaulted)
            std::snprintf(tree->notice, sizeof(tree->notice),
                          "closes list item %.64s, which offers no option for its default: the job carries no "
                          "command for it", name);
        else if (!found && !variantInRange && tree->openItemDefaulted)
            std::snprintf(tree->notice, sizeof(tree->notice),
                          "closes list item %.64s, whose default names none of its %d options", name, count);
    }
    tree->openItemDefaulted = false;
    tree->openItemName = nullptr;
    tree->openNameLength = 0;
    tree->openItem = nullptr;
    tree->openItemVariant = nullptr;
    return 1;
}

int HandleDefaultStatement(ModelParseTree* tree, ModelStatementBuffers* statement) {
    ItemNode* item = OpenItemVariant(tree);
    if (item == nullptr) return 1;
    char* value = reinterpret_cast<char*>(statement->value.bytes);
    const size_t length = WordLength(value, kEndsWord);
    value[length] = 0;
    tree->openItemDefaulted = true;
    if (item->uiType & 1) {
        if (const ValueSymbolRow* option = ValueName(value, static_cast<DWORD>(length)))
            item->defaultIndex = static_cast<SHORT>(option->optionId);
    } else if (item->uiType & kUiBoolean) {
        if (item->data == 0) item->data = PointerRef(Allocate<BooleanItemValue>(tree));
        if (auto* boolean = RefPointer<BooleanItemValue>(item->data)) {
            boolean->defaultValue = LookupModelName(kModelBooleanNames, value);
        }
    } else if (item->uiType & kUiString) {
        if (const ValueSymbolRow* option = ValueName(value, static_cast<DWORD>(length))) {
            if (item->data == 0) item->data = PointerRef(Allocate<StringItemValue>(tree));
            if (auto* string = RefPointer<StringItemValue>(item->data)) string->defaultOption = option->optionId;
        }
    }
    return 1;
}

int HandleOptionStatement(ModelParseTree* tree, ModelStatementBuffers* statement) {
    ItemNode* item = OpenItem(tree);
    if (item == nullptr) return 1;
    StatementBuffer* value = &statement->value;
    bool listItem = (item->uiType & 3) != 0;
    if (!IsEmpty(statement->token1)) {
        if (listItem) {
            const ValueSymbolRow* name = FindValueSymbolByName(Text(statement->token1), statement->token1.length);
            if (name == nullptr) return 1;
            OptionEntry* option = NewOption(tree, item, name);
            if (option == nullptr) return 1;
            if (!IsEmpty(*value)) option->command = PointerRef(TakeQuotedString(&tree->nodes, value, nullptr));
            AppendOption(tree, item, option);
        } else if (BaseType(item) == kUiBoolean) {
            // Only a Boolean item's value record holds the True and False texts; the
            // records of numeric and string items have numbers in those bytes.
            if (item->data == 0) item->data = PointerRef(Allocate<BooleanItemValue>(tree));
            auto* boolean = RefPointer<BooleanItemValue>(item->data);
            if (boolean != nullptr && !IsEmpty(*value)) {
                bool isTrue = LookupModelName(kModelBooleanNames, Text(statement->token1)) == 1;
                ReplaceText(tree, isTrue ? &boolean->trueCommand : &boolean->falseCommand,
                            TakeQuotedString(&tree->nodes, value, nullptr));
            }
        }
        return 1;
    }

    // An option list: IDList { A {B "command"} C }.
    if (!listItem || !OpenIdList(value)) return 1;
    for (;;) {
        SkipValueBlanks(value);
        BYTE c = value->bytes[value->length];
        if (c == 0 || c == '}') break;
        bool braced = c == '{';
        if (braced) ++value->length;
        BYTE ending = 0;
        const ValueSymbolRow* name = NextValueName(value, &ending);
        if (name == nullptr) break;
        OptionEntry* option = NewOption(tree, item, name);
        if (option == nullptr) break;
        if (braced && ending != 0 && ending != '}')
            option->command = PointerRef(TakeQuotedString(&tree->nodes, value, nullptr));
        AppendOption(tree, item, option);
        if (ending == 0) break;
        if (braced && ending != '}') {
            SkipValueBlanks(value);
            if (value->bytes[value->length] != '}') break;
            ++value->length;
        }
    }
    return 1;
}

int HandleNumericValue(ModelParseTree* tree, ModelStatementBuffers* statement) {
    ItemNode* item = OpenItem(tree);
    StatementBuffer* value = &statement->value;
    if (item == nullptr || BaseType(item) != kUiNumeric || IsEmpty(*value)) return 1;
    if (item->data == 0) item->data = PointerRef(Allocate<NumericItemValue>(tree));
    auto* numeric = RefPointer<NumericItemValue>(item->data);
    if (numeric == nullptr) return 1;
    std::memset(numeric, 0, sizeof(*numeric));
    SkipValueBlanks(value);
    bool quoted = value->bytes[value->length] == '"';
    if (!quoted) {
        if (char* word = NextValueWord(value, nullptr)) numeric->parameter[0] = static_cast<SHORT>(std::atoi(word));
    }
    if (!SkipPastChar(value, '"') && !quoted) return 1;
    LONG p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
    LONG* const fields[] = {&p1, &numeric->defaultValue, &numeric->minimum, &numeric->maximum, &p2, &p3, &p4, &p5};
    ReadNumberList(value, fields, 8);
    numeric->parameter[1] = static_cast<SHORT>(p1);
    numeric->parameter[2] = static_cast<SHORT>(p2);
    numeric->parameter[3] = static_cast<SHORT>(p3);
    numeric->parameter[4] = static_cast<SHORT>(p4);
    numeric->parameter[5] = static_cast<SHORT>(p5);
    return 1;
}

int HandleStringValue(ModelParseTree* tree, ModelStatementBuffers* statement) {
    ItemNode* item = OpenItem(tree);
    StatementBuffer* value = &statement->value;
    if (item == nullptr || BaseType(item) != kUiString || IsEmpty(*value)) return 1;
    if (item->data == 0) item->data = PointerRef(Allocate<StringItemValue>(tree));
    auto* string = RefPointer<StringItemValue>(item->data);
    if (string == nullptr) return 1;
    string->maxLength = 0;
    string->inputKind = 0;
    string->displayKind = 0;
    BYTE following = 0;
    string->maxLength = static_cast<SHORT>(NextValueNumber(value, &following));
    if (following == 0) return 1;
    BYTE ending = 0;
    string->inputKind = static_cast<SHORT>(LookupModelName(kModelStringInputKinds, NextValueWord(value, &ending)));
    if (ending == 0) return 1;
    if (ending != '|' && !SkipPastChar(value, '|')) return 1;
    string->displayKind = static_cast<SHORT>(LookupModelName(kModelStringDisplayKinds, NextValueWord(value, nullptr)));
    return 1;
}

int HandlePageValue(ModelParseTree* tree, ModelStatementBuffers* statement) {
    StatementBuffer* value = &statement->value;
    if (IsEmpty(*value)) return 1;
    auto* paper = reinterpret_cast<PaperOptionEntry*>(OpenItemOption(tree, statement, kUiPickPage));
    if (paper == nullptr) return 1;
    auto* entry = Allocate<PageValueEntry>(tree);
    if (entry == nullptr) return 1;

    char* word = nullptr;
    const ValueSymbolRow* name = NextValueName(value, nullptr, &word);
    LONG resolution = name != nullptr ? name->optionId : (word != nullptr ? std::atoi(word) : 0);
    const ValueSymbolRow* orientation = resolution != 0 ? NextValueName(value) : nullptr;
    bool keep = orientation != nullptr;
    if (keep) {
        entry->resolution = static_cast<WORD>(resolution);
        entry->orientation = orientation->optionId;
        SkipValueBlanks(value);
        if (value->bytes[value->length] != '"') {
            // A condition: a further setting and the value it must hold.
            DWORD length = 0;
            const char* settingName = NextValueWord(value, nullptr, &length);
            const SymbolRow* setting = settingName != nullptr ? FindSymbolByName(settingName, length) : nullptr;
            const char* settingValue = setting != nullptr ? NextValueWord(value, nullptr, &length) : nullptr;
            keep = settingValue != nullptr;
            if (keep) {
                entry->furtherKey = setting->symbolKey;
                const ValueSymbolRow* option = ValueName(settingValue, length);
                entry->furtherOption = static_cast<SHORT>(
                    option != nullptr ? option->optionId : LookupModelName(kModelBooleanNames, settingValue));
            }
        }
    }
    if (!keep) {
        ArenaRelease(&tree->nodes, entry);
        return 1;
    }
    if (SkipPastChar(value, '"')) {
        LONG* const fields[] = {&entry->left,           &entry->top,        &entry->printableWidth,
                                &entry->printableLength, &entry->paperWidth, &entry->paperLength};
        ReadNumberList(value, fields, 6);
    }
    // Paper options of a page item are always parsed paper options (NewOption).
    auto* parsed = reinterpret_cast<ParsedPaperOption*>(paper);
    auto* last = RefPointer<PageValueEntry>(parsed->lastPageValue);
    if (paper->pageValues == 0 || last == nullptr) {
        paper->pageValues = PointerRef(entry);
    } else {
        last->next = PointerRef(entry);
    }
    parsed->lastPageValue = PointerRef(entry);
    return 1;
}

int HandlePageMMValue(ModelParseTree* tree, ModelStatementBuffers* statement) {
    auto* paper = reinterpret_cast<PaperOptionEntry*>(OpenItemOption(tree, statement, kUiPickPage));
    StatementBuffer* value = &statement->value;
    if (paper == nullptr || !SkipPastChar(value, '"')) return 1;
    LONG* const fields[] = {&paper->paperWidth, &paper->paperLength};
    ReadNumberList(value, fields, 2);
    return 1;
}

int HandleSlotPaper(ModelParseTree* tree, ModelStatementBuffers* statement) {
    auto* slot = reinterpret_cast<SlotOptionEntry*>(OpenItemOption(tree, statement, kUiPickSlot));
    StatementBuffer* value = &statement->value;
    if (slot == nullptr || !SkipPastChar(value, '{')) return 1;
    int words = 0;
    for (const char* p = reinterpret_cast<const char*>(value->bytes) + value->length;;) {
        while (*p != 0 && (kModelCharClassTable[static_cast<BYTE>(*p)] & (CC_BLANK | CC_LINE_END))) ++p;
        if (*p == 0 || *p == '}') break;
        ++words;
        while (*p != 0 && *p != '}' && !(kModelCharClassTable[static_cast<BYTE>(*p)] & (CC_BLANK | CC_LINE_END))) ++p;
    }
    if (words == 0) return 1;
    auto* papers = Allocate<WORD>(tree, sizeof(WORD) * static_cast<SIZE_T>(words));
    if (papers == nullptr) return 1;
    for (int i = 0; i < words; ++i) {
        const ValueSymbolRow* name = NextValueName(value);
        if (name == nullptr) {
            ArenaRelease(&tree->nodes, papers);
            return 1;
        }
        papers[i] = name->optionId;
    }
    ArenaRelease(&tree->nodes, RefPointer<void>(slot->papers));
    slot->papers = PointerRef(papers);
    slot->paperCount = words;
    return 1;
}

int HandleOptionCommand(ModelParseTree* tree, ModelStatementBuffers* statement) {
    ItemNode* item = OpenItemVariant(tree);
    StatementBuffer* value = &statement->value;
    if (item == nullptr || IsEmpty(*value) || !SkipPastChar(value, '{')) return 1;
    auto* parsed = Allocate<ParsedCommandPair>(tree);
    if (parsed == nullptr) return 1;
    ItemCommandStrings* commands = &parsed->pair;
    BYTE following = 0;
    commands->first = PointerRef(TakeQuotedString(&tree->nodes, value, &following));
    if (commands->first != 0 && following != 0)
        commands->second = PointerRef(TakeQuotedString(&tree->nodes, value, nullptr));
    parsed->holders = 1;
    // An item's earlier pair is replaced; it is released only when no other item names
    // it (a variant shares its base item's pair, and keeps it when the base item later
    // gets a new one).
    if (auto* old = RefPointer<ParsedCommandPair>(item->commands); old != nullptr && --old->holders == 0) {
        ArenaRelease(&tree->nodes, RefPointer<void>(old->pair.first));
        ArenaRelease(&tree->nodes, RefPointer<void>(old->pair.second));
        ArenaRelease(&tree->nodes, old);
    }
    item->commands = PointerRef(commands);
    return 1;
}

int HandleTTFS(ModelParseTree* tree, ModelStatementBuffers* statement) {
    auto* fonts = reinterpret_cast<FontTableOptionEntry*>(OpenItemOption(tree, statement, kUiFontTbl));
    StatementBuffer* value = &statement->value;
    if (fonts == nullptr || !OpenIdList(value)) return 1;
    int pairs = CountPairs(value);
    if (pairs == 0) return 1;
    auto* faces = Allocate<ModelRef>(tree, sizeof(ModelRef) * static_cast<SIZE_T>(pairs));
    auto* names = Allocate<ModelRef>(tree, sizeof(ModelRef) * static_cast<SIZE_T>(pairs));
    if (faces == nullptr || names == nullptr) {
        ArenaRelease(&tree->nodes, faces);
        ArenaRelease(&tree->nodes, names);
        return 1;
    }
    LONG read = 0;
    for (int i = 0; i < pairs; ++i) {
        if (!SkipPastChar(value, '{')) break;
        BYTE following = 0;
        char* face = TakeQuotedString(&tree->nodes, value, &following);
        if (face == nullptr) break;
        char* font = following != 0 ? TakeQuotedString(&tree->nodes, value, nullptr) : nullptr;
        if (font == nullptr) {
            ArenaRelease(&tree->nodes, face);
            break;
        }
        faces[read] = PointerRef(face);
        names[read] = PointerRef(font);
        ++read;
        SkipPastChar(value, '}');
    }
    // A later statement replaces the option's earlier lists.
    auto* oldFaces = RefPointer<ModelRef>(fonts->faceNames);
    auto* oldNames = RefPointer<ModelRef>(fonts->fontNames);
    for (LONG i = 0; i < fonts->count; ++i) {
        if (oldFaces != nullptr) ArenaRelease(&tree->nodes, RefPointer<void>(oldFaces[i]));
        if (oldNames != nullptr) ArenaRelease(&tree->nodes, RefPointer<void>(oldNames[i]));
    }
    ArenaRelease(&tree->nodes, oldFaces);
    ArenaRelease(&tree->nodes, oldNames);
    fonts->faceNames = PointerRef(faces);
    fonts->fontNames = PointerRef(names);
    fonts->count = read;
    return 1;
}

int HandleDeviceFonts(ModelParseTree* tree, ModelStatementBuffers* statement) {
    return HandleFontTable(tree, statement, &tree->header->deviceFonts, &tree->header->deviceFontCount);
}

int HandleFontCartridge(ModelParseTree* tree, ModelStatementBuffers* statement) {
    return HandleFontTable(tree, statement, &tree->header->fontCartridge, &tree->header->fontCartridgeCount);
}

int HandleUIResDLLName(ModelParseTree* tree, ModelStatementBuffers* statement) {
    ArenaRelease(&tree->nodes, RefPointer<void>(tree->header->uiResDllName));
    tree->header->uiResDllName = PointerRef(TakeQuotedStringWide(&tree->nodes, &statement->value, nullptr));
    return 1;
}

int HandleExcDepDLLName(ModelParseTree* tree, ModelStatementBuffers* statement) {
    ArenaRelease(&tree->nodes, RefPointer<void>(tree->header->excDepDllName));
    tree->header->excDepDllName = PointerRef(TakeQuotedStringWide(&tree->nodes, &statement->value, nullptr));
    return 1;
}
