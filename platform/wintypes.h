// Windows base types with their Windows sizes on LP64 Linux, the error codes the
// driver uses, and the thread's last-error value. Every record with a stated
// layout is built from these, never from long or wchar_t, whose sizes differ here.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using WORD = uint16_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using DWORD = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using INT = int32_t;
using UINT = uint32_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using DWORDLONG = uint64_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPBOOL = BOOL*;
using ACCESS_MASK = DWORD;
using LCID = DWORD;
using LANGID = WORD;

using HANDLE = void*;
using HMODULE = HANDLE;
using HINSTANCE = HANDLE;
using HKEY = HANDLE;
using HGLOBAL = HANDLE;
using HWND = HANDLE;
using FARPROC = void (*)();

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(WCHAR) == 2 && sizeof(HANDLE) == 8 && sizeof(ULONGLONG) == 8);

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// Error codes, with their Windows values.
enum : DWORD {
    ERROR_SUCCESS = 0,
    ERROR_INVALID_FUNCTION = 1,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_PATH_NOT_FOUND = 3,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_BAD_FORMAT = 11,
    ERROR_OUTOFMEMORY = 14,
    ERROR_NO_MORE_FILES = 18,
    ERROR_SHARING_VIOLATION = 32,
    ERROR_NOT_LOCKED = 158,
    ERROR_UNABLE_TO_REMOVE_REPLACED = 1175,
    ERROR_UNABLE_TO_MOVE_REPLACEMENT = 1176,
    ERROR_HANDLE_EOF = 38,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_FILE_EXISTS = 80,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_MOD_NOT_FOUND = 126,
    ERROR_PROC_NOT_FOUND = 127,
    ERROR_DIR_NOT_EMPTY = 145,
    ERROR_ALREADY_EXISTS = 183,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
    ERROR_INVALID_FLAGS = 1004,
    ERROR_NO_TOKEN = 1008,
    ERROR_BADKEY = 1010,
    ERROR_NO_UNICODE_TRANSLATION = 1113,
    ERROR_UNKNOWN_PRINTER_DRIVER = 1797,
    ERROR_INVALID_PRINTER_NAME = 1801,
    ERROR_PRINTER_ALREADY_EXISTS = 1802,
    ERROR_INVALID_ENVIRONMENT = 1805,
    ERROR_PRINTER_DRIVER_ALREADY_INSTALLED = 1795,
    ERROR_NOT_FOUND = 1168,
    ERROR_OLD_WIN_VERSION = 1150,
    ERROR_INVALID_DATA = 13,
    ERROR_ABANDONED_WAIT_0 = 735,
    ERROR_TOO_MANY_OPEN_FILES = 4,
    ERROR_NOT_SAME_DEVICE = 17,
    ERROR_DISK_FULL = 112,
    ERROR_NEGATIVE_SEEK = 131,
    ERROR_DIRECTORY = 267,
    ERROR_INVALID_ADDRESS = 487,
    ERROR_FILE_INVALID = 1006,
    ERROR_INVALID_NAME = 123,
    ERROR_INVALID_LEVEL = 124,
    ERROR_NOT_OWNER = 288,
    ERROR_UNKNOWN_REVISION = 1305,
    ERROR_INVALID_ACL = 1336,
    ERROR_INVALID_SID = 1337,
    ERROR_INVALID_SECURITY_DESCR = 1338,
    ERROR_ALLOTTED_SPACE_EXCEEDED = 1344,
    ERROR_DLL_INIT_FAILED = 1114,
};

// Generic access rights, shared by files, tokens and security descriptors.
enum : DWORD {
    GENERIC_READ = 0x80000000u,
    GENERIC_WRITE = 0x40000000u,
    GENERIC_EXECUTE = 0x20000000u,
    GENERIC_ALL = 0x10000000u,
};

// Wait results.
enum : DWORD {
    WAIT_OBJECT_0 = 0,
    WAIT_ABANDONED = 0x80,
    WAIT_TIMEOUT = 258,
    WAIT_FAILED = 0xFFFFFFFFu,
};

// The calling thread's last-error value, as GetLastError/SetLastError keep it.
DWORD GetLastError();
void SetLastError(DWORD error);

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Marks a driver entry point: exported by name from a deliverable library, as the
// print system and other programs look it up. Nothing else is exported.
#define QVEX_EXPORT extern "C" __attribute__((visibility("default")))
