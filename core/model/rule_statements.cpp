// The rule statements: Item (which options are disabled, restricted or locked),
// Action and Transact (which settings change when a condition holds), AlertAction
// and Alert (which message is shown and what each answer does) and Exclusive (which
// of these groups apply to an item). Each reads a braced list of fields in which
// every N fields make one record; references to other statements keep their label
// numbers until the image is built.

#include "core/model/rule_statements.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/model/condition_compiler.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_statements.h"
#include "core/model/model_values.h"
#include "core/model/rule_labels.h"
#include "core/settings/companion_tables.h"
#include "core/settings/setting_id_ranges.h"

namespace {

// Message box styles of the alerts; a name not in a table gives -1.
const ModelNameRow kAlertIconNames[] = {{"MB_ICONEXCLAMATION", 0x30},
                                        {"MB_ICONINFORMATION", 0x40},
                                        {"MB_ICONQUESTION", 0x20},
                                        {"MB_ICONSTOP", 0x10},
                                        {nullptr, 0xFFFFFFFF}};
const ModelNameRow kAlertButtonNames[] = {{"MB_ABORTRETRYIGNORE", 2}, {"MB_OK", 0},    {"MB_OKCANCEL", 1},
                                          {"MB_RETRYCANCEL", 5},      {"MB_YESNO", 4}, {"MB_YESNOCANCEL", 3},
                                          {nullptr, 0xFFFFFFFF}};
const ModelNameRow kAlertTimingNames[] = {
    {"AlertAtOnce", 0}, {"AlertProperty", 1}, {"AlertOkApply", 2}, {"AlertDialog", 3}, {nullptr, 0xFFFFFFFF}};

// Reads field `field` (0 to N-1) of an entry from its token of `length` bytes, which
// stands in the statement's value: no zero need follow it.
using RuleFieldReader = void (*)(ModelParseTree* tree, void* entry, int field, const char* token, DWORD length);

struct RuleShape {
    SIZE_T entrySize;
    int fields;
    RuleFieldReader read;
    unsigned nullFields;  // bit f set: field f (never 0, which starts an entry) names a statement
};

template <typename T>
const T* At(ModelRef ref) {
    return reinterpret_cast<const T*>(static_cast<uintptr_t>(ref));
}

// The default of setting `id`'s item as the tree holds it so far: for single-choice
// lists the option id at the default position (0 when the list is shorter), for
// Boolean, Numeric and String items the default of their value record, else 0. The
// item is the one the header index names, or for ids outside the index the first of
// the chain with that id.
LONG GetHeaderItemDefault(WORD id, const ModelImageHeader* header) {
    const ItemNode* item = nullptr;
    if (kIds_IndexedLow.Holds(id)) {
        item = At<ItemNode>(header->itemIndexLow[id - kIds_IndexedLow.first]);
    } else if (kIds_High.Holds(id)) {
        item = At<ItemNode>(header->itemIndexHigh[id - kIds_High.first]);
    } else if (kIds_IndexedWork.Holds(id)) {
        item = At<ItemNode>(header->itemIndexWork[id - kIds_IndexedWork.first]);
    } else {
        for (item = At<ItemNode>(header->firstItem); item != nullptr && item->settingId != id;
             item = At<ItemNode>(item->next)) {
        }
    }
    if (item == nullptr || item->data == 0) return 0;
    switch (item->uiType & 0xFF) {
        case kUiPickOne: {
            const OptionEntry* option = At<OptionEntry>(item->data);
            for (int i = 0; i < item->defaultIndex && option != nullptr; ++i) option = At<OptionEntry>(option->next);
            return option != nullptr ? static_cast<LONG>(static_cast<WORD>(option->optionId)) : 0;
        }
        case kUiBoolean: return static_cast<LONG>(At<BooleanItemValue>(item->data)->defaultValue);
        case kUiNumeric: return At<NumericItemValue>(item->data)->defaultValue;
        case kUiString: return At<StringItemValue>(item->data)->defaultOption;
        default: return 0;
    }
}

ModelRef Reference(ModelParseTree* tree, const char* token, DWORD length, int group) {
    return ResolveRuleReference(tree, token, length, group);
}

// The token's bytes with a zero behind them, in `copy`, for the lookups that read a
// terminated name. A token is never longer than kConditionTokenSize - 1 bytes.
const char* Terminated(char (&copy)[kConditionTokenSize], const char* token, DWORD length) {
    std::memcpy(copy, token, length);
    copy[length] = 0;
    return copy;
}

// True when every byte of the token is a digit.
bool IsDigitToken(const char* token, DWORD length) {
    for (DWORD i = 0; i < length; ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
    }
    return true;
}

WORD SymbolKeyOf(const char* name, DWORD length) {
    const SymbolRow* symbol = FindSymbolByName(name, length);
    return symbol != nullptr ? static_cast<WORD>(symbol->symbolKey) : 0;
}

WORD DialogIdOf(const char* name) {
    const DialogPage* page = FindDialogPageByName(nullptr, name);
    return page != nullptr ? static_cast<WORD>(page->dialogId) : 0;
}

void ReadOptionRule(ModelParseTree* tree, void* entry, int field, const char* token, DWORD length) {
    auto* rule = static_cast<OptionRule*>(entry);
    switch (field) {
        case 0: {
            const ValueSymbolRow* value = FindValueSymbolByName(token, length);
            rule->optionId = static_cast<SHORT>(value != nullptr ? value->optionId : 0);
            break;
        }
        case 1: rule->disableProgram = Reference(tree, token, length, kRuleJudge); break;
        case 2: rule->restrictProgram = Reference(tree, token, length, kRuleJudge); break;
        default: rule->lockProgram = Reference(tree, token, length, kRuleJudge); break;
    }
}

void ReadActionEntry(ModelParseTree* tree, void* entry, int field, const char* token, DWORD length) {
    auto* action = static_cast<ActionEntry*>(entry);
    if (field == 0) {
        char copy[kConditionTokenSize];
        if (const DialogPage* page = FindDialogPageByName(nullptr, Terminated(copy, token, length))) {
            action->target = static_cast<WORD>(page->dialogId);
            action->kind = 1;
        } else if (const SymbolRow* symbol = FindSymbolByName(token, length)) {
            action->target = static_cast<WORD>(symbol->fieldId);
        }
        return;
    }
    if (IsDigitToken(token, length)) {
        action->value = ParseLabelNumber(token, length);
    } else if (length == 7 && std::memcmp(token, "Default", 7) == 0) {
        // The default as the description has defined it so far; an action that opens
        // a dialog, or names no setting, has no item to take it from.
        if (action->kind == 0 && action->target != 0) action->value = GetHeaderItemDefault(action->target, tree->header);
    } else if (const ValueSymbolRow* value = FindValueSymbolByName(token, length)) {
        action->value = value->optionId;
    }
}

void ReadTransactRule(ModelParseTree* tree, void* entry, int field, const char* token, DWORD length) {
    auto* rule = static_cast<TransactRule*>(entry);
    if (field == 0) {
        rule->condition = Reference(tree, token, length, kRuleJudge);
    } else {
        rule->action = Reference(tree, token, length, kRuleAction);
    }
}

void ReadAlertActionRule(ModelParseTree* tree, void* entry, int field, const char* token, DWORD length) {
    auto* rule = static_cast<AlertActionRule*>(entry);
    char copy[kConditionTokenSize];
    switch (field) {
        case 0: rule->answerKey = SymbolKeyOf(token, length); break;
        case 1: rule->transact = Reference(tree, token, length, kRuleTransact); break;
        case 2: rule->dialogId = DialogIdOf(Terminated(copy, token, length)); break;
        default: {
            const char* name = Terminated(copy, token, length);
            const DialogControlRow* control = FindControlBySymbolName(nullptr, nullptr, name);
            rule->controlId = control != nullptr ? static_cast<WORD>(control->controlId) : 0;
            break;
        }
    }
}

void ReadAlertRule(ModelParseTree* tree, void* entry, int field, const char* token, DWORD length) {
    auto* rule = static_cast<AlertRule*>(entry);
    switch (field) {
        case 0: rule->condition = Reference(tree, token, length, kRuleJudge); break;
        case 1: {
            char copy[kConditionTokenSize];
            const MessageDefRow* message = FindMessageDefByName(nullptr, Terminated(copy, token, length));
            rule->messageKey = message != nullptr ? message->symbolKey : 0;
            break;
        }
        case 2: rule->iconStyle = static_cast<SHORT>(LookupModelNameBytes(kAlertIconNames, token, length)); break;
        case 3: rule->buttonStyle = static_cast<SHORT>(LookupModelNameBytes(kAlertButtonNames, token, length)); break;
        case 4: rule->timing = static_cast<SHORT>(LookupModelNameBytes(kAlertTimingNames, token, length)); break;
        default: rule->alertAction = Reference(tree, token, length, kRuleAlertAction); break;
    }
}

void ReadConstraintRecord(ModelParseTree* tree, void* entry, int field, const char* token, DWORD length) {
    auto* record = static_cast<ItemConstraintRecord*>(entry);
    switch (field) {
        case 0: record->symbolKey = static_cast<SHORT>(SymbolKeyOf(token, length)); break;
        case 1: record->disableProgram = Reference(tree, token, length, kRuleJudge); break;
        case 2: record->restrictProgram = Reference(tree, token, length, kRuleJudge); break;
        case 3: record->optionRules = Reference(tree, token, length, kRuleItem); break;
        case 4: record->alerts = Reference(tree, token, length, kRuleAlert); break;
        case 5: record->transact = Reference(tree, token, length, kRuleTransact); break;
        case 6: record->secondTransact = Reference(tree, token, length, kRuleTransact); break;
        default: record->lockProgram = Reference(tree, token, length, kRuleJudge); break;
    }
}

constexpr RuleShape kItemShape = {sizeof(OptionRule), 4, ReadOptionRule, 0b1110};
constexpr RuleShape kActionShape = {sizeof(ActionEntry), 2, ReadActionEntry, 0};
constexpr RuleShape kTransactShape = {sizeof(TransactRule), 2, ReadTransactRule, 0};
constexpr RuleShape kAlertActionShape = {sizeof(AlertActionRule), 4, ReadAlertActionRule, 0b10};
constexpr RuleShape kAlertShape = {sizeof(AlertRule), 6, ReadAlertRule, 0b100000};
constexpr RuleShape kExclusiveShape = {sizeof(ItemConstraintRecord), 8, ReadConstraintRecord, 0b11111110};

enum : int { kListEnded = 0, kListClosed = 1, kListNoMemory = -1 };

// Reads the value's tokens as fields; field 0 of every N starts a new entry, which
// `link` appends where it belongs. Braces only count depth, so entries may stand in
// braces of their own or not. Answers kListClosed at the "}" that closes the list,
// kListEnded when the value ends first, kListNoMemory when an entry cannot be had.
// The shape is known where the list is read, so its field reader is read inline.
template <const RuleShape& shape, typename Link>
int ReadRuleEntries(ModelParseTree* tree, StatementBuffer* value, Link link) {
    int depth = 0;
    int field = 0;
    void* entry = nullptr;
    const BYTE* const classes = kModelCharClassTable.data();
    const BYTE* const end = value->bytes + value->capacity + 1;
    for (;;) {
        // Most fields of a record name no statement. A NULL where a reference stands
        // leaves the field as the zeroed entry has it, so it is only stepped over:
        // four bytes and the one behind them, which ends the word (all five within the
        // buffer's block). A Transact's NULL stands in its first field, so it has none.
        if ((shape.nullFields >> field & 1) != 0) {
            const BYTE* start = value->bytes + value->length;
            while ((classes[*start] & (CC_BLANK | CC_LINE_END)) != 0) ++start;
            value->length = static_cast<DWORD>(start - value->bytes);
            if (end - start > 4 && std::memcmp(start, "NULL", 4) == 0 && (classes[start[4]] & CC_KEYWORD) == 0) {
                value->length += 4;
                if (++field == shape.fields) field = 0;
                continue;
            }
        }
        // The token is read where it stands: only the end of the text is empty.
        const ConditionToken token = NextConditionToken(value);
        if (token.length == 0) return kListEnded;
        if (token.kind == kTokenBracket && token.text[0] == '{') {
            ++depth;
            continue;
        }
        if (token.kind == kTokenBracket && token.text[0] == '}') {
            if (depth-- == 1) return kListClosed;
            continue;
        }
        if (field == 0) {
            entry = ArenaAllocate(&tree->nodes, shape.entrySize);
            if (entry == nullptr) return kListNoMemory;
            link(entry);
        }
        shape.read(tree, entry, field, token.text, token.length);
        if (++field == shape.fields) field = 0;
    }
}

void ReleaseEntryChain(ModelParseTree* tree, ModelRef first) {
    for (auto* entry = RefPointer<ModelRef>(first); entry != nullptr;) {
        auto* next = RefPointer<ModelRef>(*entry);  // every entry begins with its next field
        ArenaRelease(&tree->nodes, entry);
        entry = next;
    }
}

// An item holds one rule per option: the rule lookup takes the first rule that names
// an option, so a second one would be silently lost. Says which option is named twice
// in the tree's refusal when one is.
bool HasOneRulePerOption(ModelParseTree* tree, ModelRef first) {
    for (const auto* rule = RefPointer<OptionRule>(first); rule != nullptr; rule = RefPointer<OptionRule>(rule->next)) {
        if (rule->optionId == 0) continue;
        for (const auto* later = RefPointer<OptionRule>(rule->next); later != nullptr;
             later = RefPointer<OptionRule>(later->next)) {
            if (later->optionId != rule->optionId) continue;
            std::snprintf(tree->refusal, sizeof(tree->refusal),
                          "option %d has a second rule; an item holds one rule per option (join the conditions "
                          "with || in one judge)",
                          static_cast<int>(rule->optionId));
            return false;
        }
    }
    return true;
}

// The common reading of Item, Action, Transact, AlertAction and Alert: a labelled
// group whose entries are kept only when its list closes.
template <const RuleShape& shape>
int ReadRuleGroup(ModelParseTree* tree, ModelStatementBuffers* statement, int group) {
    LONG label = 0;
    const char* name = nullptr;
    size_t nameLength = 0;
    ReadLabelToken(reinterpret_cast<const char*>(statement->token1.bytes), statement->token1.length, &label, &name,
                   &nameLength);
    statement->value.length = 0;
    statement->token1.length = 0;
    if (label == 0) return 0;
    auto* node = static_cast<RuleGroupNode*>(ArenaAllocate(&tree->nodes, sizeof(RuleGroupNode)));
    if (node == nullptr) return 0;
    node->label = label;
    if (nameLength != 0) AddLabel(tree, group, name, nameLength, label);

    ModelRef* tail = &node->first;
    int result = ReadRuleEntries<shape>(tree, &statement->value, [&tail](void* entry) {
        *tail = PointerRef(entry);
        tail = static_cast<ModelRef*>(entry);
    });
    if (result == kListClosed && group == kRuleItem && !HasOneRulePerOption(tree, node->first)) result = kListEnded;
    if (result != kListClosed) {
        ReleaseEntryChain(tree, node->first);
        ArenaRelease(&tree->nodes, node);
        return 0;
    }
    AppendRuleNode(tree, group, node);
    return 1;
}

}  // namespace

