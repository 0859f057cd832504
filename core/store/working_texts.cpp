// Per-context texts of the store, kept in the context's working record. A caller
// holds an answered text only until its next call of the same kind.

#include "core/store/working_texts.h"

#include "core/settings/settings_context.h"

namespace {

// A call without a context of its own (no context, or the template's shared
// record, which is never written) works in a buffer of the calling thread.
WorkingRecord* OwnWorking(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working)
        return nullptr;
    return ctx->working;
}

thread_local WCHAR spareDriverDirectory[MAX_PATH];
thread_local WCHAR spareDriverIniPath[kDriverIniPathLength];
thread_local WCHAR spareModelDatabaseName[kModelDatabaseNameLength];

}  // namespace

WCHAR* DriverDirectoryBuffer(SettingsContext* ctx) {
    WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr ? w->driverDirectory : spareDriverDirectory;
}

WCHAR* DriverIniPathBuffer(SettingsContext* ctx) {
    WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr ? w->driverIniPath : spareDriverIniPath;
}

WCHAR* ModelDatabaseNameBuffer(SettingsContext* ctx) {
    WorkingRecord* w = OwnWorking(ctx);
    return w != nullptr ? w->modelDatabaseName : spareModelDatabaseName;
}
