// The get handlers of the statuses whose records are built from other tables or
// requests: paper sizes, the resolution code, the driver information by sub-id, a
// tray's paper and margins, and a chapter row.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

int GetStatusPaperSize(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusOutputPaperSize(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusResolution(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusDriverInfo(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusTrayInfo(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusChapter(SettingsContext* ctx, DWORD id, void* record, DWORD version);
