// Restore Defaults: a dialog's or page's button that puts every control it shows back
// on the model's default, whatever its description's reset action names.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// True when `control` is a Restore Defaults button: a button whose symbol ends in
// "_BUTTON_DEFAULT", but not the Presets page's default preset (it applies a preset)
// or the locked settings' Default (it restores the printer's stored defaults).
bool IsRestoreDefaultsButton(const DialogControlRow* control);
// Puts the setting of every control `dialog` shows (a check box, radio button, list,
// number edit or slider whose window is visible) on its model default, except settings
// the administrator locked and settings the model lacks; then refreshes the dialog.
// Text edits keep what the user wrote.
// Answers how many settings it set.
int RestoreDialogDefaults(SettingsContext* ctx, DialogPage* dialog);
