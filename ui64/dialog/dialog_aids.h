// What the change path and the tooltips and help of the engine's dialogs remember
// between messages of one context: the follow-up dialog that is open, the tooltip
// being prepared or shown, and the window the context-help menu was opened for.
#pragma once

#include "core/model/node_queries.h"
#include "platform/winuser.h"

struct SettingsContext;

struct DialogAidState {
    DWORD followUpPending;      // 1 from a follow-up dialog's opening to the next apply or close
    ModelOffset followUpNode;   // the item whose follow-up dialog was opened last
    HWND tooltipWindow;         // the pop-up, created hidden, shown by the timer; null none
    UINT_PTR tooltipTimer;      // non-zero while the timer runs
    WORD tooltipControlId;      // which control and which part of it the pop-up belongs to
    DWORD tooltipPosition;      // combo entry index, else the pointer's x (y for 2067, 3203)
    HWND tooltipControlWindow;  // the control's window, tested by the timer
    HWND helpTarget;            // the child the context-help menu was opened for
};

// The context's record; null for a context without a working record of its own.
DialogAidState* GetDialogAidState(SettingsContext* ctx);
