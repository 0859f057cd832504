// Tooltips and help of the engine's dialogs: the tooltip that follows the pointer
// over a control, the help of a dialog and of a control, and the context-help menu.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// Prepares the tooltip of `control` at (x, y) of the dialog; with no control hides a
// visible tooltip.
void UpdateControlTooltip(SettingsContext* ctx, DialogControlRow* control, HWND dialog, int x, int y);
// 1 when `control` is the control whose tooltip is shown or pending.
int IsTooltipControl(SettingsContext* ctx, const DialogControlRow* control);
// The tooltip timer of the dialog fired.
void OnTooltipTimer(SettingsContext* ctx, HWND dialog, WPARAM timerId);
// Per-control help for WM_HELP and WM_CONTEXTMENU.
void ShowControlHelp(HWND dialog, HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// Help of the whole dialog (its help id).
void ShowDialogHelp(SettingsContext* ctx, DialogPage* dialog, HWND window);
// Help of the window remembered when the context-help menu opened.
void ShowContextHelpTarget(SettingsContext* ctx, HWND dialog);
// The picture drawn beside entry `option` of combo `controlId`: the greyed picture when
// `greyed` and the row has one, else the entry picture; 0 when no row.
WORD GetComboEntryPictureId(SHORT controlId, DWORD option, int greyed);
// The tooltip text id of entry `option` of combo `controlId`; 0 when no row.
WORD GetComboEntryTooltipId(SHORT controlId, DWORD option);
