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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/model/rule_labels.h"
#include "core/model/rule_statements.h"
#include "platform/heap.h"

namespace {

// Whether the `length` bytes at `a` and `b` are the same, read eight or four at a time
// (overlapping at the end) and never past either's end. The names compared per
// statement are a few bytes long, too short for a call to pay.
inline bool SameBytes(const char* a, const char* b, size_t length) {
    if (length >= 8) {
        const size_t last = length - 8;
        for (size_t at = 0; at < last; at += 8) {
            ULONGLONG x, y;
            std::memcpy(&x, a + at, 8);
            std::memcpy(&y, b + at, 8);
            if (x != y) return false;
        }
        ULONGLONG x, y;
        std::memcpy(&x, a + last, 8);
        std::memcpy(&y, b + last, 8);
        return x == y;
    }
    if (length >= 4) {
        DWORD x0, y0, x1, y1;
        std::memcpy(&x0, a, 4);
        std::memcpy(&y0, b, 4);
        std::memcpy(&x1, a + length - 4, 4);
        std::memcpy(&y1, b + length - 4, 4);
        return x0 == y0 && x1 == y1;
    }
    for (size_t at = 0; at < length; ++at) {
        if (a[at] != b[at]) return false;
    }
    return true;
}

constexpr size_t kLongestKeyword = 16;

// A name is held in its row, padded with NULs, so that it is compared with a
// statement's keyword in one sixteen-byte step.
struct KeywordRow {
    char name[kLongestKeyword + 1];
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

// The keyword table's rows by the length of their name and the low five bits of its
// first byte: no two names share both, so a statement's keyword is compared with one
// name at most and costs no hash.
using KeywordSlots = std::array<std::array<BYTE, 32>, kLongestKeyword + 1>;  // row + 1, 0 none
constexpr KeywordSlots MakeKeywordSlots() {
    KeywordSlots slots{};
    for (size_t i = 0; i < std::size(kModelKeywordTable); ++i) {
        size_t length = 0;
        while (kModelKeywordTable[i].name[length] != 0) ++length;
        slots[length][static_cast<BYTE>(kModelKeywordTable[i].name[0]) & 31] = static_cast<BYTE>(i + 1);
    }
    return slots;
}

constexpr bool KeywordSlotsHoldEveryName() {
    size_t filed = 0;
    for (const auto& byFirst : MakeKeywordSlots())
        for (BYTE row : byFirst) filed += row != 0;
    return filed == std::size(kModelKeywordTable);
}
static_assert(KeywordSlotsHoldEveryName());
constexpr KeywordSlots kKeywordSlots = MakeKeywordSlots();

// The row named by the `length` bytes at `keyword`, a statement buffer's bytes (which
// hold sixteen bytes past its capacity, so sixteen may always be read), or null.
const KeywordRow* FindKeyword(const char* keyword, DWORD length) {
    if (length > kLongestKeyword || length == 0) return nullptr;
    const BYTE row = kKeywordSlots[length][static_cast<BYTE>(keyword[0]) & 31];
    if (row == 0) return nullptr;
    const KeywordRow& named = kModelKeywordTable[row - 1];
#if defined(__SSE2__)
    const __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(named.name)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(keyword)));
    const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(same)) & ((1u << length) - 1);
    return differ == 0 ? &named : nullptr;
#else
    return SameBytes(named.name, keyword, length) ? &named : nullptr;
#endif
}

const char* Keyword(const ModelStatementBuffers* statement) {
    return reinterpret_cast<const char*>(statement->keyword.bytes);
}

// Index keys: a symbol key alone in the item index, a key with its variant in the
// variant index.
ULONGLONG KeyOnly(WORD key) {
    return key;
}
ULONGLONG KeyAndVariant(WORD key, WORD variant) {
    return (static_cast<ULONGLONG>(key) << 16) | variant;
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
    FreeFirstEntryIndex(&tree->variantIndex);
    GlobalFree(tree->itemKeyNotes);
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
    if (tree->openItemName != nullptr && length == open && SameBytes(keyword, tree->openItemName, open)) {
        accepted = HandleOptionStatement(tree, statement);
    } else if (tree->openItemName != nullptr && length == 7 + open && SameBytes(keyword, "Default", 7) &&
               SameBytes(keyword + 7, tree->openItemName, open)) {
        accepted = HandleDefaultStatement(tree, statement);
    } else {
        const KeywordRow* row = FindKeyword(keyword, length);
        if (row == nullptr) return STATEMENT_SYNTAX_ERROR;
        accepted = row->handler(tree, statement);
    }
    return accepted == 1 ? STATEMENT_OK : STATEMENT_SYNTAX_ERROR;
}

