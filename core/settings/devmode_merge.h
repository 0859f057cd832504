// Merging a caller's settings record into a context: the road every incoming record
// takes (an application's, the spooler's, one read back from a settings file).
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;
struct DEVMODEW;

// Merges `record` (or none) into the context's settings by the steps `mergeFlags`
// chooses; the flags stay in the working record. 1 when done or nothing was to do,
// 0 when memory ran out.
int ApplyCallerDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags);
