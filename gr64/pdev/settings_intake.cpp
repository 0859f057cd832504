// How the graphics library holds one print job's settings: the job's context is built
// and merged by the core's code with the few differences of the graphics library's
// build (a shared dialog table, no work-setting refresh after an adopted record, a
// device configuration read but never moved, a merge with fixed private offsets and
// no companion-program probe), selected once for the whole library.

#include "gr64/pdev/settings_intake.h"

#include "core/model/model_image_access.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/feature_modules.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/store/bidi_switches.h"
#include "core/store/device_config.h"
#include "core/store/font_lists.h"
#include "core/store/preset_lists.h"

namespace {

constexpr MergeVariant kGraphicsMerge = {TRUE, TRUE, TRUE, nullptr, nullptr, nullptr};

}  // namespace

const CoreVariants kGraphicsCoreVariants = {
    &KeepDialogPagesByReference,
    &BuildInitialSettingsRecord,
    &LoadStoredAndBidiSettings,
    &AdoptJobDevmode,
    &SetEnvironmentBytes,
    &FillModelDefaults,
    &GetFeatureModuleTable,
    &SelectCmmProfile,
    &IsCmmProfileFileAcceptable,
    FALSE,
    &WriteFontTableRows,
    &SaveQualityListByKey,
    nullptr,
};

int AdoptJobDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD flags) {
    return ApplyCallerDevmodeVariant(ctx, record, flags, kGraphicsMerge);
}

BYTE* BuildInitialSettingsRecord(SettingsContext* ctx, int level) {
    return CreateSettingsBufferVariant(ctx, level, FALSE);
}

int LoadStoredAndBidiSettings(SettingsContext* ctx) {
    return ApplyStoredBidiSettingsVariant(ctx, FALSE);
}

BOOL KeepDialogPagesByReference(SettingsContext* /*ctx*/) {
    // The context was made from the template and still names its table.
    return TRUE;
}

void UpdateBidiConfigFlag(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return;
    const bool fromPrinterData = GetServerClientMode(ctx) == 1 || !HasBidiFlagEntry(ctx);
    const bool configured =
        fromPrinterData ? IsBidiFlagSetInPrinterData(ctx->printer, ctx) != 0 : IsBidiConfigured(ctx) != 0;
    SetBiDirect(ctx, configured ? 1 : 0);
}

