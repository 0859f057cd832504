// Settings summary (row 7 of the interface library's module table): the lines of
// read-only text that the status, maintenance, version and lock-status dialogs show
// for the settings in force.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;

// Rebuilds the text of summary control `control` of `dialog` from the current
// settings; sets it only when it changed.
void BuildSettingsSummary(SettingsContext* ctx, HWND dialog, int control);

// A control's summary list: its extra record of kind 4 (kind, entry count, then
// label string id, switch key and value key per entry).
struct SummaryListRow {
    WORD controlId;
    WORD count;
    const WORD* record;
};

constexpr int kSummaryListCount = 4;

// The summary list of control `controlId`, or null for a control without one.
const SummaryListRow* FindSummaryList(WORD controlId);

// The string id that holds the words of summary label `label` (most labels hold
// their own words).
UINT GetSummaryLabelString(WORD label);

// Writes the summary of list `record` (an extra record of kind 4) into `text`
// (`capacity` characters, always terminated); answers the length written.
int WriteSummaryText(SettingsContext* ctx, const WORD* record, WCHAR* text, int capacity);

// The status dialog's hook: control 2248 of dialog 1020 is rebuilt on every WM_PAINT.
// Always 0, so that the control then paints as usual.
int SummaryDialogHook(SettingsContext* ctx, HWND dialog, void* control, UINT message, UINT_PTR wParam,
                      LONG_PTR lParam, void* privateData);
