// Files, folders, directory searches and read-only file mappings on the machine
// root. Every path goes through QvexMapPath: a path that does not map fails with
// ERROR_PATH_NOT_FOUND, and nothing outside the root is touched.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

enum : DWORD {
    FILE_SHARE_READ = 0x00000001,
    FILE_SHARE_WRITE = 0x00000002,
    FILE_SHARE_DELETE = 0x00000004,

    CREATE_NEW = 1,
    CREATE_ALWAYS = 2,
    OPEN_EXISTING = 3,
    OPEN_ALWAYS = 4,
    TRUNCATE_EXISTING = 5,

    FILE_ATTRIBUTE_READONLY = 0x00000001,
    FILE_ATTRIBUTE_HIDDEN = 0x00000002,
    FILE_ATTRIBUTE_DIRECTORY = 0x00000010,
    FILE_ATTRIBUTE_ARCHIVE = 0x00000020,
    FILE_ATTRIBUTE_NORMAL = 0x00000080,
    FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400,
    FILE_FLAG_WRITE_THROUGH = 0x80000000u,
    INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu,

    FILE_BEGIN = 0,
    FILE_CURRENT = 1,
    FILE_END = 2,
    INVALID_SET_FILE_POINTER = 0xFFFFFFFFu,
    INVALID_FILE_SIZE = 0xFFFFFFFFu,

    MOVEFILE_REPLACE_EXISTING = 0x00000001,
    MOVEFILE_COPY_ALLOWED = 0x00000002,
    MOVEFILE_WRITE_THROUGH = 0x00000008,

    LOCKFILE_FAIL_IMMEDIATELY = 0x00000001,
    LOCKFILE_EXCLUSIVE_LOCK = 0x00000002,

    REPLACEFILE_WRITE_THROUGH = 0x00000001,
    REPLACEFILE_IGNORE_MERGE_ERRORS = 0x00000002,
    REPLACEFILE_IGNORE_ACL_ERRORS = 0x00000004,

    PAGE_READONLY = 0x02,
    FILE_MAP_READ = 0x0004,
};

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAW) == 592);
static_assert(offsetof(WIN32_FIND_DATAW, ftCreationTime) == 4);
static_assert(offsetof(WIN32_FIND_DATAW, ftLastWriteTime) == 20);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeLow) == 32);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 564);

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard = 0 };

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36);
static_assert(offsetof(WIN32_FILE_ATTRIBUTE_DATA, nFileSizeLow) == 32);

