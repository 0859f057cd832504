// Set handlers of the job type with its texts (user ID, passwords, owner, document
// and file names, overlay) and of the user ID alone. The texts are checked by the
// job type's rules, written into the settings and handed to the job-control library,
// which keeps them beyond the handle.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The job type with its texts, and the user ID alone.
int SetPrintMethod(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
int SetUserId(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
