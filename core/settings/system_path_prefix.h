// Paths an administrator writes with a system prefix: "%SYSTEMDRIVE%..." and
// "%SYSTEMROOT%..." become paths on this machine. One expansion serves every caller;
// what the prefixes stand for differs between a configured file path and a folder
// setting that is stored as expanded, so the caller names its form.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The two prefixes, matched without regard to case.
inline constexpr WCHAR kSystemDriveToken[] = u"%SYSTEMDRIVE%";
inline constexpr WCHAR kSystemRootToken[] = u"%SYSTEMROOT%";

// What the prefixes stand for; the rest of the text always follows as written.
enum class SystemPrefixForm {
    // A configured file path: "%SYSTEMDRIVE%" is the system directory's drive root
    // with its backslash ("C:\", so "%SYSTEMDRIVE%\x" keeps a doubled backslash) and
    // "%SYSTEMROOT%" the Windows directory and a backslash.
    kFilePath,
    // A folder setting: "%SYSTEMDRIVE%" is the Windows directory's drive letter and
    // colon ("C:"), "%SYSTEMROOT%" the Windows directory itself, so the folder is
    // stored as "C:\Data" and "C:\Windows\Data".
    kFolderSetting,
    // A folder setting of which only "%SYSTEMDRIVE%" is expanded.
    kFolderSettingDriveOnly,
};

// Answers of ExpandSystemPrefix.
enum : int {
    kSystemPrefixFailed = -1,  // the directory could not be read or the result did not fit: `out` emptied
    kSystemPrefixAbsent = 0,   // no prefix the form expands (or a text of MAX_PATH characters or more): `out` untouched
    kSystemPrefixExpanded = 1,
};

// Expands the leading system prefix of `text` into `out` (capacity characters;
// `out` may not be `text`). In the file-path form the system directory must also
// be shorter than the capacity.
int ExpandSystemPrefix(const WCHAR* text, WCHAR* out, int capacity, SystemPrefixForm form);

// Rewrites `path` (capacity characters) in place in the file-path form: a drive
// path (second character ':') stays and answers non-zero; a prefixed path answers
// the first character of the result (0 when it did not fit and the path was
// emptied); any other path answers 0 unchanged.
int ExpandSystemPathPrefix(WCHAR* path, int capacity, SettingsContext* ctx);
