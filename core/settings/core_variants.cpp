// The table of replaceable core operations: the core's own row, the selection a
// library makes at its process attach or the table it links, and the merge entry
// the core's own callers go through so that they run the library's build too.

#include "core/settings/core_variants.h"

#include <atomic>

#include "core/settings/feature_modules.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/modules/cmm_profiles.h"
#include "core/settings/settings_context.h"
#include "core/store/bidi_switches.h"
#include "core/store/font_lists.h"
#include "core/store/preset_lists.h"

namespace {

std::atomic<const CoreVariants*> selected{nullptr};

}  // namespace

const CoreVariants kCoreOwnVariants = {
    &CopyDialogPages,
    &CreateDefaultSettingsBuffer,
    &ApplyStoredBidiSettings,
    &ApplyCallerDevmode,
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

const CoreVariants& CoreVariantsInUse() {
    const CoreVariants* variants = selected.load();
    if (variants != nullptr) return *variants;
    if (&kLinkedCoreVariants != nullptr) return kLinkedCoreVariants;
    return kCoreOwnVariants;
}

void SelectCoreVariants(const CoreVariants* variants) { selected.store(variants); }

int MergeCallerDevmode(SettingsContext* ctx, const DEVMODEW* record, DWORD mergeFlags) {
    return CoreVariantsInUse().mergeCallerDevmode(ctx, record, mergeFlags);
}

int WriteFontTableInUse(HANDLE printer, const FontSubstitutionRow* rows, DWORD count, DWORD flags) {
    return CoreVariantsInUse().writeFontTable(printer, rows, count, flags);
}
