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

// Typed writes. Answer 0, or the new PendingUpdateWord when change classes were added.
ULONGLONG WriteFieldValue(SettingsContext* ctx, FieldDescriptor* field, ULONGLONG value);
ULONGLONG SetFieldValue(SettingsContext* ctx, WORD id, ULONGLONG value);
// Stores into the SnapshotBuffer without any side effect.
void WriteSnapshotFieldValue(SettingsContext* ctx, WORD id, ULONGLONG value);

// Value maps: field values to option ids of the model description and back.
DWORD MapFieldValueToOption(const SettingsContext* ctx, const FieldDescriptor* field, DWORD value);
DWORD MapOptionToFieldValue(const SettingsContext* ctx, const FieldDescriptor* field, DWORD option);
int IsFieldValueMapped(const SettingsContext* ctx, const FieldDescriptor* field, DWORD value);
DWORD GetFieldOptionValue(const SettingsContext* ctx, const FieldDescriptor* field);
DWORD GetFieldOptionValueById(const SettingsContext* ctx, WORD id, FieldDescriptor** field = nullptr);
ULONGLONG SetFieldOptionValue(SettingsContext* ctx, FieldDescriptor* field, DWORD option);
ULONGLONG SetFieldOptionValueById(SettingsContext* ctx, WORD id, DWORD option);
// Applies a value from the model description; 0 when the id has no descriptor.
ULONGLONG SetFieldFromModelValue(SettingsContext* ctx, WORD id, DWORD value);

// Texts: the setting as wide text into `destination` (at most the field's width)
// and wide text into the setting. Both answer the value's address or null.
BYTE* GetFieldText(const SettingsContext* ctx, const FieldDescriptor* field, WCHAR* destination);
BYTE* SetFieldText(SettingsContext* ctx, FieldDescriptor* field, const WCHAR* text);

// The PendingUpdateWord of the working record.
DWORD AddUpdateFlags(SettingsContext* ctx, DWORD bits);
DWORD GetUpdateFlags(const SettingsContext* ctx);
void ClearUpdateFlags(SettingsContext* ctx, DWORD bits);
