// Rule labels: the per-parse lists of label names and the reading of references
// between rule statements. A reference keeps the label number only; the image
// builder finds the statement it names.

#include "core/model/rule_labels.h"

#include <cstring>
#include <iterator>

#include "core/model/model_parse_tree.h"
#include "core/settings/name_index.h"

namespace {

struct RuleGroupPrefix {
    const char* prefix;
    size_t length;
    DWORD code;
};

// Tried in this order, so AlertAction is found before Alert.
constexpr RuleGroupPrefix kRuleGroupTable[] = {
    {"Judge", 5, kRefJudge},     {"Item", 4, kRefItem},   {"Action", 6, kRefAction},
    {"Transact", 8, kRefTransact}, {"AlertAction", 11, kRefAlertAction}, {"Alert", 5, kRefAlert},
    {"NULL", 4, 0},
};

// Reference code of each group, in rule-list order.
const DWORD kGroupCodes[kRuleGroups] = {kRefJudge, kRefItem, kRefAction, kRefTransact, kRefAlertAction, kRefAlert};

// Bytes of a description per Judge, on the lean side, and the largest description
// whose labels are made room for at once (4,096 Judges).
constexpr DWORD kDescriptionBytesPerJudge = 1024;
constexpr DWORD kMostReservedLabelBytes = 4096 * kDescriptionBytesPerJudge;

// The judge index's key of a label number: the whole number.
ULONGLONG JudgeKey(LONG number) {
    return static_cast<DWORD>(number);
}

}  // namespace

LONG ParseLabelNumber(const char* text) {
    DWORD number = 0;
    bool negative = false;
    for (; *text != 0 && *text != ' ' && *text != '\t' && *text != '='; ++text) {
        if (*text >= '0' && *text <= '9') {
            number = number * 10 + static_cast<DWORD>(*text - '0');
        } else if (*text == '-') {
            negative = true;
        }
    }
    return static_cast<LONG>(negative ? 0u - number : number);
}

namespace {

// ParseLabelNumber of the `length` bytes at `text`; *read receives how many bytes it
// took, which stops short of `length` at a zero, a blank or an equals sign.
LONG ParseLabelNumberBytes(const char* text, size_t length, size_t* read) {
    DWORD number = 0;
    bool negative = false;
    size_t i = 0;
    for (; i < length; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number = number * 10 + static_cast<DWORD>(c - '0');
        } else if (c == 0 || c == ' ' || c == '\t' || c == '=') {
            break;
        } else if (c == '-') {
            negative = true;
        }
    }
    *read = i;
    return static_cast<LONG>(negative ? 0u - number : number);
}

}  // namespace

LONG ParseLabelNumber(const char* text, size_t length) {
    size_t read = 0;
    return ParseLabelNumberBytes(text, length, &read);
}

const char* LabelNameOf(const char* text) {
    const char* equals = std::strchr(text, '=');
    return equals != nullptr ? equals + 1 : nullptr;
}

bool ReadLabelToken(const char* token, size_t length, LONG* number, const char** name, size_t* nameLength) {
    // A label token is mostly digits up to the equals sign or its end: those need
    // none of the other bytes' cases.
    size_t at = 0;
    DWORD digits = 0;
    for (; at < length && token[at] >= '0' && token[at] <= '9'; ++at) {
        digits = digits * 10 + static_cast<DWORD>(token[at] - '0');
    }
    if (at == length || token[at] == '=') {
        *number = static_cast<LONG>(digits);
    } else {
        *number = ParseLabelNumberBytes(token, length, &at);
    }
    // The number stops at the first equals sign, or before it at a blank.
    while (at < length && token[at] != '=') ++at;
    if (at == length) {
        *name = nullptr;
        *nameLength = 0;
        return false;
    }
    *name = token + at + 1;
    *nameLength = length - at - 1;
    return true;
}

int AddLabel(ModelParseTree* tree, int group, const char* name, LONG number) {
    return AddLabel(tree, group, name, std::strlen(name), number);
}

