// The capability and status dispatch of the driver interface: finds the row of an
// id, makes the checks that come before its handler, keeps the last-error protocol
// around the handler and, for a status set, rolls every setting back on failure. The
// helpers the handlers share with it are support/handler_support.h's.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

struct SettingsContext;

// The status support bitmap: its size; with `data` the bits of every status id
// enabled at the version in force are written (the rest cleared).
int WriteStatusSupportBitmap(void* data);

// The capability dispatch: 0 for no row, an unsupported row or a refused check; the
// handler's answer otherwise (-1 with last error 100 when the printer cannot be opened).
int DispatchCapsQuery(SettingsContext* ctx, DWORD id, void* data);

// The status read dispatch: the get handler's answer, or -1 with the last error set.
int DispatchStatusGet(SettingsContext* ctx, DWORD id, void* record, DWORD recordVersion);
// The status set dispatch: -1 on failure (every setting as before, the changed bitmap
// cleared), else 0 or the row version for a record newer than the status knows.
int DispatchStatusSet(SettingsContext* ctx, DWORD id, void* record, BYTE* changed, int mode);
