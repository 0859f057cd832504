// The reader's-eye walk of a model image for the fuzz targets.

#include "fuzz/image_walk.h"

#include <cstring>

#include "core/model/model_image_access.h"

namespace {

// Follows the references of a model image from its header down and adds what it meets into one
// running sum. All copies the header, then takes the constraint list, the items, the index tables,
// the texts, the command groups and the font tables in turn. Records are copied out by Get at an
// offset from base_, and offset 0 ends a list. Rule chains resolve their references with
// RuleOffset, the rest with PlainOffset, and List and Group call each other for nested commands.
class Walk {
public:
    explicit Walk(const ModelImage* image) : base_(ImageBytes(image)) {}

    ULONGLONG All() {
        ModelImageHeader header;
        std::memcpy(&header, base_, sizeof(header));
        Constraints(PlainOffset(header.firstConstraint));
        for (DWORD at = PlainOffset(header.firstItem); at != 0;) {
            auto node = Get<ItemNode>(at);
            Item(node);
            at = PlainOffset(node.next);
        }
        // Index entries are read as one node each and their next links are not followed; the loop
        // above is the one that walks the item list.
        for (int i = 0; i < kItemIndexLowCount; ++i) Get<ItemNode>(PlainOffset(header.itemIndexLow[i]));
        for (int i = 0; i < kItemIndexHighCount; ++i) Get<ItemNode>(PlainOffset(header.itemIndexHigh[i]));
        for (int i = 0; i < kItemIndexWorkCount; ++i) Get<ItemNode>(PlainOffset(header.itemIndexWork[i]));
        WideText(header.uiResDllName);
        WideText(header.excDepDllName);
        for (int slot = 0; slot < kCommandSlots; ++slot) Group(PlainOffset(header.commandGroups[slot]));
        Fonts(header.deviceFonts, header.deviceFontCount);
        Fonts(header.fontCartridge, header.fontCartridgeCount);
        return sum_;
    }

private:
    template <typename T>
    T Get(DWORD at) {
        T record{};
        // Offset 0 is where the header lies, so it stands for "no record" and yields a zeroed one.
        // Otherwise the whole of T is copied, so a record that starts inside the block but ends
        // past it is still noticed, and no alignment is needed.
        if (at != 0) std::memcpy(static_cast<void*>(&record), base_ + at, sizeof(T));
        sum_ += at;
        return record;
    }

    void Text(ModelRef ref) {
        if (ref != 0) sum_ += std::strlen(reinterpret_cast<const char*>(base_ + PlainOffset(ref)));
    }

    void WideText(ModelRef ref) {
        if (ref == 0) return;
        // Counts 16-bit units up to a pair of zero bytes: the bytes 41 00 42 00 00 00 add 2.
        // Comparing single bytes lets the text start at an odd offset.
        for (const BYTE* p = base_ + PlainOffset(ref); p[0] != 0 || p[1] != 0; p += 2) ++sum_;
    }

    void Program(ModelRef ref) {
        DWORD at = RuleOffset(ref);
        if (at == 0) return;
        for (;; at += 4) {
            auto element = Get<ConditionElement>(at);
            // Both fields must match, since an element of another kind may hold the same operand
            // value. Elements lie 4 bytes apart, so a program at 100 is read at 100, 104, 108 and
            // so on.
            if (element.kind == kConditionOperator && element.operand == kOperatorEnd) return;
        }
    }

    void Actions(ModelRef ref) {
        // The body is empty because the step does the work: Get reads the whole entry and hands
        // over its next link.
        for (DWORD at = RuleOffset(ref); at != 0; at = RuleOffset(Get<ActionEntry>(at).next)) {
        }
    }

    void Transacts(ModelRef ref) {
        for (DWORD at = RuleOffset(ref); at != 0;) {
            auto rule = Get<TransactRule>(at);
            Program(rule.condition);
            Actions(rule.action);
            at = RuleOffset(rule.next);
        }
    }

    void Alerts(ModelRef ref) {
        for (DWORD at = RuleOffset(ref); at != 0;) {
            auto alert = Get<AlertRule>(at);
            Program(alert.condition);
            for (DWORD answer = RuleOffset(alert.alertAction); answer != 0;) {
                auto rule = Get<AlertActionRule>(answer);
                Transacts(rule.transact);
                answer = RuleOffset(rule.next);
            }
            at = RuleOffset(alert.next);
        }
    }

    void Constraints(DWORD at) {
        while (at != 0) {
            auto record = Get<ItemConstraintRecord>(at);
            Program(record.disableProgram);
            Program(record.restrictProgram);
            Program(record.lockProgram);
            for (DWORD rule = RuleOffset(record.optionRules); rule != 0;) {
                auto option = Get<OptionRule>(rule);
                Program(option.disableProgram);
                Program(option.restrictProgram);
                Program(option.lockProgram);
                rule = RuleOffset(option.next);
            }
            Alerts(record.alerts);
            Transacts(record.transact);
            Transacts(record.secondTransact);
            at = PlainOffset(record.next);
        }
    }