int AddLabel(ModelParseTree* tree, int group, const char* name, size_t length, LONG number) {
    if (length > 0x7FFFFFFFu - sizeof(ModelLabel)) return 0;
    const SIZE_T bytes = sizeof(ModelLabel) + length + 1;
    auto* label = static_cast<ModelLabel*>(ArenaAllocate(&tree->labelArena, bytes));
    if (label == nullptr) return 0;
    char* copy = reinterpret_cast<char*>(label + 1);
    std::memcpy(copy, name, length);
    copy[length] = 0;
    label->next = nullptr;
    label->number = number;
    label->length = static_cast<DWORD>(length);
    if (tree->lastLabel[group] == nullptr) {
        tree->labels[group] = label;
    } else {
        tree->lastLabel[group]->next = label;
    }
    tree->lastLabel[group] = label;
    EnterFirstEntry(&tree->labelIndex[group], HashNameBytes(copy, length), label);
    return 1;
}

void AppendRuleNode(ModelParseTree* tree, int group, RuleGroupNode* node) {
    if (tree->lastRule[group] == nullptr) {
        tree->ruleLists[group] = node;
    } else {
        tree->lastRule[group]->next = node;
    }
    tree->lastRule[group] = node;
    if (group == kRuleJudge) EnterFirstEntry(&tree->judgeIndex, JudgeKey(node->label), node);
}

namespace {

// True when the label's name is the `length` bytes at `name`.
bool IsLabelNamed(const ModelLabel* label, const char* name, size_t length) {
    return label->length == length && std::memcmp(NameOfLabel(label), name, length) == 0;
}

// The first label of `group` named by the `length` bytes at `name`, whose
// HashNameBytes is `hash`.
const ModelLabel* FindLabel(const ModelParseTree* tree, const char* name, size_t length, ULONGLONG hash, int group) {
    const FirstEntryIndex& index = tree->labelIndex[group];
    if (!index.lost) {
        const auto* label = static_cast<const ModelLabel*>(FindFirstEntry(&index, hash));
        // Another name with the same key holds the slot only when two names collide:
        // then the list has the answer.
        if (label == nullptr || IsLabelNamed(label, name, length)) return label;
    }
    for (const ModelLabel* label = tree->labels[group]; label != nullptr; label = label->next) {
        if (IsLabelNamed(label, name, length)) return label;
    }
    return nullptr;
}

const ModelLabel* FindLabel(const ModelParseTree* tree, const char* name, int group) {
    const size_t length = std::strlen(name);
    return FindLabel(tree, name, length, HashNameBytes(name, length), group);
}

}  // namespace

WORD LookupLabel(const ModelParseTree* tree, const char* name, int group) {
    const ModelLabel* label = FindLabel(tree, name, group);
    return label != nullptr ? static_cast<WORD>(label->number) : 0;
}

RuleGroupNode* FindJudgeByLabel(const ModelParseTree* tree, const char* name) {
    const size_t length = std::strlen(name);
    return FindJudgeByLabelHash(tree, name, length, HashNameBytes(name, length));
}

RuleGroupNode* FindJudgeByLabelHash(const ModelParseTree* tree, const char* name, size_t length, ULONGLONG hash) {
    const ModelLabel* label = FindLabel(tree, name, length, hash, kRuleJudge);
    if (label == nullptr) return nullptr;
    if (!tree->judgeIndex.lost) return static_cast<RuleGroupNode*>(FindFirstEntry(&tree->judgeIndex, JudgeKey(label->number)));
    for (RuleGroupNode* judge = tree->ruleLists[kRuleJudge]; judge != nullptr; judge = judge->next) {
        if (judge->label == label->number) return judge;
    }
    return nullptr;
}

