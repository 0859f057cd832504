// Global heap of the stand-in: GlobalAlloc and GlobalFree with the Windows
// conventions the driver uses (fixed blocks, optional zero fill), and a test hook
// that makes one chosen allocation fail so that allocation-failure paths can be run.
#pragma once

#include "platform/wintypes.h"

enum : UINT {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
    GPTR = GMEM_FIXED | GMEM_ZEROINIT,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
};

// GlobalAlloc: a block of `bytes` (zero-filled with GMEM_ZEROINIT). A fixed block's
// handle is its address; a GMEM_MOVEABLE block's handle is not, and only
// GlobalLock gives its address. Null with ERROR_NOT_ENOUGH_MEMORY on failure.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// GlobalFree: frees a block, locked or not; null answers null. Returns null on
// success, the handle with ERROR_INVALID_HANDLE for a movable handle not known.
HGLOBAL GlobalFree(HGLOBAL block);
// GlobalSize: the size asked for when the block was allocated; 0 with
// ERROR_INVALID_HANDLE for a movable handle not known.
SIZE_T GlobalSize(HGLOBAL block);
// GlobalLock: the address of a block (a fixed block's handle is its address); a
// movable block counts the lock. Null for an empty movable block.
LPVOID GlobalLock(HGLOBAL block);
// GlobalUnlock: a fixed block answers FALSE with ERROR_SUCCESS; a movable one
// TRUE while still locked, FALSE with ERROR_SUCCESS at its last unlock and FALSE
// with ERROR_NOT_LOCKED when it was not locked.
BOOL GlobalUnlock(HGLOBAL block);

// Test hook: the `n`-th allocation from now (1 = the next one) fails; 0 disarms.
// GlobalAlloc counts; while QvexCountOperatorNew is on, so does operator new in a
// program that replaces it with one asking QvexTakeNewFailure (the test programs
// do), so the driver's bad_alloc branches run under the same countdown.
void QvexFailNthAllocation(unsigned n);
// Test hook: whether operator new counts against the armed failure (off at start).
void QvexCountOperatorNew(bool on);
bool QvexCountsOperatorNew();
// For a replacement operator new: counts one allocation against the armed failure
// while operator new counts; true when this one is to fail.
bool QvexTakeNewFailure();
// Test hook: how many allocations are still to come before the armed one fails;
// 0 when none is armed (or it has fired).
unsigned QvexPendingAllocationFailure();
// Test hook: number of blocks allocated and not yet freed.
size_t QvexLiveAllocations();

// For the heap: movable blocks are fixed blocks behind a handle table
// (global_memory.cpp). The handle of a new movable block around `fixed`.
HGLOBAL QvexMovableHandleFor(LPVOID fixed, SIZE_T bytes);
// True when `handle` is a movable handle, known or stale; the fixed block behind
// a known one goes into *fixed (null for a stale one).
bool QvexIsMovableHandle(HGLOBAL handle, LPVOID* fixed);
// Lock counting of a known movable handle.
LPVOID QvexLockMovable(HGLOBAL handle);
BOOL QvexUnlockMovable(HGLOBAL handle);
// Forgets a movable handle and answers the fixed block behind it (null when unknown).
LPVOID QvexForgetMovable(HGLOBAL handle);
