// Ticking and unticking installed units: the unit's own setting, its effects on the
// other units in the written order, and the units it needs turned on.

#include "ui64/modules/option_list_module.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "tests/support/context_fixture.h"
#include "ui64/modules/option_list_rules.h"

namespace {

using Settings = std::vector<std::pair<WORD, ULONGLONG>>;

// Gives each test its own settings context in which the units ruled by a single setting start
// uninstalled, so a test names only the units it wants present. SetUp creates the context and
// TearDown releases it.
class InstalledUnits : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before a context is created on a half-made fixture.
        if (HasFatalFailure()) return;
        ctx_ = Create(0, kModeInterfaceLibrary);
        ASSERT_NE(ctx_, nullptr);
        RemoveAllUnits();
    }
    // Every unit with a one-setting rule uninstalled.
    void RemoveAllUnits() {
        // The table ends at the row whose key is 0. Rows with a second setting are passed over:
        // the memory row 13762, for one, stores 274 and 13762 in its two settings, not a plain on
        // or off.
        for (const OptionListRule* rule = GetOptionListRuleTable(0); rule->key != 0; ++rule)
            if (rule->secondSetting == 0) SetFieldValue(ctx_, static_cast<WORD>(rule->setting), 0);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped early, so the context may still be null here.
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        ContextTest::TearDown();
    }
    SettingsContext* ctx_ = nullptr;
};

TEST_F(InstalledUnits, TogglingAUnitSwitchesItsDependents) {
    struct {
        const char* what;
        // Written over the cleared state, so a one-setting unit not listed here counts as not
        // installed.
        Settings before;
        WORD key;
        // Only the settings a case is about; a change to any other unit goes unnoticed.
        Settings after;
        int flags;
    } cases[] = {
        {"LCT1 on takes LCT2 off and rebuilds the trays",
         {{kId_qdmSourceOptionTypeLCT2, 1}},
         274,
         {{kId_qdmSourceOptionTypeLCT1, 1}, {kId_qdmSourceOptionTypeLCT2, 0}},
         kOptionTraysChanged | kOptionRepaintNeeded},
        {"LCT1 off takes tray 31 off",
         {{kId_qdmSourceOptionTypeLCT1, 1}, {kId_qdmSourceOptionType31, 1}},
         274,
         {{kId_qdmSourceOptionTypeLCT1, 0}, {kId_qdmSourceOptionType31, 0}},
         kOptionTraysChanged | kOptionRepaintNeeded},
        {"tray 31 needs LCT1 or LCT2: the first is turned on",
         {},
         837,
         {{kId_qdmSourceOptionType31, 1}, {kId_qdmSourceOptionTypeLCT1, 1}, {kId_qdmSourceOptionTypeLCT2, 0}},
         kOptionTraysChanged | kOptionRepaintNeeded},
        {"tray 31 with LCT2 already there needs nothing more",
         {{kId_qdmSourceOptionTypeLCT2, 1}},
         837,
         {{kId_qdmSourceOptionTypeLCT1, 0}, {kId_qdmSourceOptionTypeLCT2, 1}},
         kOptionTraysChanged | kOptionRepaintNeeded},
        {"FinBF without a FIN3 finisher brings the one without punch",
         {{kId_qdmOutputOption2TypeFIN1NA, 1}},
         842,
         {{kId_qdmOutputOptionTypeFinBF, 1}, {kId_qdmOutputOption2TypeFIN3NoPunch, 1},
          {kId_qdmOutputOption2TypeFIN1NA, 0}},
         kOptionRepaintNeeded},
        {"FIN3 without punch stays while no stacker is installed",
         {{kId_qdmOutputOption2TypeFIN3NoPunch, 1}},
         13559,
         {{kId_qdmOutputOption2TypeFIN3NoPunch, 1}},
         kOptionRepaintNeeded},
        {"FIN3 without punch goes with a stacker installed",
         {{kId_qdmOutputOption2TypeFIN3NoPunch, 1}, {kId_qdmOutputOption3TypeStacker, 1}},
         13559,
         {{kId_qdmOutputOption2TypeFIN3NoPunch, 0}, {kId_qdmOutputOption3TypeStacker, 1}},
         kOptionRepaintNeeded},
        {"a FIN3 variant replaces the FIN1 one and the stacker goes only beside a front unit",
         {{kId_qdmOutputOption2TypeFIN1EU, 1}, {kId_qdmOutputOption3TypeStacker, 1},
          {kId_qdmOutputOption3TypeFront, 1}},
         13561,
         {{kId_qdmOutputOption2TypeFIN3EU, 1}, {kId_qdmOutputOption2TypeFIN1EU, 0},
          {kId_qdmOutputOption3TypeStacker, 0}},
         kOptionRepaintNeeded},
        {"the second stacker brings the first",
         {{kId_qdmOutputOption2TypeFIN3NA, 1}},
         14070,
         {{kId_qdmOutputOption3TypeStacker2, 1}, {kId_qdmOutputOption3TypeStacker, 1},
          {kId_qdmOutputOption2TypeFIN3NA, 0}},
         kOptionRepaintNeeded},
    };
    for (const auto& c : cases) {
        // Without this, units leak between cases: the third leaves tray 31 on, and the fourth,
        // toggling 837 again, would turn it off instead of on.
        RemoveAllUnits();
        // The units are set one by one instead of being ticked, because ticking has effects of its
        // own, as LCT1 takes LCT2 off.
        for (const auto& [id, value] : c.before) SetFieldValue(ctx_, id, value);
        // One call serves both directions, and the unit's current setting decides: 274 turns LCT1
        // on in the first case and off in the second, where it starts at 1. The flags are compared
        // as a whole, so a finisher that also reported changed trays would fail.
        EXPECT_EQ(ToggleOptionUnit(ctx_, c.key), c.flags) << c.what;
        for (const auto& [id, value] : c.after) EXPECT_EQ(GetFieldValue(ctx_, id), value) << c.what << ": " << id;
    }
}

TEST_F(InstalledUnits, AUnitWithoutARuleIsNotToggled) {
    // The result for an unknown key is -1, not 0. As a bit mask -1 has every flag set, so callers
    // must compare for it before testing single flags.
    EXPECT_EQ(ToggleOptionUnit(ctx_, 285), -1);
    // A null list means the unit needs nothing else, which counts as no change.
    EXPECT_EQ(ApplyRequiredOptions(ctx_, nullptr), 0);
}

}  // namespace
