// The comparisons the status verify handlers share: a record word against a
// setting, a record text against a text setting, and whether a capability is
// offered, asked as the set handlers ask it but without touching the last error.
#pragma once

#include <cstring>

#include "core/settings/api_state.h"
#include "core/settings/byte_order.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_records.h"
#include "platform/wintypes.h"

namespace status_verify {

constexpr int kFailed = -1;
constexpr int kMatches = 1;
// Lengths of the settings are kept as 1200-dpi dots.
constexpr DWORD kDotsPerInch = 1200;

// The record's 32-bit word at `offset`.
inline DWORD Word(const void* record, size_t offset) { return ReadLe32(record, offset); }
// The record's version word; 0 and 1 both read as the first layout.
inline DWORD Version(const void* record) { return ReadLe32(record, offsetof(StatusValueRecord, version)); }

// The setting's current value as an unsigned 32-bit number.
inline DWORD Value(const SettingsContext* ctx, WORD setting) { return static_cast<DWORD>(GetFieldValue(ctx, setting)); }
// True when the setting holds `expected`, compared as unsigned 32-bit numbers.
inline bool Equals(const SettingsContext* ctx, WORD setting, DWORD expected) { return Value(ctx, setting) == expected; }
// 1 or -1 for a comparison.
inline int Answer(bool matches) { return matches ? kMatches : kFailed; }

// The text of a text setting: its bytes up to the terminator, never past the field.
// False when the setting has no value in the context.
inline bool SettingText(const SettingsContext* ctx, WORD setting, const char** text, size_t* length) {
    const FieldDescriptor* field = FindFieldDescriptor(ctx, setting);
    const BYTE* address = field != nullptr ? GetFieldAddress(ctx, field) : nullptr;
    if (address == nullptr) return false;
    *text = reinterpret_cast<const char*>(address);
    *length = RecordTextLength(*text, GetPackedSize(field->packed));
    return true;
}
// True when the record's text field (`fieldSize` bytes at `offset`) and the text
// setting hold the same bytes up to their terminators.
inline bool TextEquals(const SettingsContext* ctx, WORD setting, const void* record, size_t offset, size_t fieldSize) {
    const char* stored = nullptr;
    size_t storedLength = 0;
    if (!SettingText(ctx, setting, &stored, &storedLength)) return false;
    const char* given = static_cast<const char*>(record) + offset;
    const size_t givenLength = RecordTextLength(given, fieldSize);
    return givenLength == storedLength && std::memcmp(given, stored, givenLength) == 0;
}
// True when the text setting is empty (or has no value).
inline bool TextEmpty(const SettingsContext* ctx, WORD setting) {
    const char* stored = nullptr;
    size_t length = 0;
    return !SettingText(ctx, setting, &stored, &length) || length == 0;
}

// True when capability `id` answers neither -1 nor 0, asked through the capability
// dispatch with the context as the set handler asked it; the handle's last error is
// put back, since a verify that succeeds must leave the set's answer as it was.
inline bool CapabilityOffered(SettingsContext* ctx, DWORD id) {
    const ApiState* state = ctx->working != nullptr ? ctx->working->interfaceState : nullptr;
    const int saved = state != nullptr ? state->lastError : 0;
    const int answer = DispatchCapsQuery(ctx, id, nullptr);
    if (state != nullptr) SetApiLastError(ctx, saved);
    return answer != -1 && answer != 0;
}

}  // namespace status_verify