namespace {

// True when `word` begins with the `length` bytes of `prefix`: prefixes are short and
// mostly differ early, so a byte at a time beats a call.
bool StartsWith(const char* word, const char* prefix, size_t length) {
    for (size_t i = 1; i < length; ++i) {
        if (word[i] != prefix[i]) return false;
    }
    return true;  // the first byte chose the row
}

// The group rows by the first byte of their prefix: only those can match a word,
// and they are tried in table order (AlertAction before Alert).
constexpr BYTE kNoRow = 0xFF;
struct PrefixRowsByFirstByte {
    BYTE first[256];                         // the first row of each first byte
    BYTE next[std::size(kRuleGroupTable)];  // the next row of the same first byte
};
constexpr PrefixRowsByFirstByte MakePrefixRowsByFirstByte() {
    PrefixRowsByFirstByte rows{};
    for (BYTE& row : rows.first) row = kNoRow;
    for (BYTE& row : rows.next) row = kNoRow;
    for (size_t i = std::size(kRuleGroupTable); i-- > 0;) {
        const auto first = static_cast<BYTE>(kRuleGroupTable[i].prefix[0]);
        rows.next[i] = rows.first[first];
        rows.first[first] = static_cast<BYTE>(i);
    }
    return rows;
}
constexpr PrefixRowsByFirstByte kPrefixRows = MakePrefixRowsByFirstByte();

// The group code of the prefix the `length` bytes at `word` begin with, ORed with
// the label number behind it, or kRefLabelName when they begin with no group prefix;
// kept inline in the resolution.
[[gnu::always_inline]] inline DWORD ReadRuleReference(const char* word, size_t length) {
    if (length == 0) return kRefLabelName;
    for (BYTE i = kPrefixRows.first[static_cast<BYTE>(word[0])]; i != kNoRow; i = kPrefixRows.next[i]) {
        const RuleGroupPrefix& row = kRuleGroupTable[i];
        // The prefix holds no digit, sign, blank or equals sign: the number is read behind it.
        if (length >= row.length && StartsWith(word, row.prefix, row.length))
            return row.code | static_cast<DWORD>(ParseLabelNumber(word + row.length, length - row.length));
    }
    return kRefLabelName;
}

}  // namespace

DWORD ResolveRuleReference(ModelParseTree* tree, const char* word, int group) {
    return ResolveRuleReference(tree, word, std::strlen(word), group);
}

namespace {

// The reference of a word that begins with no group prefix: the number of its label
// in `group`. Kept apart, so that a reference by number or NULL costs no more than
// reading it.
[[gnu::noinline]] DWORD ResolveLabelName(ModelParseTree* tree, const char* word, size_t length, int group) {
    const ModelLabel* label = FindLabel(tree, word, length, HashNameBytes(word, length), group);
    if (label != nullptr) return static_cast<WORD>(label->number);
    // Labels are known from their statement on: a name used before it (or never
    // defined, or defined in another group) leaves the reference empty.
    ++tree->unresolvedReferences;
    if (tree->unresolved[0] == 0) {
        const size_t kept = length < sizeof(tree->unresolved) - 1 ? length : sizeof(tree->unresolved) - 1;
        std::memcpy(tree->unresolved, word, kept);
        std::memset(tree->unresolved + kept, 0, sizeof(tree->unresolved) - kept);
    }
    return 0;
}

}  // namespace

DWORD ResolveRuleReference(ModelParseTree* tree, const char* word, size_t length, int group) {
    // Most fields of a record name no statement: NULL, which reads as code 0.
    if (length == 4 && std::memcmp(word, "NULL", 4) == 0) return 0;
    const DWORD code = ReadRuleReference(word, length);
    if ((code & kRefGroupBits) == kGroupCodes[group]) return code;
    if (code != kRefLabelName) return 0;
    return ResolveLabelName(tree, word, length, group);
}

void ResetRuleLabelLists(ModelParseTree* tree, DWORD bytes) {
    FreeRuleLabelLists(tree);
    // Descriptions name a Judge for every kilobyte or so and an Action or Transact
    // for every two: those indexes are made that large at once instead of growing
    // through every size below it. Those of the groups with few labels grow as needed.
    const DWORD judges = (bytes < kMostReservedLabelBytes ? bytes : kMostReservedLabelBytes) / kDescriptionBytesPerJudge;
    ReserveFirstEntries(&tree->labelIndex[kRuleJudge], judges);
    // Judges are numbered mostly in order.
    tree->judgeIndex.ordered = true;
    ReserveFirstEntries(&tree->judgeIndex, judges);
    ReserveFirstEntries(&tree->labelIndex[kRuleAction], judges / 2);
    ReserveFirstEntries(&tree->labelIndex[kRuleTransact], judges / 2);
}

void FreeRuleLabelLists(ModelParseTree* tree) {
    for (int group = 0; group < kRuleGroups; ++group) {
        tree->labels[group] = nullptr;
        tree->lastLabel[group] = nullptr;
        FreeFirstEntryIndex(&tree->labelIndex[group]);
    }
    FreeNodeArena(&tree->labelArena);
    FreeFirstEntryIndex(&tree->judgeIndex);
}
