// Option keyword engine: condition walks, keyword lookups, value-row lookups and the
// two tests of whether a value is offered.

#include "core/options/option_engine.h"

#include <cstring>

#include "core/model/model_image_access.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"

namespace {

// Answers questions about the option keyword table against the current settings: which row a
// keyword or setting has, which value row a text names, and whether a value may be offered. The
// row lookups scan from the start and let the first match decide, then test its interface mask
// and, except in FindOptionKeywordById, its model condition. Condition chains go through
// WalkCondition, whose reader callback chooses between the term's own setting and the
// model-support setting it maps to. No state is kept between calls, so an answer holds only until
// a setting it read changes.
struct SupportRemapRow {
    WORD firstId;
    WORD firstTarget;
};
// Each range holds 32 installed-option settings; the zero row ends the table.
constexpr SupportRemapRow kModelSupportRemap[] = {
    {10014, 246}, {10046, 278}, {10078, 310}, {10290, 414}, {10322, 481}, {0, 0},
};
constexpr WORD kRemapRangeLength = 32;

constexpr ULONGLONG kItemNupType = 92;

// How a walk reads a term: 1 true, 0 false, -1 absent (skipped).
using TermReader = int (*)(const SettingsContext* ctx, const ConditionTerm* term);

int ReadPlainTerm(const SettingsContext* ctx, const ConditionTerm* term) {
    return static_cast<DWORD>(GetFieldValue(ctx, static_cast<WORD>(term->settingId))) == term->value ? 1 : 0;
}

int ReadSupportTerm(const SettingsContext* ctx, const ConditionTerm* term) {
    // The range check comes before the narrowing: 75550 cut to a WORD would be 10014 and wrongly
    // land in the first range.
    const WORD target = term->settingId <= 0xFFFF ? MapModelSupportId(static_cast<WORD>(term->settingId)) : 0;
    if (target == 0) return -1;
    return static_cast<DWORD>(GetFieldValue(ctx, target)) == term->value ? 1 : 0;
}

// The term itself or the first present term after it.
const ConditionTerm* Present(const SettingsContext* ctx, const ConditionTerm* term, TermReader read, int* state) {
    for (; term != nullptr; term = term->next) {
        *state = read(ctx, term);
        if (*state >= 0) return term;
    }
    // The last state read may be -1 here, so callers must test the returned pointer before they
    // use the state.
    return nullptr;
}

// The next present term after `term` (its truth not needed).
const ConditionTerm* NextPresent(const SettingsContext* ctx, const ConditionTerm* term, TermReader read) {
    int state = 0;
    return term != nullptr ? Present(ctx, term->next, read, &state) : nullptr;
}

// Evaluates groups joined by "and", each group being alternatives of and-linked terms. For A or B,
// close, C, close with A=0, B=1, C=1: A fails and its link leads to B, B holds and closes its
// group, C holds and ends the chain, so the answer is 1. With C=0 the closing link after C gives 0
// at once.
int WalkCondition(const SettingsContext* ctx, const ConditionTerm* terms, TermReader read) {
    int state = 0;
    const ConditionTerm* term = Present(ctx, terms, read, &state);
    // A chain whose terms are all absent holds just like an empty one, so a condition without a
    // single mapped setting does not rule a row out.
    if (term == nullptr) return 1;
    int result = 1;
    while (term != nullptr) {
        // Kept apart from state, because Present can overwrite state with -1 while it skips absent
        // terms at the end of the chain; the answer must stay the truth of the last term judged.
        result = state;
        if (state == 1) {
            if (term->link == kConditionAnd) {
                term = Present(ctx, term->next, read, &state);
                continue;
            }
            // The group holds: go on after its closing term.
            while (term != nullptr && term->link != kConditionCloseGroup) term = NextPresent(ctx, term, read);
            // The chain ended inside a group that already holds, so no later group is left that
            // could fail.
            if (term == nullptr) return 1;
            term = Present(ctx, term->next, read, &state);
        } else {
            // The alternative fails: its last term decides whether another one follows.
            while (term->link == kConditionAnd) {
                const ConditionTerm* next = NextPresent(ctx, term, read);
                // The failed alternative runs to the end of the chain, so there is nothing left to
                // rescue its group.
                if (next == nullptr) return 0;
                term = next;
            }
            // A closing link after a failed alternative means that the group has no further
            // alternative; one failed group fails the whole chain.
            if (term->link == kConditionCloseGroup) return 0;
            term = Present(ctx, term->next, read, &state);
        }
    }
    return result;
}

// One shared bit of mask and mode is enough. The model condition depends on the row's own mask,
// not on the requested mode: a row that also serves the option query is tested even when the
// caller asks for the command interface alone.
bool ServesMode(const SettingsContext* ctx, const OptionKeyword* row, ULONGLONG mode) {
    if ((row->interfaceMask & mode) == 0) return false;
    if ((row->interfaceMask & kInterfacePrinterOption) != 0 && row->condition != nullptr)
        return TestModelSupportList(ctx, row->condition) != 0;
    return true;
}

bool HasValueRows(const OptionKeyword* row) {
    return (row->flags & kKeywordFromValueList) != 0 &&
           (row->valueKind == kValueKindList || row->valueKind == kValueKindBoolean) && row->values.list != nullptr;
}

bool NamesKeyword(const OptionKeyword* row, LPCSTR keyword) {
    // A row with its own keyword is judged by that alone; the names in its value rows count only
    // when it has none.
    if (row->keyword != nullptr) return std::strcmp(row->keyword, keyword) == 0;
    const OptionValue* values = nullptr;
    const int count = HasValueRows(row) ? GetOptionValueRows(row, &values) : 0;
    for (int i = 0; i < count; ++i) {
        if (values[i].optionKeyword != nullptr && std::strcmp(values[i].optionKeyword, keyword) == 0) return true;
    }
    return false;
}

}  // namespace

