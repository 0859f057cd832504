// Merging a caller's settings record.

#include "core/settings/devmode_merge.h"

#include "core/settings/settings_context.h"

// Until the merge steps are built only the flags are kept, which is what the value
// repair reads; the settings stay as they are.
int ApplyCallerDevmode(SettingsContext* ctx, const DEVMODEW* /*record*/, DWORD mergeFlags) {
    if (ctx == nullptr || ctx->working == nullptr || ctx->working == GetSettingsContextTemplate().working) return 1;
    ctx->working->mergeFlags = mergeFlags;
    return 1;
}
