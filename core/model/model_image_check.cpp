// The check of an image read from a cache file. A cache file is outside input: it
// may be cut short, damaged or made up. One pass walks every reference from the
// header the way readers do, and proves that each names a record of its kind that
// lies inside the block. Each record start gets a tag of its kind, so that a record
// shared by several references (a program, a rule group, a base item's data) is
// checked once, and a place that two kinds claim fails the check. Chains must run
// in the direction the builder writes them (rule chains forward, item, option and
// command chains backward), so no chain can return to a record it has passed.

#include "core/model/model_image_check.h"

#include <cstddef>
#include <cstring>

#include "core/model/condition_compiler.h"
#include "core/model/model_image_access.h"
#include "platform/heap.h"

namespace {

enum : BYTE {
    kTagNone,
    kTagText,
    kTagItem,
    kTagItemCommands,
    kTagPageValue,
    kTagProgram,
    kTagOptionRule,
    kTagAction,
    kTagTransact,
    kTagAlertAction,
    kTagAlert,
    kTagConstraint,
    kTagGroup,
    kTagEntry,
    kTagFontRow,
    kTagData,  // + the item data layout
};

enum Direction : bool { kFalling = false, kRising = true };

class ImageChecker {
public:
    ImageChecker(const BYTE* block, DWORD size, BYTE* tags) : block_(block), size_(size), tags_(tags) {}

    // Every walk is inlined into this one function: the check makes thousands of
    // small steps, and calls between them cost as much as the steps.
    [[gnu::flatten]] bool CheckAll() {
        if (Field<DWORD>(0, offsetof(ModelImageHeader, totalSize)) != size_ || size_ < kModelImageHeaderSize ||
            size_ >= kModelImageLimit)
            return false;
        bool terminated = false;
        for (int i = 0; i < 16; ++i) terminated |= Field<WCHAR>(0, 2 * static_cast<size_t>(i)) == 0;
        if (!terminated) return false;
        lastZero_ = LastZero();

        DWORD first = 0;
        if (!Plain(HeaderRef(offsetof(ModelImageHeader, firstConstraint)), &first) || !ConstraintChain(first))
            return false;
        if (!Plain(HeaderRef(offsetof(ModelImageHeader, firstItem)), &first) || !ItemChain(first)) return false;
        if (!ItemIndexes()) return false;
        if (!WideText(HeaderRef(offsetof(ModelImageHeader, uiResDllName))) ||
            !WideText(HeaderRef(offsetof(ModelImageHeader, excDepDllName))))
            return false;
        for (int slot = 0; slot < kCommandSlots; ++slot) {
            DWORD at = 0;
            if (!Plain(HeaderRef(offsetof(ModelImageHeader, commandGroups) + 8 * static_cast<size_t>(slot)), &at) ||
                !Group(at, size_, 1))
                return false;
        }
        return FontTable(HeaderRef(offsetof(ModelImageHeader, deviceFonts)),
                         Field<DWORD>(0, offsetof(ModelImageHeader, deviceFontCount))) &&
               FontTable(HeaderRef(offsetof(ModelImageHeader, fontCartridge)),
                         Field<DWORD>(0, offsetof(ModelImageHeader, fontCartridgeCount)));
    }

private:
    // The sum is never formed: a length near 2^64 (a command string's is 64 bits wide)
    // would wrap it. The block is at least a header long, so one unsigned compare
    // places `at` in the sections.
    bool Fits(DWORD at, ULONGLONG bytes) const {
        return (at & 1) == 0 && at - kModelImageHeaderSize <= size_ - kModelImageHeaderSize && bytes <= size_ - at;
    }

    ModelRef HeaderRef(size_t offset) const { return Field<ModelRef>(0, offset); }

    // The place of the block's last zero byte: a text has its end inside the block
    // exactly when it starts at or before it. The header's FileVersion holds one.
    DWORD LastZero() const {
        DWORD at = size_ - 1;
        while (block_[at] != 0) --at;
        return at;
    }

