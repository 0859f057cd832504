// What the dialog engine asks of the preset dialogs: loading, naming, saving and
// finding the stored presets of the user's preset list.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;

namespace qvexui {

// Loads the preset stored under `key` ("PresetList" n) into the settings with its name
// and comment; a preset of another version falls back to preset 0 with its message.
void ApplyPresetByKey(SettingsContext* ctx, const WCHAR* key);
// Reads the Name (which 1) or Comment value of the preset shown in row `row` of a
// list control into `buffer` (1,025 characters).
int ReadPresetListEntryText(SettingsContext* ctx, HWND list, int row, int which, WCHAR* buffer);
// Loads preset 0-15 into the settings; any other index empties the preset name and
// comment.
void ApplyPresetByIndex(SettingsContext* ctx, int index);
// Gives preset slot `index` a new file name.
int AssignPresetFileName(SettingsContext* ctx, int index);
// The first preset file name of the preset folder that no stored preset uses.
int MakeNewPresetFileName(SettingsContext* ctx, WCHAR* buffer);
// Writes the current settings and the preset's name and comment into its file.
int SavePresetByIndex(SettingsContext* ctx, int index);
// Looks for a preset whose name another has, from row `row` (-1: all), posting its
// row to the dialog; the index found or -1.
int PostDuplicatePresetName(SettingsContext* ctx, DialogPage* dialog, int row);
// The stored preset named `name`: the hinted index when it matches, else the first
// match, -1 when none.
int FindPresetIndexByName(SettingsContext* ctx, const WCHAR* name, int hint);
// 1 when the preset's settings file may be written.
int IsPresetWritableByIndex(SettingsContext* ctx, int index);

}  // namespace qvexui
