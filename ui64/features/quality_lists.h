// The quality list on the dialog side: entries with their display names, the
// companion's "qualityname", storing an entry with its name and the pass that rewrites
// every entry in the current file format.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace qvexui {

// "QualityList" n into `buffer` (32 characters), with "Name" appended when
// `withName`. Answers the buffer.
WCHAR* FormatQualityListKey(WCHAR* buffer, int index, bool withName);
// Appends entry {file, name} to the quality list and raises "QualityCount".
void AppendQualityEntry(SettingsContext* ctx, const WCHAR* file, const WCHAR* name);
// AppendQualityEntry with "NoName" for a missing or empty name.
void AddNamedQualityEntry(SettingsContext* ctx, const WCHAR* file, const WCHAR* name);
// "qualityname" of `section` of `file` into `buffer` (260 characters); its length.
DWORD ReadQualityFileName(const WCHAR* file, const WCHAR* section, WCHAR* buffer);
// The file filter of the default installers: every file is taken.
int AcceptAnyDefaultFile(const WCHAR* file);
// "QualityCount" := "0"; the entries' keys stay in the file.
void ResetQualityCount(SettingsContext* ctx);
// Stores the settings into the entry's file (quality members) and the entry's name
// from wdmUserSetName; an entry without a file gets a new one first. The core's
// quality-list store runs this in this library.
void SaveQualityListEntry(SettingsContext* ctx, const WCHAR* key);
// Writes only the entry's settings file; 0 when nothing was written.
int SaveQualityFileByKey(SettingsContext* ctx, const WCHAR* key);
int SaveQualityFileByIndex(SettingsContext* ctx, int index);
// wdmUserSetName := the "qualityname" of the entry's companion ("qsq" of the preset
// folder), empty when it has none.
void LoadQualityNameByKey(SettingsContext* ctx, const WCHAR* key);
void LoadQualityNameByIndex(SettingsContext* ctx, int index);
// Rewrites every quality-list entry through the current settings format; the
// settings stay as they were.
void RewriteAllQualityLists(SettingsContext* ctx);

}  // namespace qvexui
