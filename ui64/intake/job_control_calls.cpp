// Wrappers of the job-control dispatcher with the request codes the interface
// library sends: reset, open and close with no items, and the three item requests
// with the caller's mask.

#include "ui64/intake/job_control_calls.h"

#include "core/store/job_control.h"
#include "ui64/base/entry_switches.h"

// Each call passes through one or two thin layers to RunJobControlRequest. The Dispatch functions
// fix the request code and run unconditionally; the functions after them ask IsCommonBlockEnabled
// first and answer 0 without reaching the dispatcher while the switch is off. Nothing is kept here
// between calls: the context is handed on, and the dispatcher's result comes back unchanged.
DWORD DispatchJobControlReset(SettingsContext* ctx) { return RunJobControlRequest(ctx, kJobControlResetFlags, 0); }
DWORD DispatchJobControlOpen(SettingsContext* ctx) { return RunJobControlRequest(ctx, kJobControlBindOpen, 0); }
DWORD DispatchJobControlClose(SettingsContext* ctx) { return RunJobControlRequest(ctx, kJobControlClose, 0); }
DWORD DispatchJobControlLoad(SettingsContext* ctx, DWORD mask) { return RunJobControlRequest(ctx, kJobControlRead, mask); }
DWORD DispatchJobControlSave(SettingsContext* ctx, DWORD mask) { return RunJobControlRequest(ctx, kJobControlWrite, mask); }
DWORD DispatchJobControlClearSave(SettingsContext* ctx, DWORD mask) {
    return RunJobControlRequest(ctx, kJobControlClear, mask);
}

// A 0 can come from the dispatcher or from the switch being off, so a caller that must tell them
// apart asks IsCommonBlockEnabled itself first, as HasJobControlCardAuth does.
DWORD OpenJobControl(SettingsContext* ctx) { return IsCommonBlockEnabled() ? DispatchJobControlOpen(ctx) : 0; }
DWORD CloseJobControl(SettingsContext* ctx) { return IsCommonBlockEnabled() ? DispatchJobControlClose(ctx) : 0; }
DWORD LoadJobControlValues(SettingsContext* ctx, DWORD mask) {
    return IsCommonBlockEnabled() ? DispatchJobControlLoad(ctx, mask) : 0;
}
DWORD SaveJobControlValues(SettingsContext* ctx, DWORD mask) {
    return IsCommonBlockEnabled() ? DispatchJobControlSave(ctx, mask) : 0;
}
DWORD ClearAndSaveJobControlValues(SettingsContext* ctx, DWORD mask) {
    return IsCommonBlockEnabled() ? DispatchJobControlClearSave(ctx, mask) : 0;
}
DWORD ResetJobControlFlags(SettingsContext* ctx) { return IsCommonBlockEnabled() ? DispatchJobControlReset(ctx) : 0; }
