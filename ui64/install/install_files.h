// File steps of the installation: INI writes that keep a file's last-write time.
#pragma once

#include "platform/wintypes.h"

// Writes an INI value (null deletes the key) keeping the file's last-write time.
int WriteIniKeepFileTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);

// Creates one folder; true when created or already there.
bool CreateFolder(const WCHAR* path);
// Resets the attributes of every match of a wildcard path with a folder part and
// deletes it; 1 when at least one reset succeeded.
int DeleteMatchingFiles(const WCHAR* pattern);
// Removes the read-only attribute when it is set; 1.
int ClearReadOnlyAttribute(const WCHAR* path);
// Puts `source` in place as `target` (both drive paths): type 1 only when the target
// is missing; other types unless both last-write times are equal, which answers 0.
// 1 when the target is in place.
int CopyFileIfChanged(const WCHAR* target, const WCHAR* source, int type);
// The user's LocalLow folder through the shell library; 1, or 0 when a library or
// function is missing, the lookup fails or the text does not fit `size` characters.
int GetLocalLowFolder(WCHAR* buffer, DWORD size);