    // The item index slots, one run in the header, each empty or naming an item. Most
    // are empty, so four at a time are passed over when all are.
    bool ItemIndexes() const {
        constexpr int kSlots = kItemIndexLowCount + kItemIndexHighCount + kItemIndexWorkCount;
        static_assert(offsetof(ModelImageHeader, itemIndexHigh) ==
                          offsetof(ModelImageHeader, itemIndexLow) + 8 * kItemIndexLowCount &&
                      offsetof(ModelImageHeader, itemIndexWork) ==
                          offsetof(ModelImageHeader, itemIndexHigh) + 8 * kItemIndexHighCount &&
                      kSlots % 4 == 0);
        for (int i = 0; i < kSlots; i += 4) {
            ModelRef slots[4];
            std::memcpy(slots, block_ + offsetof(ModelImageHeader, itemIndexLow) + 8 * static_cast<size_t>(i),
                        sizeof(slots));
            if ((slots[0] | slots[1] | slots[2] | slots[3]) == 0) continue;
            for (ModelRef slot : slots)
                if (!IsRecord(slot, kTagItem)) return false;
        }
        return true;
    }

    // 1 when the place is new, 0 when it already carries `tag`, -1 when another kind
    // claims it.
    int Mark(DWORD at, BYTE tag) {
        BYTE& current = tags_[at / 2];
        if (current == kTagNone) {
            current = tag;
            return 1;
        }
        return current == tag ? 0 : -1;
    }

    bool IsRecord(ModelRef ref, BYTE tag) const {
        if (ref == 0) return true;
        if ((ref >> 32) != 0) return false;
        DWORD at = static_cast<DWORD>(ref);
        return Fits(at, 2) && tags_[at / 2] == tag;
    }

    template <typename T>
    T Read(DWORD at) const {
        T record;
        std::memcpy(static_cast<void*>(&record), block_ + at, sizeof(T));
        return record;
    }

    static bool Plain(ModelRef ref, DWORD* at) {
        *at = static_cast<DWORD>(ref);
        return (ref >> 32) == 0;
    }

    static bool Encoded(ModelRef ref, DWORD* at) {
        *at = 0;
        if (ref == 0) return true;
        if ((ref >> 32) != 0 || (ref & 15) != 1) return false;
        *at = static_cast<DWORD>(ref) >> 4;
        return true;
    }

    bool Text(ModelRef ref) {
        DWORD at = 0;
        if (!Plain(ref, &at)) return false;
        if (at == 0) return true;
        if (!Fits(at, 1)) return false;
        int mark = Mark(at, kTagText);
        if (mark <= 0) return mark == 0;
        return at <= lastZero_;
    }

    bool WideText(ModelRef ref) {
        DWORD at = 0;
        if (!Plain(ref, &at)) return false;
        if (at == 0) return true;
        if (!Fits(at, 2) || Mark(at, kTagText) < 0) return false;
        for (DWORD p = at; p + 2 <= size_; p += 2) {
            if (block_[p] == 0 && block_[p + 1] == 0) return true;
        }
        return false;
    }

    // A condition program: its elements up to the end element lie inside the block
    // and form a valid program (every operator finds its operands, one value is left,
    // and never more values are stacked than the evaluator holds), so the
    // evaluator's stack cannot overflow. One pass finds the end and validates.
    bool Program(ModelRef ref) {
        DWORD at = 0;
        if (!Encoded(ref, &at)) return false;
        if (at == 0) return true;
        if (!Fits(at, sizeof(ConditionElement))) return false;
        int mark = Mark(at, kTagProgram);
        if (mark <= 0) return mark == 0;
        // The validation stops at the first end element, so the rest of the block
        // bounds it: a program without an end inside the block is refused.
        return ValidateConditionProgram(reinterpret_cast<const ConditionElement*>(block_ + at), size_ - at);
    }