WORD MapModelSupportId(WORD id) {
    for (const SupportRemapRow* row = kModelSupportRemap; row->firstId != 0; ++row) {
        // The upper bound is exclusive: 10045 gives 246 + 31 = 277, while 10046 falls to the next
        // row and gives 278.
        if (id >= row->firstId && id < row->firstId + kRemapRangeLength)
            return static_cast<WORD>(row->firstTarget + (id - row->firstId));
    }
    return 0;
}

int TestOptionConditionList(const SettingsContext* ctx, const ConditionTerm* terms) {
    return WalkCondition(ctx, terms, ReadPlainTerm);
}

int TestModelSupportList(const SettingsContext* ctx, const ConditionTerm* terms) {
    return WalkCondition(ctx, terms, ReadSupportTerm);
}

const OptionKeyword* FindOptionKeyword(const SettingsContext* ctx, LPCSTR keyword, ULONGLONG mode) {
    const OptionKeywordTable* table = GetOptionKeywordTable(ctx);
    if (keyword == nullptr || table == nullptr) return nullptr;
    const int count = GetReducedOptionCount(ctx);
    for (int i = 0; i < count; ++i) {
        const OptionKeyword* row = &table->rows[i];
        // ServesMode runs only after the name matches, so conditions of other rows are not
        // evaluated during the scan.
        if (NamesKeyword(row, keyword)) return ServesMode(ctx, row, mode) ? row : nullptr;
    }
    return nullptr;
}

const OptionKeyword* FindOptionKeywordById(const SettingsContext* ctx, ULONGLONG item, ULONGLONG mode) {
    const OptionKeywordTable* table = GetOptionKeywordTable(ctx);
    const int count = GetReducedOptionCount(ctx);
    for (int i = 0; i < count; ++i) {
        const OptionKeyword* row = &table->rows[i];
        if (row->settingId == item) return (row->interfaceMask & mode) != 0 ? row : nullptr;
    }
    return nullptr;
}

const OptionKeyword* FindOptionKeywordForItem(const SettingsContext* ctx, ULONGLONG item, ULONGLONG mode) {
    // Without this test, id 0 would match a row whose settingId is 0.
    if (item == 0) return nullptr;
    const OptionKeywordTable* table = GetOptionKeywordTable(ctx);
    const int count = GetReducedOptionCount(ctx);
    for (int i = 0; i < count; ++i) {
        const OptionKeyword* row = &table->rows[i];
        if (row->settingId == item) return ServesMode(ctx, row, mode) ? row : nullptr;
    }
    return nullptr;
}

LONG MapOptionKey(LONG item) {
    const OptionKeyValueTable* table = GetOptionKeyValueTable();
    const int count = GetReducedKeyValueCount();
    for (int i = 0; i < count; ++i) {
        if (table->rows[i].key == item) return table->rows[i].value;
    }
    return 0;
}

