// System information of the stand-in: the folder names, the reported version and
// its checks, tick counts from the monotonic clock unless a test injects them.

#include "platform/system.h"
#include "platform/allocation_scope.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Answers Windows system queries on a POSIX host: folder names, version checks, tick counts,
// clocks, sleeping and ids. Most answers come from file-level state that starts with defaults and
// that the Qvex functions change, so a change is seen by the whole process. The version record and
// the fixed local time are structs guarded by mutexes, while the drive letter, the failure flag
// and the tick values are atomics. Sleep and the tick functions share one injected counter, so
// sleeping moves the time they report. Each public function opens a QvexPlatformScope, also when
// it is called by another one.
constexpr WCHAR kSystemDirectory[] = u"C:\\Windows\\system32";
constexpr WCHAR kWindowsDirectory[] = u"C:\\Windows";

// Zero-initialising first leaves the service-pack numbers at 0 and the service-pack text empty;
// only the fields below differ from zero.
OSVERSIONINFOEXW DefaultVersion() {
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    version.dwMajorVersion = 10;
    version.dwMinorVersion = 0;
    version.dwBuildNumber = 19045;
    version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    version.wSuiteMask = VER_SUITE_SINGLEUSERTS;
    version.wProductType = VER_NT_WORKSTATION;
    return version;
}

// Guards systemVersion. Readers copy the whole record under it and work on the copy, so they never
// see a half-written version.
std::mutex versionLock;
OSVERSIONINFOEXW systemVersion = DefaultVersion();
std::atomic<bool> failVersionQuery{false};

// Guards both the flag and the record below, which must change together.
std::mutex localTimeLock;
bool localTimeFixed = false;
SYSTEMTIME fixedLocalTime{};

std::atomic<WCHAR> windowsDrive{u'C'};

// While this is true, injectedTicks replaces the monotonic clock and Sleep stops blocking.
std::atomic<bool> tickInjected{false};
std::atomic<ULONGLONG> injectedTicks{0};

// Copies `text` (with its terminator) when `size` holds it; the Windows answer.
// The folder's drive letter is the machine's Windows drive.
UINT CopyFolderName(const WCHAR* text, UINT length, LPWSTR buffer, UINT size) {
    // The terminator needs a place too, so size must exceed length. For the 10 characters of
    // "C:\Windows", size 10 answers 11 and leaves the buffer untouched, while size 11 copies and
    // answers 10.
    if (buffer == nullptr || size <= length) return length + 1;
    std::memcpy(buffer, text, (length + 1) * sizeof(WCHAR));
    // The constants are stored with drive C; only the copy gets the current letter, so the length
    // never changes.
    buffer[0] = windowsDrive.load();
    return length;
}

// Whether `value` stands in relation `condition` to `wanted`; false for the
// bitwise conditions, which only suite masks take.
bool Compare(DWORD value, DWORD wanted, BYTE condition) {
    switch (condition) {
    case VER_EQUAL: return value == wanted;
    case VER_GREATER: return value > wanted;
    case VER_GREATER_EQUAL: return value >= wanted;
    case VER_LESS: return value < wanted;
    case VER_LESS_EQUAL: return value <= wanted;
    default: return false;
    }
}

BYTE ConditionOf(DWORDLONG conditionMask, DWORD typeBit) {
    // The bit's position selects a three-bit slot: 0x04 is bit 2, so its condition sits at bits 6
    // to 8 of the mask. typeBit must not be 0, for which the builtin has no defined result.
    int index = __builtin_ctz(typeBit);
    return static_cast<BYTE>((conditionMask >> (index * 3)) & 7);
}

}  // namespace

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    const QvexPlatformScope platformScope;
    // The array size counts the terminator, hence the minus 1.
    return CopyFolderName(kSystemDirectory, sizeof(kSystemDirectory) / sizeof(WCHAR) - 1, buffer, size);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    const QvexPlatformScope platformScope;
    return CopyFolderName(kWindowsDirectory, sizeof(kWindowsDirectory) / sizeof(WCHAR) - 1, buffer, size);
}

UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size) {
    const QvexPlatformScope platformScope;
    return GetWindowsDirectoryW(buffer, size);
}

