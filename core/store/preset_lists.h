// Presets and quality lists of a printer: numbered keys of the user INI's printer
// section that name each entry's settings file, its name and comment, and a count;
// applying an entry to a context, storing into a quality list, and the per-context
// cache that lets switching back to one of the first 16 presets skip its file.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Kinds of FormatPresetKey.
enum : int { kPresetKeyPath = 0, kPresetKeyName = 1, kPresetKeyComment = 2 };
// Operations of UpdatePresetCache.
enum : int { kPresetCacheForget = 0, kPresetCacheRestore = 1, kPresetCacheStore = 2, kPresetCacheFree = 3 };
// Presets served by the cache and by ApplyPresetByIndex.
constexpr int kPresetCacheSlots = 16;
// The most entries a count of the lists is taken for. No list the driver writes comes
// near it; a count edited into the file beyond it would make every walk of the list
// (the dialogs' duplicate-name search, the lock pass over the preset files, the
// capability lists sized from it) run for hours or ask for blocks past memory.
constexpr int kUserListMostEntries = 256;
// Every list text is read with this limit, terminator included.
constexpr int kUserListTextLength = 260;
// A key buffer of FormatPresetKey / MakeQualityListKey holds this many characters.
constexpr int kUserListKeyLength = 32;

// Lists walked by a count: the presets and the quality lists.
enum : int { kPresetListKind = 0, kQualityListKind = 1 };

// The section of the lists in the user INI: the printer name.
LPCWSTR GetPrinterListSection(SettingsContext* ctx);
// The count of list `kind` ("Count" with its "PresetList%d" keys, "QualityCount"
// with its "QualityList%d" keys) in `section` of INI file `ini`, checked before any
// entry is walked: a missing or negative count is an empty list, and one past
// kUserListMostEntries is read as that many. -1 for a damaged list, with the reason
// in the debug output: a damaged file text (IsDamagedSettingsFile), a count that is
// no number, an entry below the count without its path key (a count larger than
// the list holds), or a path longer than any path (a text cut or run together).
int ReadCheckedListCount(LPCWSTR ini, LPCWSTR section, int kind);
// True when list `kind` of the context's user INI is damaged as above: no writer
// adds to it, empties it or renumbers it, so that it stays as it is to be mended.
bool IsUserListDamaged(SettingsContext* ctx, int kind);
// "PresetList%d" of `index`, with "Name" appended for kind 1 and "Comment" for kind 2,
// into `buffer` (kUserListKeyLength characters). Answers the buffer.
WCHAR* FormatPresetKey(WCHAR* buffer, int index, int kind);
// "QualityList%d" of `index` into `buffer` (kUserListKeyLength characters).
WCHAR* MakeQualityListKey(WCHAR* buffer, int index);
// "Count" / "QualityCount" of the list section, checked (ReadCheckedListCount); 0
// when missing or negative and for a damaged list, and at most kUserListMostEntries.
int GetPresetCount(SettingsContext* ctx);
int GetQualityListCount(SettingsContext* ctx);
// The text of list key `key` (a path, name or comment) into `destination`
// (kUserListTextLength characters); the number of characters read, 0 when missing.
DWORD ReadUserListText(SettingsContext* ctx, LPCWSTR key, WCHAR* destination);
// ReadUserListText of an entry's path: a path longer than any path (a text cut or
// run together) names no file the list stored, and reads as missing (0, empty).
DWORD ReadUserListPath(SettingsContext* ctx, LPCWSTR key, WCHAR* destination);

// Writes the entry "Count" numbers, then raises "Count" by one; the cache is freed.
// No limit is checked here: the callers stop before a 17th preset. A damaged list
// is left as it is: 0, with the last file status kFileStatusDamaged; else 1.
int AppendPresetListEntry(SettingsContext* ctx, LPCWSTR file, LPCWSTR name, LPCWSTR comment);
// "Count" = 0 and the cache freed; the numbered keys stay in the file. A damaged
// list is left as it is: 0, with the last file status kFileStatusDamaged; else 1.
int ClearPresetList(SettingsContext* ctx);

// Loads the preset of key `key` ("PresetList%d"; an empty path falls back to entry
// 0), follows its stamp selection, caches its members and raises event 11.
void ApplyPreset(SettingsContext* ctx, LPCWSTR key);
// ApplyPreset of "PresetList%d" for 0 <= index <= 15; other indexes do nothing.
void ApplyPresetByIndex(SettingsContext* ctx, int index);
// The preset value cache: operation 0 forgets, 3 frees every slot; 2 stores the
// cached fields into the slot of key `key`, 1 restores them from it. 1 when fields
// were restored, else 0.
int UpdatePresetCache(SettingsContext* ctx, LPCWSTR key, int operation);

// Quality list by number or by key ("QualityList%d"): its settings file into the
// context, the context's quality settings into its file, its companion file (the
// shared ".qsq" copy) into the context, and its name into wdmUserSetName.
void LoadQualityListByKey(SettingsContext* ctx, LPCWSTR key);
void SaveQualityListByKey(SettingsContext* ctx, LPCWSTR key);
void LoadQualityCompanion(SettingsContext* ctx, int index);
void LoadQualityCompanionByKey(SettingsContext* ctx, LPCWSTR key);
void ReadQualityListName(SettingsContext* ctx, LPCWSTR key);

// Quality list `index`: its settings file into the context / the context's quality
// settings into its file.
void LoadQualityList(SettingsContext* ctx, int index);
void SaveQualityList(SettingsContext* ctx, int index);
