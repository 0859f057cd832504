// The image builder. One pass sizes the block, one pass writes it: the rule section
// (Judge programs, the five kinds of rule groups, then the Exclusive records), the
// item section (sharing items first in the working order, written last to first so
// that every base item's data exists before the items that share it) and the command
// section (command strings, library names, the five command groups, the font tables).
// Chains that the layout stores from their last record to their first are placed from
// the end of their region backward, so one forward walk of the tree's singly linked
// lists is enough. The tree is only read; it is freed once, after the build.

#include "core/model/model_image_builder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/model/model_image_access.h"
#include "core/model/model_parse_tree.h"
#include "core/model/rule_labels.h"
#include "core/settings/wide_text_ops.h"
#include "platform/heap.h"

namespace {

ULONGLONG Pad8(ULONGLONG n) {
    return (n + 7) & ~ULONGLONG{7};
}

ULONGLONG AnsiSize(ModelRef text) {
    const char* p = RefPointer<const char>(text);
    return p == nullptr ? 0 : Pad8(std::strlen(p) + 1);
}

ULONGLONG WideSize(ModelRef text) {
    const WCHAR* p = RefPointer<const WCHAR>(text);
    return p == nullptr ? 0 : Pad8(2 * (static_cast<ULONGLONG>(wtext::Length(p)) + 1));
}

template <typename T>
const T* Next(const T* record) {
    return RefPointer<const T>(record->next);
}

// The shared symbol key of a sharing item: an Identity item's target, a variant's
// own symbol key.
WORD SharedKey(const ItemNode* item) {
    return static_cast<WORD>((item->uiType & kUiIdentity) ? item->sharingKey : item->symbolKey);
}

// Paper ids of a slot option that the image keeps.
ULONGLONG SlotPaperBytes(const SlotOptionEntry* slot) {
    return slot->papers != 0 && slot->paperCount > 0 ? 2ULL * static_cast<ULONGLONG>(slot->paperCount) : 0;
}

LONG FontCount(const FontTableOptionEntry* fonts) {
    return fonts->faceNames != 0 && fonts->fontNames != 0 && fonts->count > 0 ? fonts->count : 0;
}

ULONGLONG FontNameBytes(const FontTableOptionEntry* fonts) {
    LONG count = FontCount(fonts);
    const auto* faces = RefPointer<const ModelRef>(fonts->faceNames);
    const auto* names = RefPointer<const ModelRef>(fonts->fontNames);
    ULONGLONG bytes = 0;
    for (LONG i = 0; i < count; ++i) bytes += AnsiSize(faces[i]) + AnsiSize(names[i]);
    return bytes;
}

// Bytes one option takes with everything written before it: page values, paper
// array or font names, and its command text.
ULONGLONG OptionBlockSize(int layout, const OptionEntry* option) {
    ULONGLONG bytes = AnsiSize(option->command);
    switch (layout) {
        case kItemDataPaperOptions: {
            bytes += sizeof(PaperOptionEntry);
            auto* paper = reinterpret_cast<const PaperOptionEntry*>(option);
            for (auto* value = RefPointer<const PageValueEntry>(paper->pageValues); value != nullptr; value = Next(value))
                bytes += sizeof(PageValueEntry);
            return bytes;
        }
        case kItemDataSlotOptions:
            return bytes + sizeof(SlotOptionEntry) + SlotPaperBytes(reinterpret_cast<const SlotOptionEntry*>(option));
        case kItemDataFontOptions: {
            auto* fonts = reinterpret_cast<const FontTableOptionEntry*>(option);
            return bytes + sizeof(FontTableOptionEntry) + 16ULL * static_cast<ULONGLONG>(FontCount(fonts)) +
                   FontNameBytes(fonts);
        }
        default:
            return bytes + sizeof(OptionEntry);
    }
}

ULONGLONG ItemDataSize(const ItemNode* item) {
    const void* data = RefPointer<const void>(item->data);
    if (data == nullptr) return 0;
    int layout = ItemDataLayout(item->uiType);
    switch (layout) {
        case kItemDataNone: return 0;
        case kItemDataBoolean: {
            auto* value = static_cast<const BooleanItemValue*>(data);
            return sizeof(BooleanItemValue) + AnsiSize(value->trueCommand) + AnsiSize(value->falseCommand);
        }
        case kItemDataNumeric: return sizeof(NumericItemValue);
        case kItemDataString: return sizeof(StringItemValue);
        default: {
            ULONGLONG bytes = 0;
            for (auto* option = static_cast<const OptionEntry*>(data); option != nullptr; option = Next(option))
                bytes += OptionBlockSize(layout, option);
            return bytes;
        }
    }
}

ULONGLONG ItemSize(const ItemNode* item) {
    ULONGLONG bytes = sizeof(ItemNode);
    if (auto* commands = RefPointer<const ItemCommandStrings>(item->commands)) {
        bytes += sizeof(ItemCommandStrings) + AnsiSize(commands->first) + AnsiSize(commands->second);
    }
    if (item->sharingKey == 0) bytes += ItemDataSize(item);
    return bytes;
}

ULONGLONG GroupSize(const CommandGroup* group);

// The group that continues an ElseIf chain (an else part of one nested entry), or
// null. Chains are sized and written in loops, so their length needs no stack.
const CommandGroup* ChainedBranch(const CommandGroup* group) {
    auto* head = RefPointer<const CommandEntryHead>(group->elseList);
    if (head == nullptr || head->kind != kCommandNested || head->next != 0) return nullptr;
    return RefPointer<const CommandGroup>(reinterpret_cast<const CommandNestedEntry*>(head)->group);
}

ULONGLONG EntrySize(const CommandEntryHead* entry) {
    switch (entry->kind) {
        case kCommandGroupType: return sizeof(CommandGroupTypeEntry);
        case kCommandStringType: return sizeof(CommandStringTypeEntry);
        case kCommandNested:
            return sizeof(CommandNestedEntry) +
                   GroupSize(RefPointer<const CommandGroup>(reinterpret_cast<const CommandNestedEntry*>(entry)->group));
        default: return sizeof(CommandEntryHead);
    }
}

ULONGLONG ListSize(ModelRef first) {
    ULONGLONG bytes = 0;
    for (auto* entry = RefPointer<const CommandEntryHead>(first); entry != nullptr; entry = Next(entry))
        bytes += EntrySize(entry);
    return bytes;
}

ULONGLONG GroupSize(const CommandGroup* group) {
    ULONGLONG bytes = 0;
    for (; group != nullptr; group = ChainedBranch(group)) {
        bytes += sizeof(CommandGroup) + ListSize(group->thenList);
        bytes += ChainedBranch(group) != nullptr ? sizeof(CommandNestedEntry) : ListSize(group->elseList);
    }
    return bytes;
}

ULONGLONG FontTableSize(ModelRef table, DWORD count) {
    const auto* rows = RefPointer<const ModelRef>(table);
    if (rows == nullptr || count == 0) return 0;
    ULONGLONG bytes = 8ULL * count;
    for (DWORD i = 0; i < count; ++i) {
        if (auto* row = RefPointer<const FontListRow>(rows[i])) bytes += sizeof(FontListRow) + AnsiSize(row->name);
    }
    return bytes;
}

template <typename T>
ULONGLONG RuleEntriesSize(const RuleGroupNode* node) {
    ULONGLONG bytes = 0;
    for (; node != nullptr; node = node->next) {
        for (auto* entry = RefPointer<const T>(node->first); entry != nullptr; entry = Next(entry)) bytes += sizeof(T);
    }
    return bytes;
}

// A lookup from a key to an offset: rows sorted by key and, for equal keys, by the
// order they were added, so that the first row of a key wins as a list walk would.
struct LookupRow {
    DWORD key;
    DWORD order;
    DWORD value;
    DWORD extra;
};

struct Lookup {
    LookupRow* rows;
    DWORD count;
    DWORD capacity;
};

bool InitLookup(Lookup* table, DWORD capacity) {
    table->count = 0;
    table->capacity = capacity;
    table->rows = nullptr;
    if (capacity == 0) return true;
    table->rows = static_cast<LookupRow*>(GlobalAlloc(GPTR, sizeof(LookupRow) * static_cast<SIZE_T>(capacity)));
    return table->rows != nullptr;
}

void AddRow(Lookup* table, DWORD key, DWORD value, DWORD extra = 0) {
    if (table->count < table->capacity) table->rows[table->count] = {key, table->count, value, extra};
    ++table->count;
}

void SealLookup(Lookup* table) {
    table->count = std::min(table->count, table->capacity);
    std::sort(table->rows, table->rows + table->count, [](const LookupRow& a, const LookupRow& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
}

LookupRow* FindRow(const Lookup* table, DWORD key) {
    LookupRow* end = table->rows + table->count;
    LookupRow* row =
        std::lower_bound(table->rows, end, key, [](const LookupRow& r, DWORD k) { return r.key < k; });
    return row != end && row->key == key ? row : nullptr;
}

struct Builder {
    const ModelParseTree* tree;
    BYTE* block;
    ModelImageHeader* header;
    DWORD size;
    DWORD pos;
    bool overflow;
    Lookup groups[kRuleGroups];  // label -> offset of the program or the group's first record
    Lookup constraints;          // symbol key -> offset of the first Exclusive record
    Lookup strings;              // command-string number -> offset, length
    Lookup sharing;              // shared symbol key -> offset of the base item's data, its layout
    const ItemNode** order;      // the items, sharing items first
    DWORD itemCount;
};

// Takes `length` zero bytes at the position; 0 when they do not fit (the build fails).
DWORD Reserve(Builder* b, ULONGLONG length) {
    if (b->overflow || b->pos + length > b->size) {
        b->overflow = true;
        return 0;
    }
    DWORD at = b->pos;
    b->pos += static_cast<DWORD>(length);
    return at;
}

DWORD Put(Builder* b, const void* bytes, ULONGLONG length) {
    DWORD at = Reserve(b, length);
    if (at != 0 && length != 0) std::memcpy(b->block + at, bytes, length);
    return at;
}

// Writes a reference field of a record already in the block.
void SetRef(Builder* b, ULONGLONG at, ModelRef value) {
    if (at + sizeof(ModelRef) > b->size) {
        b->overflow = true;
        return;
    }
    std::memcpy(b->block + at, &value, sizeof(value));
}

// An ANSI text with its zero, padded to 8 bytes; 0 for none.
DWORD PutText(Builder* b, ModelRef text) {
    const char* p = RefPointer<const char>(text);
    if (p == nullptr) return 0;
    size_t length = std::strlen(p) + 1;
    DWORD at = Reserve(b, Pad8(length));
    if (at != 0) std::memcpy(b->block + at, p, length);
    return at;
}

DWORD PutWideText(Builder* b, ModelRef text) {
    const WCHAR* p = RefPointer<const WCHAR>(text);
    if (p == nullptr) return 0;
    ULONGLONG bytes = 2 * (static_cast<ULONGLONG>(wtext::Length(p)) + 1);
    DWORD at = Reserve(b, Pad8(bytes));
    if (at != 0) std::memcpy(b->block + at, p, bytes);
    return at;
}

// Writes a chain whose layout holds it from its last record to its first: each
// element's block is placed from the end of the chain's region backward while the
// chain is walked forward, and the next field of each record (at its offset 0) is
// pointed at the record of the element after it. Answers the first record's offset.
template <typename T, typename SizeOf, typename Write>
DWORD WriteBackward(Builder* b, const T* first, SizeOf sizeOf, Write write) {
    ULONGLONG total = 0;
    for (const T* e = first; e != nullptr; e = Next(e)) total += sizeOf(e);
    if (total == 0) return 0;
    if (b->overflow || b->pos + total > b->size) {
        b->overflow = true;
        return 0;
    }
    DWORD end = b->pos + static_cast<DWORD>(total);
    DWORD cursor = end;
    DWORD head = 0;
    DWORD previous = 0;
    for (const T* e = first; e != nullptr && !b->overflow; e = Next(e)) {
        DWORD bytes = static_cast<DWORD>(sizeOf(e));
        cursor -= bytes;
        b->pos = cursor;
        DWORD at = write(e);
        if (b->pos != cursor + bytes) b->overflow = true;  // sizing and writing disagree
        if (previous != 0) {
            SetRef(b, previous, at);
        } else {
            head = at;
        }
        previous = at;
    }
    b->pos = end;
    return head;
}

ModelRef Resolve(const Builder* b, int group, ModelRef stored) {
    WORD label = static_cast<WORD>(stored);
    if (label == 0) return 0;
    const LookupRow* row = FindRow(&b->groups[group], label);
    return row != nullptr ? EncodeRuleOffset(row->value) : 0;
}

// Rule section.

void WriteJudges(Builder* b) {
    for (const RuleGroupNode* node = b->tree->ruleLists[kRuleJudge]; node != nullptr; node = node->next) {
        const void* program = RefPointer<const void>(node->first);
        DWORD at = program != nullptr && node->programSize > 0 ? Put(b, program, static_cast<DWORD>(node->programSize)) : 0;
        AddRow(&b->groups[kRuleJudge], static_cast<WORD>(node->label), at);
    }
    SealLookup(&b->groups[kRuleJudge]);
}

// Writes the records of every group of one kind in chain order, each next field the
// encoded reference of the record directly behind it; `fix` resolves the record's
// references to earlier groups.
template <typename T, typename Fix>
void WriteRuleGroups(Builder* b, int group, Fix fix) {
    for (const RuleGroupNode* node = b->tree->ruleLists[group]; node != nullptr; node = node->next) {
        DWORD first = 0;
        for (auto* entry = RefPointer<const T>(node->first); entry != nullptr; entry = Next(entry)) {
            T record = *entry;
            fix(&record);
            record.next = entry->next != 0 ? EncodeRuleOffset(b->pos + static_cast<DWORD>(sizeof(T))) : 0;
            DWORD at = Put(b, &record, sizeof(T));
            if (first == 0) first = at;
        }
        AddRow(&b->groups[group], static_cast<WORD>(node->label), first);
    }
    SealLookup(&b->groups[group]);
}

void WriteRuleSection(Builder* b) {
    WriteJudges(b);
    WriteRuleGroups<OptionRule>(b, kRuleItem, [b](OptionRule* r) {
        r->disableProgram = Resolve(b, kRuleJudge, r->disableProgram);
        r->restrictProgram = Resolve(b, kRuleJudge, r->restrictProgram);
        r->lockProgram = Resolve(b, kRuleJudge, r->lockProgram);
    });
    WriteRuleGroups<ActionEntry>(b, kRuleAction, [](ActionEntry*) {});
    WriteRuleGroups<TransactRule>(b, kRuleTransact, [b](TransactRule* r) {
        r->condition = Resolve(b, kRuleJudge, r->condition);
        r->action = Resolve(b, kRuleAction, r->action);
    });
    WriteRuleGroups<AlertActionRule>(b, kRuleAlertAction,
                                     [b](AlertActionRule* r) { r->transact = Resolve(b, kRuleTransact, r->transact); });
    WriteRuleGroups<AlertRule>(b, kRuleAlert, [b](AlertRule* r) {
        r->condition = Resolve(b, kRuleJudge, r->condition);
        r->alertAction = Resolve(b, kRuleAlertAction, r->alertAction);
    });

    // Exclusive records only when the groups above wrote anything: without rules
    // there is nothing for them to name.
    if (b->pos > kModelImageHeaderSize) {
        DWORD first = 0;
        for (const ItemConstraintRecord* entry = b->tree->exclusiveList; entry != nullptr; entry = Next(entry)) {
            ItemConstraintRecord record = *entry;
            record.disableProgram = Resolve(b, kRuleJudge, record.disableProgram);
            record.restrictProgram = Resolve(b, kRuleJudge, record.restrictProgram);
            record.lockProgram = Resolve(b, kRuleJudge, record.lockProgram);
            record.optionRules = Resolve(b, kRuleItem, record.optionRules);
            record.alerts = Resolve(b, kRuleAlert, record.alerts);
            record.transact = Resolve(b, kRuleTransact, record.transact);
            record.secondTransact = Resolve(b, kRuleTransact, record.secondTransact);
            record.next = entry->next != 0 ? b->pos + sizeof(ItemConstraintRecord) : 0;
            DWORD at = Put(b, &record, sizeof(record));
            AddRow(&b->constraints, static_cast<WORD>(record.symbolKey), at);
            if (first == 0) first = at;
        }
        b->header->firstConstraint = first;
    }
    SealLookup(&b->constraints);
}

// Item section.

DWORD WriteOption(Builder* b, int layout, const OptionEntry* option) {
    switch (layout) {
        case kItemDataPaperOptions: {
            PaperOptionEntry record = *reinterpret_cast<const PaperOptionEntry*>(option);
            record.pageValues = WriteBackward(
                b, RefPointer<const PageValueEntry>(record.pageValues),
                [](const PageValueEntry*) { return sizeof(PageValueEntry); },
                [b](const PageValueEntry* value) {
                    PageValueEntry copy = *value;
                    copy.next = 0;
                    return Put(b, &copy, sizeof(copy));
                });
            record.head.command = PutText(b, option->command);
            record.head.next = 0;
            return Put(b, &record, sizeof(record));
        }
        case kItemDataSlotOptions: {
            SlotOptionEntry record = *reinterpret_cast<const SlotOptionEntry*>(option);
            ULONGLONG bytes = SlotPaperBytes(&record);
            // The paper ids are not padded: whatever follows may sit off 8-byte bounds.
            record.papers = bytes != 0 ? Put(b, RefPointer<const void>(record.papers), bytes) : 0;
            if (bytes == 0) record.paperCount = 0;
            record.head.command = PutText(b, option->command);
            record.head.next = 0;
            return Put(b, &record, sizeof(record));
        }
        case kItemDataFontOptions: {
            FontTableOptionEntry record = *reinterpret_cast<const FontTableOptionEntry*>(option);
            LONG count = FontCount(&record);
            const auto* faces = RefPointer<const ModelRef>(record.faceNames);
            const auto* names = RefPointer<const ModelRef>(record.fontNames);
            // The names first, then the two arrays that name them.
            ULONGLONG faceArray = b->pos + FontNameBytes(&record);
            ULONGLONG nameArray = faceArray + 8ULL * static_cast<ULONGLONG>(count);
            for (LONG i = 0; i < count; ++i) {
                SetRef(b, faceArray + 8ULL * i, PutText(b, faces[i]));
                SetRef(b, nameArray + 8ULL * i, PutText(b, names[i]));
            }
            Reserve(b, 16ULL * static_cast<ULONGLONG>(count));
            record.count = count;
            record.faceNames = count != 0 ? faceArray : 0;
            record.fontNames = count != 0 ? nameArray : 0;
            record.head.command = PutText(b, option->command);
            record.head.next = 0;
            return Put(b, &record, sizeof(record));
        }
        default: {
            OptionEntry record = *option;
            record.command = PutText(b, option->command);
            record.next = 0;
            return Put(b, &record, sizeof(record));
        }
    }
}

DWORD WriteItemData(Builder* b, const ItemNode* item) {
    const void* data = RefPointer<const void>(item->data);
    if (data == nullptr) return 0;
    int layout = ItemDataLayout(item->uiType);
    switch (layout) {
        case kItemDataNone: return 0;
        case kItemDataBoolean: {
            BooleanItemValue record = *static_cast<const BooleanItemValue*>(data);
            record.trueCommand = PutText(b, record.trueCommand);
            record.falseCommand = PutText(b, record.falseCommand);
            return Put(b, &record, sizeof(record));
        }
        case kItemDataNumeric: return Put(b, data, sizeof(NumericItemValue));
        case kItemDataString: return Put(b, data, sizeof(StringItemValue));
        default:
            return WriteBackward(
                b, static_cast<const OptionEntry*>(data),
                [layout](const OptionEntry* option) { return OptionBlockSize(layout, option); },
                [b, layout](const OptionEntry* option) { return WriteOption(b, layout, option); });
    }
}

// Puts sharing items (variants and Identity items) before every base item, each
// one met moved to the front, and lists the symbol keys they share.
void OrderItems(Builder* b) {
    DWORD sharingCount = 0;
    for (auto* item = RefPointer<const ItemNode>(b->tree->header->firstItem); item != nullptr; item = Next(item))
        if (item->sharingKey != 0) ++sharingCount;
    DWORD front = sharingCount;
    DWORD back = sharingCount;
    for (auto* item = RefPointer<const ItemNode>(b->tree->header->firstItem); item != nullptr; item = Next(item)) {
        if (item->sharingKey != 0) {
            b->order[--front] = item;
            AddRow(&b->sharing, SharedKey(item), 0);
        } else {
            b->order[back++] = item;
        }
    }
    SealLookup(&b->sharing);
}

void WriteItemSection(Builder* b) {
    OrderItems(b);
    ModelImageHeader* header = b->header;
    DWORD following = 0;  // the node written just before: the one after in list order
    for (DWORD i = b->itemCount; i-- > 0;) {
        const ItemNode* item = b->order[i];
        ItemNode node = *item;
        bool sharing = item->sharingKey != 0;
        int layout = ItemDataLayout(item->uiType);
        node.data = 0;
        if (!sharing) {
            DWORD data = WriteItemData(b, item);
            node.data = data;
            if (LookupRow* row = FindRow(&b->sharing, static_cast<WORD>(item->symbolKey))) {
                row->value = data;
                row->extra = static_cast<DWORD>(layout);
            }
        } else if (const LookupRow* row = FindRow(&b->sharing, SharedKey(item))) {
            // Shared data is only taken when it has the layout this item's type reads.
            if (row->value != 0 && row->extra == static_cast<DWORD>(layout)) node.data = row->value;
        }
        node.commands = 0;
        if (auto* commands = RefPointer<const ItemCommandStrings>(item->commands)) {
            ItemCommandStrings record{PutText(b, commands->first), PutText(b, commands->second)};
            node.commands = Put(b, &record, sizeof(record));
        }
        const LookupRow* constraint = FindRow(&b->constraints, static_cast<WORD>(item->symbolKey));
        node.constraint = constraint != nullptr ? constraint->value : 0;
        node.next = following;
        DWORD at = Put(b, &node, sizeof(node));
        if (ModelRef* slot = ItemIndexSlot(header, node.settingId)) {
            // Base items overwrite, from last to first, so the first of an id keeps the
            // slot; a sharing item only takes a slot no base item has.
            ModelRef current;
            std::memcpy(&current, slot, sizeof(current));
            if (!sharing || current == 0) {
                ModelRef value = at;
                std::memcpy(slot, &value, sizeof(value));
            }
        }
        following = at;
    }
    header->firstItem = following;
}

// Command section.

DWORD WriteCommandGroup(Builder* b, const CommandGroup* group);

DWORD WriteCommandEntry(Builder* b, const CommandEntryHead* entry) {
    switch (entry->kind) {
        case kCommandGroupType: {
            CommandGroupTypeEntry record = *reinterpret_cast<const CommandGroupTypeEntry*>(entry);
            record.head.next = 0;
            return Put(b, &record, sizeof(record));
        }
        case kCommandStringType: {
            CommandStringTypeEntry record = *reinterpret_cast<const CommandStringTypeEntry*>(entry);
            const LookupRow* row = FindRow(&b->strings, static_cast<DWORD>(record.length));
            record.length = row != nullptr ? row->extra : 0;
            record.text = row != nullptr ? row->value : 0;
            record.head.next = 0;
            return Put(b, &record, sizeof(record));
        }
        case kCommandNested: {
            CommandNestedEntry record = *reinterpret_cast<const CommandNestedEntry*>(entry);
            record.group = WriteCommandGroup(b, RefPointer<const CommandGroup>(record.group));
            record.head.next = 0;
            return Put(b, &record, sizeof(record));
        }
        default: {
            CommandEntryHead record{0, entry->kind};
            return Put(b, &record, sizeof(record));
        }
    }
}

DWORD WriteCommandList(Builder* b, ModelRef first) {
    return WriteBackward(b, RefPointer<const CommandEntryHead>(first), EntrySize,
                         [b](const CommandEntryHead* entry) { return WriteCommandEntry(b, entry); });
}

// The then-list, the else-list, then the group's record. Along an ElseIf chain this
// is, without recursion: every branch's then-list in chain order, the last branch's
// else-list, then from the last branch back each record and the entry that links it
// into the else part of the branch before.
DWORD WriteCommandGroup(Builder* b, const CommandGroup* group) {
    if (group == nullptr) return 0;
    std::vector<const CommandGroup*> chain;
    for (const CommandGroup* g = group; g != nullptr; g = ChainedBranch(g)) chain.push_back(g);
    std::vector<DWORD> thenLists(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) thenLists[i] = WriteCommandList(b, chain[i]->thenList);
    DWORD elseList = WriteCommandList(b, chain.back()->elseList);
    DWORD written = 0;
    for (size_t i = chain.size(); i-- > 0;) {
        CommandGroup record;
        record.thenList = thenLists[i];
        record.elseList = elseList;
        record.condition = Resolve(b, kRuleJudge, chain[i]->condition);
        written = Put(b, &record, sizeof(record));
        if (i == 0) break;
        CommandNestedEntry link = *RefPointer<const CommandNestedEntry>(chain[i - 1]->elseList);
        link.group = written;
        link.head.next = 0;
        elseList = Put(b, &link, sizeof(link));
    }
    return written;
}

// The rows' names and rows in table order, then the array of row offsets.
DWORD WriteFontTable(Builder* b, ModelRef table, DWORD count) {
    const auto* rows = RefPointer<const ModelRef>(table);
    if (rows == nullptr || count == 0) return 0;
    ULONGLONG at = b->pos;
    for (DWORD i = 0; i < count; ++i) {
        auto* row = RefPointer<const FontListRow>(rows[i]);
        if (row == nullptr) continue;
        FontListRow record = *row;
        record.name = PutText(b, row->name);
        Put(b, &record, sizeof(record));
    }
    DWORD array = Reserve(b, 8ULL * count);
    for (DWORD i = 0; i < count && array != 0; ++i) {
        auto* row = RefPointer<const FontListRow>(rows[i]);
        if (row == nullptr) continue;
        at += AnsiSize(row->name);
        SetRef(b, array + 8ULL * i, at);
        at += sizeof(FontListRow);
    }
    return array;
}

void WriteCommandSection(Builder* b) {
    for (const CommandStringNode* node = b->tree->commandStrings; node != nullptr; node = node->next) {
        if (node->text == nullptr || node->length <= 0) continue;
        DWORD at = Reserve(b, Pad8(static_cast<DWORD>(node->length)));
        if (at != 0) std::memcpy(b->block + at, node->text, static_cast<DWORD>(node->length));
        AddRow(&b->strings, static_cast<DWORD>(node->number), at, static_cast<DWORD>(node->length));
    }
    SealLookup(&b->strings);

    const ModelImageHeader* source = b->tree->header;
    ModelImageHeader* header = b->header;
    header->uiResDllName = PutWideText(b, source->uiResDllName);
    header->excDepDllName = PutWideText(b, source->excDepDllName);
    for (int slot = 0; slot < kCommandSlots; ++slot) {
        header->commandGroups[slot] = WriteCommandGroup(b, RefPointer<const CommandGroup>(source->commandGroups[slot]));
    }
    header->deviceFonts = WriteFontTable(b, source->deviceFonts, source->deviceFontCount);
    header->deviceFontCount = header->deviceFonts != 0 ? source->deviceFontCount : 0;
    header->fontCartridge = WriteFontTable(b, source->fontCartridge, source->fontCartridgeCount);
    header->fontCartridgeCount = header->fontCartridge != 0 ? source->fontCartridgeCount : 0;
}

template <typename T>
DWORD CountList(const T* first) {
    DWORD count = 0;
    for (const T* e = first; e != nullptr; e = e->next) ++count;
    return count;
}

void FreeLookups(Builder* b) {
    for (Lookup& table : b->groups) GlobalFree(table.rows);
    GlobalFree(b->constraints.rows);
    GlobalFree(b->strings.rows);
    GlobalFree(b->sharing.rows);
    GlobalFree(b->order);
}

// The builder's working tables; false when any cannot be had.
bool InitBuilder(Builder* b) {
    const ModelParseTree* tree = b->tree;
    bool ok = true;
    for (int group = 0; group < kRuleGroups; ++group) ok &= InitLookup(&b->groups[group], CountList(tree->ruleLists[group]));
    DWORD exclusive = 0;
    for (const ItemConstraintRecord* e = tree->exclusiveList; e != nullptr; e = Next(e)) ++exclusive;
    ok &= InitLookup(&b->constraints, exclusive);
    ok &= InitLookup(&b->strings, CountList(tree->commandStrings));
    DWORD items = 0, sharing = 0;
    for (auto* item = RefPointer<const ItemNode>(tree->header->firstItem); item != nullptr; item = Next(item)) {
        ++items;
        if (item->sharingKey != 0) ++sharing;
    }
    ok &= InitLookup(&b->sharing, sharing);
    b->itemCount = items;
    if (items != 0) {
        b->order = static_cast<const ItemNode**>(GlobalAlloc(GPTR, sizeof(ItemNode*) * static_cast<SIZE_T>(items)));
        ok &= b->order != nullptr;
    }
    return ok;
}

}  // namespace

ULONGLONG ComputeModelImageSize(const ModelParseTree* tree) {
    ULONGLONG bytes = kModelImageHeaderSize;
    for (const RuleGroupNode* node = tree->ruleLists[kRuleJudge]; node != nullptr; node = node->next) {
        if (node->first != 0 && node->programSize > 0) bytes += static_cast<DWORD>(node->programSize);
    }
    bytes += RuleEntriesSize<OptionRule>(tree->ruleLists[kRuleItem]);
    bytes += RuleEntriesSize<ActionEntry>(tree->ruleLists[kRuleAction]);
    bytes += RuleEntriesSize<TransactRule>(tree->ruleLists[kRuleTransact]);
    bytes += RuleEntriesSize<AlertActionRule>(tree->ruleLists[kRuleAlertAction]);
    bytes += RuleEntriesSize<AlertRule>(tree->ruleLists[kRuleAlert]);
    for (const ItemConstraintRecord* e = tree->exclusiveList; e != nullptr; e = Next(e)) bytes += sizeof(*e);

    for (auto* item = RefPointer<const ItemNode>(tree->header->firstItem); item != nullptr; item = Next(item))
        bytes += ItemSize(item);

    for (const CommandStringNode* node = tree->commandStrings; node != nullptr; node = node->next) {
        if (node->text != nullptr && node->length > 0) bytes += Pad8(static_cast<DWORD>(node->length));
    }
    const ModelImageHeader* header = tree->header;
    bytes += WideSize(header->uiResDllName) + WideSize(header->excDepDllName);
    for (int slot = 0; slot < kCommandSlots; ++slot)
        bytes += GroupSize(RefPointer<const CommandGroup>(header->commandGroups[slot]));
    bytes += FontTableSize(header->deviceFonts, header->deviceFontCount);
    bytes += FontTableSize(header->fontCartridge, header->fontCartridgeCount);
    return bytes;
}

ModelImage* CompileModelImage(ModelParseTree* tree) {
    if (tree == nullptr) return nullptr;
    ULONGLONG size = ComputeModelImageSize(tree);
    if (size >= kModelImageLimit) {
        FreeModelParseTree(tree);
        return nullptr;
    }
    Builder b{};
    b.tree = tree;
    b.size = static_cast<DWORD>(size);
    b.pos = kModelImageHeaderSize;
    bool ready = InitBuilder(&b);
    if (ready) b.block = static_cast<BYTE*>(GlobalAlloc(GPTR, b.size));
    if (!ready || b.block == nullptr) {
        FreeLookups(&b);
        FreeModelParseTree(tree);
        return nullptr;
    }
    b.header = reinterpret_cast<ModelImageHeader*>(b.block);

    WriteRuleSection(&b);
    WriteItemSection(&b);
    WriteCommandSection(&b);

    // The header last: the file version (at most 14 characters, as read) and the size.
    std::memcpy(b.header->fileVersion, tree->header->fileVersion, sizeof(b.header->fileVersion));
    b.header->fileVersion[14] = 0;
    b.header->fileVersion[15] = 0;
    b.header->totalSize = b.size;

    FreeLookups(&b);
    FreeModelParseTree(tree);
    if (b.overflow) {
        GlobalFree(b.block);
        return nullptr;
    }
    return reinterpret_cast<ModelImage*>(b.block);
}
