// Memory at a chosen address: VirtualAlloc and VirtualFree for blocks that callers
// must place themselves, such as records whose address is handed out in 32 bits
// and must therefore lie low in the address space.
#pragma once

#include "platform/wintypes.h"

enum : DWORD {
    MEM_COMMIT = 0x00001000,
    MEM_RESERVE = 0x00002000,
    MEM_RELEASE = 0x00008000,
    PAGE_READWRITE = 0x04,
};

// VirtualAlloc: reserves and commits (MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) a
// zero-filled block covering `bytes` from `address`, starting at `address` rounded
// down to 64 KB; answers that start. Null with ERROR_INVALID_ADDRESS when any of
// the range is in use, ERROR_INVALID_PARAMETER for a null address, no size, or
// another allocation type or protection (the stand-in places blocks only where the
// caller asks).
LPVOID VirtualAlloc(LPVOID address, SIZE_T bytes, DWORD allocationType, DWORD protect);
// VirtualFree: MEM_RELEASE with size 0 frees the whole block VirtualAlloc answered
// at `address`, leaving its range free again. FALSE with ERROR_INVALID_ADDRESS for
// an address that does not start such a block, ERROR_INVALID_PARAMETER otherwise.
BOOL VirtualFree(LPVOID address, SIZE_T bytes, DWORD freeType);
