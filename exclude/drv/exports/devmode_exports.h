// The exports through which an outside program reads a printer's settings record:
// each turns the handle back into its settings context and runs the export's body.
// Handle 0 and a handle the table does not know answer -1.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

QVEX_EXPORT int QVEXDrvGetDevmode(ApiHandle handle, int flags, void* out);
QVEX_EXPORT int QVEXDrvGetDevmodeEx(ApiHandle handle, int flags, void* out, const void* callerRecord);
