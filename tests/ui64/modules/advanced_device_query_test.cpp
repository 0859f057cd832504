// The advanced module's answer to a device-configuration request: the dialog side
// queries the printer with its progress window over the requesting window.

#include <gtest/gtest.h>

#include "core/settings/context_events.h"
#include "core/settings/feature_modules.h"
#include "core/settings/settings_context.h"
#include "platform/winuser.h"
#include "tests/support/bidi_fixture.h"
#include "ui64/intake/interface_variants.h"

namespace {

class AdvancedDeviceQuery : public BidiTest {
protected:
    void SetUp() override {
        BidiTest::SetUp();
        // A fatal failure in the base SetUp merely returns from it, so this check keeps the rest
        // from running on a half-built fixture.
        if (HasFatalFailure()) return;
        LONG count = 0;
        const FeatureModule* rows = GetInterfaceModuleTable(&count);
        QvexUseFeatureModuleTable(rows, count);
        ui_ = Make(0, kModeInterfaceLibrary);
        ASSERT_NE(ui_, nullptr);
    }
    SettingsContext* ui_ = nullptr;
};

TEST_F(AdvancedDeviceQuery, RequestIsAnsweredWithTheProgressWindowShownThenGone) {
    const std::u16string caption = kPrinterSection;
    bool shown = false;
    BidiStandin().onDataRequest = [&] { shown = FindWindowW(nullptr, caption.c_str()) != nullptr; };

    DeviceConfigWantedEvent wanted{nullptr, 0};
    DispatchContextEvent(ui_, kEventDeviceConfigWanted, &wanted);
    EXPECT_EQ(wanted.answer, 1u);
    EXPECT_TRUE(shown);
    EXPECT_EQ(FindWindowW(nullptr, caption.c_str()), nullptr);
}

}  // namespace
