// File versions: what a process learnt of a file stays true while a later look finds
// the same version of it, once that version has settled past the clock's reach.
#pragma once

#include "platform/wintypes.h"

// One version of a file: its volume, index and size and its times of creation, last
// write and last change. A write changes the change time, even one that sets the
// write time back, and a replacement changes the index or the creation time.
struct FileVersion {
    DWORD volume = 0;
    ULONGLONG index = 0, size = 0;
    LONGLONG created = 0, written = 0, changed = 0;
    bool operator==(const FileVersion&) const = default;
};

// The system time in 100-ns units since 1601, the unit of a FileVersion's times.
LONGLONG FileTimeNow();

// The version of the file at `path`, in one look and without opening it: what
// ReadFileVersion answers for a handle open on that file. False when it cannot be
// read.
bool ReadFileVersionByName(LPCWSTR path, FileVersion* version);

// The version of the file open on `file`; false when it cannot be read.
bool ReadFileVersion(HANDLE file, FileVersion* version);

// True when what was learnt of `version` by a check that began at `checkedAt` holds
// for every later look that finds the same version: the file system stamps changes
// with a coarse clock, so a change time close to the check could be shared by a
// write still to come, and times of whole seconds (a file system that keeps no
// finer ones) are never trusted.
bool IsSettled(const FileVersion& version, LONGLONG checkedAt);