    // The field of type F at `offset` of the record at `at`, read alone: the walks
    // read the few fields they follow, not whole records.
    template <typename F>
    F Field(DWORD at, size_t offset) const {
        return Read<F>(at + static_cast<DWORD>(offset));
    }

    // Walks a chain of T records from `first` (next in field 0: encoded in the rule
    // section, plain elsewhere), each strictly beyond the last in `direction`, and
    // hands `each` the place of every record. A record already checked ends the walk:
    // its tail has been checked with it.
    template <typename T, typename Each>
    bool Chain(DWORD first, BYTE tag, Direction direction, bool encodedNext, Each each) {
        DWORD previous = 0;
        for (DWORD at = first; at != 0;) {
            if (previous != 0 && (direction == kRising ? at <= previous : at >= previous)) return false;
            if (!Fits(at, sizeof(T))) return false;
            int mark = Mark(at, tag);
            if (mark <= 0) return mark == 0;
            if (!each(at)) return false;
            ModelRef next;
            std::memcpy(&next, block_ + at, sizeof(next));
            previous = at;
            if (!(encodedNext ? Encoded(next, &at) : Plain(next, &at))) return false;
        }
        return true;
    }

    template <typename T, typename Each>
    bool RuleChain(ModelRef ref, BYTE tag, Each each) {
        DWORD first = 0;
        return Encoded(ref, &first) && Chain<T>(first, tag, kRising, true, each);
    }

    bool ActionChain(ModelRef ref) {
        return RuleChain<ActionEntry>(ref, kTagAction, [](DWORD) { return true; });
    }
    bool TransactChain(ModelRef ref) {
        return RuleChain<TransactRule>(ref, kTagTransact, [this](DWORD at) {
            return Program(Field<ModelRef>(at, offsetof(TransactRule, condition))) &&
                   ActionChain(Field<ModelRef>(at, offsetof(TransactRule, action)));
        });
    }
    bool AlertActionChain(ModelRef ref) {
        return RuleChain<AlertActionRule>(ref, kTagAlertAction, [this](DWORD at) {
            return TransactChain(Field<ModelRef>(at, offsetof(AlertActionRule, transact)));
        });
    }
    bool AlertChain(ModelRef ref) {
        return RuleChain<AlertRule>(ref, kTagAlert, [this](DWORD at) {
            return Program(Field<ModelRef>(at, offsetof(AlertRule, condition))) &&
                   AlertActionChain(Field<ModelRef>(at, offsetof(AlertRule, alertAction)));
        });
    }
    bool OptionRuleChain(ModelRef ref) {
        return RuleChain<OptionRule>(ref, kTagOptionRule, [this](DWORD at) {
            return Program(Field<ModelRef>(at, offsetof(OptionRule, disableProgram))) &&
                   Program(Field<ModelRef>(at, offsetof(OptionRule, restrictProgram))) &&
                   Program(Field<ModelRef>(at, offsetof(OptionRule, lockProgram)));
        });
    }

    bool ConstraintChain(DWORD first) {
        return Chain<ItemConstraintRecord>(first, kTagConstraint, kRising, false, [this](DWORD at) {
            using R = ItemConstraintRecord;
            return Program(Field<ModelRef>(at, offsetof(R, disableProgram))) &&
                   Program(Field<ModelRef>(at, offsetof(R, restrictProgram))) &&
                   Program(Field<ModelRef>(at, offsetof(R, lockProgram))) &&
                   OptionRuleChain(Field<ModelRef>(at, offsetof(R, optionRules))) &&
                   AlertChain(Field<ModelRef>(at, offsetof(R, alerts))) &&
                   TransactChain(Field<ModelRef>(at, offsetof(R, transact))) &&
                   TransactChain(Field<ModelRef>(at, offsetof(R, secondTransact)));
        });
    }

    // Items.

