// Helpers shared by the files of the dialog engine and by nothing else.
#pragma once

#include "core/settings/control_fields.h"
#include "platform/winuser.h"
#include "ui64/features/preset_slots.h"

struct SettingsContext;
struct DialogPage;

// Sets `window`'s text to the text of setting `id`.
void ShowSettingTextIn(SettingsContext* ctx, HWND window, WORD id);
// Reads preset `index`'s name or comment key ("Name" / "Comment") of the user INI's
// printer section into `text` (`capacity` characters; empty when missing).
void ReadPresetListText(SettingsContext* ctx, int index, const WCHAR* suffix, WCHAR* text, DWORD capacity);

struct DialogControlRow;

// WM_COMMAND of an engine dialog after the common steps: the fixed command ids, the
// closing buttons, the save-preset command and the routing to the controls.
INT_PTR HandleDialogCommand(SettingsContext* ctx, DialogPage* dialog, HWND window, WPARAM wParam, LPARAM lParam);
// PSN_APPLY of a page: the dialog's own rule, the sheet-wide work on the top page.
INT_PTR HandlePageApply(SettingsContext* ctx, DialogPage* dialog, HWND window);


// A control hidden by its item's disable rule (state bits 0-1 equal to 1).
inline bool IsControlHidden(const DialogControlRow* control) {
    return (GetControlState(control) & kControlUsabilityMask) == 1;
}
