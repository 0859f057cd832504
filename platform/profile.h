// Profile (INI) functions on files under the machine root, wide and ANSI, with the
// Windows rules the driver relies on: sections and keys compare without regard to
// case, keys and values are trimmed, quotes around a value are dropped on read,
// values are cut at the caller's capacity, and lists are double-NUL terminated.
#pragma once

#include "platform/wintypes.h"

// GetPrivateProfileStringW: the value of `key` in `section` of `fileName`, cut to
// size - 1 characters (the answer is then size - 1). A null key gives the
// section's key names, a null section the file's section names, each as a
// double-NUL list cut to size - 2 (the answer is then size - 2). A missing file,
// section or key gives `defaultValue` without its trailing blanks (null: "").
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
// GetPrivateProfileStringA: the same with ANSI texts and sizes in bytes. A cut
// never splits a double-byte character, so a cut value may answer less than size - 1.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);

// GetPrivateProfileIntW: the number at the start of the value (decimal with an
// optional sign, or hex after "0x"; 32-bit wrap-around), 0 for a value without
// digits, `defaultValue` for a missing or empty value.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// WritePrivateProfileStringW: sets `key` in `section` to `value`, creating the
// section (at the end) and the file as needed. A null value deletes the key, a
// null key deletes the section with all its lines, and all three null only
// flushes (TRUE: nothing is cached here). FALSE with ERROR_PATH_NOT_FOUND when the
// file's folder is missing, ERROR_ACCESS_DENIED for a read-only file.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// GetPrivateProfileSectionW: the lines of `section` as a double-NUL list of
// "key=value" texts (comments and blank lines left out), cut to size - 2.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);

// WritePrivateProfileSectionW: replaces the lines of `section` with the texts of
// the double-NUL list `lines`, one line each, adding the section when missing; a
// null list deletes the section.
BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName);
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName);

// GetPrivateProfileSectionNamesW: the file's section names as a double-NUL list,
// cut to size - 2.
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);
DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName);

// While one is alive on a thread, that thread's reads of file `fileName` through
// the profile functions above answer from the file as one look found it at the
// first of them, instead of looking at the file again for each key: a caller that
// reads many keys of one file in a row reads them as of one moment, as one read of
// the whole file would, and a change another process makes meanwhile is seen by
// the next read after the hold, as if it had come after the last key. The holder
// writes nothing to that file meanwhile (a profile write of this thread lets the
// file go, so that its next read looks again). An inner hold while one is alive on
// the thread holds nothing.
class QvexProfileReadHold {
public:
    explicit QvexProfileReadHold(LPCWSTR fileName);
    ~QvexProfileReadHold();
    QvexProfileReadHold(const QvexProfileReadHold&) = delete;
    QvexProfileReadHold& operator=(const QvexProfileReadHold&) = delete;

private:
    bool holding_ = false;
};
