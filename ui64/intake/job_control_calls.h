// The interface library's calls of the job-control dispatcher: one wrapper per
// request, so that the sheets and the store operations of the job-control values
// name what they do rather than a request code.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Reset, open and close of the job-control session.
DWORD DispatchJobControlReset(SettingsContext* ctx);
DWORD DispatchJobControlOpen(SettingsContext* ctx);
DWORD DispatchJobControlClose(SettingsContext* ctx);
// Get the masked items from the store, send them, or empty and then send them.
DWORD DispatchJobControlLoad(SettingsContext* ctx, DWORD mask);
DWORD DispatchJobControlSave(SettingsContext* ctx, DWORD mask);
DWORD DispatchJobControlClearSave(SettingsContext* ctx, DWORD mask);

// The job-control store operations the sheets call, over the wrappers above. Each
// answers 0 and does nothing while the job-control switch is off.
DWORD OpenJobControl(SettingsContext* ctx);
DWORD CloseJobControl(SettingsContext* ctx);
DWORD LoadJobControlValues(SettingsContext* ctx, DWORD mask);
DWORD SaveJobControlValues(SettingsContext* ctx, DWORD mask);
// Empties the masked settings and sends the empty values.
DWORD ClearAndSaveJobControlValues(SettingsContext* ctx, DWORD mask);
// Sends nothing: qdmUserCodeGet and qdmUserCodeDLL become 0.
DWORD ResetJobControlFlags(SettingsContext* ctx);