BOOL GetVersionExW(OSVERSIONINFOW* versionInfo) {
    const QvexPlatformScope platformScope;
    if (versionInfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (failVersionQuery.load()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The size field comes first in both layouts, so it can be read before knowing which one the
    // caller passed.
    DWORD size = 0;
    std::memcpy(&size, versionInfo, sizeof(size));
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    OSVERSIONINFOEXW version;
    {
        std::lock_guard<std::mutex> guard(versionLock);
        version = systemVersion;
    }
    // The caller gets back the size it passed. With 276 the copy ends just before the service-pack
    // fields, because the shorter layout is a prefix of the longer one.
    version.dwOSVersionInfoSize = size;
    // Byte copy: the caller's record may be either layout behind this pointer.
    std::memcpy(static_cast<void*>(versionInfo), &version, size);
    return TRUE;
}

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
    const QvexPlatformScope platformScope;
    if (condition == 0) return conditionMask;
    for (int index = 0; index < 8; ++index) {
        // Conditions are merged with OR, not replaced, so a field's slot should still be 0.
        // Condition 3 for type bit 0x02 adds 3 << 3, or 0x18; setting 1 and then 2 on one field
        // would leave 3.
        if (typeMask & (1u << index)) conditionMask |= static_cast<ULONGLONG>(condition & 7) << (index * 3);
    }
    return conditionMask;
}

BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* versionInfo, DWORD typeMask, DWORDLONG conditionMask) {
    const QvexPlatformScope platformScope;
    // Type bits above the eight known fields are refused here, although VerSetConditionMask
    // ignores them.
    if (versionInfo == nullptr || typeMask == 0 || (typeMask & ~0xFFu) != 0 || conditionMask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Each requested field needs a condition of its own, and this is checked before anything is
    // compared.
    for (int index = 0; index < 8; ++index) {
        DWORD bit = 1u << index;
        if ((typeMask & bit) && ConditionOf(conditionMask, bit) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    OSVERSIONINFOEXW system;
    {
        std::lock_guard<std::mutex> guard(versionLock);
        system = systemVersion;
    }
    bool met = true;

    // The version numbers, most significant first.
    const struct {
        DWORD bit;
        DWORD value;
        DWORD wanted;
    } versionFields[] = {
        {VER_MAJORVERSION, system.dwMajorVersion, versionInfo->dwMajorVersion},
        {VER_MINORVERSION, system.dwMinorVersion, versionInfo->dwMinorVersion},
        {VER_SERVICEPACKMAJOR, system.wServicePackMajor, versionInfo->wServicePackMajor},
        {VER_SERVICEPACKMINOR, system.wServicePackMinor, versionInfo->wServicePackMinor},
    };
    // Array order matters here, not bit order: the service-pack major number has the higher bit
    // but must be compared first.
    for (const auto& field : versionFields) {
        if (!(typeMask & field.bit)) continue;
        BYTE condition = ConditionOf(conditionMask, field.bit);
        if (condition > VER_LESS_EQUAL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // This overwrites the earlier verdict on purpose, so the last field compared decides.
        // System 10.0 against wanted 6.1 with VER_GREATER_EQUAL stops at 10 > 6 and is met; the
        // lower minor number is not consulted. Against 10.1 the major numbers are equal, so the
        // minor test 0 >= 1 decides and fails.
        met = Compare(field.value, field.wanted, condition);
        if (field.value != field.wanted) break;
    }

    const struct {
        DWORD bit;
        DWORD value;
        DWORD wanted;
    } plainFields[] = {
        {VER_BUILDNUMBER, system.dwBuildNumber, versionInfo->dwBuildNumber},
        {VER_PLATFORMID, system.dwPlatformId, versionInfo->dwPlatformId},
        {VER_PRODUCT_TYPE, system.wProductType, versionInfo->wProductType},
    };
    for (const auto& field : plainFields) {
        if (!(typeMask & field.bit)) continue;
        BYTE condition = ConditionOf(conditionMask, field.bit);
        if (condition > VER_LESS_EQUAL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // These fields are independent, so each must hold in addition to the version verdict.
        met = met && Compare(field.value, field.wanted, condition);
    }

    if (typeMask & VER_SUITENAME) {
        BYTE condition = ConditionOf(conditionMask, VER_SUITENAME);
        WORD wanted = versionInfo->wSuiteMask;
        // VER_AND needs all wanted bits and VER_OR at least one. With a system mask of 0x0100 and
        // wanted 0x0110, VER_AND fails and VER_OR holds. Other conditions compare the masks as
        // numbers.
        if (condition == VER_AND) met = met && (system.wSuiteMask & wanted) == wanted;
        else if (condition == VER_OR) met = met && (system.wSuiteMask & wanted) != 0;
        else met = met && Compare(system.wSuiteMask, wanted, condition);
    }

    if (!met) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

ULONGLONG GetTickCount64() {
    const QvexPlatformScope platformScope;
    if (tickInjected.load()) return injectedTicks.load();
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

void GetSystemTimeAsFileTime(FILETIME* time) {
    const QvexPlatformScope platformScope;
    if (time == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // 100-ns units from 1601 to 1970.
    constexpr ULONGLONG kEpochOffset = 116444736000000000ULL;
    // One second after the 1970 epoch gives 116444736010000000; nanoseconds below a full 100 are
    // dropped.
    const ULONGLONG units = kEpochOffset + static_cast<ULONGLONG>(now.tv_sec) * 10000000ULL +
                            static_cast<ULONGLONG>(now.tv_nsec) / 100;
    time->dwLowDateTime = static_cast<DWORD>(units);
    time->dwHighDateTime = static_cast<DWORD>(units >> 32);
}

DWORD GetTickCount() {
    const QvexPlatformScope platformScope;
    // Keeps the low 32 bits, so a count of 0x100000005 reads as 5.
    return static_cast<DWORD>(GetTickCount64() & 0xFFFFFFFFu);
}

void Sleep(DWORD milliseconds) {
    const QvexPlatformScope platformScope;
    if (tickInjected.load()) {
        // The full wait is added at once, and the yield gives other threads a chance to run, so a
        // loop polling the tick count still makes progress.
        injectedTicks.fetch_add(milliseconds);
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

INT MulDiv(INT number, INT numerator, INT denominator) {
    const QvexPlatformScope platformScope;
    if (denominator == 0) return -1;
    // Widening first keeps the product exact, as two 32-bit factors always fit in 64 bits.
    long long product = static_cast<long long>(number) * numerator;
    long long magnitude = product < 0 ? -product : product;
    // The denominator is widened before it is negated, because the smallest INT has no positive
    // counterpart in 32 bits.
    long long divisor = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    // Rounding works on magnitudes and the sign is restored afterwards: 7 * 1 / 2 gives (7 + 1) /
    // 2 = 4, and -7 * 1 / 2 gives -4.
    long long quotient = (magnitude + divisor / 2) / divisor;
    if ((product < 0) != (denominator < 0)) quotient = -quotient;
    // -1 can also be a genuine quotient, so callers cannot tell failure from the result alone.
    if (quotient > 0x7FFFFFFFLL || quotient < -0x80000000LL) return -1;
    return static_cast<INT>(quotient);
}

namespace {

// Day of the week (0 = Sunday) of a Gregorian date.
WORD DayOfWeek(int year, int month, int day) {
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // Keeps the table index in range; an invalid month answers 0, the same as Sunday.
    if (month < 1 || month > 12) return 0;
    // January and February count as part of the previous year, so a leap day only affects dates
    // from March on.
    if (month < 3) year -= 1;
    // For year 2000, month 3, day 1 the sum is 2000 + 500 - 20 + 5 + 2 + 1 = 2488, and 2488 % 7 is
    // 3, a Wednesday.
    return static_cast<WORD>((year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7);
}

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
    const QvexPlatformScope platformScope;
    if (time == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(localTimeLock);
        if (localTimeFixed) {
            *time = fixedLocalTime;
            return;
        }
    }
    // Seconds and milliseconds both come from this single reading, so they cannot straddle a
    // second boundary.
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    // The tm record counts years from 1900 and months from 0.
    time->wYear = static_cast<WORD>(parts.tm_year + 1900);
    time->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    time->wDay = static_cast<WORD>(parts.tm_mday);
    time->wHour = static_cast<WORD>(parts.tm_hour);
    time->wMinute = static_cast<WORD>(parts.tm_min);
    time->wSecond = static_cast<WORD>(parts.tm_sec);
    time->wMilliseconds = static_cast<WORD>(millis);
}

DWORD GetCurrentProcessId() {
    const QvexPlatformScope platformScope;
    return static_cast<DWORD>(getpid());
}

DWORD GetCurrentThreadId() {
    const QvexPlatformScope platformScope;
    // Asks the kernel for the thread's id; in the main thread it equals the process id.
    return static_cast<DWORD>(syscall(SYS_gettid));
}

void QvexSetVersion(const OSVERSIONINFOEXW& version) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(versionLock);
    systemVersion = version;
    // The stored size is set here, whatever the caller left in that field.
    systemVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
}

void QvexFailVersionQuery(bool fail) {
    const QvexPlatformScope platformScope;
    failVersionQuery.store(fail);
}

void QvexSetTickCount(DWORD ticks) {
    const QvexPlatformScope platformScope;
    // The value is stored before the flag, so a reader that sees injection on does not pick up the
    // older count.
    injectedTicks.store(ticks);
    tickInjected.store(true);
}

void QvexAdvanceTickCount(DWORD milliseconds) {
    const QvexPlatformScope platformScope;
    // The counter is 64 bits wide, so GetTickCount64 carries on past 2^32. This does not switch
    // injection on, and a later QvexSetTickCount overwrites what was added.
    injectedTicks.fetch_add(milliseconds);
}

void QvexUseRealTickCount() {
    const QvexPlatformScope platformScope;
    tickInjected.store(false);
}

void QvexSetLocalTime(const SYSTEMTIME& time) {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(localTimeLock);
    fixedLocalTime = time;
    // The caller's day of the week is ignored in favour of the one computed from the date.
    fixedLocalTime.wDayOfWeek = DayOfWeek(time.wYear, time.wMonth, time.wDay);
    localTimeFixed = true;
}

void QvexUseRealLocalTime() {
    const QvexPlatformScope platformScope;
    std::lock_guard<std::mutex> guard(localTimeLock);
    localTimeFixed = false;
}

void QvexSetWindowsDrive(WCHAR letter) {
    const QvexPlatformScope platformScope;
    windowsDrive.store(letter);
}

void QvexResetSystem() {
    const QvexPlatformScope platformScope;
    QvexSetWindowsDrive(u'C');
    QvexUseRealLocalTime();
    // Each setter takes its own lock, and std::mutex is not recursive, so no lock may be held
    // around these calls. Other threads can therefore see a partly reset state.
    QvexSetVersion(DefaultVersion());
    QvexFailVersionQuery(false);
    QvexUseRealTickCount();
}
