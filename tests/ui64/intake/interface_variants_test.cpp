// The interface library's builds of core steps as a context of this library runs
// them: the environment bytes read the companion programs from the registry, the
// defaults reset locked settings too, and the module rows come without dialog hooks.

#include <gtest/gtest.h>

#include "core/settings/core_variants.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/field_helpers.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/setting_id_names.h"
#include "core/store/registry_data.h"
#include "platform/registry.h"
#include "tests/support/context_fixture.h"
#include "ui64/intake/environment_bytes.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/module_table.h"

namespace {

using InterfaceContext = WithOpenContext<ContextTest>;

void SetPreviewInstalled(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPreviewRegistryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, kPreviewInstalledValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(InterfaceContext, ContextsOfThisLibraryRunItsBuildsOfTheCoreSteps) {
    const CoreVariants& variants = CoreVariantsInUse();
    EXPECT_EQ(variants.setEnvironmentBytes, &InitEnvironmentFlags);
    EXPECT_EQ(variants.fillModelDefaults, &ApplyDefaultSettings);
    LONG count = 0;
    const FeatureModule* rows = variants.moduleTable(&count);
    LONG coreCount = 0;
    const FeatureModule* core = GetFeatureModuleTable(&coreCount);
    ASSERT_EQ(count, coreCount);
    // Each row is the library's own where it has handlers of its own, else the core's.
    const FeatureModule* const* own = GetUiModuleRows();
    for (LONG i = 0; i < count; ++i) {
        EXPECT_EQ(rows[i].dialog, own[i]->dialog) << i;
        EXPECT_EQ(rows[i].command, own[i]->command != nullptr ? own[i]->command : core[i].command) << i;
        EXPECT_EQ(rows[i].event, own[i]->event != nullptr ? own[i]->event : core[i].event) << i;
        EXPECT_EQ(rows[i].privateSize, own[i]->privateSize != 0 ? own[i]->privateSize : core[i].privateSize) << i;
    }
    // The stamp row draws the pictures' overlays itself and passes the rest on.
    EXPECT_NE(rows[1].event, core[1].event);
}

TEST_F(InterfaceContext, EnvironmentBytesReadThePreviewProgramFromTheRegistry) {
    SetFieldValue(ctx_, kId_qdmPLInstalled, 1);
    InitEnvironmentFlags(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPLInstalled), 0u);
    SetPreviewInstalled(1);
    InitEnvironmentFlags(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPLInstalled), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmCallSrc), 1u);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmBatchInst), 1u);
    // The core's own step clears the flag whatever the registry says.
    SetEnvironmentBytes(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmPLInstalled), 0u);
}

TEST_F(InterfaceContext, DefaultsResetALockedTrayWhichTheCoreKeeps) {
    const ULONGLONG tray = GetFieldValue(ctx_, kId_dmDefaultSource);
    SetFieldValue(ctx_, kId_qdmLock000InfoBitTray, 1);
    ASSERT_NE(IsTrayLocked(ctx_), 0);
    SetFieldValue(ctx_, kId_dmDefaultSource, tray + 3);
    FillModelDefaults(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), tray + 3);
    ApplyDefaultSettings(ctx_);
    EXPECT_EQ(GetFieldValue(ctx_, kId_dmDefaultSource), tray);
}

TEST_F(InterfaceContext, EnvironmentSettersWriteTheirBytes) {
    struct {
        void (*set)(SettingsContext*);
        void (*clear)(SettingsContext*);
        WORD id;
    } cases[] = {
        {&SetUserCodeGetFlag, &ClearUserCodeGetFlag, kId_qdmUserCodeGet},
        {&SetPageWeaverInstalledFlag, &ClearPageWeaverInstalledFlag, 740},
        {&SetPreviewInstalledFlag, &ClearPreviewInstalledFlag, kId_qdmPLInstalled},
        {&SetPropertyTypeDevice, &ClearPropertyType, kId_qdmPropertyType},
        {&SetUserCodeDllFlag, &ClearUserCodeDllFlag, kId_qdmUserCodeDLL},
    };
    for (const auto& c : cases) {
        c.set(ctx_);
        EXPECT_EQ(GetFieldValue(ctx_, c.id), 1u) << c.id;
        c.clear(ctx_);
        EXPECT_EQ(GetFieldValue(ctx_, c.id), 0u) << c.id;
    }
}

}  // namespace
