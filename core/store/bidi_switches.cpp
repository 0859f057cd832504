// Bidirectional-channel switches of settings contexts.

#include "core/store/bidi_switches.h"

#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"

// Until device configurations are kept, reloads the stored settings and finds no
// pending configuration.
int ApplyStoredBidiSettings(SettingsContext* ctx) {
    if (ctx == nullptr) return 1;
    LoadStoredSettings(ctx->printer, -1, ctx);
    return 1;
}
