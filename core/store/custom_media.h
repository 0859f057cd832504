// The user-defined custom media kept in printer data: reset, store and load of the
// custom media slots.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Every custom media slot back to its start: the count in use = the maximum, each
// slot's quota 1, name empty and character set 0 (option values).
void ResetCustomMediaData(SettingsContext* ctx);
// Store "CustomMediaDataNum" and "CustomMediaData" (268 bytes per slot); 1, or 0
// when either write fails.
int SaveCustomMediaData(HANDLE printer, SettingsContext* ctx);
// Reset, then take the stored slots back: 1 when a stored list was applied, 0 when
// there is none (no count or a count of 0) or it cannot be read.
int LoadCustomMediaData(HANDLE printer, SettingsContext* ctx);
