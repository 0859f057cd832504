// Record layouts of the compiled model image: one block of a fixed header, a rule
// section, an item section and a command section. The same records make up the
// parse tree while a description is read; there the reference fields hold
// addresses, in the image (and in its cache file) offsets from the block's start.
// Every size and offset here is part of the stored cache format.
#pragma once

#include <cstddef>

#include "core/settings/setting_id_ranges.h"
#include "platform/wintypes.h"

// A reference field: an address in the parse tree; in the image a plain offset, or
// for references into the rule section an encoded offset (offset x 16 + 1).
using ModelRef = ULONGLONG;

constexpr DWORD kModelImageHeaderSize = 16712;
constexpr int kItemIndexLowCount = kIds_IndexedLow.Count();
constexpr int kItemIndexHighCount = kIds_High.Count();
constexpr int kItemIndexWorkCount = kIds_IndexedWork.Count();
static_assert(kItemIndexLowCount == 719 && kItemIndexHighCount == 442 && kItemIndexWorkCount == 911);

// Insertion points of the command groups, in the order of the header's slots.
enum : int { kCommandJobStart, kCommandJobEnd, kCommandDocReset, kCommandPageStart, kCommandPageEnd, kCommandSlots };

#pragma pack(push, 1)
struct ModelImageHeader {
    WCHAR fileVersion[16];
    DWORD totalSize;
    DWORD reserved;
    ModelRef firstItem;
    ModelRef itemIndexLow[kItemIndexLowCount];
    ModelRef itemIndexHigh[kItemIndexHighCount];
    ModelRef itemIndexWork[kItemIndexWorkCount];
    ModelRef uiResDllName;
    ModelRef excDepDllName;
    ModelRef commandGroups[kCommandSlots];
    ModelRef deviceFonts;
    ModelRef fontCartridge;
    ModelRef firstConstraint;
    DWORD deviceFontCount;
    DWORD fontCartridgeCount;
};
#pragma pack(pop)
static_assert(sizeof(ModelImageHeader) == kModelImageHeaderSize);
static_assert(offsetof(ModelImageHeader, totalSize) == 32);
static_assert(offsetof(ModelImageHeader, firstItem) == 40);
static_assert(offsetof(ModelImageHeader, itemIndexLow) == 48);
static_assert(offsetof(ModelImageHeader, itemIndexHigh) == 5800);
static_assert(offsetof(ModelImageHeader, itemIndexWork) == 9336);
static_assert(offsetof(ModelImageHeader, uiResDllName) == 16624);
static_assert(offsetof(ModelImageHeader, excDepDllName) == 16632);
static_assert(offsetof(ModelImageHeader, commandGroups) == 16640);
static_assert(offsetof(ModelImageHeader, deviceFonts) == 16680);
static_assert(offsetof(ModelImageHeader, fontCartridge) == 16688);
static_assert(offsetof(ModelImageHeader, firstConstraint) == 16696);
static_assert(offsetof(ModelImageHeader, deviceFontCount) == 16704);
static_assert(offsetof(ModelImageHeader, fontCartridgeCount) == 16708);

// Rule section.
struct OptionRule {
    ModelRef next;
    ModelRef disableProgram;
    ModelRef restrictProgram;
    ModelRef lockProgram;
    SHORT optionId;
    BYTE reserved[6];
};
static_assert(sizeof(OptionRule) == 40 && offsetof(OptionRule, optionId) == 32);

struct ActionEntry {
    ModelRef next;
    WORD target;  // a setting id (kind 0) or a dialog id (kind 1)
    WORD kind;
    DWORD reserved1;
    LONG value;
    DWORD reserved2;
};
static_assert(sizeof(ActionEntry) == 24 && offsetof(ActionEntry, kind) == 10 && offsetof(ActionEntry, value) == 16);

struct TransactRule {
    ModelRef next;
    ModelRef condition;
    ModelRef action;
};
static_assert(sizeof(TransactRule) == 24);

struct AlertActionRule {
    ModelRef next;
    WORD answerKey;
    BYTE reserved1[6];
    ModelRef transact;
    WORD dialogId;
    WORD controlId;
    DWORD reserved2;
};
static_assert(sizeof(AlertActionRule) == 32 && offsetof(AlertActionRule, transact) == 16 &&
              offsetof(AlertActionRule, dialogId) == 24 && offsetof(AlertActionRule, controlId) == 26);

struct AlertRule {
    ModelRef next;
    ModelRef condition;
    WORD messageKey;
    SHORT iconStyle;
    SHORT buttonStyle;
    SHORT timing;
    ModelRef alertAction;
};
static_assert(sizeof(AlertRule) == 32 && offsetof(AlertRule, messageKey) == 16 && offsetof(AlertRule, timing) == 22 &&
              offsetof(AlertRule, alertAction) == 24);

struct ItemConstraintRecord {
    ModelRef next;  // plain
    ModelRef disableProgram;
    ModelRef restrictProgram;
    ModelRef optionRules;
    ModelRef alerts;
    ModelRef transact;
    ModelRef secondTransact;
    ModelRef lockProgram;
    SHORT symbolKey;
    BYTE reserved[6];
};
static_assert(sizeof(ItemConstraintRecord) == 72 && offsetof(ItemConstraintRecord, lockProgram) == 56 &&
              offsetof(ItemConstraintRecord, symbolKey) == 64);

