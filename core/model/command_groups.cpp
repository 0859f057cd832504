// The command statements: CommandString (numbered command texts) and CommandGroup
// (the command lists emitted at job start, job end, page start, page end and
// document reset, with their conditional Command, ElseIf and Else branches). The
// graphics library expands these lists into the job stream.

#include "core/model/command_groups.h"

#include <cstring>

#include "core/model/model_parse_tree.h"
#include "core/model/model_statements.h"
#include "core/model/model_values.h"
#include "core/model/rule_labels.h"
#include "core/settings/companion_tables.h"

namespace {

const ModelNameRow kInsertionPointNames[] = {
    {"JobStart", 1}, {"JobEnd", 2}, {"PageStart", 3}, {"PageEnd", 4}, {"DocReset", 5}, {nullptr, 0}};
const ModelNameRow kCommandEntryKindNames[] = {{"Command", 1}, {"Type", 2}, {nullptr, 0}};
const ModelNameRow kCommandTypeNames[] = {{"GroupType", 1}, {"StringType", 2}, {"FontType", 4}, {nullptr, 0}};

// Header slot of each insertion point code 1-5.
const int kInsertionPointSlots[] = {-1, kCommandJobStart, kCommandJobEnd, kCommandPageStart, kCommandPageEnd,
                                    kCommandDocReset};

// Every Command opens a list inside the one that holds it; the branches of an ElseIf
// chain stand at the level of the list they continue. A description nested deeper
// than this is refused, so that neither reading nor freeing a group runs out of stack.
constexpr int kCommandNestingLimit = 256;

enum : int { kEntryCommand = 1, kEntryType = 2 };
enum : DWORD { kTypeGroup = 1, kTypeString = 2, kTypeFont = 4 };

// The state of reading one CommandGroup value.
struct CommandParse {
    ModelParseTree* tree;
    StatementBuffer* value;
    int depth;
    bool tooDeep;
};

bool HasClass(BYTE c, BYTE bits) {
    return (kModelCharClassTable[c] & bits) != 0;
}

BYTE At(const StatementBuffer* value) {
    return value->bytes[value->length];
}

template <typename T>
T* NewEntry(ModelParseTree* tree, ULONGLONG kind) {
    auto* entry = static_cast<T*>(ArenaAllocate(&tree->nodes, sizeof(T)));
    if (entry != nullptr) entry->head.kind = kind;
    return entry;
}

// Moves past the rest of the line, but stops before a "}" on it: that brace still
// closes the list the line stands in.
void SkipRestOfLine(StatementBuffer* value) {
    while (!AtValueEnd(value) && At(value) != '}') {
        if (HasClass(value->bytes[value->length++], CC_LINE_END)) return;
    }
}

// The kind of the next entry (Command or Type) with the position behind its colon,
// or 0 when the list has no further entry. A list-closing "}" that ends the word is
// consumed with it.
int NextCommandEntryKind(StatementBuffer* value) {
    BYTE ending = 0;
    DWORD length = 0;
    char* word = NextValueWord(value, &ending, &length);
    int kind = static_cast<int>(LookupModelNameBytes(kCommandEntryKindNames, word, length));
    if (kind == 0 || ending == '}') return 0;
    if (ending != ':' && !SkipPastChar(value, ':')) return 0;
    return kind;
}

CommandGroup* ParseCommandList(CommandParse* parse, bool elseAllowed);
void ReleaseCommandGroup(NodeArena* arena, CommandGroup* group);

// A Command or ElseIf entry: the Judge reference and the list it selects. Sets
// *closed when the word was ended by the "}" that closes the surrounding list.
CommandEntryHead* ParseCommandEntry(CommandParse* parse, bool* closed) {
    StatementBuffer* value = parse->value;
    BYTE ending = 0;
    char* word = NextValueWord(value, &ending);
    if (word == nullptr) return nullptr;
    if (ending == '}') {
        *closed = true;
        return nullptr;
    }
    DWORD reference = ResolveRuleReference(parse->tree, word, kRuleJudge);
    if (ending != '{' && !SkipPastChar(value, '{')) return nullptr;
    CommandGroup* group = ParseCommandList(parse, reference != 0);
    if (group == nullptr) return nullptr;
    auto* entry = NewEntry<CommandNestedEntry>(parse->tree, kCommandNested);
    if (entry == nullptr) {
        ReleaseCommandGroup(&parse->tree->nodes, group);
        return nullptr;
    }
    group->condition = reference;
    entry->group = PointerRef(group);
    return &entry->head;
}

// A Type entry: GroupType with an item and an optional number, StringType with a
// command-string number, or FontType. Sets *closed as ParseCommandEntry does.
CommandEntryHead* ParseTypeEntry(CommandParse* parse, bool* closed) {
    StatementBuffer* value = parse->value;
    BYTE ending = 0;
    DWORD typeLength = 0;
    char* typeWord = NextValueWord(value, &ending, &typeLength);
    DWORD type = LookupModelNameBytes(kCommandTypeNames, typeWord, typeLength);
    if (ending == '}') *closed = true;
    if (type == kTypeFont) {
        auto* entry = static_cast<CommandEntryHead*>(ArenaAllocate(&parse->tree->nodes, sizeof(CommandEntryHead)));
        if (entry != nullptr) entry->kind = kCommandFontType;
        return entry;
    }
    if (*closed || (type != kTypeGroup && type != kTypeString)) return nullptr;

    BYTE wordEnding = 0;
    DWORD length = 0;
    char* word = NextValueWord(value, &wordEnding, &length);
    if (wordEnding == '}') *closed = true;
    if (type == kTypeString) {
        LONG number = word != nullptr ? ParseLabelNumber(word) : 0;
        if (number == 0) return nullptr;
        auto* entry = NewEntry<CommandStringTypeEntry>(parse->tree, kCommandStringType);
        if (entry == nullptr) return nullptr;
        entry->length = static_cast<ULONGLONG>(static_cast<LONGLONG>(number));  // the number until the image is built
        return &entry->head;
    }

    const SymbolRow* symbol = word != nullptr ? FindSymbolByName(word, length) : nullptr;
    bool lineEnded = wordEnding == 0 || *closed || HasClass(wordEnding, CC_LINE_END);
    if (symbol == nullptr) {
        if (!lineEnded) SkipRestOfLine(value);
        return nullptr;
    }
    auto* entry = NewEntry<CommandGroupTypeEntry>(parse->tree, kCommandGroupType);
    if (entry == nullptr) return nullptr;
    entry->symbolKey = static_cast<WORD>(symbol->symbolKey);
    if (!lineEnded) {
        while (!AtValueEnd(value) && HasClass(At(value), CC_BLANK)) ++value->length;
        if (!AtValueEnd(value) && !HasClass(At(value), CC_LINE_END)) {
            DWORD used = 0;
            entry->number = static_cast<SHORT>(
                ParseSignedDecimal(reinterpret_cast<const char*>(value->bytes) + value->length, &used));
            value->length += used;
        }
    }
    return &entry->head;
}

// Reads entries into the list whose last next field is *tail, up to the "}" that
// closes the list (consumed) or the end of the value.
void ReadCommandEntries(CommandParse* parse, ModelRef* tail) {
    StatementBuffer* value = parse->value;
    for (;;) {
        SkipValueBlanks(value);
        if (AtValueEnd(value)) return;
        if (At(value) == '}') {
            ++value->length;
            return;
        }
        int kind = NextCommandEntryKind(value);
        if (kind == 0) return;
        bool closed = false;
        CommandEntryHead* entry =
            kind == kEntryCommand ? ParseCommandEntry(parse, &closed) : ParseTypeEntry(parse, &closed);
        if (entry != nullptr) {
            *tail = PointerRef(entry);
            tail = &entry->next;
        }
        // A list nested too deep is given up whole; what was read is freed with it.
        if (closed || parse->tooDeep) return;
    }
}

// True when the text at `p` begins with the `length` bytes of `word`, which hold no
// zero: the text's own zero ends the comparison.
bool StartsWith(const char* p, const char* word, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (p[i] != word[i]) return false;
    }
    return true;
}

