// The interface library's variants of the core's default-building steps and its
// module table. The library defines the core's linked table of variants here, so
// every context it builds runs these without any code choosing them at load.

#include "ui64/intake/interface_variants.h"

#include "core/model/node_queries.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/core_variants.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/intake/devmode_merge.h"
#include "core/settings/intake/public_fields.h"
#include "core/settings/model_tables.h"
#include "core/settings/platform_checks.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/bidi_switches.h"
#include "core/store/printer_sections.h"
#include "core/store/registry_data.h"
#include "ui64/messages/help_language.h"

namespace {

// The preset list's model options start here; the setting stores the preset index.
constexpr DWORD kFirstPresetOption = 119;
// Settings of fixed value list 2 keep their values when defaults are applied.
constexpr int kKeptSettingsList = 2;

}  // namespace

const CoreVariants kLinkedCoreVariants = {
    &CopyDialogPages,
    &CreateDefaultSettingsBuffer,
    &ApplyStoredBidiSettings,
    &ApplyCallerDevmode,
    &InitEnvironmentFlags,
    &ApplyDefaultSettings,
    &GetInterfaceModuleTable,
    &SelectInterfaceCmmProfile,
    &IsInterfaceCmmProfileFileAcceptable,
};

void InitEnvironmentFlags(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr) return;
    SetCallSrc(ctx, 1);
    SetOSKind(ctx, IsNt5OrLater() ? 2 : 1);
    SetTSEFlag(ctx, IsTerminalServicesPrinter(ctx->printer) ? 1 : 0);
    SetAdminFlag(ctx, HasAdminRights(ctx) ? 1 : 0);
    SetBatchInst(ctx, 1);
    SetPrintLog(ctx, 0);
    SetBiDirect(ctx, 0);
    SetNoPermission(ctx, 0);
    RefreshPrinterEnvironmentBytes(ctx);
    SetUserCodeFIX(ctx, GetFieldValue(ctx, kId_qdmLogCodeUse) != 0 ? 1 : 0);
    SetUserCodeGet(ctx, 0);
    SetPWInstalled(ctx, IsCompanionProgramInstalled(kCompanionPageWeaver, ctx) ? 1 : 0);
    SetPLInstalled(ctx, IsCompanionProgramInstalled(kCompanionPreview, ctx) ? 1 : 0);
    SetPropertyType(ctx, 0);
    SetUserCodeDLL(ctx, 0);
}

void ApplyDefaultSettings(SettingsContext* ctx) {
    if (ctx == nullptr || ctx->settings == nullptr || ctx->catalogue == nullptr) return;
    WritePrivateHeader(ctx->settings, ctx);
    for (int row = 0; row < ctx->catalogue->count; ++row) {
        FieldDescriptor* field = &ctx->catalogue->rows[row];
        const auto id = static_cast<WORD>(field->id);
        if (id == kId_qdmPresetNo) {
            SetFieldOptionValue(ctx, field, static_cast<DWORD>(GetItemDefault(id, ctx)) - kFirstPresetOption);
        } else if (!IsValueInFixedList(kKeptSettingsList, id)) {
            SetFieldFromModelValue(ctx, id, static_cast<DWORD>(GetItemDefault(id, ctx)));
        }
    }
    const WORD language = GetHelpLanguageIndex(ctx);
    SetFieldValue(ctx, kId_qdmLanguageID, language);
    SetFieldValue(ctx, kId_qdmDspLanguageID, language);
    WCHAR face[64] = {};
    GetDefaultFontFace(ctx, face, 64);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmHFFontName), face);
    SetFieldText(ctx, FindFieldDescriptor(ctx, kId_qdmCopyProtectFontName), face);
    SetAuthCharsetsFromSystem(ctx, 3);
    LoadDriverId(ctx);
    SetFieldToSystemCharset(ctx, kId_qdmCharSet);
}

const FeatureModule* GetInterfaceModuleTable(LONG* count) {
    // The core's rows with their dialog hooks left out: the dialogs they serve are
    // the interface library's own and come with it. Copied on first use; the
    // core's rows are constant-initialised.
    static const auto rows = [] {
        struct Rows {
            FeatureModule row[kFeatureModuleCount];
        } copy{};
        LONG coreCount = 0;
        const FeatureModule* core = GetFeatureModuleTable(&coreCount);
        for (LONG i = 0; i < kFeatureModuleCount && i < coreCount; ++i) {
            copy.row[i] = core[i];
            copy.row[i].dialog = nullptr;
        }
        return copy;
    }();
    if (count != nullptr) *count = kFeatureModuleCount;
    return rows.row;
}

void SelectInterfaceCmmProfile(SettingsContext* /*ctx*/, int /*index*/) {}

bool IsInterfaceCmmProfileFileAcceptable(const WCHAR* /*path*/) { return true; }
