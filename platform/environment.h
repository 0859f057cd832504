// The process environment as the driver sees it: a table of the platform's own,
// seeded from the real environment at first use and never written back, so that
// a library that changes PATH changes nothing under other threads of the host.
#pragma once

#include "platform/wintypes.h"

enum : DWORD {
    ERROR_ENVVAR_NOT_FOUND = 203,
};

// GetEnvironmentVariableW: the value of `name` (names compare without regard to
// case). Answers its length without the terminator, or when `size` is too small
// the size needed including it; 0 with ERROR_ENVVAR_NOT_FOUND when not set.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// SetEnvironmentVariableW: sets `name` to `value`, or removes it when `value` is
// null (removing an unset name succeeds). FALSE with ERROR_INVALID_PARAMETER for an empty name or one holding "=".
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);

// Forgets every change: the next use seeds the table from the real environment again.
void QvexResetEnvironment();