int HandleItemRule(ModelParseTree* tree, ModelStatementBuffers* statement) {
    return ReadRuleGroup<kItemShape>(tree, statement, kRuleItem);
}

int HandleActionRule(ModelParseTree* tree, ModelStatementBuffers* statement) {
    return ReadRuleGroup<kActionShape>(tree, statement, kRuleAction);
}

int HandleTransactRule(ModelParseTree* tree, ModelStatementBuffers* statement) {
    return ReadRuleGroup<kTransactShape>(tree, statement, kRuleTransact);
}

int HandleAlertActionRule(ModelParseTree* tree, ModelStatementBuffers* statement) {
    return ReadRuleGroup<kAlertActionShape>(tree, statement, kRuleAlertAction);
}

int HandleAlertRule(ModelParseTree* tree, ModelStatementBuffers* statement) {
    return ReadRuleGroup<kAlertShape>(tree, statement, kRuleAlert);
}

// Exclusive records have no group: each joins the tree's one list as soon as it is
// made, across all Exclusive statements.
int HandleExclusive(ModelParseTree* tree, ModelStatementBuffers* statement) {
    statement->value.length = 0;
    int result = ReadRuleEntries<kExclusiveShape>(tree, &statement->value, [tree](void* entry) {
        auto* record = static_cast<ItemConstraintRecord*>(entry);
        if (tree->lastExclusive == nullptr) {
            tree->exclusiveList = record;
        } else {
            tree->lastExclusive->next = PointerRef(record);
        }
        tree->lastExclusive = record;
    });
    return result == kListClosed ? 1 : 0;
}
