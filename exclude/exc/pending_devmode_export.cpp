// TEMPORARY: the defaults mode of the settings record export, still to come with the
// driver interface's export. Until then the record is the model's defaults.

#include <cstring>

#include "core/settings/intake/default_settings.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "exclude/exc/pending_devmode_export.h"

int ExportDefaultSettingsRecord(SettingsContext* ctx, BYTE* out) {
    if (ctx == nullptr || ctx->settings == nullptr || out == nullptr) return -1;
    BuildDefaultSettings(ctx);
    std::memcpy(out, ctx->settings, GetDevmodeTotalSize());
    return static_cast<int>(GetDevmodeTotalSize());
}
