// The dialog engine's own per-context state: what the launcher, the dialog
// procedures and the refresh remember between messages of one context's dialogs.
// The accepted flag, the written flag, the current dialog id, the pending-update
// word and the text buffer are the core's (the core's modules read them); the rest
// lives here, in the interface library's record of the context.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;

struct DialogEngineState {
    WORD topDialogId;          // first dialog of a sheet whose setup ran; 0 none
    DWORD setupRunning;        // 1 from a dialog's setup until its deferred setup ends
    DWORD applying;            // 1 while a page handles PSN_APPLY
    WORD lastCommandId;        // control id of the last WM_COMMAND of an engine dialog
    DWORD lastMappedCommandId; // the same after the save-preset mapping
    DWORD fileDialogResult;    // 0, or 5001 save, 5002 load, 5003 delete
    DWORD lockChanged;         // the administrator changed a lock since the last apply
    DWORD forcedOptions;       // the installed-options dialog runs on its own, no Cancel
    DWORD refreshBusy;         // a refresh is running
    DWORD resourcesMade;       // the cursors, colour and brushes below exist
    DWORD controlsBound;       // the context's control rows were bound
    HCURSOR cursors[3];        // resource cursors 8000 and 8001, and a cleared slot
    COLORREF buttonFace;       // COLOR_BTNFACE when the controls were bound
    HBRUSH faceBrush;          // solid brushes of the button face and of white
    HBRUSH whiteBrush;
    HMENU contextHelpMenu;     // the one-item pop-up of context help, or null
};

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