    bool ItemCommands(ModelRef ref) {
        DWORD at = 0;
        if (!Plain(ref, &at)) return false;
        if (at == 0) return true;
        if (!Fits(at, sizeof(ItemCommandStrings))) return false;
        int mark = Mark(at, kTagItemCommands);
        if (mark <= 0) return mark == 0;
        auto commands = Read<ItemCommandStrings>(at);
        return Text(commands.first) && Text(commands.second);
    }

    bool NameArray(ModelRef ref, LONG count) {
        DWORD at = 0;
        if (!Plain(ref, &at) || !Fits(at, 8ULL * static_cast<ULONGLONG>(count))) return false;
        for (LONG i = 0; i < count; ++i) {
            if (!Text(Read<ModelRef>(at + 8 * static_cast<DWORD>(i)))) return false;
        }
        return true;
    }

    bool Option(int layout, DWORD at) {
        if (!Text(Field<ModelRef>(at, offsetof(OptionEntry, command)))) return false;
        switch (layout) {
            case kItemDataPaperOptions: {
                DWORD first = 0;
                return Plain(Field<ModelRef>(at, offsetof(PaperOptionEntry, pageValues)), &first) &&
                       Chain<PageValueEntry>(first, kTagPageValue, kFalling, false, [](DWORD) { return true; });
            }
            case kItemDataSlotOptions: {
                auto slot = Read<SlotOptionEntry>(at);
                DWORD papers = 0;
                if (slot.paperCount < 0 || !Plain(slot.papers, &papers)) return false;
                return slot.paperCount == 0 || Fits(papers, 2ULL * static_cast<ULONGLONG>(slot.paperCount));
            }
            case kItemDataFontOptions: {
                auto fonts = Read<FontTableOptionEntry>(at);
                if (fonts.count < 0) return false;
                return fonts.count == 0 || (NameArray(fonts.faceNames, fonts.count) && NameArray(fonts.fontNames, fonts.count));
            }
            default:
                return true;
        }
    }

    bool ItemData(WORD uiType, ModelRef ref) {
        DWORD at = 0;
        if (!Plain(ref, &at)) return false;
        if (at == 0) return true;
        int layout = ItemDataLayout(uiType);
        BYTE tag = static_cast<BYTE>(kTagData + layout);
        switch (layout) {
            case kItemDataNone: return false;
            case kItemDataBoolean: {
                if (!Fits(at, sizeof(BooleanItemValue))) return false;
                int mark = Mark(at, tag);
                if (mark <= 0) return mark == 0;
                auto value = Read<BooleanItemValue>(at);
                return Text(value.trueCommand) && Text(value.falseCommand);
            }
            case kItemDataNumeric: return Fits(at, sizeof(NumericItemValue)) && Mark(at, tag) >= 0;
            case kItemDataString: return Fits(at, sizeof(StringItemValue)) && Mark(at, tag) >= 0;
            default: {
                DWORD entrySize = OptionEntrySize(uiType);
                for (DWORD option = at, previous = 0; option != 0;) {
                    if (previous != 0 && option >= previous) return false;
                    if (!Fits(option, entrySize)) return false;
                    int mark = Mark(option, tag);
                    if (mark <= 0) return mark == 0;
                    if (!Option(layout, option)) return false;
                    previous = option;
                    if (!Plain(Field<ModelRef>(option, offsetof(OptionEntry, next)), &option)) return false;
                }
                return true;
            }
        }
    }

    bool ItemChain(DWORD first) {
        return Chain<ItemNode>(first, kTagItem, kFalling, false, [this](DWORD at) {
            return ItemCommands(Field<ModelRef>(at, offsetof(ItemNode, commands))) &&
                   IsRecord(Field<ModelRef>(at, offsetof(ItemNode, constraint)), kTagConstraint) &&
                   ItemData(Field<WORD>(at, offsetof(ItemNode, uiType)), Field<ModelRef>(at, offsetof(ItemNode, data)));
        });
    }

    // Commands. Every reference of the command section points back, below the record
    // that holds it, and nothing in it is shared, so groups form a tree whose depth
    // is counted.

