// Global heap of the stand-in: GlobalAlloc and GlobalFree with the Windows
// conventions the driver uses (fixed blocks, optional zero fill), and a test hook
// that makes one chosen allocation fail so that allocation-failure paths can be run.
#pragma once

#include "platform/wintypes.h"

enum : UINT {
    GMEM_FIXED = 0x0000,
    GMEM_ZEROINIT = 0x0040,
    GPTR = GMEM_FIXED | GMEM_ZEROINIT,
};

// GlobalAlloc: a fixed block of `bytes` (zero-filled with GMEM_ZEROINIT); the
// handle is the block's address. Null with ERROR_NOT_ENOUGH_MEMORY on failure.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// GlobalFree: frees a block; null answers null. Returns null on success.
HGLOBAL GlobalFree(HGLOBAL block);
// GlobalSize: the size asked for when the block was allocated.
SIZE_T GlobalSize(HGLOBAL block);
// GlobalLock: the address of a block (a fixed block's handle is its address).
LPVOID GlobalLock(HGLOBAL block);
// GlobalUnlock: FALSE with ERROR_SUCCESS, as for any fixed block.
BOOL GlobalUnlock(HGLOBAL block);

// Test hook: the `n`-th GlobalAlloc from now (1 = the next one) fails; 0 disarms.
void QvexFailNthAllocation(unsigned n);
// Test hook: how many allocations are still to come before the armed one fails;
// 0 when none is armed (or it has fired).
unsigned QvexPendingAllocationFailure();
// Test hook: number of blocks allocated and not yet freed.
size_t QvexLiveAllocations();