// Item section.
enum : WORD {
    kUiPickOne = 1,
    kUiPickMany = 2,
    kUiBoolean = 4,
    kUiNumeric = 8,
    kUiString = 0x10,
    kUiPickPage = 0x101,
    kUiPickSlot = 0x201,
    kUiFontTbl = 0x401,
    kUiIdentity = 0x1000,
    kUiTypeUnknown = 0x2000,
    kUiFlagBits = kUiIdentity | kUiTypeUnknown,
};

struct ItemNode {
    ModelRef next;
    ModelRef commands;
    ModelRef constraint;
    ModelRef data;
    SHORT symbolKey;
    SHORT sharingKey;  // 0 base item; variant number; or the identity target's key
    WORD settingId;
    WORD uiType;
    SHORT defaultIndex;
    BYTE reserved[6];
};
static_assert(sizeof(ItemNode) == 48 && offsetof(ItemNode, symbolKey) == 32 && offsetof(ItemNode, settingId) == 36 &&
              offsetof(ItemNode, uiType) == 38 && offsetof(ItemNode, defaultIndex) == 40);

struct ItemCommandStrings {
    ModelRef first;
    ModelRef second;
};
static_assert(sizeof(ItemCommandStrings) == 16);

struct OptionEntry {
    ModelRef next;
    ULONGLONG optionId;
    ModelRef command;
};
static_assert(sizeof(OptionEntry) == 24);

struct PaperOptionEntry {
    OptionEntry head;
    LONG paperWidth;   // tenths of a millimetre
    LONG paperLength;
    ModelRef pageValues;
};
static_assert(sizeof(PaperOptionEntry) == 40 && offsetof(PaperOptionEntry, pageValues) == 32);

struct SlotOptionEntry {
    OptionEntry head;
    LONG paperCount;
    DWORD reserved;
    ModelRef papers;  // paperCount uint16 option ids
};
static_assert(sizeof(SlotOptionEntry) == 40 && offsetof(SlotOptionEntry, papers) == 32);

struct FontTableOptionEntry {
    OptionEntry head;
    LONG count;
    DWORD reserved;
    ModelRef faceNames;
    ModelRef fontNames;
};
static_assert(sizeof(FontTableOptionEntry) == 48 && offsetof(FontTableOptionEntry, fontNames) == 40);

struct PageValueEntry {
    ModelRef next;
    WORD resolution;
    WORD orientation;
    SHORT furtherKey;
    SHORT furtherOption;
    LONG left;
    LONG top;
    LONG printableWidth;
    LONG printableLength;
    LONG paperWidth;
    LONG paperLength;
};
static_assert(sizeof(PageValueEntry) == 40 && offsetof(PageValueEntry, left) == 16 &&
              offsetof(PageValueEntry, paperLength) == 36);

struct BooleanItemValue {
    LONGLONG defaultValue;
    ModelRef trueCommand;
    ModelRef falseCommand;
};
static_assert(sizeof(BooleanItemValue) == 24);

struct NumericItemValue {
    SHORT parameter[6];  // first to sixth 16-bit fields of the statement
    LONG defaultValue;
    LONG minimum;
    LONG maximum;
};
static_assert(sizeof(NumericItemValue) == 24 && offsetof(NumericItemValue, defaultValue) == 12 &&
              offsetof(NumericItemValue, maximum) == 20);

struct StringItemValue {
    WORD defaultOption;
    SHORT maxLength;
    SHORT inputKind;
    SHORT displayKind;
};
static_assert(sizeof(StringItemValue) == 8);

// Command section.
struct CommandGroup {
    ModelRef condition;  // encoded
    ModelRef thenList;
    ModelRef elseList;
};
static_assert(sizeof(CommandGroup) == 24);

enum : ULONGLONG { kCommandGroupType = 1, kCommandStringType = 2, kCommandNested = 3, kCommandFontType = 4 };

struct CommandEntryHead {
    ModelRef next;
    ULONGLONG kind;
};
struct CommandGroupTypeEntry {
    CommandEntryHead head;
    WORD symbolKey;
    SHORT number;
    DWORD reserved;
};
struct CommandStringTypeEntry {
    CommandEntryHead head;
    ULONGLONG length;  // with the terminating zero
    ModelRef text;
};
struct CommandNestedEntry {
    CommandEntryHead head;
    ModelRef group;
};
static_assert(sizeof(CommandEntryHead) == 16 && sizeof(CommandGroupTypeEntry) == 24 &&
              sizeof(CommandStringTypeEntry) == 32 && sizeof(CommandNestedEntry) == 24);

struct FontListRow {
    DWORD fontId;
    DWORD reserved;
    ModelRef name;
};
static_assert(sizeof(FontListRow) == 16);

// Size of an option entry for a UI type (the flag bits ignored).
constexpr DWORD OptionEntrySize(WORD uiType) {
    switch (uiType & ~kUiFlagBits) {
        case kUiString: return 8;
        case kUiPickPage:
        case kUiPickSlot: return 40;
        case kUiFontTbl: return 48;
        default: return 24;
    }
}
