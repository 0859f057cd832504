// The exports of the driver interface's frame and of its quality data: each turns
// the caller's handle into its context and runs the body that takes the context.
// A handle the table does not know answers as handle 0 does. Memory running out in
// a body answers the export's failure value (AnswerOutOfMemory).

#include "exclude/drv/exports/api_exports.h"

#include "core/settings/byte_order.h"
#include "core/settings/out_of_memory.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/exports/api_enable.h"
#include "exclude/drv/exports/quality_data.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"

namespace {

// The record of QVEXDrvInit: its second 32-bit word is the requested version, its
// first is not read. Read byte-wise: the caller's record may lie anywhere.
constexpr size_t kInitRequestedVersionOffset = 4;

}  // namespace

QVEX_EXPORT int QVEXDrvCheckAPIVer(const char* printerName) {
    return AnswerOutOfMemory(0, [&] { return CheckApiVersion(printerName); });
}

QVEX_EXPORT ApiHandle QVEXDrvEnable(const char* printerName) {
    return AnswerOutOfMemory<ApiHandle>(0, [&] { return EnableApiHandle(printerName); });
}

QVEX_EXPORT int QVEXDrvInit(ApiHandle handle, const void* record) {
    SettingsContext* ctx = FindApiHandleContext(handle);
    // A call without its record changes nothing.
    if (ctx == nullptr || record == nullptr) return 0;
    return AnswerOutOfMemory(
        0, [&] { return InitApiVersion(ctx, static_cast<LONG>(ReadLe32(record, kInitRequestedVersionOffset))); });
}

QVEX_EXPORT int QVEXDrvDisable(ApiHandle handle) {
    // Always 1, memory running out in the release included (last error 8 then).
    return AnswerOutOfMemory(1, [&] {
        SettingsContext* ctx = FindApiHandleContext(handle);
        if (ctx == nullptr) return 1;
        ForgetApiHandle(handle);
        DisableApiHandle(ctx);
        return 1;
    });
}

QVEX_EXPORT int QVEXDrvGetLastError(ApiHandle handle) { return GetApiLastError(FindApiHandleContext(handle)); }

QVEX_EXPORT int QVEXDrvSaveQualityData(ApiHandle handle) {
    return AnswerOutOfMemory(0, [&] { return SaveQualityData(FindApiHandleContext(handle)); });
}

QVEX_EXPORT int QVEXDrvRestoreQualityData(ApiHandle handle) {
    return AnswerOutOfMemory(0, [&] { return RestoreQualityData(FindApiHandleContext(handle)); });
}
