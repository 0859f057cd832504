// The dialog engine's run-time fields of a control row that feature modules read and
// write: the bound setting, the flag word, the state word and the info flags. The core
// keeps those bytes opaque (DialogControlRow::engineData); these accessors name them
// by their place in the 80-byte row, so that core modules and the engine agree.
#pragma once

#include <cstddef>
#include <cstring>

#include "core/settings/byte_order.h"
#include "core/settings/companion_tables.h"
#include "platform/wintypes.h"

struct FieldDescriptor;

// Byte offsets within the whole control row (key and control id come first).
constexpr size_t kControlSettingOffset = 32;    // pointer: the bound field descriptor
constexpr size_t kControlFlagsOffset = 56;      // 32-bit flag word (update classes ...)
constexpr size_t kControlStateOffset = 60;      // 16-bit state: bits 0-1 hidden, 2-3 greyed
constexpr size_t kControlInfoFlagsOffset = 72;  // 32-bit info flags
constexpr size_t kControlEngineStart = offsetof(DialogControlRow, engineData);
static_assert(kControlEngineStart == 4 && sizeof(DialogControlRow) == 80);
static_assert(kControlInfoFlagsOffset + 4 <= sizeof(DialogControlRow));

// State-word fields.
constexpr WORD kControlUsabilityMask = 0x3;  // bits 0-1
constexpr WORD kControlDisplayMask = 0xC;    // bits 2-3
// Info flag: the next refresh must not refill the control.
constexpr DWORD kControlInfoKeepFill = 0x2;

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
