// Locked settings (row 8 of the interface library's module table): the dialog in
// which an administrator locks settings, its status dialog, and the copies of
// stamps, presets and quality lists that follow the locks. The core's row 8 keeps
// capturing the lock values and applying the locks to presets and quality lists.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogControlRow;

// The row's handlers; each answers non-zero when it handled the code.
int LockModuleCommand(SettingsContext* ctx, WORD code, void* privateData);
int LockModuleDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                         LONG_PTR lParam, void* privateData);
int LockModuleEvent(SettingsContext* ctx, DWORD event, void* record, void* privateData);

// The locked-settings dialog's own behaviour (a null control: a dialog-level
// message); 1 when handled, 0 lets the engine go on.
int LockDialogProc(SettingsContext* ctx, HWND dialog, DialogControlRow* control, UINT message, WPARAM wParam,
                   LPARAM lParam);
// The four value boxes from the captured lock values.
void InitLockDialogTexts(SettingsContext* ctx, HWND dialog);
// Box 3150: the captured layout, or with enable-all on every layout still allowed,
// one per line.
void ShowLockedNupText(SettingsContext* ctx, HWND dialog);
// The current preset's name and comment from the user INI into wdmPresetName and
// wdmPresetComment; both empty when no stored preset is selected.
void LoadCurrentPresetNameAndComment(SettingsContext* ctx);

// Command 323: the printer's default settings in place of the current ones, keeping
// the bidirectional switches.
void RestorePrinterDefaultSettings(SettingsContext* ctx);
// Command 326: the current print method becomes the locked one, except sample
// print, merge and overlay.
void FixLockedPrintMethod(SettingsContext* ctx);
// Commands 318-322: stamp n's locked copy into the settings, selecting stamp n.
void LoadStampLockCopy(SettingsContext* ctx, int n);
// Event 61: every stamp's locked copy written; event 62: every one removed.
void SaveStampLockCopies(SettingsContext* ctx);
void DeleteStampLockSections(SettingsContext* ctx);
// Event 63: the lock keys of every set lock removed from the preset copies of a
// scenario export, `path` naming the first copy; event 64: the resolution lock keys
// from the quality-list copies, whose name counter is stepped first.
void StripPresetLockKeys(SettingsContext* ctx, const WCHAR* path);
void StripQualityLockKeys(SettingsContext* ctx, const WCHAR* path);
// Removes setting `id`'s lock key (its catalogue name + "Lock") from `section` of `file`.
void DeleteLockKey(SettingsContext* ctx, const WCHAR* file, const WCHAR* section, WORD id);
// The locked-copy section of stamp n ("Stamp" n, language code, "Lock") into `buffer`
// (kLockSectionLength characters); answers the buffer.
constexpr int kLockSectionLength = 40;
WCHAR* FormatStampLockSection(WCHAR* buffer, int n, SettingsContext* ctx);
