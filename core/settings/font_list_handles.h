// Font-list handles: the settings qdmFontTable, qdmDeviceFont, qdmOptionFont and the
// installed option-font list are 32-bit words in the settings buffer, too narrow for
// an address in a 64-bit process. They hold handles from this table instead. Each
// handle names one heap block and the number of rows allocated in it. Handles are
// unique in the process and never reused, so a handle copied in from stored bytes, a
// settings record or a snapshot after its list was freed or replaced resolves to
// nothing rather than to another list. The table is safe to use from any thread.
#pragma once

#include "platform/wintypes.h"

// Handle value that names no list.
inline constexpr DWORD kNoFontList = 0;

// Allocates a zero-filled block of rowCount rows of rowBytes each and enters it in the
// table. Answers its new handle, or kNoFontList when rowCount or rowBytes is 0, the
// size does not fit in 32 bits, the handles are used up (ERROR_NOT_ENOUGH_MEMORY) or
// memory is short (GlobalAlloc's error).
DWORD AllocateFontList(DWORD rowCount, DWORD rowBytes);

// The block named by `handle`, with its allocated row count in *rowCount (which may be
// null); null and a row count of 0 for kNoFontList and for unknown or freed handles.
BYTE* ResolveFontList(DWORD handle, DWORD* rowCount);

// Puts `block` (from GlobalAlloc, holding rowCount rows) in place of the list named by
// `handle`: the old block is freed and its handle retired, and the block gets a new
// handle, which is answered. A handle of kNoFontList, or one already retired, just
// enters the block. The table owns the block once a handle is answered; when the
// answer is kNoFontList (block null, rowCount 0, handles used up) nothing changed and
// the block stays the caller's.
DWORD ReplaceFontList(DWORD handle, HGLOBAL block, DWORD rowCount);

// Frees the list named by `handle` and retires the handle. FALSE when the handle names
// no list (kNoFontList, unknown or already freed); nothing is freed twice.
BOOL FreeFontList(DWORD handle);

// Frees the table itself when it holds no list (the core's process detach), so that
// a library unloaded before the process ends leaves no memory behind; the next use
// makes a new one, and handles stay unique.
void ReleaseEmptyFontListTable();

// Test hook: number of lists in the table.
size_t QvexFontListCount();
