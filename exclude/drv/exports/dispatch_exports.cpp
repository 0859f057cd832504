// The exports through which an outside program asks a printer's capabilities and
// reads and changes its statuses: each turns the handle back into its settings
// context, checks that the id is enabled at the version in force, and dispatches.
// Memory running out in a dispatch answers the export's failure value.

#include "exclude/drv/exports/dispatch_exports.h"

#include "core/settings/out_of_memory.h"
#include "core/store/message_texts.h"
#include "core/store/paths.h"
#include "exclude/drv/caps/caps_user_list_handlers.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/exports/all_caps_record.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/support/api_switches.h"
#include "exclude/drv/support/handler_support.h"
#include "platform/wintypes.h"

namespace {
constexpr int kErrNotEnabled = 2;

// The context of a status call on an enabled id; null for an unknown handle, and null
// with last error 2 for an id that is not enabled.
SettingsContext* ContextForStatusCall(ApiHandle handle, unsigned id) {
    SettingsContext* ctx = handle != 0 ? FindApiHandleContext(handle) : nullptr;
    if (ctx == nullptr) return nullptr;
    if (!IsApiIdEnabled(1, id)) {
        SetApiLastError(ctx, kErrNotEnabled);
        return nullptr;
    }
    return ctx;
}
}  // namespace

// QVEXDrvGetCaps: the status support bitmap for id 0, the all-capabilities record's
// 32-bit address for 0x80000001 and its freeing for 0x80000002 (whatever the enable
// bitmap says), else the capability's answer (0 for an id that is not enabled); -1
// for an unknown handle.
QVEX_EXPORT int QVEXDrvGetCaps(ApiHandle handle, unsigned id, void* data) {
    if (handle == 0) return -1;
    SettingsContext* ctx = FindApiHandleContext(handle);
    if (ctx == nullptr) return -1;
    if (id == 0) return WriteStatusSupportBitmap(data);
    // The record lies below 2 GB, so its address is never negative as an answer.
    if (id == kAllCapsBuildId) {
        const PageControlScope pageControls(ctx);
        const StampEntryScope stamps(ctx);
        const FunctionSwitchScope switches;
        const SettingsDataFolderScope dataFolder(ctx);
        const MessageTextScope texts(ctx);
        return AnswerOutOfMemory(0, [&] { return static_cast<int>(BuildAllCapsRecord(handle)); });
    }
    if (id == kAllCapsFreeId) return FreeAllCapsRecord(data);
    if (!IsApiIdEnabled(0, id)) return 0;
    // A list of names loads each name's text from the resource library, and the
    // answers read the user INI, whose folder is asked of the registry each time.
    const SettingsDataFolderScope dataFolder(ctx);
    const MessageTextScope texts(ctx);
    return AnswerOutOfMemory(-1, [&] { return DispatchCapsQuery(ctx, id, data); });
}

// QVEXDrvGetStatus: the status read dispatch for an enabled id; -1 with last error 2
// for any other id, -1 for an unknown handle.
QVEX_EXPORT int QVEXDrvGetStatus(ApiHandle handle, unsigned id, void* record, unsigned recordVersion) {
    SettingsContext* ctx = ContextForStatusCall(handle, id);
    if (ctx == nullptr) return -1;
    return AnswerOutOfMemory(-1, [&] { return DispatchStatusGet(ctx, id, record, recordVersion); });
}

// QVEXDrvSetStatus: the status set dispatch for an enabled id; -1 with last error 2
// for any other id, -1 for an unknown handle.
QVEX_EXPORT int QVEXDrvSetStatus(ApiHandle handle, unsigned id, void* record, unsigned char* changed, int mode) {
    SettingsContext* ctx = ContextForStatusCall(handle, id);
    if (ctx == nullptr) return -1;
    return AnswerOutOfMemory(-1, [&] { return DispatchStatusSet(ctx, id, record, changed, mode); });
}
