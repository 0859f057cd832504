// The fields of a control row (the dialog engine's ControlDescriptor): the constant
// columns of the control lists and the run-time fields the engine and the feature
// modules read and write. The core keeps those bytes opaque (DialogControlRow::
// engineData); these accessors name them by their place in the 80-byte row, so that
// core modules and the engine agree. Also the records a row's extra record points at.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/companion_tables.h"
#include "platform/wintypes.h"

struct FieldDescriptor;

// Byte offsets within the whole control row (key and control id come first).
constexpr size_t kControlKindOffset = 4;         // 16-bit control kind
constexpr size_t kControlAlternateIdOffset = 6;  // 16-bit; 0 in the tables
constexpr size_t kControlHelpIdOffset = 8;       // 16-bit help context, 0 none
constexpr size_t kControlTooltipOffset = 10;     // 16-bit tooltip string id
constexpr size_t kControlNoteOffset = 12;        // 16-bit note string id
constexpr size_t kControlLinkedOffset = 14;      // 16-bit linked control (key, or id for kind 23)
constexpr size_t kControlReservedOffset = 16;    // 16-bit, 0
constexpr size_t kControlActionOffset = 18;      // 16-bit change action
constexpr size_t kControlItemNodeOffset = 24;    // 64-bit image offset of the item node, 0 none
constexpr size_t kControlSettingOffset = 32;     // pointer: the bound field descriptor
constexpr size_t kControlSavedProcOffset = 40;   // pointer: window procedure before subclassing
constexpr size_t kControlExtraOffset = 48;       // pointer: the constant extra record or null
constexpr size_t kControlFlagsOffset = 56;      // 32-bit flag word (update classes ...)
constexpr size_t kControlStateOffset = 60;      // 16-bit state: bits 0-1 hidden, 2-3 greyed
constexpr size_t kControlWindowOffset = 64;     // window handle while the dialog is open
constexpr size_t kControlInfoFlagsOffset = 72;  // 32-bit info flags
constexpr size_t kControlLockNoteOffset = 76;   // 16-bit lock note string id
constexpr size_t kControlLockFieldOffset = 78;  // 16-bit lock setting id
constexpr size_t kControlEngineStart = offsetof(DialogControlRow, engineData);
static_assert(kControlEngineStart == 4 && sizeof(DialogControlRow) == 80);
static_assert(kControlKindOffset >= kControlEngineStart && kControlActionOffset + 2 <= kControlItemNodeOffset);
static_assert(kControlItemNodeOffset % 8 == 0 && kControlSettingOffset % 8 == 0 && kControlExtraOffset % 8 == 0);
static_assert(kControlFlagsOffset == kControlExtraOffset + 8 && kControlStateOffset == kControlFlagsOffset + 4);
static_assert(kControlWindowOffset % 8 == 0 && kControlInfoFlagsOffset == kControlWindowOffset + 8);
static_assert(kControlLockFieldOffset + 2 == sizeof(DialogControlRow));

// State-word fields.
constexpr WORD kControlUsabilityMask = 0x3;  // bits 0-1
constexpr WORD kControlDisplayMask = 0xC;    // bits 2-3
// Info flags: the greying is an administrator lock; the next refresh must not refill;
// the list holds only the held value, shown greyed for a setting the model lacks; the
// page's module found nothing of the printer for the control to show (a tray the
// printer does not have), so the refresh keeps it hidden.
constexpr DWORD kControlInfoLocked = 0x1;
constexpr DWORD kControlInfoKeepFill = 0x2;
constexpr DWORD kControlInfoHeldValueOnly = 0x4;
constexpr DWORD kControlInfoNotOffered = 0x8;
// The flag word's bits are named in bit_word_names.h.

// The run-time data of a page (DialogPage::engineData).
constexpr size_t kPageEngineStart = offsetof(DialogPage, engineData);
static_assert(kPageEngineStart == 40 && sizeof(DialogPage) == 56);

// An extra record's first word is its kind; kind 5 steps linked values, kind 6 lists
// the pages of a tab control.
struct StepRow {
    WORD controlId;
    WORD unused1;
    SHORT step;
    WORD unused2;
};
static_assert(sizeof(StepRow) == 8 && offsetof(StepRow, step) == 4);
struct StepExtraRecord {
    WORD kind;  // 5
    WORD unused;
    SHORT count;
    WORD unused2;
    const StepRow* rows;
};
static_assert(sizeof(StepExtraRecord) == 16 && offsetof(StepExtraRecord, count) == 4 && offsetof(StepExtraRecord, rows) == 8);
struct TabPageRow {
    WORD captionId;
    SHORT controlCount;
    const WORD* controlIds;
};
static_assert(sizeof(TabPageRow) == 16 && offsetof(TabPageRow, controlIds) == 8);
struct TabExtraRecord {
    WORD kind;  // 6
    SHORT pageCount;
    const TabPageRow* pages;
};
static_assert(sizeof(TabExtraRecord) == 16 && offsetof(TabExtraRecord, pages) == 8);

