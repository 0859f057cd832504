// The dialog engine's own per-context state: what the launcher, the dialog
// procedures and the refresh remember between messages of one context's dialogs.
// The accepted flag, the written flag, the current dialog id, the pending-update
// word and the text buffer are the core's (the core's modules read them); the rest
// lives here, in the interface library's record of the context.
#pragma once

#include "platform/winuser.h"
#include "ui64/base/ui_state.h"

struct SettingsContext;

// The context's engine state; null for a context without a working record of its
// own (the template) or when the interface library's record cannot be had.
DialogEngineState* GetDialogEngineState(SettingsContext* ctx);

// Accessors the other parts of the library use.
WORD GetLastCommandId(SettingsContext* ctx);
DWORD GetLastMappedCommandId(SettingsContext* ctx);
DWORD GetFileDialogResult(SettingsContext* ctx);
void SetFileDialogResult(SettingsContext* ctx, DWORD result);
int IsApplyingSheet(SettingsContext* ctx);
int IsDialogSetupRunning(SettingsContext* ctx);
// The locked-settings page marks a lock change; the device sheet's apply clears it.
void MarkLockChanged(SettingsContext* ctx);
// While set, the installed-options dialog is shown without its Cancel button.
void SetForcedOptions(SettingsContext* ctx, DWORD on);
// The accepted flag: outcome of the last modal dialog or sheet apply.
DWORD GetDialogAccepted(const SettingsContext* ctx);
void SetDialogAccepted(SettingsContext* ctx, DWORD accepted);