// True when the text at the position begins with `word` and, after blanks, a colon.
template <size_t N>
bool AtWordWithColon(const StatementBuffer* value, const char (&word)[N], DWORD* behindColon) {
    const char* p = reinterpret_cast<const char*>(value->bytes) + value->length;
    if (!StartsWith(p, word, N - 1)) return false;
    p += N - 1;
    while (*p != 0 && HasClass(static_cast<BYTE>(*p), CC_BLANK | CC_LINE_END)) ++p;
    if (*p != ':') return false;
    *behindColon = static_cast<DWORD>(p + 1 - reinterpret_cast<const char*>(value->bytes));
    return true;
}

// A new empty group, or null when memory runs out.
CommandGroup* NewGroup(ModelParseTree* tree) {
    return static_cast<CommandGroup*>(ArenaAllocate(&tree->nodes, sizeof(CommandGroup)));
}

// The group that continues an ElseIf chain: the one an else part made of a single
// nested entry holds; null for any other else part.
CommandGroup* ChainedBranch(const CommandGroup* group) {
    auto* head = RefPointer<CommandEntryHead>(group->elseList);
    if (head == nullptr || head->kind != kCommandNested || head->next != 0) return nullptr;
    return RefPointer<CommandGroup>(reinterpret_cast<CommandNestedEntry*>(head)->group);
}