// CreateFileW: opens or creates a file. Share modes are accepted and not enforced;
// attributes, flags and the template are ignored. The file's access list must
// grant the access asked for, its folder's list the adding of a new file; a new
// file takes `security`'s owner and list and inherits from its folder. INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_FILE_EXISTS (CREATE_NEW) or
// ERROR_ACCESS_DENIED (a folder, writing a read-only file, or refused by a list). CREATE_ALWAYS and
// OPEN_ALWAYS on an existing file succeed with ERROR_ALREADY_EXISTS.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// ReadFile: reads up to `toRead` bytes at the file pointer; TRUE with 0 at the end.
// Only synchronous calls: `overlapped` must be null.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
// WriteFile: writes `toWrite` bytes at the file pointer. `overlapped` must be null.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
// SetFilePointer: moves the file pointer; answers the low part of the new position
// (the high part in *distanceHigh), or INVALID_SET_FILE_POINTER with the error.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);
// SetFilePointerEx: moves the file pointer by a 64-bit distance.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod);
// SetEndOfFile: cuts or extends the file at the file pointer.
BOOL SetEndOfFile(HANDLE file);
// FlushFileBuffers: writes the file's data through to the disk.
BOOL FlushFileBuffers(HANDLE file);
// GetFileSize: the low part of the size (high part in *sizeHigh), or INVALID_FILE_SIZE.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
// GetFileSizeEx: the 64-bit size.
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// GetFileTime: creation, last access and last write times (100-ns units since
// 1601); any pointer may be null.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52);
static_assert(offsetof(BY_HANDLE_FILE_INFORMATION, nNumberOfLinks) == 40);
// GetFileInformationByHandle: attributes, times, size, the number of links (names)
// of the file and its index, which two handles of one file share.
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);
enum FILE_INFO_BY_HANDLE_CLASS { FileBasicInfo = 0 };
enum : DWORD { ERROR_BAD_LENGTH = 24 };
struct FILE_BASIC_INFO {
    LARGE_INTEGER CreationTime;
    LARGE_INTEGER LastAccessTime;
    LARGE_INTEGER LastWriteTime;
    LARGE_INTEGER ChangeTime;  // the last change of the file's bytes or of its attributes
    DWORD FileAttributes;
};
static_assert(sizeof(FILE_BASIC_INFO) == 40);
// GetFileInformationByHandleEx: FileBasicInfo only (the four times, in 100-ns units
// since 1601, and the attributes); ERROR_INVALID_PARAMETER for any other class,
// ERROR_BAD_LENGTH for a buffer too small.
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS infoClass, LPVOID information, DWORD size);
enum FILE_INFO_BY_NAME_CLASS { FileStatBasicByNameInfo = 3 };
struct FILE_ID_128 {
    BYTE Identifier[16];
};
struct FILE_STAT_BASIC_INFORMATION {
    LARGE_INTEGER FileId;
    LARGE_INTEGER CreationTime;
    LARGE_INTEGER LastAccessTime;
    LARGE_INTEGER LastWriteTime;
    LARGE_INTEGER ChangeTime;
    LARGE_INTEGER AllocationSize;
    LARGE_INTEGER EndOfFile;
    DWORD FileAttributes;
    DWORD ReparseTag;
    DWORD NumberOfLinks;
    DWORD DeviceType;
    DWORD DeviceCharacteristics;
    DWORD Reserved;
    LARGE_INTEGER VolumeSerialNumber;
    FILE_ID_128 FileId128;
};
static_assert(sizeof(FILE_STAT_BASIC_INFORMATION) == 104);
static_assert(offsetof(FILE_STAT_BASIC_INFORMATION, FileAttributes) == 56);
static_assert(offsetof(FILE_STAT_BASIC_INFORMATION, VolumeSerialNumber) == 80);
// GetFileInformationByName: what a handle's records tell of a file (its index, the
// four times, size, attributes, links and volume), from its path in one look and
// without opening it; a link describes itself. FileStatBasicByNameInfo only:
// ERROR_INVALID_PARAMETER for any other class, ERROR_BAD_LENGTH for a buffer too
// small; ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when nothing is there.
BOOL GetFileInformationByName(LPCWSTR fileName, FILE_INFO_BY_NAME_CLASS infoClass, LPVOID information, DWORD size);
// SetFileTime: sets last access and last write times; a null or zero time leaves
// that time alone. The host keeps no settable creation time, so it is not changed.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

// GetFileAttributesW: FILE_ATTRIBUTE_REPARSE_POINT for a link (with
// FILE_ATTRIBUTE_DIRECTORY for a folder link), FILE_ATTRIBUTE_DIRECTORY,
// FILE_ATTRIBUTE_READONLY (no write
// permission on the host) or FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES with
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
DWORD GetFileAttributesW(LPCWSTR fileName);
// GetFileAttributesExW: attributes, times and size (GetFileExInfoStandard only).
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information);
// SetFileAttributesW: FILE_ATTRIBUTE_READONLY takes the host write permission
// away, its absence gives it back; other attributes are accepted and ignored.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
// DeleteFileW: removes a file, or a file link itself; ERROR_ACCESS_DENIED for a
// folder, a folder link, a read-only file or when no list grants deleting it.
BOOL DeleteFileW(LPCWSTR fileName);
// CopyFileW: copies content, attributes and last write time; with `failIfExists`
// an existing target fails with ERROR_FILE_EXISTS.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
// MoveFileExW: renames a file or folder; an existing target fails with
// ERROR_ALREADY_EXISTS unless MOVEFILE_REPLACE_EXISTING is given. With
// MOVEFILE_WRITE_THROUGH the rename is on the disk before the call returns.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
// ReplaceFileW: puts file `replacement` in the place of file `replaced`, which it
// replaces whole; the file under the old name keeps the replaced file's attributes,
// mode, owner and access list. No backup is served (`backupFileName` must be null).
// With REPLACEFILE_WRITE_THROUGH the new bytes reach the disk before the rename and
// the rename before the call returns. FALSE with ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED (the replaced file is read-only or its list refuses writing),
// ERROR_UNABLE_TO_REMOVE_REPLACED (the replaced file's owner cannot be given to the
// replacement: both files are left as they were) or ERROR_UNABLE_TO_MOVE_REPLACEMENT.
BOOL ReplaceFileW(LPCWSTR replacedFileName, LPCWSTR replacementFileName, LPCWSTR backupFileName, DWORD flags,
                  LPVOID exclude, LPVOID reserved);
