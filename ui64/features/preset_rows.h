// The rows of the preset list on the dialog side: each row's keys, the texts of a
// list control's row, duplicate names, and the moves and deletions of rows.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;

namespace qvexui {

// Posted to a dialog with the row of a preset whose name an earlier row has.
constexpr UINT kMsgDuplicatePresetName = 0x8004;

// Key `kind` (0 path, 1 name, 2 comment) of preset row `row` in the printer's list
// section of the user settings INI (read up to kPresetTextLength characters).
void ReadPresetRowKey(SettingsContext* ctx, int row, int kind, WCHAR* text);
void WritePresetRowKey(SettingsContext* ctx, int row, int kind, const WCHAR* text);
// Reads the Name (which 1) or Comment value of the preset shown in row `row` of a
// list control into `buffer` (1,025 characters).
int ReadPresetListEntryText(SettingsContext* ctx, HWND list, int row, int which, WCHAR* buffer);
// Looks for a preset whose name another has, from row `row` (-1: all), posting its
// row to the dialog window; the index found or -1.
int PostDuplicatePresetName(SettingsContext* ctx, HWND dialog, int row);
// The stored preset named `name`: the hinted index when it matches, else the first
// match, -1 when none.
int FindPresetIndexByName(SettingsContext* ctx, const WCHAR* name, int hint);
// The first row from `row` (-1: all rows from 1) whose name an earlier row has; -1.
int FindDuplicatePresetName(SettingsContext* ctx, HWND dialog, int row);
// Exchanges the path, name and comment of two rows and drops the cached presets.
void SwapPresetEntries(SettingsContext* ctx, HWND list, int a, int b);
// Empties a row's name and comment.
void ClearPresetEntryTexts(SettingsContext* ctx, HWND list, int row);
// Removes the last row: path, name and comment emptied, "Count" lowered by one.
void DeleteLastPresetEntry(SettingsContext* ctx, HWND list, int row);

}  // namespace qvexui
