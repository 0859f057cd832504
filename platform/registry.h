// The registry of the stand-in: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, kept
// under the machine root so that every process of the machine sees the same keys.
// Answers are Windows error codes (LONG), not BOOL. Key and value names compare
// without regard to case and keep the spelling they were created with.
#pragma once

#include <string>

#include "platform/regtypes.h"
#include "platform/wintypes.h"

using REGSAM = ACCESS_MASK;
using PHKEY = HKEY*;

// The predefined keys, with the values Windows gives them (sign-extended).
#define QVEX_PREDEFINED_KEY(value) (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(value))))
#define HKEY_CURRENT_USER QVEX_PREDEFINED_KEY(0x80000001u)
#define HKEY_LOCAL_MACHINE QVEX_PREDEFINED_KEY(0x80000002u)

enum : DWORD {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_CREATE_SUB_KEY = 0x0004,
    KEY_ENUMERATE_SUB_KEYS = 0x0008,
    KEY_NOTIFY = 0x0010,
    KEY_CREATE_LINK = 0x0020,
    KEY_WOW64_64KEY = 0x0100,
    KEY_WOW64_32KEY = 0x0200,
    DELETE = 0x00010000,
    READ_CONTROL = 0x00020000,
    WRITE_DAC = 0x00040000,
    WRITE_OWNER = 0x00080000,
    MAXIMUM_ALLOWED = 0x02000000,
    KEY_READ = 0x00020019,
    KEY_WRITE = 0x00020006,
    KEY_EXECUTE = 0x00020019,
    KEY_ALL_ACCESS = 0x000F003F,

    REG_OPTION_NON_VOLATILE = 0,
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,

    // A hive file that is there could not be read whole: nothing of it is used.
    ERROR_REGISTRY_IO_FAILED = 1016,
    ERROR_KEY_DELETED = 1018,
};

// RegOpenKeyW: opens `subKey` of `key` with the most access the caller may have;
// a null or empty `subKey` answers `key` itself.
LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// RegOpenKeyExW: opens `subKey` of `key` for `desired` access (generic rights
// mapped, the WOW64 view bits ignored). ERROR_FILE_NOT_FOUND when the key is
// missing; ERROR_ACCESS_DENIED for write access to HKEY_LOCAL_MACHINE without
// administrator rights, or for a key refused with QvexDenyRegistryAccess.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// RegCreateKeyExW: opens `subKey`, creating it and its missing parents (which
// needs KEY_CREATE_SUB_KEY on `key`); *disposition says REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY. Classes, options and security are accepted and ignored.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options, REGSAM desired,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM desired,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
// RegCloseKey: closes a key handle (the predefined keys close without effect).
LONG RegCloseKey(HKEY key);

// RegQueryValueExW: type and data of value `name` (null or "": the key's default
// value). With null `data` only the size is answered; a `*size` too small answers
// ERROR_MORE_DATA with the needed size. ERROR_FILE_NOT_FOUND when absent.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// RegQueryValueExA: the same; text values are answered in the ANSI code page.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// RegSetValueExW: stores `size` bytes of `data` as value `name` of type `type`.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// RegSetValueExA: the same; the bytes of text values are ANSI and stored as UTF-16.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// RegDeleteValueW: removes a value; ERROR_FILE_NOT_FOUND when absent.
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// RegDeleteKeyW: removes `subKey` of `key` with its values; a key that still has
// subkeys is refused with ERROR_ACCESS_DENIED, as is a key of HKEY_LOCAL_MACHINE
// without administrator rights.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);

// RegEnumKeyExW: the name of subkey `index` in name order (without regard to
// case); *nameSize is the buffer's size in characters on entry and the name's
// length on return. ERROR_MORE_DATA when it does not fit, ERROR_NO_MORE_ITEMS
// past the last subkey. The class is always empty and the time zero.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR className,
                   LPDWORD classSize, FILETIME* lastWriteTime);
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR className,
                   LPDWORD classSize, FILETIME* lastWriteTime);
// RegEnumValueW: name, type and data of value `index` in the order the values were
// created; sizes as RegEnumKeyExW for the name and RegQueryValueExW for the data.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize);
// RegQueryInfoKeyW: numbers of subkeys and values and the longest names (in
// characters, without the terminator) and data (in bytes); any pointer may be null.
LONG RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime);
LONG RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime);

// Test hook: with `deny`, every open, create and delete of the key at `keyPath`
// ("HKEY_LOCAL_MACHINE\Software\..." or "HKEY_CURRENT_USER\...", any case) is
// refused with ERROR_ACCESS_DENIED; without, the refusal is lifted.
void QvexDenyRegistryAccess(const std::u16string& keyPath, bool deny);
