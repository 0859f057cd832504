// Synchronisation of the stand-in: critical sections inside a process, and named
// mutexes that are shared across processes through lock files under the machine
// root, with Windows ownership rules (nesting by the owner, abandonment).
#pragma once

#include "platform/handles.h"
#include "platform/wintypes.h"

// Critical section, with the size Windows gives it on 64-bit. The record holds
// the stand-in's own lock; callers only pass it to the functions below.
struct CRITICAL_SECTION {
    void* lock;         // the recursive mutex behind the section
    LONG lockCount;     // nesting depth of the owner
    LONG reserved;
    HANDLE owningThread;
    HANDLE reserved2;
    ULONG_PTR spinCount;
};
static_assert(sizeof(CRITICAL_SECTION) == 40);
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* section, DWORD spinCount);
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

enum : DWORD {
    SYNCHRONIZE = 0x00100000,
    MUTEX_MODIFY_STATE = 0x0001,
    MUTEX_ALL_ACCESS = 0x001F0001,
};

// A kernel object that WaitForSingleObject can wait on. Areas with other waitable
// objects derive from it.
struct WaitableObject : KernelObject {
    // Waits up to `milliseconds` for the object; answers a WAIT_ value.
    virtual DWORD Wait(DWORD milliseconds) = 0;
};

// CreateMutexW: a mutex, named or not. A name already in use answers a handle of
// the same mutex with last error ERROR_ALREADY_EXISTS (and no initial ownership).
// "Global\" and "Local\" are kept as part of the name.
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCWSTR name);
// OpenMutexW: a handle of an existing named mutex; null with ERROR_FILE_NOT_FOUND.
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
// ReleaseMutex: undoes one acquisition; FALSE with ERROR_NOT_OWNER when the
// calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);
// WaitForSingleObject: waits on any waitable object. On a mutex: WAIT_OBJECT_0
// when acquired (the owner nests), WAIT_ABANDONED when acquired from an owner that ended without releasing it,
// WAIT_TIMEOUT after `milliseconds` (INFINITE waits for ever), WAIT_FAILED with
// ERROR_INVALID_HANDLE for a handle that cannot be waited on.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