// A command list: its then-list and, where an else part is allowed, an ElseIf chain
// or an Else list behind it. Null when both lists are empty. The branches of an
// ElseIf chain stand at the level of the list they continue and are read in a loop,
// so a long chain costs neither nesting nor stack; commands nested inside a branch
// count as one level deeper.
CommandGroup* ParseCommandList(CommandParse* parse, bool elseAllowed) {
    if (++parse->depth > kCommandNestingLimit) {
        parse->tooDeep = true;
        --parse->depth;
        return nullptr;
    }
    CommandGroup* group = NewGroup(parse->tree);
    if (group == nullptr) {
        --parse->depth;
        return nullptr;
    }
    StatementBuffer* value = parse->value;
    ReadCommandEntries(parse, &group->thenList);
    // The last branch of the ElseIf chain (the group itself before the first), and the
    // group whose else part holds the first of the branches at the chain's end that
    // have nothing in their then-lists (null when the last has something).
    CommandGroup* current = group;
    CommandGroup* holderOfEmpty = nullptr;
    while (elseAllowed && !parse->tooDeep) {
        DWORD start = value->length;
        SkipValueBlanks(value);
        DWORD behindColon = 0;
        const char* text = reinterpret_cast<const char*>(value->bytes) + value->length;
        if (AtWordWithColon(value, "ElseIf", &behindColon)) {
            // The branch: its Judge reference, "{", its then-list; its own else part
            // is read by the next turn of the loop.
            value->length = behindColon;
            BYTE ending = 0;
            char* word = NextValueWord(value, &ending);
            if (word == nullptr || ending == '}') break;
            const DWORD reference = ResolveRuleReference(parse->tree, word, kRuleJudge);
            if (ending != '{' && !SkipPastChar(value, '{')) break;
            CommandGroup* branch = NewGroup(parse->tree);
            auto* entry = branch != nullptr ? NewEntry<CommandNestedEntry>(parse->tree, kCommandNested) : nullptr;
            if (entry == nullptr) {
                ArenaRelease(&parse->tree->nodes, branch);
                break;
            }
            branch->condition = reference;
            entry->group = PointerRef(branch);
            current->elseList = PointerRef(entry);
            ReadCommandEntries(parse, &branch->thenList);
            if (branch->thenList != 0) holderOfEmpty = nullptr;
            else if (holderOfEmpty == nullptr) holderOfEmpty = current;
            current = branch;
            elseAllowed = reference != 0;
        } else {
            if (StartsWith(text, "Else", 4)) {
                value->length += 4;
                if (SkipPastChar(value, '{')) ReadCommandEntries(parse, &current->elseList);
            } else {
                value->length = start;
            }
            break;
        }
    }
    // From the end of the chain back, a branch with nothing in either part is dropped
    // from the else part that holds it, which leaves the branch before it with nothing
    // in its else part: when the last branch has no else part, the branches at the end
    // with empty then-lists all go.
    if (holderOfEmpty != nullptr && current->elseList == 0) {
        for (ModelRef link = holderOfEmpty->elseList; link != 0;) {
            auto* entry = RefPointer<CommandNestedEntry>(link);
            auto* branch = RefPointer<CommandGroup>(entry->group);
            link = branch->elseList;
            ArenaRelease(&parse->tree->nodes, entry);
            ArenaRelease(&parse->tree->nodes, branch);
        }
        holderOfEmpty->elseList = 0;
    }
    --parse->depth;
    if (group->thenList == 0 && group->elseList == 0) {
        ArenaRelease(&parse->tree->nodes, group);
        return nullptr;
    }
    return group;
}

