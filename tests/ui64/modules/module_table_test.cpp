// The interface library's module table: each row is the core's row with the
// interface row's own handlers laid over it.

#include <gtest/gtest.h>

#include "core/settings/feature_modules.h"
#include "ui64/intake/interface_variants.h"
#include "ui64/modules/module_rows.h"
#include "ui64/modules/module_table.h"

TEST(InterfaceModuleTable, LaysEachInterfaceRowOverTheCoreRow) {
    LONG count = 0, coreCount = 0;
    const FeatureModule* rows = GetInterfaceModuleTable(&count);
    const FeatureModule* core = GetFeatureModuleTable(&coreCount);
    ASSERT_EQ(count, kFeatureModuleCount);
    ASSERT_EQ(coreCount, kFeatureModuleCount);
    const FeatureModule* const* own = GetUiModuleRows();
    for (LONG i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].command, own[i]->command != nullptr ? own[i]->command : core[i].command);
        EXPECT_EQ(rows[i].event, own[i]->event != nullptr ? own[i]->event : core[i].event);
        // The core's dialog hooks serve no dialog of this library.
        EXPECT_EQ(rows[i].dialog, own[i]->dialog);
        EXPECT_EQ(rows[i].privateSize, own[i]->privateSize != 0 ? own[i]->privateSize : core[i].privateSize);
        EXPECT_EQ(rows[i].privateData, nullptr);
    }
    // The stamp row draws the overlays of the value pictures.
    EXPECT_NE(rows[1].event, core[1].event);
}
