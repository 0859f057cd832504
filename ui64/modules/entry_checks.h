// Entry checks of the boxes whose texts travel to the printer in the job: what may
// be typed or pasted into them, the second entry of a password before it is
// accepted, where a merge file may be placed, the authentication data handed to the
// job-control store, and which box gets the focus after a rule alert. Passwords and
// keys are only compared in memory here; the buffers that held them are wiped.
#pragma once

#include "platform/winuser.h"
#include "ui64/modules/advanced_module.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The row of box `controlId`, or null.
const EntryBox* FindEntryBox(WORD controlId);
// True when the box refuses UTF-16 code unit `character` typed into it.
bool IsKeystrokeRefused(const EntryBox* box, WORD character);
// True when the box refuses the clipboard's ANSI text; a paste with no text to judge
// (no clipboard, no text, no memory) is allowed, except where the box never takes one.
bool IsPasteRefused(const EntryBox* box, HWND owner);

// True for the job-type, authentication and print-time dialogs (those of
// authentication only with that feature); HandleEntryChecks serves their messages.
bool IsEntryCheckDialog(const SettingsContext* ctx, WORD dialogId);
int HandleEntryChecks(SettingsContext* ctx, DialogPage* page, DialogControlRow* control, UINT message,
                      WPARAM wParam, LPARAM lParam);
// The focus after a rule alert whose message definition has symbol key `key`; 1.
int FocusAfterRuleAlert(SettingsContext* ctx, DialogPage* page, WORD key);

// Asks for a secret a second time: empties setting `confirmId`, opens `dialogId` over
// `owner` and compares what was typed there with setting `secretId`. True when they
// are equal or the secret is empty. Otherwise the secret is emptied and, when the two
// differ (not when the confirmation was cancelled), message `mismatchId` is shown.
// Both texts are only compared here, never copied anywhere else.
bool ConfirmSecretText(SettingsContext* ctx, HWND owner, WORD secretId, WORD confirmId, WORD dialogId,
                       WORD mismatchId);
void ReadSettingText(const SettingsContext* ctx, WORD id, WCHAR* text);
// Puts the keyboard focus on control `id` of `window`.
void FocusDialogControl(HWND window, WORD id);