void ReleaseCommandList(NodeArena* arena, ModelRef first) {
    for (auto* entry = RefPointer<CommandEntryHead>(first); entry != nullptr;) {
        auto* next = RefPointer<CommandEntryHead>(entry->next);
        if (entry->kind == kCommandNested) {
            ReleaseCommandGroup(arena, RefPointer<CommandGroup>(reinterpret_cast<CommandNestedEntry*>(entry)->group));
        }
        ArenaRelease(arena, entry);
        entry = next;
    }
}

// Releases a command group that was replaced or given up, with its entries and
// nested groups; null does nothing.
void ReleaseCommandGroup(NodeArena* arena, CommandGroup* group) {
    // Branch by branch along an ElseIf chain, so a long chain needs no deep stack.
    while (group != nullptr) {
        CommandGroup* next = ChainedBranch(group);
        ReleaseCommandList(arena, group->thenList);
        if (next != nullptr) ArenaRelease(arena, RefPointer<CommandEntryHead>(group->elseList));
        else ReleaseCommandList(arena, group->elseList);
        ArenaRelease(arena, group);
        group = next;
    }
}

}  // namespace

int HandleCommandString(ModelParseTree* tree, ModelStatementBuffers* statement) {
    LONG number = ParseLabelNumber(reinterpret_cast<const char*>(statement->token1.bytes));
    DWORD size = 0;
    char* text = TakeQuotedString(&tree->nodes, &statement->value, nullptr, &size);
    if (text == nullptr) return 0;
    auto* node = static_cast<CommandStringNode*>(ArenaAllocate(&tree->nodes, sizeof(CommandStringNode)));
    if (node == nullptr) {
        ArenaRelease(&tree->nodes, text);
        return 0;
    }
    node->number = number;
    // The decoded text may hold zero bytes of its own: the length is the decoded size
    // with the terminating NUL.
    node->length = static_cast<LONG>(size);
    node->text = text;
    if (tree->lastCommandString == nullptr) {
        tree->commandStrings = node;
    } else {
        tree->lastCommandString->next = node;
    }
    tree->lastCommandString = node;
    return 1;
}

int HandleCommandGroup(ModelParseTree* tree, ModelStatementBuffers* statement) {
    StatementBuffer* value = &statement->value;
    if (AtValueEnd(value)) return 0;
    BYTE ending = 0;
    DWORD point = LookupModelName(kInsertionPointNames, NextValueWord(value, &ending));
    if (point == 0) return 0;
    if (ending != '{' && !SkipPastChar(value, '{')) return 0;
    CommandParse parse{tree, value, 0, false};
    CommandGroup* group = ParseCommandList(&parse, false);
    if (parse.tooDeep) {
        ReleaseCommandGroup(&tree->nodes, group);
        return 0;
    }
    ModelRef* slot = &tree->header->commandGroups[kInsertionPointSlots[point]];
    ReleaseCommandGroup(&tree->nodes, RefPointer<CommandGroup>(*slot));
    *slot = PointerRef(group);
    return 1;
}
