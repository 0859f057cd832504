// The state record of the driver interface for other programs, one per open handle.
// The interface creates and frees it and points the context's working record at it;
// the core only writes the last error and reads and writes the chapter value.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

struct ApiState {
    void* judgeSnapshot;  // the interface's status judge snapshot
    BYTE* qualityCopy;    // the interface's copy of the settings buffer
    LONG lastError;       // what QVEXDrvGetLastError answers
    DWORD chapterValue;   // the current chapter index
};
static_assert(offsetof(ApiState, lastError) == 16 && offsetof(ApiState, chapterValue) == 20);