namespace {

// Files under its key and variant each item after the last one filed, up to `end`
// (not included; null: to the list's end), whose variant is not that of its key's
// first item, which stands for it. False when an index could not be kept.
bool FileWaitingVariants(ModelParseTree* tree, const ItemNode* end) {
    if (tree->itemIndex.lost || tree->variantIndex.lost) return false;
    ItemNode* item = tree->variantsFiledThrough != nullptr ? RefPointer<ItemNode>(tree->variantsFiledThrough->next)
                                                           : RefPointer<ItemNode>(tree->header->firstItem);
    for (; item != nullptr && item != end; item = RefPointer<ItemNode>(item->next)) {
        const WORD key = static_cast<WORD>(item->symbolKey);
        const WORD variant = static_cast<WORD>(item->sharingKey);
        const auto* firstOfKey = static_cast<const ItemNode*>(FindFirstEntry(&tree->itemIndex, KeyOnly(key)));
        if (firstOfKey != nullptr && static_cast<WORD>(firstOfKey->sharingKey) != variant &&
            EnterFirstEntry(&tree->variantIndex, KeyAndVariant(key, variant), item) == nullptr)
            return false;
        tree->variantsFiledThrough = item;
    }
    return true;
}

// The note of the key filed `number`th in the item index, or null when no room for it
// can be had.
ItemKeyNote* NoteOfItemKey(ModelParseTree* tree, DWORD number) {
    if (number >= tree->itemKeyNoteRoom) {
        const DWORD room = tree->itemIndex.capacity;  // more than the keys it holds
        auto* grown = static_cast<ItemKeyNote*>(GlobalAlloc(GPTR, sizeof(ItemKeyNote) * static_cast<SIZE_T>(room)));
        if (grown == nullptr) return nullptr;
        if (tree->itemKeyNoteRoom != 0)
            std::memcpy(grown, tree->itemKeyNotes, sizeof(ItemKeyNote) * tree->itemKeyNoteRoom);
        GlobalFree(tree->itemKeyNotes);
        tree->itemKeyNotes = grown;
        tree->itemKeyNoteRoom = room;
    }
    return &tree->itemKeyNotes[number];
}

}  // namespace

void AppendItemNode(ModelParseTree* tree, ItemNode* node, ItemNode** first, ItemNode** firstVariant) {
    if (tree->lastItem == nullptr) {
        tree->header->firstItem = PointerRef(node);
    } else {
        tree->lastItem->next = PointerRef(node);
    }
    tree->lastItem = node;
    const WORD key = static_cast<WORD>(node->symbolKey);
    const WORD variant = static_cast<WORD>(node->sharingKey);
    // Filing the item finds the first one of its key on the way. The first item of a
    // key stands for its own variant as well; a later item of another variant needs
    // the variant index only when a variant at or below it came before. Only an index
    // that could not be kept has its lists walked.
    if (FirstEntry* ofKey = EnterFirstEntryRecord(&tree->itemIndex, KeyOnly(key), node)) {
        auto* firstOfKey = static_cast<ItemNode*>(ofKey->entry);
        *first = firstOfKey;
        if (firstOfKey == node) {
            *firstVariant = node;
            return;
        }
        if (static_cast<WORD>(firstOfKey->sharingKey) == variant) {
            *firstVariant = firstOfKey;
            return;
        }
        // The first item's own variant was just compared; for an identity item it
        // names the target's key, no variant number, so the note leaves it out.
        if (ItemKeyNote* note = NoteOfItemKey(tree, static_cast<DWORD>(ofKey - tree->itemIndex.filed))) {
            if (variant + 1u > note->variantAbove) {
                *note = {node, variant + 1u};
                *firstVariant = node;
                return;
            }
            if (variant + 1u == note->variantAbove) {
                *firstVariant = note->item;
                return;
            }
            if (FileWaitingVariants(tree, node)) {
                if (void* ofVariant = EnterFirstEntry(&tree->variantIndex, KeyAndVariant(key, variant), node)) {
                    tree->variantsFiledThrough = node;
                    *firstVariant = static_cast<ItemNode*>(ofVariant);
                    return;
                }
            }
        } else {
            // Without the key's note a later item could not be told new: the lists
            // answer from now on.
            tree->itemIndex.lost = true;
        }
    }
    *first = FindItemNode(key, tree);
    *firstVariant = FindItemNodeVariant(key, variant, tree);
}

ItemNode* FindItemNode(WORD key, const ModelParseTree* tree) {
    if (!tree->itemIndex.lost) return static_cast<ItemNode*>(FindFirstEntry(&tree->itemIndex, KeyOnly(key)));
    for (auto* item = RefPointer<ItemNode>(tree->header->firstItem); item != nullptr;
         item = RefPointer<ItemNode>(item->next)) {
        if (static_cast<WORD>(item->symbolKey) == key) return item;
    }
    return nullptr;
}

