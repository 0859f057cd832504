// The component library's basics (ole32): per-thread initialisation and the task
// allocator whose blocks shell calls hand out and callers free with CoTaskMemFree.
#pragma once

#include "platform/wintypes.h"

using HRESULT = LONG;

enum : HRESULT {
    S_OK = 0,
    S_FALSE = 1,
    E_FAIL = static_cast<HRESULT>(0x80004005u),
    E_INVALIDARG = static_cast<HRESULT>(0x80070057u),
    E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu),
};

// A 128-bit identifier with the Windows layout.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);

// The HRESULT of a Windows error code, as HRESULT_FROM_WIN32.
constexpr HRESULT HresultFromWin32(DWORD error) {
    return error == 0 ? S_OK : static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

// CoInitialize: S_OK for the calling thread's first initialisation, S_FALSE for
// each nested one; every successful call needs one CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
// CoUninitialize: undoes one CoInitialize of the calling thread; more calls than
// initialisations are ignored.
void CoUninitialize();
// The calling thread's count of CoInitialize calls not yet undone (tests).
unsigned QvexComInitCount();

// CoTaskMemAlloc: a block of `bytes`, or null.
LPVOID CoTaskMemAlloc(SIZE_T bytes);
// CoTaskMemFree: frees a block of CoTaskMemAlloc; null is ignored.
void CoTaskMemFree(LPVOID block);
