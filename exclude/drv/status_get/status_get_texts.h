// The get handlers of the statuses whose records carry texts: a settings file's and
// a stored preset's name and comment, the job type with its texts, the user ID, the
// watermark being edited, the header and footer and the copy-protection pattern.
// Texts go into the record's fixed ANSI fields only when they fit whole.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Composite records: files, lists, texts and sub-questions.
int GetStatusSettingsFile(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusPrintMethod(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusWatermarkDef(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusUserId(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusHeaderFooter(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusCopyProtect(SettingsContext* ctx, DWORD id, void* record, DWORD version);
int GetStatusPreset(SettingsContext* ctx, DWORD id, void* record, DWORD version);