// LockFileEx: holds the file's lock, shared, or exclusive with LOCKFILE_EXCLUSIVE_LOCK,
// waiting for holders in any process; the lock lasts until UnlockFileEx or the
// handle's close. The stand-in locks the whole file under its name, whatever range
// is asked: the lock every writer of a stored file takes, which outlives a rewrite by
// rename. A handle opened before the lock was had may hold a file another writer has
// since replaced under that name: the file is opened again under the lock to read
// it as it stands. LOCKFILE_FAIL_IMMEDIATELY is not served (ERROR_INVALID_PARAMETER).
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped);
// UnlockFileEx: ends the handle's latest hold of its lock; ERROR_NOT_LOCKED when none.
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, LPOVERLAPPED overlapped);
// CreateDirectoryW: creates one folder, secured as CreateFileW secures a new file;
// ERROR_ALREADY_EXISTS when it is there,
// ERROR_PATH_NOT_FOUND when its parent is missing.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
// RemoveDirectoryW: removes an empty folder, or a folder link itself (its target
// untouched); ERROR_DIR_NOT_EMPTY for a folder with entries.
BOOL RemoveDirectoryW(LPCWSTR pathName);

// GetFullPathNameW: the full path of `fileName` against the current folder, worked
// out by text ("/" becomes "\", "." and ".." are resolved, never above the drive or
// share); the file need not exist. Answers the length copied, or the size needed
// including the terminator when `size` is too small; *filePart (may be null) points
// at the last component, or is null when the path ends in a separator. 0 with
// ERROR_INVALID_NAME for an empty name.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart);
// GetCurrentDirectoryW: the current folder ("C:\" until set), with the same sizing.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// SetCurrentDirectoryW: makes an existing folder under the machine root current;
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when it is missing, ERROR_DIRECTORY
// for a file.
BOOL SetCurrentDirectoryW(LPCWSTR pathName);

// FindFirstFileW: the first entry of a folder matching the last component of
// `pattern` ('*' and '?' wildcards, without regard to case), in name order; "."
// and ".." are listed in folders below a drive or share root, as on Windows.
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* findData);
// FindNextFileW: the next entry; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* findData);
// FindClose: ends a search.
BOOL FindClose(HANDLE find);

// CreateFileMappingW: a read-only mapping of a file opened for reading
// (PAGE_READONLY, no name). A size of 0 covers the whole file; an empty file
// cannot be mapped (ERROR_FILE_INVALID). Answers null on failure.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);
// MapViewOfFile: a read-only view (FILE_MAP_READ) from `offset` (a multiple of
// 64 KiB), `bytes` long or to the end when 0. The view outlives the mapping and
// file handles and stays until UnmapViewOfFile. Null on failure.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
// UnmapViewOfFile: releases a view by its base address.
BOOL UnmapViewOfFile(LPCVOID baseAddress);

// Test hook: once `bytes` more bytes have gone to files through the stand-in
// (WriteFile, the profile functions, the spooler's records), every write fails
// with a full disk, cut where the allowance ends; a negative count lets every
// write through again.
void QvexFailFileWritesAfter(long long bytes);
