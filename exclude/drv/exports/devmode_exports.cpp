// The exports through which an outside program reads a printer's settings record:
// each turns the handle back into its settings context and runs the export's body.
// Handle 0 and a handle the table does not know answer -1, as does memory running out.

#include "exclude/drv/exports/devmode_exports.h"

#include "core/settings/out_of_memory.h"
#include "exclude/drv/exports/devmode_export.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"

QVEX_EXPORT int QVEXDrvGetDevmode(ApiHandle handle, int flags, void* out) {
    if (handle == 0) return -1;
    return AnswerOutOfMemory(-1, [&] { return GetApiDevmode(FindApiHandleContext(handle), flags, out); });
}

QVEX_EXPORT int QVEXDrvGetDevmodeEx(ApiHandle handle, int flags, void* out, const void* callerRecord) {
    if (handle == 0) return -1;
    return AnswerOutOfMemory(-1,
                             [&] { return GetApiDevmodeEx(FindApiHandleContext(handle), flags, out, callerRecord); });
}
