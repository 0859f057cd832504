// System information: the Windows folders, the version record and its checks, tick
// counts, Sleep and the process and thread ids. The version and the tick count can
// be set by tests to drive the driver's version-dependent and time-dependent paths.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

// GetSystemDirectoryW: "C:\Windows\system32". Answers the length without the
// terminator, or when `size` is too small the size needed including it.
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
// GetWindowsDirectoryW: "C:\Windows", with the same size rules.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
// GetSystemWindowsDirectoryW: the shared Windows folder, "C:\Windows" here as on a
// machine without terminal-server user folders; the same size rules.
UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size);

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(offsetof(OSVERSIONINFOW, dwMajorVersion) == 4);
static_assert(offsetof(OSVERSIONINFOW, dwMinorVersion) == 8);
static_assert(offsetof(OSVERSIONINFOW, dwBuildNumber) == 12);
static_assert(offsetof(OSVERSIONINFOW, dwPlatformId) == 16);
static_assert(offsetof(OSVERSIONINFOW, szCSDVersion) == 20);

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
static_assert(offsetof(OSVERSIONINFOEXW, dwMajorVersion) == 4);
static_assert(offsetof(OSVERSIONINFOEXW, dwMinorVersion) == 8);
static_assert(offsetof(OSVERSIONINFOEXW, dwBuildNumber) == 12);
static_assert(offsetof(OSVERSIONINFOEXW, dwPlatformId) == 16);
static_assert(offsetof(OSVERSIONINFOEXW, szCSDVersion) == 20);
static_assert(offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276);
static_assert(offsetof(OSVERSIONINFOEXW, wServicePackMinor) == 278);
static_assert(offsetof(OSVERSIONINFOEXW, wSuiteMask) == 280);
static_assert(offsetof(OSVERSIONINFOEXW, wProductType) == 282);
static_assert(offsetof(OSVERSIONINFOEXW, wReserved) == 283);

enum : DWORD {
    VER_PLATFORM_WIN32_WINDOWS = 1,
    VER_PLATFORM_WIN32_NT = 2,

    VER_NT_WORKSTATION = 1,
    VER_NT_SERVER = 3,

    VER_SUITE_TERMINAL = 0x0010,
    VER_SUITE_SINGLEUSERTS = 0x0100,

    // Fields VerifyVersionInfoW can compare; the bit's position also places the
    // field's condition in the condition mask (three bits each).
    VER_MINORVERSION = 0x01,
    VER_MAJORVERSION = 0x02,
    VER_BUILDNUMBER = 0x04,
    VER_PLATFORMID = 0x08,
    VER_SERVICEPACKMINOR = 0x10,
    VER_SERVICEPACKMAJOR = 0x20,
    VER_SUITENAME = 0x40,
    VER_PRODUCT_TYPE = 0x80,
};

enum : BYTE {
    VER_EQUAL = 1,
    VER_GREATER = 2,
    VER_GREATER_EQUAL = 3,
    VER_LESS = 4,
    VER_LESS_EQUAL = 5,
    VER_AND = 6,
    VER_OR = 7,
};

// GetVersionExW: fills an OSVERSIONINFOW or (by its size field) an
// OSVERSIONINFOEXW; FALSE with ERROR_INSUFFICIENT_BUFFER for another size.
BOOL GetVersionExW(OSVERSIONINFOW* versionInfo);
// VerSetConditionMask: `conditionMask` with `condition` set for each field in `typeMask`.
ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition);
// VerifyVersionInfoW: TRUE when the system meets every condition on the fields
// in `typeMask`. Major, minor and service-pack numbers compare as one version:
// a field decides unless it is equal under a comparing condition, when the next
// one does. A mismatch answers FALSE with ERROR_OLD_WIN_VERSION.
BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* versionInfo, DWORD typeMask, DWORDLONG conditionMask);

// GetTickCount: milliseconds since the system started, wrapping at 2^32.
DWORD GetTickCount();
// GetTickCount64: the same without the wrap.
ULONGLONG GetTickCount64();
// Sleep: waits `milliseconds`. With an injected tick count the wait only
// advances that count.
void Sleep(DWORD milliseconds);

// MulDiv: number * numerator / denominator computed in 64 bits and rounded half
// away from zero; -1 when the denominator is 0 or the result does not fit an INT.
INT MulDiv(INT number, INT numerator, INT denominator);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(offsetof(SYSTEMTIME, wDay) == 6);
static_assert(offsetof(SYSTEMTIME, wMilliseconds) == 14);

// GetLocalTime: the local date and time from the platform's one local clock: the
// time a test fixed, else the host's local time. Every local-time service of the
// stand-in reads this clock.
void GetLocalTime(SYSTEMTIME* time);

// GetSystemTimeAsFileTime: the present UTC time in 100-ns units since 1601, from the
// host's real clock (not the local clock a test may fix): the clock file times are
// stamped by.
void GetSystemTimeAsFileTime(FILETIME* time);

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

// Test hooks. The version the system reports (default: a Windows 10 workstation,
// 10.0 build 19045, single-user terminal services suite).
void QvexSetVersion(const OSVERSIONINFOEXW& version);
// Makes GetVersionExW fail (or work again).
void QvexFailVersionQuery(bool fail);
// Puts the Windows and system folders on drive `letter` (C until reset).
void QvexSetWindowsDrive(WCHAR letter);
// Fixes the tick count at `ticks` until advanced or returned to the clock.
void QvexSetTickCount(DWORD ticks);
// Moves an injected tick count on by `milliseconds` (past 2^32 GetTickCount wraps).
void QvexAdvanceTickCount(DWORD milliseconds);
// Returns the tick counts to the monotonic clock.
void QvexUseRealTickCount();
// Fixes the local clock at `time` (the day of the week is worked out from the date).
void QvexSetLocalTime(const SYSTEMTIME& time);
// Returns the local clock to the host's local time.
void QvexUseRealLocalTime();
