// What the driver interface's handlers share with its dispatch: whether a setting is
// judged available, asking a capability's own handler, the id bitmap's size, record
// version comparisons and the rollback copies of the settings.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// True when the setting's item exists, a dialog control of the context carries its
// symbol key (on any page, or on page `dialogId`) and the item is not disabled.
bool IsSettingJudgedAvailable(SettingsContext* ctx, WORD setting);
bool IsSettingJudgedAvailableOnPage(SettingsContext* ctx, WORD setting, WORD dialogId);

// Bytes of an id bitmap the caller passes: 64 from API version 6 on, else 32.
DWORD GetApiBitmapSize();

// What capability `id` answers for the context's own checks: its row's handler, or
// the answer the id has while the row has none.
int AskCapability(SettingsContext* ctx, DWORD id);

// Record versions: 0 when the caller's is 0 or the row's, 1 when lower, 2 when higher.
int CompareGetRecordVersion(DWORD callerVersion, DWORD rowVersion);
// 0 when the record's version is not above the row's; above it, 2 in mode 2, else 1.
int CompareSetRecordVersion(DWORD recordVersion, DWORD rowVersion, int mode);

// Rollback copies: the settings record part of the settings buffer and the work
// area, each in a new zero-filled block (GlobalFree), or null.
BYTE* CopySettingsRecord(const SettingsContext* ctx);
BYTE* CopyWorkArea(const SettingsContext* ctx);
