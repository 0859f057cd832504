// The presets of the user's preset list as the dialogs, the installation and the
// server synchronisation use them: applying and storing a preset by slot with its name
// and comment, giving a preset a file, read-only presets, the locked companion of a
// preset and the pass that rewrites every preset in the current file format.
#pragma once

#include "platform/winuser.h"

struct SettingsContext;
struct DialogPage;

// Option numbers of the preset setting: 118 no stored preset, 119 the first one of
// the list's 16 slots.
constexpr DWORD kNoPresetOption = 118;
constexpr DWORD kFirstPresetOption = 119;
constexpr int kPresetSlots = 16;

namespace qvexui {

// The preset folder's new file names run from user0000.qst to user9999.qst.
constexpr int kPresetFileNumbers = 10000;
// A preset file path is read with this limit, terminator included.
constexpr int kPresetPathLength = 260;
// Name and comment of a list entry are read with this limit.
constexpr int kPresetTextLength = 1025;

// The addresses of wdmPresetName (37 bytes) and wdmPresetComment (513 bytes) in the
// settings record; null without settings.
BYTE* GetPresetNameBuffer(SettingsContext* ctx);
BYTE* GetPresetCommentBuffer(SettingsContext* ctx);
// Stores `name` and `comment` converted to ANSI into wdmPresetName and
// wdmPresetComment, each cut so that its terminator stays inside the setting.
void StorePresetNameAndComment(SettingsContext* ctx, const WCHAR* name, const WCHAR* comment);

// Loads the preset stored under `key` ("PresetList" n) into the settings with its name
// and comment; a preset of another version falls back to preset 0 with its message.
void ApplyPresetByKey(SettingsContext* ctx, const WCHAR* key);
// Loads preset 0-15 into the settings; any other index empties the preset name and
// comment.
void ApplyPresetByIndex(SettingsContext* ctx, int index);
// Gives preset slot `index` a new file name when its entry is empty or names a shipped
// list file ("qsr"). 1 when the entry names a file afterwards.
int AssignPresetFileName(SettingsContext* ctx, int index);
// The first file "user%04d.qst" of the preset folder whose printer section has no
// "QstMachine", into `buffer` (1,025 characters). 0 with the buffer empty when every
// number is in use (the user is told the preset cannot be written).
int MakeNewPresetFileName(SettingsContext* ctx, WCHAR* buffer);
// Writes the current settings into the file of `key` and the preset's name and
// comment into the list; the cache is emptied. 0 when nothing was written: an empty
// entry, or a file the list may not write (the user is told).
int SavePresetByKey(SettingsContext* ctx, const WCHAR* key);
// SavePresetByKey of "PresetList" n.
int SavePresetByIndex(SettingsContext* ctx, int index);
// Writes only the settings file of `key` / of slot n; the cache is emptied.
int SavePresetFileByKey(SettingsContext* ctx, const WCHAR* key);
int SavePresetFileByIndex(SettingsContext* ctx, int index);
// 0 when the file's "Readonly" in its printer section is 1.
int IsPresetFileWritable(SettingsContext* ctx, const WCHAR* file);
// 1 when preset 0-15's file may be written: not read-only and a file the list may
// write; an empty entry gets a file first and counts as writable. 0 for other slots.
int IsPresetWritableByIndex(SettingsContext* ctx, int index);
// Loads the locked companion ("qsd" of the data folder) of preset 0-15 over the
// settings, with its name and comment, when it exists.
void ApplyPresetLockCompanion(SettingsContext* ctx, int index);
// Rewrites every stored preset through the current settings format, keeping each
// file's "Readonly" mark; the settings stay as they were.
void RewriteAllPresets(SettingsContext* ctx);

// The printer's name (printer information level 2) into `buffer` (`size` characters);
// empty when it cannot be had or does not fit.
void GetPrinterNameForSection(HANDLE printer, WCHAR* buffer, int size);

}  // namespace qvexui
