// Data protection of the stand-in: CryptProtectData and CryptUnprotectData, which
// keep secrets (job passwords, keys) in stored data without showing them. Blobs
// are sealed with a key of the machine root, so they open on no other machine.
#pragma once

#include "platform/wintypes.h"

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
static_assert(sizeof(DATA_BLOB) == 16);
static_assert(offsetof(DATA_BLOB, pbData) == 8);

struct CRYPTPROTECT_PROMPTSTRUCT;  // no prompt is ever shown; callers pass null

enum : DWORD {
    CRYPTPROTECT_UI_FORBIDDEN = 0x1,
    CRYPTPROTECT_LOCAL_MACHINE = 0x4,
};

// CryptProtectData: seals `dataIn` (and `description`, null for none) into a new
// blob in *dataOut, whose pbData the caller frees with LocalFree. With
// CRYPTPROTECT_LOCAL_MACHINE any user of the machine can open it, else only the
// identity's user; `entropy`, when given, must be given again to open it. FALSE
// with ERROR_INVALID_PARAMETER for missing arguments, or the error of the
// machine key (made on first use under the machine root).
BOOL CryptProtectData(DATA_BLOB* dataIn, LPCWSTR description, DATA_BLOB* entropy, PVOID reserved,
                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
// CryptUnprotectData: opens a blob of CryptProtectData into *dataOut (freed with
// LocalFree) and, when `description` is not null, its description (also freed
// with LocalFree). FALSE with ERROR_INVALID_DATA when the blob was changed, was
// made on another machine root or for another user, or the entropy differs.
BOOL CryptUnprotectData(DATA_BLOB* dataIn, LPWSTR* description, DATA_BLOB* entropy, PVOID reserved,
                        CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* dataOut);
