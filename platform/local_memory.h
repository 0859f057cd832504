// Local heap of the stand-in: LocalAlloc and LocalFree, which system calls use
// for the buffers they hand to their callers (protected data, descriptions).
#pragma once

#include "platform/wintypes.h"

using HLOCAL = HANDLE;

enum : UINT {
    LMEM_FIXED = 0x0000,
    LMEM_ZEROINIT = 0x0040,
    LPTR = LMEM_FIXED | LMEM_ZEROINIT,
};

// LocalAlloc: a fixed block of `bytes` (zero-filled with LMEM_ZEROINIT); the
// handle is the block's address. Null with ERROR_NOT_ENOUGH_MEMORY on failure;
// other flags fail with ERROR_INVALID_PARAMETER.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// LocalFree: frees a block; null answers null. Returns null on success.
HLOCAL LocalFree(HLOCAL block);