    bool CommandList(ModelRef ref, DWORD below, int depth) {
        DWORD at = 0;
        if (!Plain(ref, &at)) return false;
        while (at != 0) {
            if (at >= below || !Fits(at, sizeof(CommandEntryHead)) || Mark(at, kTagEntry) != 1) return false;
            auto head = Read<CommandEntryHead>(at);
            switch (head.kind) {
                case kCommandGroupType:
                    if (!Fits(at, sizeof(CommandGroupTypeEntry))) return false;
                    break;
                case kCommandStringType: {
                    if (!Fits(at, sizeof(CommandStringTypeEntry))) return false;
                    auto entry = Read<CommandStringTypeEntry>(at);
                    DWORD text = 0;
                    if (!Plain(entry.text, &text)) return false;
                    if (text == 0 ? entry.length != 0 : (entry.length == 0 || !Fits(text, entry.length))) return false;
                    break;
                }
                case kCommandNested: {
                    if (!Fits(at, sizeof(CommandNestedEntry))) return false;
                    DWORD group = 0;
                    if (!Plain(Read<CommandNestedEntry>(at).group, &group) || !Group(group, at, depth + 1)) return false;
                    break;
                }
                case kCommandFontType:
                    break;
                default:
                    return false;
            }
            below = at;
            if (!Plain(head.next, &at)) return false;
        }
        return true;
    }

    // A group, and the branches of the ElseIf chain it starts: an else part that is
    // one nested entry continues the chain at the same depth, walked in a loop.
    bool Group(DWORD at, DWORD below, int depth) {
        for (;;) {
            if (at == 0) return true;
            if (depth > kCommandGroupDepthLimit || at >= below || !Fits(at, sizeof(CommandGroup)) ||
                Mark(at, kTagGroup) != 1)
                return false;
            auto group = Read<CommandGroup>(at);
            if (!Program(group.condition) || !CommandList(group.thenList, at, depth)) return false;
            DWORD link = 0;
            if (!Plain(group.elseList, &link)) return false;
            if (!IsChainLink(link, at)) return CommandList(group.elseList, at, depth);
            DWORD next = 0;
            if (Mark(link, kTagEntry) != 1 || !Plain(Read<CommandNestedEntry>(link).group, &next)) return false;
            below = link;
            at = next;
        }
    }

    // True when the entry at `at` is a nested entry alone in its list, below `below`.
    bool IsChainLink(DWORD at, DWORD below) {
        if (at == 0 || at >= below || !Fits(at, sizeof(CommandNestedEntry))) return false;
        auto head = Read<CommandEntryHead>(at);
        return head.kind == kCommandNested && head.next == 0;
    }

    bool FontTable(ModelRef ref, DWORD count) {
        DWORD at = 0;
        if (!Plain(ref, &at)) return false;
        if (at == 0) return count == 0;
        if (!Fits(at, 8ULL * count)) return false;
        for (DWORD i = 0; i < count; ++i) {
            DWORD row = 0;
            if (!Plain(Read<ModelRef>(at + 8 * i), &row)) return false;
            if (row == 0) continue;
            if (!Fits(row, sizeof(FontListRow))) return false;
            int mark = Mark(row, kTagFontRow);
            if (mark < 0 || (mark == 1 && !Text(Read<FontListRow>(row).name))) return false;
        }
        return true;
    }

    const BYTE* block_;
    DWORD size_;
    DWORD lastZero_ = 0;
    BYTE* tags_;
};

}  // namespace

bool CheckModelImage(const BYTE* block, DWORD size) {
    if (block == nullptr || size < kModelImageHeaderSize || size >= kModelImageLimit) return false;
    auto* tags = static_cast<BYTE*>(GlobalAlloc(GPTR, size / 2 + 1));
    if (tags == nullptr) return false;
    bool valid = ImageChecker(block, size, tags).CheckAll();
    GlobalFree(tags);
    return valid;
}
