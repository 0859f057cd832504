// The interface library's variants of the core's default-building steps, its module
// table, its merge, its font-table writer and its store of a quality-list entry. The
// library defines the core's linked table of variants here, so every context it
// builds runs these without any code choosing them at load.

#include "ui64/intake/interface_variants.h"

#include "core/model/node_queries.h"
#include "core/settings/core_variants.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/model_tables.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/bidi_switches.h"
#include "core/store/printer_sections.h"
#include "ui64/features/quality_lists.h"
#include "ui64/install/batch_install.h"
#include "ui64/intake/devmode_intake.h"
#include "ui64/intake/font_table_store.h"
#include "ui64/intake/write_back.h"
#include "ui64/messages/help_language.h"
#include "ui64/modules/cmm_profile_dialogs.h"
#include "ui64/modules/module_table.h"

namespace {

// Settings of fixed value list 2 keep their values when defaults are applied; the
// languages follow the driver's help file name.
constexpr int kKeptSettingsList = 2;
bool KeepsInterfaceValue(SettingsContext* /*ctx*/, WORD id) { return IsValueInFixedList(kKeptSettingsList, id) != 0; }
constexpr DefaultsVariant kInterfaceDefaults = {&KeepsInterfaceValue, &GetHelpLanguageIndex};

}  // namespace

const CoreVariants kLinkedCoreVariants = {
    &CopyDialogPages,
    &CreateDefaultSettingsBuffer,
    &ApplyStoredBidiSettings,
    &AdoptIncomingDevmode,
    &InitEnvironmentFlags,
    &ApplyDefaultSettings,
    &GetInterfaceModuleTable,
    &SelectInterfaceCmmProfile,
    &IsInterfaceCmmProfileFileAcceptable,
    TRUE,
    &WriteFontSubstitutionTable,
    &qvexui::SaveQualityListEntry,
    &ConsumeDrvInstSet,
};

void InitEnvironmentFlags(SettingsContext* ctx) { SetEnvironmentBytesVariant(ctx, TRUE); }

void ApplyDefaultSettings(SettingsContext* ctx) {
    FillModelDefaultsVariant(ctx, kInterfaceDefaults);
}

const FeatureModule* GetInterfaceModuleTable(LONG* count) {
    // The core's rows with their dialog hooks left out (the dialogs they serve are
    // the interface library's own), then each interface row's handlers and private
    // block laid over its core row. Copied on first use; both tables are
    // constant-initialised.
    static const auto rows = [] {
        struct Rows {
            FeatureModule row[kFeatureModuleCount];
        } copy{};
        LONG coreCount = 0;
        const FeatureModule* core = GetFeatureModuleTable(&coreCount);
        const FeatureModule* const* ui = GetUiModuleRows();
        for (LONG i = 0; i < kFeatureModuleCount && i < coreCount; ++i) {
            copy.row[i] = core[i];
            copy.row[i].dialog = nullptr;
            const FeatureModule& own = *ui[i];
            if (own.privateSize != 0) copy.row[i].privateSize = own.privateSize;
            if (own.command != nullptr) copy.row[i].command = own.command;
            if (own.dialog != nullptr) copy.row[i].dialog = own.dialog;
            if (own.event != nullptr) copy.row[i].event = own.event;
        }
        return copy;
    }();
    if (count != nullptr) *count = kFeatureModuleCount;
    return rows.row;
}
