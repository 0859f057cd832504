// File helpers of the store: existence, forced delete, copies with reset
// attributes, write-time comparisons, the refresh of a file from the driver
// directory, raw reads and writes, and the data folder a printer-data value names.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// 1 when the file opens for reading with read sharing.
int FileExists(const WCHAR* path);
// Makes the file writable and deletes it: 1 when the delete succeeded, 0 when the
// attributes cannot be reset or the delete fails.
int ForceDeleteFile(const WCHAR* path);
// CopyFileW and then the copy's attributes set to normal and to archive. 1 or 0.
int CopyFileResetAttributes(const WCHAR* source, const WCHAR* destination, BOOL failIfExists);
// Compares the last-write times of two files. Mode 0: 1 when equal; mode 1: 1 when
// the second is equal to or later than the first. 0 for any other mode or a file
// that does not open.
int CompareFileWriteTimes(const WCHAR* first, const WCHAR* second, int mode);
// One ReadFile / WriteFile of `count` bytes: the number of bytes actually moved
// (less than `count` for a short transfer), -1 when the call fails.
int ReadFileBytes(HANDLE file, void* buffer, DWORD count);
int WriteFileBytes(HANDLE file, const void* buffer, DWORD count);

// Kinds of the driver-directory refresh.
enum : int { kSyncCopyWhenMissing = 1, kSyncCopyWhenDifferent = 2 };
// Brings `target` up to date from the driver directory's copy of `sourceName` (the
// target's base name when null). Kind 1 copies only when the target is missing;
// other kinds copy when CompareFileWriteTimes(source, target, mode) is 0. A target
// that is not a drive path is taken as a name in the system directory. 1 or 0.
int SyncFileFromDriverFolder(const WCHAR* target, const WCHAR* sourceName, int kind, SettingsContext* ctx,
                             int compareMode);
// SyncFileFromDriverFolder with compare mode 0 (copy whenever the times differ).
int RefreshFileFromDriverFolder(const WCHAR* target, const WCHAR* sourceName, int kind, SettingsContext* ctx);
// Copies the driver directory's `sourceName` (else `name`) to the system directory
// as `name`: kind 1 when missing, other kinds when missing or older. 1 when copied
// or already the same file, 0 when nothing was copied.
int CopyDriverFileToSystemFolder(const WCHAR* name, const WCHAR* sourceName, int kind, SettingsContext* ctx);

// The data folder that printer-data value `valueName` names, + "\_qvex": texts
// beginning "%SYSTEMROOT%" are joined to the Windows directory, "%USERPROFILE%"
// gives the per-user data folder, any other text is a folder that must exist.
// 1 with the folder in `destination`; 0 when the value is missing or empty, the
// folder does not exist or the text does not fit; -1 when memory or the per-user
// folder cannot be had.
int ResolveDataFolderFromPrinterData(HANDLE printer, const WCHAR* valueName, WCHAR* destination, int capacity);