ItemNode* FindItemNodeVariant(WORD key, WORD variant, ModelParseTree* tree) {
    if (FileWaitingVariants(tree, nullptr)) {
        if (void* item = FindFirstEntry(&tree->variantIndex, KeyAndVariant(key, variant))) return static_cast<ItemNode*>(item);
        // Not filed: the first item of the key, when it has the variant (AppendItemNode).
        auto* firstOfKey = static_cast<ItemNode*>(FindFirstEntry(&tree->itemIndex, KeyOnly(key)));
        return firstOfKey != nullptr && static_cast<WORD>(firstOfKey->sharingKey) == variant ? firstOfKey : nullptr;
    }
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

namespace {

void NoteOptionId(ULONGLONG ids[4], ULONGLONG optionId) {
    ids[(optionId >> 6) & 3] |= 1ull << (optionId & 63);
}

bool MayHoldOptionId(const ULONGLONG ids[4], ULONGLONG optionId) {
    return (ids[(optionId >> 6) & 3] & (1ull << (optionId & 63))) != 0;
}

// Makes `last`, the last option of the item's list whose ids are `ids`, the one the
// next append to the item goes behind.
void KeepOptionTail(ModelParseTree* tree, ItemNode* item, OptionEntry* last, const ULONGLONG ids[4]) {
    tree->optionItem = item;
    tree->optionHead = item->data;
    tree->lastOption = last;
    for (int i = 0; i < 4; ++i) tree->optionIds[i] = ids[i];
}

void ReleaseOption(ModelParseTree* tree, OptionEntry* option) {
    ArenaRelease(&tree->nodes, RefPointer<void>(option->command));
    ArenaRelease(&tree->nodes, option);
}

// The option of `id` in the list that begins at `head`, or null. The search begins
// after `after`, an option of the list or null, and goes round to it; when no option
// holds the id, *tail receives the list's last option.
OptionEntry* FindListOption(OptionEntry* head, OptionEntry* after, ULONGLONG id, OptionEntry** tail) {
    OptionEntry* last = after;
    for (auto* entry = after != nullptr ? RefPointer<OptionEntry>(after->next) : head; entry != nullptr;
         entry = RefPointer<OptionEntry>(entry->next)) {
        if (entry->optionId == id) return entry;
        last = entry;
    }
    *tail = last;
    if (after == nullptr) return nullptr;
    for (auto* entry = head;; entry = RefPointer<OptionEntry>(entry->next)) {
        if (entry->optionId == id) return entry;
        if (entry == after) return nullptr;
    }
}

// Where a search of the item's list begins: after the option met last, when it is of
// that list.
OptionEntry* SearchFrom(const ModelParseTree* tree, const ItemNode* item) {
    return tree->optionMetHead == item->data ? tree->optionMet : nullptr;
}

void NoteOptionMet(ModelParseTree* tree, const ItemNode* item, OptionEntry* option) {
    tree->optionMetHead = item->data;
    tree->optionMet = option;
}

}  // namespace

void AppendOption(ModelParseTree* tree, ItemNode* item, OptionEntry* option) {
    const ULONGLONG id = option->optionId;
    OptionEntry* last = nullptr;
    if (tree->optionItem == item && tree->optionHead == item->data && item->data != 0) {
        // The list appended to last: its tail is known, and an earlier option of the id
        // is looked for only when the id's bit is set.
        if (MayHoldOptionId(tree->optionIds, id)) {
            if (OptionEntry* held = FindListOption(RefPointer<OptionEntry>(item->data), SearchFrom(tree, item), id, &last)) {
                NoteOptionMet(tree, item, held);
                ReleaseOption(tree, option);
                return;
            }
        }
        tree->lastOption->next = PointerRef(option);
        tree->lastOption = option;
        NoteOptionId(tree->optionIds, id);
        NoteOptionMet(tree, item, option);
        return;
    }
    // Another list: searched for an option of the id; when it has none, its tail and
    // ids are kept for the appends that follow.
    if (item->data != 0) {
        if (OptionEntry* held = FindListOption(RefPointer<OptionEntry>(item->data), SearchFrom(tree, item), id, &last)) {
            NoteOptionMet(tree, item, held);
            ReleaseOption(tree, option);
            return;
        }
    }
    ULONGLONG ids[4] = {};
    if (last == nullptr) {
        item->data = PointerRef(option);
    } else {
        last->next = PointerRef(option);
        for (auto* entry = RefPointer<OptionEntry>(item->data); entry != option;
             entry = RefPointer<OptionEntry>(entry->next)) {
            NoteOptionId(ids, entry->optionId);
        }
    }
    NoteOptionId(ids, id);
    KeepOptionTail(tree, item, option, ids);
    NoteOptionMet(tree, item, option);
}