    void Item(const ItemNode& node) {
        if (node.commands != 0) {
            auto commands = Get<ItemCommandStrings>(PlainOffset(node.commands));
            Text(commands.first);
            Text(commands.second);
        }
        // Only the record itself is read here; its programs and rules are walked by Constraints,
        // through the header's list.
        Get<ItemConstraintRecord>(PlainOffset(node.constraint));
        DWORD data = PlainOffset(node.data);
        int layout = ItemDataLayout(node.uiType);
        switch (layout) {
            case kItemDataNone: return;
            case kItemDataBoolean: {
                auto value = Get<BooleanItemValue>(data);
                Text(value.trueCommand);
                Text(value.falseCommand);
                return;
            }
            case kItemDataNumeric: Get<NumericItemValue>(data); return;
            case kItemDataString: Get<StringItemValue>(data); return;
            // Any layout not named above is taken as a linked list of options.
            default: break;
        }
        while (data != 0) {
            // The same offset is read first as an OptionEntry, for command and next, and then
            // again as the layout's own larger record where there is more to follow.
            auto head = Get<OptionEntry>(data);
            Text(head.command);
            if (layout == kItemDataPaperOptions) {
                for (DWORD v = PlainOffset(Get<PaperOptionEntry>(data).pageValues); v != 0;)
                    v = PlainOffset(Get<PageValueEntry>(v).next);
            } else if (layout == kItemDataSlotOptions) {
                auto slot = Get<SlotOptionEntry>(data);
                // Paper entries are 2 bytes each: with papers at 200 and a count of 3, the reads
                // are at 200, 202 and 204. The index is signed like the count, so a negative count
                // reads nothing.
                for (LONG i = 0; i < slot.paperCount; ++i) Get<WORD>(PlainOffset(slot.papers) + 2 * static_cast<DWORD>(i));
            } else if (layout == kItemDataFontOptions) {
                auto fonts = Get<FontTableOptionEntry>(data);
                // One count serves two parallel tables of 8-byte references, face names and font
                // names.
                for (LONG i = 0; i < fonts.count; ++i) {
                    Text(Get<ModelRef>(PlainOffset(fonts.faceNames) + 8 * static_cast<DWORD>(i)));
                    Text(Get<ModelRef>(PlainOffset(fonts.fontNames) + 8 * static_cast<DWORD>(i)));
                }
            }
            data = PlainOffset(head.next);
        }
    }

    void List(DWORD at) {
        while (at != 0) {
            auto head = Get<CommandEntryHead>(at);
            if (head.kind == kCommandStringType) {
                auto entry = Get<CommandStringTypeEntry>(at);
                if (entry.text != 0) {
                    const BYTE* text = base_ + PlainOffset(entry.text);
                    // The entry's length bounds this text, not a terminator, so a zero byte inside
                    // it does not stop the reading.
                    for (ULONGLONG i = 0; i < entry.length; ++i) sum_ += text[i];
                }
            } else if (head.kind == kCommandNested) {
                // This recursion goes as deep as the groups are nested.
                Group(PlainOffset(Get<CommandNestedEntry>(at).group));
            } else if (head.kind == kCommandGroupType) {
                Get<CommandGroupTypeEntry>(at);
            }
            at = PlainOffset(head.next);
        }
    }

    // A group and the branches of its ElseIf chain, in a loop.
    void Group(DWORD at) {
        while (at != 0) {
            auto group = Get<CommandGroup>(at);
            Program(group.condition);
            List(PlainOffset(group.thenList));
            const DWORD link = PlainOffset(group.elseList);
            // An else list that holds a single nested entry is an ElseIf, and its group becomes
            // the next turn of the loop. A chain of 1,000 branches thus costs no extra stack,
            // while an else list with more entries goes through List.
            if (link != 0 && Get<CommandEntryHead>(link).kind == kCommandNested && Get<CommandEntryHead>(link).next == 0) {
                at = PlainOffset(Get<CommandNestedEntry>(link).group);
            } else {
                List(link);
                at = 0;
            }
        }
    }

    void Fonts(ModelRef table, DWORD count) {
        for (DWORD i = 0; i < count; ++i) {
            // The table holds 8-byte references to rows, not the rows themselves; an empty slot is
            // skipped.
            DWORD row = PlainOffset(Get<ModelRef>(PlainOffset(table) + 8 * i));
            if (row != 0) Text(Get<FontListRow>(row).name);
        }
    }

    const BYTE* base_;
    // Mixes offsets, text lengths and byte values, so it has no meaning as a size. Being unsigned,
    // it may wrap without undefined behaviour.
    ULONGLONG sum_ = 0;
};

}  // namespace

ULONGLONG WalkModelImage(const ModelImage* image) {
    // A new Walk for each call starts the sum at 0; a second All on the same object would add to
    // the first.
    return Walk(image).All();
}