// A 16-bit column of the row at byte `offset`; 0 without a row.
inline WORD GetControlWord(const DialogControlRow* control, size_t offset) {
    return control != nullptr ? ReadLe16(control->engineData, offset - kControlEngineStart) : 0;
}
inline void SetControlWord(DialogControlRow* control, size_t offset, WORD value) {
    if (control != nullptr) WriteLe16(control->engineData, offset - kControlEngineStart, value);
}
// A pointer-sized column of the row at byte `offset`; 0 without a row.
inline ULONG_PTR GetControlSlot(const DialogControlRow* control, size_t offset) {
    ULONG_PTR value = 0;
    if (control != nullptr) std::memcpy(&value, control->engineData + (offset - kControlEngineStart), sizeof(value));
    return value;
}
inline void SetControlSlot(DialogControlRow* control, size_t offset, ULONG_PTR value) {
    if (control != nullptr) std::memcpy(control->engineData + (offset - kControlEngineStart), &value, sizeof(value));
}

inline WORD GetControlKind(const DialogControlRow* control) { return GetControlWord(control, kControlKindOffset); }
inline WORD GetControlHelpId(const DialogControlRow* control) { return GetControlWord(control, kControlHelpIdOffset); }
inline WORD GetControlAction(const DialogControlRow* control) { return GetControlWord(control, kControlActionOffset); }
inline WORD GetControlLinked(const DialogControlRow* control) { return GetControlWord(control, kControlLinkedOffset); }

// The image offset of the control's item node (0 none); the image stays
// position-independent, the node is read through the image's accessors.
inline ULONGLONG GetControlItemNode(const DialogControlRow* control) {
    return GetControlSlot(control, kControlItemNodeOffset);
}
inline void SetControlItemNode(DialogControlRow* control, ULONGLONG offset) {
    SetControlSlot(control, kControlItemNodeOffset, static_cast<ULONG_PTR>(offset));
}

inline HWND GetControlWindow(const DialogControlRow* control) {
    return reinterpret_cast<HWND>(GetControlSlot(control, kControlWindowOffset));
}
inline void SetControlWindow(DialogControlRow* control, HWND window) {
    SetControlSlot(control, kControlWindowOffset, reinterpret_cast<ULONG_PTR>(window));
}

inline DWORD GetControlFlags(const DialogControlRow* control) {
    return control != nullptr ? ReadLe32(control->engineData, kControlFlagsOffset - kControlEngineStart) : 0;
}
inline void SetControlFlags(DialogControlRow* control, DWORD flags) {
    if (control != nullptr) WriteLe32(control->engineData, kControlFlagsOffset - kControlEngineStart, flags);
}

// The control's extra record (its first word is the kind), or null.
inline const WORD* GetControlExtraRecord(const DialogControlRow* control) {
    return reinterpret_cast<const WORD*>(GetControlSlot(control, kControlExtraOffset));
}
inline void SetControlExtraRecord(DialogControlRow* control, const void* record) {
    SetControlSlot(control, kControlExtraOffset, reinterpret_cast<ULONG_PTR>(record));
}
// The control's extra record when its first word equals `kind`, else null.
inline const WORD* GetControlExtra(const DialogControlRow* control, WORD kind) {
    const WORD* record = GetControlExtraRecord(control);
    return record != nullptr && record[0] == kind ? record : nullptr;
}

// The constant columns of a row as the control lists give them.
struct ControlColumns {
    WORD key, controlId, kind, helpId, tooltipId, noteId, linked, action;
    const void* extra;
    DWORD flags;
    WORD lockNoteId, lockFieldId;
};
// Builds a row from its constant columns; every run-time field starts at 0.
inline DialogControlRow MakeControlRow(const ControlColumns& c) {
    DialogControlRow row{};
    row.symbolKey = static_cast<SHORT>(c.key);
    row.controlId = static_cast<SHORT>(c.controlId);
    SetControlWord(&row, kControlKindOffset, c.kind);
    SetControlWord(&row, kControlHelpIdOffset, c.helpId);
    SetControlWord(&row, kControlTooltipOffset, c.tooltipId);
    SetControlWord(&row, kControlNoteOffset, c.noteId);
    SetControlWord(&row, kControlLinkedOffset, c.linked);
    SetControlWord(&row, kControlActionOffset, c.action);
    SetControlExtraRecord(&row, c.extra);
    SetControlFlags(&row, c.flags);
    SetControlWord(&row, kControlLockNoteOffset, c.lockNoteId);
    SetControlWord(&row, kControlLockFieldOffset, c.lockFieldId);
    return row;
}

// The control's bound setting, or null (no control, or not bound).
inline FieldDescriptor* GetControlBoundField(const DialogControlRow* control) {
    if (control == nullptr) return nullptr;
    FieldDescriptor* field = nullptr;
    std::memcpy(&field, control->engineData + (kControlSettingOffset - kControlEngineStart), sizeof(field));
    return field;
}
inline void SetControlBoundField(DialogControlRow* control, FieldDescriptor* field) {
    if (control != nullptr)
        std::memcpy(control->engineData + (kControlSettingOffset - kControlEngineStart), &field, sizeof(field));
}

inline WORD GetControlState(const DialogControlRow* control) {
    return control != nullptr ? ReadLe16(control->engineData, kControlStateOffset - kControlEngineStart) : 0;
}
inline void SetControlState(DialogControlRow* control, WORD state) {
    if (control != nullptr) WriteLe16(control->engineData, kControlStateOffset - kControlEngineStart, state);
}

inline DWORD GetControlInfoFlags(const DialogControlRow* control) {
    return control != nullptr ? ReadLe32(control->engineData, kControlInfoFlagsOffset - kControlEngineStart) : 0;
}
inline void SetControlInfoFlags(DialogControlRow* control, DWORD flags) {
    if (control != nullptr) WriteLe32(control->engineData, kControlInfoFlagsOffset - kControlEngineStart, flags);
}
