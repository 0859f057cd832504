// The engine's own tooltips: after the pointer has rested on a control for a second,
// a bordered pop-up with the control's text (a combo entry's text, a preset's
// comment) shows beside the pointer, kept clear of the taskbar. Also the per-entry
// pictures and tooltips of combo boxes.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogControlRow;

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

// The picture drawn beside entry `option` of combo `controlId`: the greyed picture when
// `greyed` and the row has one, else the entry picture; 0 when no row.
WORD GetComboEntryPictureId(SHORT controlId, DWORD option, int greyed);
// The tooltip text id of entry `option` of combo `controlId`; 0 when no row.
WORD GetComboEntryTooltipId(SHORT controlId, DWORD option);
