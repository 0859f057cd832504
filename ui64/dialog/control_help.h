// Help of the engine's dialogs: the help of a dialog and of a control, and the
// context-help menu. The tooltip that follows the pointer is control_tooltips.h's.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;
struct DialogControlRow;

// The dialog timer that shows a prepared tooltip, and how long the pointer rests first.
constexpr UINT_PTR kTooltipTimerId = 1;
constexpr UINT kTooltipDelay = 1000;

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
