// The command that restores the printer's defaults, on every shipped printer as it is
// installed: what a user changed goes back to the default settings record the print
// system keeps for the printer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/feature_modules.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "tests/support/sheet_fixture.h"

namespace {

constexpr WORD kRestoreDefaultsCommand = 323;
// Paper numbers as DEVMODE's dmPaperSize holds them.
constexpr short kLetter = 1;
constexpr short kA4 = 9;

// Runs each test once per printer model. The model is the test parameter, and the sheet is set up
// for it only after the base fixture has succeeded.
class RestoreDefaults : public SheetTest, public ::testing::WithParamInterface<LineoModel> {
protected:
    void SetUp() override {
        SheetTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpSheet(GetParam());
    }
};

// Takes the expected values from the record the spooler holds, not from constants, so the same
// test fits models with different defaults.
TEST_P(RestoreDefaults, TheCommandBringsBackThePrintersDefaultRecord) {
    DWORD needed = 0;
    // With no buffer this call only reports the size needed; its failure is expected and not
    // checked.
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed, 0);
    ASSERT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed));
    // The record lies inside the info buffer, so that buffer must stay alive and unresized while
    // stored is in use.
    const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(stored, nullptr) << "the installed printer keeps no default record";
    const struct {
        WORD id;
        // The changed value must differ from the stored one, or the restore would prove nothing:
        // orientation 1 becomes 2, one copy becomes 5, and Letter becomes A4.
        ULONGLONG changed, stored;
    } rows[] = {
        {kId_dmOrientation, stored->dmOrientation == 1 ? 2u : 1u, ULONGLONG(stored->dmOrientation)},
        {kId_dmCopies, ULONGLONG(stored->dmCopies) + 4, ULONGLONG(stored->dmCopies)},
        {kId_dmPaperSize, stored->dmPaperSize == kLetter ? ULONGLONG(kA4) : ULONGLONG(kLetter),
         ULONGLONG(stored->dmPaperSize)},
    };
    for (const auto& row : rows) {
        SetFieldValue(ctx_, row.id, row.changed);
        // Stops the test if a change did not take, since the final check would then pass without
        // any restore.
        ASSERT_EQ(GetFieldValue(ctx_, row.id), row.changed) << row.id;
    }
    DispatchModuleCommand(ctx_, kRestoreDefaultsCommand);
    // Checked after a single command, so one dispatch has to bring back all the rows.
    for (const auto& row : rows) EXPECT_EQ(GetFieldValue(ctx_, row.id), row.stored) << row.id;
}

INSTANTIATE_TEST_SUITE_P(Printers, RestoreDefaults,
                         ::testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // name is built from the model's enum number.
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
