// The installed-options dialog of a shipped Lineo 630: its unit list holds the units
// the model description names for the printer, and its tray list the trays.

#include <gtest/gtest.h>

#include <vector>

#include "core/model/model_image_cache.h"
#include "core/settings/companion_tables.h"
#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/dialog_id_names.h"
#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/commctrl.h"
#include "platform/dialogs.h"
#include "tests/support/machine_fixture.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"
#include "ui64/intake/interface_variants.h"

namespace {

class InstalledUnitsList : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        CoreProcessAttach();
        FreeModelImageCache();
        printer_ = InstallPrinter(LineoModel::Lineo630, Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
        LONG count = 0;
        const FeatureModule* rows = GetInterfaceModuleTable(&count);
        QvexUseFeatureModuleTable(rows, count);
        ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        ASSERT_NE(ctx_, nullptr);
    }
    void TearDown() override {
        for (auto w = windows_.rbegin(); w != windows_.rend(); ++w)
            if (IsWindow(*w)) DestroyWindow(*w);
        if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
        QvexUseFeatureModuleTable(nullptr, 0);
        FlushContextCache(1);
        FreeModelImageCache();
        CoreProcessDetach();
        MachineTest::TearDown();
    }
    HWND OpenOptionsPage() {
        HWND host = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
        if (host != nullptr) windows_.push_back(host);
        ctx_->currentDialogId = 1011;
        HWND page = CreateDialogParamW(LoadResourceLibrary(ctx_), MAKEINTRESOURCEW(1011), host, &GenericDialogProc,
                                       reinterpret_cast<LPARAM>(ctx_));
        if (page != nullptr) {
            windows_.push_back(page);
            ShowWindow(page, SW_SHOW);
        }
        MSG message;
        for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&message);
        return page;
    }

    HANDLE printer_ = nullptr;
    SettingsContext* ctx_ = nullptr;
    std::vector<HWND> windows_;
};

TEST_F(InstalledUnitsList, TheLineo630ListsItsUnitsAndTrays) {
    HWND page = OpenOptionsPage();
    ASSERT_NE(page, nullptr);
    HWND units = GetDlgItem(page, kIdc_OPTION_CHOICE_OPTION);
    ASSERT_NE(units, nullptr);
    std::vector<DWORD> listed;
    const LRESULT count = SendMessageW(units, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        listed.push_back(static_cast<DWORD>(SendMessageW(units, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    // The large-capacity trays, the large finisher's four kinds, the booklet
    // finisher's four, the booklet maker, the multi-folding and the cutting unit, and
    // the folding unit's three kinds and the perfect binder.
    EXPECT_EQ(listed, (std::vector<DWORD>{274, 13743, 14065, 14066, 14067, 14064, 13560, 13561, 13562, 13559, 842,
                                          14068, 14062, 3810, 3811, 3812, 13831}));

    // Trays 1 to 3; the large-capacity tray only once one is installed.
    HWND trays = GetDlgItem(page, kIdc_OPTION_CHOICE_SOURCE);
    ASSERT_NE(trays, nullptr);
    EXPECT_EQ(SendMessageW(trays, LVM_GETITEMCOUNT, 0, 0), 3);
}

// The folding unit comes in three kinds, of which a printer takes one: none is
// installed at first, ticking a kind unticks the others, and unticking the kind in
// use ends the unit's folding.
TEST_F(InstalledUnitsList, TheFoldingUnitIsOneKindAtATime) {
    HWND page = OpenOptionsPage();
    ASSERT_NE(page, nullptr);
    HWND units = GetDlgItem(page, kIdc_OPTION_CHOICE_OPTION);
    ASSERT_NE(units, nullptr);
    const WORD kinds[] = {kId_qdmOutputOption3TypeFoldingPunch, kId_qdmOutputOption3TypeFoldingFan,
                          kId_qdmOutputOption3TypeFoldingFolder};
    auto installed = [&] {
        std::vector<ULONGLONG> values;
        for (WORD kind : kinds) values.push_back(GetFieldValue(ctx_, kind));
        return values;
    };
    auto tick = [&](DWORD option) {
        const LRESULT count = SendMessageW(units, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            if (static_cast<DWORD>(SendMessageW(units, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == option) {
                SendMessageW(units, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessageW(units, WM_LBUTTONUP, 0, 0);
                return true;
            }
        return false;
    };
    EXPECT_EQ(installed(), (std::vector<ULONGLONG>{0, 0, 0})) << "a new printer has no folding unit";
    ASSERT_TRUE(tick(3810));
    EXPECT_EQ(installed(), (std::vector<ULONGLONG>{1, 0, 0}));
    SetFieldValue(ctx_, kId_qdmFunc2SelectFolding, 1);
    SetFieldValue(ctx_, kId_qdmFunc2SelectFoldingPunch, 1);
    ASSERT_TRUE(tick(3811));
    EXPECT_EQ(installed(), (std::vector<ULONGLONG>{0, 1, 0}));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFunc2SelectFoldingPunch), 0u) << "the fan folder does not punch";
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFunc2SelectFolding), 1u);
    ASSERT_TRUE(tick(3811));
    EXPECT_EQ(installed(), (std::vector<ULONGLONG>{0, 0, 0}));
    EXPECT_EQ(GetFieldValue(ctx_, kId_qdmFunc2SelectFolding), 0u) << "folding without a folding unit";
}

}  // namespace
