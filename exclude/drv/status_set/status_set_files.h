// Set handlers of the statuses that replace many settings at once: a settings file
// loaded from a path the caller names, and a stored preset chosen by its number.
// Both leave the job-control library and the user INI holding what they brought.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Settings files and stored presets.
int SetSettingsFile(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetPreset(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
