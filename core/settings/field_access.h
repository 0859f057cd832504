// Typed access to any setting by id: the one road by which every part of the driver
// reads and writes settings. A write notes itself (write state, settings-changed
// flag, change classes) and does nothing else: no rule check, no event, no storing.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct FieldDescriptor;

// Address of the setting's value in the context's SettingsBuffer, or null (no
// descriptor, no settings, area 0). The twins address the SnapshotBuffer and the
// LockDefaultImage of the context.
BYTE* GetFieldAddress(const SettingsContext* ctx, const FieldDescriptor* field);
BYTE* GetSnapshotFieldAddress(const SettingsContext* ctx, const FieldDescriptor* field);
BYTE* GetLockDefaultFieldAddress(const SettingsContext* ctx, const FieldDescriptor* field);

// Typed reads: integers and bits as unsigned 32-bit numbers widened to 64 bits
// (signed types sign-extended to 32 bits first), text and raw types as the value's
// address. 0 when there is no address.
ULONGLONG ReadFieldValue(const SettingsContext* ctx, const FieldDescriptor* field);
ULONGLONG ReadSnapshotFieldValue(const SettingsContext* ctx, const FieldDescriptor* field);
ULONGLONG ReadLockDefaultFieldValue(const SettingsContext* ctx, const FieldDescriptor* field);
ULONGLONG GetFieldValue(const SettingsContext* ctx, WORD id, FieldDescriptor** field = nullptr);
ULONGLONG GetSnapshotFieldValue(const SettingsContext* ctx, WORD id, FieldDescriptor** field = nullptr);
ULONGLONG GetLockDefaultFieldValue(const SettingsContext* ctx, WORD id, FieldDescriptor** field = nullptr);

// Typed writes: integers are cut to the field's width; for text and raw types the
// value is the address of the field's size in bytes (a whole field), or 0 to clear.
// Writing a text from a shorter buffer goes through WriteFieldText. A write marks the
// field written, sets the settings-changed flag, mirrors qdmScaleH into qdmScaleV while
// qdmScaleType is 1, and adds the field's change classes to the PendingUpdateWord.
// Answer 0, or the new PendingUpdateWord when change classes were added.
ULONGLONG WriteFieldValue(SettingsContext* ctx, FieldDescriptor* field, ULONGLONG value);
ULONGLONG SetFieldValue(SettingsContext* ctx, WORD id, ULONGLONG value);
// Stores into the SnapshotBuffer without any side effect.
void WriteSnapshotFieldValue(SettingsContext* ctx, WORD id, ULONGLONG value);

// Value maps: field values to option ids of the model description and back. A value
// without a map entry (or with the entry 0xFFFF) stands for itself.
DWORD MapFieldValueToOption(const SettingsContext* ctx, const FieldDescriptor* field, DWORD value);
DWORD MapOptionToFieldValue(const SettingsContext* ctx, const FieldDescriptor* field, DWORD option);
int IsFieldValueMapped(const SettingsContext* ctx, const FieldDescriptor* field, DWORD value);
// The option of the `index`-th entry of the field's value map that applies now (the
// entries 0xFFFF skipped), or 0 past its end or without a map.
DWORD GetMappedOptionAt(const SettingsContext* ctx, const FieldDescriptor* field, UINT index);
DWORD GetFieldOptionValue(const SettingsContext* ctx, const FieldDescriptor* field);
DWORD GetFieldOptionValueById(const SettingsContext* ctx, WORD id, FieldDescriptor** field = nullptr);
ULONGLONG SetFieldOptionValue(SettingsContext* ctx, FieldDescriptor* field, DWORD option);
ULONGLONG SetFieldOptionValueById(SettingsContext* ctx, WORD id, DWORD option);
// Applies a value from the model description; 0 when the id has no descriptor.
ULONGLONG SetFieldFromModelValue(SettingsContext* ctx, WORD id, DWORD value);

// Texts. GetFieldText copies the setting as wide text into `destination`, which
// holds at least the field's size in bytes as characters and at least 6: 8-bit texts
// are converted at the field width (at most width - 1 characters), wide texts copied
// up to their terminator or the field's end, any other type gives "wrong". SetFieldText
// clears the field (a typed write of 0) and stores `text` converted (8-bit types, at
// most the width in bytes, without a terminator when it needs them all) or copied
// (wide types, at most the field's characters); other types stay cleared. Both answer
// the value's address, or null when an argument is missing or the value has none.
BYTE* GetFieldText(const SettingsContext* ctx, const FieldDescriptor* field, WCHAR* destination);
BYTE* SetFieldText(SettingsContext* ctx, FieldDescriptor* field, const WCHAR* text);
// The typed write for a terminated text held in a buffer that may be shorter than the
// field: copies the text in the field's own character width (8-bit for the 8-bit text
// types, wide for the wide ones) up to its terminator, at most the field's size, and
// zero-fills the rest, with the side effects of WriteFieldValue. Null text clears the
// field. Other types are not written (0). Answers as WriteFieldValue.
ULONGLONG WriteFieldText(SettingsContext* ctx, FieldDescriptor* field, const void* text);
// For a text type, zeroes the last character of `value` (the field's bytes), so that
// a text taken whole from outside the driver keeps its terminator inside the field
// and loses its last character at most; other types and a null value are left alone.
void TerminateFieldText(const FieldDescriptor* field, BYTE* value);

// The PendingUpdateWord of the working record. AddUpdateFlags with 0 clears the word;
// bits with a non-zero low 16-bit code replace the word's code; the new word is
// answered. ClearUpdateFlags with bits of 0x10000000 or more clears them in the three
// saved copies too.
DWORD AddUpdateFlags(SettingsContext* ctx, DWORD bits);
DWORD GetUpdateFlags(const SettingsContext* ctx);
void ClearUpdateFlags(SettingsContext* ctx, DWORD bits);
