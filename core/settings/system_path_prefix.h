// Paths an administrator writes with a system prefix: "%SYSTEMDRIVE%..." and
// "%SYSTEMROOT%..." become paths on this machine.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// The two prefixes, matched without regard to case.
inline constexpr WCHAR kSystemDriveToken[] = u"%SYSTEMDRIVE%";
inline constexpr WCHAR kSystemRootToken[] = u"%SYSTEMROOT%";

// Rewrites `path` (capacity characters) in place: a drive path (second character
// ':') stays and answers non-zero; "%SYSTEMDRIVE%rest" (any case) becomes the
// system drive's root ("C:\") + rest, "%SYSTEMROOT%rest" the Windows directory +
// "\" + rest, answering the first character of the result (0 when it did not fit
// and the path was emptied); any other path answers 0 unchanged.
int ExpandSystemPathPrefix(WCHAR* path, int capacity, SettingsContext* ctx);
