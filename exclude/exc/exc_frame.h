// The frame of the command-base interface: the handle an outside program holds on a
// printer's settings and the calls that need no handle (the user INI path, the
// default settings record in the ANSI layout). Handles are found through
// exc_handles.h; every returned text is built in text_buffer.h's growable buffer.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct SettingsContext;

// Items 1-745 are setting ids; 746 (punch-hole kind) and 747 (booklet kind) live only
// in the handle.
constexpr LONG kCommandItemCount = 747;
constexpr DWORD kPunchHoleItem = 746;
constexpr DWORD kBookletItem = 747;
constexpr DWORD kLastSettingItem = 745;

// A command-base handle. The two item arrays are indexed by item id (748 entries,
// entry 0 unused), so that the core's value formatters read the same entries.
struct ExcHandle {
    SettingsContext* ctx;  // replaced at every reset
    HANDLE printer;        // open for the handle's life
    LONG itemCount;        // kCommandItemCount
    BYTE* itemSet;         // 1 when the item holds a value in the handle
    DWORD* itemValues;
    LONG baseLength;       // bytes of the base text with its NUL; 0 without a base
    char* baseText;
    LONG changeLength;     // bytes of the waiting change list with its NUL; 0 when none
    char* changeList;
};
static_assert(offsetof(ExcHandle, printer) == 8 && offsetof(ExcHandle, itemCount) == 16 &&
              offsetof(ExcHandle, itemSet) == 24 && offsetof(ExcHandle, itemValues) == 32 &&
              offsetof(ExcHandle, baseLength) == 40 && offsetof(ExcHandle, baseText) == 48 &&
              offsetof(ExcHandle, changeLength) == 56 && offsetof(ExcHandle, changeList) == 64);

// A text grown in steps of 4096 bytes; `length` never counts the final NUL.
struct TextBuffer {
    LONG capacity;
    LONG length;
    char* data;
};
static_assert(sizeof(TextBuffer) == 16 && offsetof(TextBuffer, data) == 8);

constexpr LONG kTextBufferStep = 4096;

// The handle an outside program holds: a number from the handle table, never an
// address, so a freed or invented handle finds nothing.
using ExcHandleValue = void*;

// Builds the handle's context anew from the printer's stored settings (the device
// queried only when `allowQuery` is 1) with the user code of the job-control
// library; 0 or -1.
int OpenHandleContext(ExcHandle* handle, int allowQuery);
// Forgets every item, the change list and the base; with `reopen` 1 also builds a new
// context (no device query) and answers OpenHandleContext's result, else 0.
int ResetExcHandle(ExcHandle* handle, int reopen);
// Drops the waiting change list.
void FreeChangeList(ExcHandle* handle);

// Writes `needed` (when given) and answers the result convention of the interface:
// 1 when `capacity` is below `size` (or there is no buffer while something is to be
// copied), else copies `size` bytes of `text` and answers 0.
int CopyResultText(const char* text, LONG size, int capacity, char* buffer, int* needed);

QVEX_EXPORT int ExcGetIniFileName(const char* printerName, int capacity, char* buffer, int* needed);
QVEX_EXPORT int ExcGetDriverDevmode(const char* printerName, int mode, int capacity, void* buffer, int* needed);
QVEX_EXPORT ExcHandleValue ExcGetExclusive(const char* printerName);
QVEX_EXPORT void ExcFreeExclusive(ExcHandleValue handle);
