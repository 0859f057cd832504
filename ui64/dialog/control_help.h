// Tooltips and help of the engine's dialogs: the tooltip that follows the pointer
// over a control, the help of a dialog and of a control, and the context-help menu.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The dialog timer that shows a prepared tooltip, and how long the pointer rests first.
constexpr UINT_PTR kTooltipTimerId = 1;
constexpr UINT kTooltipDelay = 1000;

// Cancels the present tooltip and prepares the tooltip of `control` at (x, y) of the
// dialog's client area (`entry`: the combo entry pointed at, -1 for none); with no
// control only a visible tooltip is hidden, a prepared one stays.
void ShowControlTooltip(SettingsContext* ctx, DialogControlRow* control, HWND dialog, int x, int y, int entry);
// ShowControlTooltip with no entry.
void UpdateControlTooltip(SettingsContext* ctx, DialogControlRow* control, HWND dialog, int x, int y);
// 1 when `control` is the control whose tooltip is shown or pending.
int IsTooltipControl(SettingsContext* ctx, const DialogControlRow* control);
// WM_TIMER of an engine dialog: the tooltip timer shows the prepared tooltip when the
// pointer is still over its control.
void OnTooltipTimer(SettingsContext* ctx, HWND dialog, WPARAM timerId);
// Draws the tooltip window: its text in black on pale yellow.
void PaintTooltipWindow(SettingsContext* ctx);

// Per-control help for WM_HELP and WM_CONTEXTMENU (`message`).
void ShowControlHelp(HWND dialog, HWND control, UINT message);
// WM_CONTEXTMENU of an engine dialog: the control's help, or with HTML Help the
// context-help menu first. Always 1.
INT_PTR ShowContextMenuHelp(SettingsContext* ctx, DialogPage* dialog, HWND window, WPARAM wParam, LPARAM lParam);
// Help of the whole dialog (its help id): the Help button and PSN_HELP.
void ShowDialogHelp(SettingsContext* ctx, DialogPage* dialog, HWND window);
// Help of the window remembered when the context-help menu opened (its command).
void ShowContextHelpTarget(SettingsContext* ctx, HWND dialog);
// The help file: the driver folder and the printer's "HelpFileName", or the resource
// library's name with "chm" (HTML Help) or "hlp"; kept in the context's driver-folder
// buffer until the next call. Null without a context.
const WCHAR* GetHelpFilePath(SettingsContext* ctx);

// The picture drawn beside entry `option` of combo `controlId`: the greyed picture when
// `greyed` and the row has one, else the entry picture; 0 when no row.
WORD GetComboEntryPictureId(SHORT controlId, DWORD option, int greyed);
// The tooltip text id of entry `option` of combo `controlId`; 0 when no row.
WORD GetComboEntryTooltipId(SHORT controlId, DWORD option);
