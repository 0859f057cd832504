// The exports of the driver interface's frame and of its quality data: each turns
// the caller's handle into its context and runs the body that takes the context.
// A handle the table does not know answers as handle 0 does.
#pragma once

#include "exclude/drv/frame/api_frame.h"
#include "platform/wintypes.h"

// The exports of the frame.
QVEX_EXPORT int QVEXDrvCheckAPIVer(const char* printerName);
QVEX_EXPORT ApiHandle QVEXDrvEnable(const char* printerName);
QVEX_EXPORT int QVEXDrvInit(ApiHandle handle, const void* record);
QVEX_EXPORT int QVEXDrvDisable(ApiHandle handle);
QVEX_EXPORT int QVEXDrvGetLastError(ApiHandle handle);

// The exports of the quality data.
QVEX_EXPORT int QVEXDrvSaveQualityData(ApiHandle handle);
QVEX_EXPORT int QVEXDrvRestoreQualityData(ApiHandle handle);