int GetOptionValueRows(const OptionKeyword* row, const OptionValue** values) {
    *values = nullptr;
    // A null row is accepted, so callers can pass a failed lookup straight in. The number kind is
    // refused before values.list is read, as such a row carries a range instead of value rows.
    if (row == nullptr || (row->flags & kKeywordFromValueList) == 0 || row->valueKind == kValueKindNumber ||
        row->values.list == nullptr)
        return 0;
    const int count = GetReducedValueCount(row->values.list->rows);
    if (count > 0) *values = row->values.list->rows;
    return count;
}

ModelOffset FindKeywordItemNode(const SettingsContext* ctx, ULONGLONG item, ULONGLONG variant) {
    const ModelImage* image = ContextImage(ctx);
    if (image == nullptr || item == 0 || item > 0xFFFF) return 0;
    ModelOffset first = 0, lastOfVariant = 0;
    // A validated image has no loops; the bound only keeps a damaged one finite.
    DWORD budget = image->header.totalSize / sizeof(ItemNode);
    for (ModelOffset at = PlainOffset(image->header.firstItem); at != 0 && budget > 0; --budget) {
        ItemNode node;
        // An unreadable node ends the walk, but a node remembered before it is still answered.
        if (!ReadItemNode(ctx, at, &node)) break;
        if (node.settingId == item) {
            if (first == 0) first = at;
            if (static_cast<ULONGLONG>(static_cast<LONGLONG>(node.sharingKey)) == variant) {
                if (node.commands != 0) return at;
                // Overwritten by each further node of the variant without commands, whereas first
                // is set once. With nodes of variants 1, 2, 2 and no commands on them, asking for
                // 2 gives the third node and asking for 5 gives the first.
                lastOfVariant = at;
            }
        }
        at = PlainOffset(node.next);
    }
    return lastOfVariant != 0 ? lastOfVariant : first;
}

const OptionValue* FindValueRowByText(const SettingsContext* ctx, const OptionKeyword* row, LPCSTR keyword,
                                      LPCSTR value) {
    const OptionValue* values = nullptr;
    const int count = GetOptionValueRows(row, &values);
    if (value == nullptr) return nullptr;
    const OptionValue* firstWithText = nullptr;
    for (int i = 0; i < count; ++i) {
        const OptionValue* candidate = &values[i];
        if (candidate->keyword == nullptr || std::strcmp(candidate->keyword, value) != 0) continue;
        // In a keyword-less row the same text can stand under different option keywords, so the
        // name must match too; with a null keyword such a row yields nothing.
        if (row->keyword == nullptr &&
            (keyword == nullptr || candidate->optionKeyword == nullptr || std::strcmp(candidate->optionKeyword, keyword) != 0))
            continue;
        if (TestOptionConditionList(ctx, candidate->condition)) return candidate;
        if (firstWithText == nullptr) firstWithText = candidate;
    }
    // The fallback row's condition does not hold, so a non-null answer proves only that the text
    // is known. Callers that need an available value must test that separately.
    return firstWithText;
}

int IsOptionValueAvailable(const SettingsContext* ctx, const OptionKeyword* row, const OptionValue* value) {
    if (row == nullptr || value == nullptr) return 0;
    if ((value->flags & kValueNeverOffered) != 0) return 0;
    // An empty chain counts as holding, so without this line an alias lacking a condition would be
    // offered.
    if ((value->flags & kValueAlias) != 0 && value->condition == nullptr) return 0;
    return TestOptionConditionList(ctx, value->condition);
}

int IsOptionValueOffered(const SettingsContext* ctx, const OptionKeyword* row, const OptionValue* value) {
    if (row == nullptr || value == nullptr) return 0;
    if (!TestOptionConditionList(ctx, value->condition)) return 0;
    // The lock matters only for this one setting; for other rows the condition has already
    // decided.
    if (row->settingId != kItemNupType || !IsAnyLockSet(ctx) || !IsNupKindLocked(ctx)) return 1;
    // Value 0 is refused before the all-locked test, so it stays out under either form of the kind
    // lock.
    if (value->value == 0) return 0;
    if (IsNupKindAllLocked(ctx)) return 1;
    // The N-up kind a value writes is its first assignment (qdmNUPPOSTKind).
    const DWORD locked = static_cast<DWORD>(GetFieldValue(ctx, kId_wdmLock003Info));
    return value->assignments != nullptr && value->assignments->value == locked ? 1 : 0;
}
