// Locked-settings module (row 8 of the feature-module table): an administrator's
// locks on groups of settings. It captures the values the lock information shows,
// takes the locked header/footer font and the lock-default values, and writes locks
// into every stored preset and quality list, keeping the user's own value under the
// setting's name + "Lock" so that it comes back when the lock is lifted.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// A lock bit and the settings it governs in stored lists (0 ends a short list).
struct LockGroup {
    WORD lockId;
    WORD settings[13];
};
constexpr int kPresetLockGroupCount = 7;
// The lock groups of the preset files, in processing order (kPresetLockGroupCount
// rows); the resolution lock is handled through the quality lists instead.
const LockGroup* GetPresetLockGroups();

// Command 312: the lock information settings take the current tray, media, N-up kind,
// print method, locked resolution and colour.
void CaptureLockValues(SettingsContext* ctx);
// Command 328: while header and footer are locked, qdmHFFontName takes printer data
// "LockHFChoiceFontDataName". 1 when the lock is set (font read or not), else 0.
int LoadLockedHFFont(SettingsContext* ctx);
// Gives the setting item-changed command `code` names its value from the lock-default
// image. 1 when the code has a row in the ItemCommandTable, else 0. The font-list
// group (counts and handles) is never copied: handles of the image are not this
// context's, and a count without its list would desynchronise them.
int RestoreLockedItem(SettingsContext* ctx, WORD code);

// Event 59: every lock except the resolution lock into the preset files.
void ApplyLocksToPresets(SettingsContext* ctx);
// The lock of numeric setting `id` (`lockOn` non-zero: locked) into preset files
// 0 .. count-1 named in `userIni`. Always 1.
int ApplyLockToPresetFiles(SettingsContext* ctx, WORD id, DWORD lockOn, int count, LPCWSTR userIni);
// The lock of text setting `id` into every preset file; unlocking writes the kept
// text back only with `restore`. Always 1.
int ApplyTextLockToPresetFiles(SettingsContext* ctx, WORD id, DWORD lockOn, int restore);
// Event 60: the resolution lock into the quality lists; when a list has no
// qdmDstResolutionBoth key, through the horizontal and vertical settings instead.
void ApplyResolutionLockToQualityLists(SettingsContext* ctx);
// The lock of setting `id` into quality-list files 0 .. count-1. For
// qdmDstResolutionBoth the dots-per-inch keys follow; a list without its key stops
// the walk with 0 (lists already handled keep their changes). Else 1.
int ApplyLockToQualityListFiles(SettingsContext* ctx, WORD id, DWORD lockOn, int count, LPCWSTR userIni);
