// The finishing, cover, others and quality pages of the document sheets as a user
// meets them on each shipped printer: every drop-down bound to a setting the model
// offers is filled and shows its current value, and stapling chosen through the
// finishing page comes back in the returned record.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/printer_info.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "platform/heap.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "tests/support/machine_fixture.h"
#include "tests/ui64/entry/sheets_fixture.h"
#include "tools/sheet_script.h"
#include "ui64/entry/entry_bodies.h"

namespace {

// The pages of this group (finishing, covers and marks, others, print quality), each
// with a control that no other document page holds.
constexpr struct {
    SHORT dialogId;
    INT control;
} kPages[] = {{1004, 2099}, {1042, 2726}, {1005, 3241}, {1006, 2133}};
constexpr INT kStapleChoice = 2099;
constexpr ULONGLONG kStapleLeftTop = 50;

class FinishPageChoices : public ModelSheetsTest {
protected:
    // The byte offset of setting `id` in the settings record.
    size_t RecordOffset(WORD id) {
        SettingsContext* ctx = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeCommandBase, 0, nullptr);
        if (ctx == nullptr) return kSettingsRecordSize;
        const auto offset = static_cast<size_t>(GetFieldAddress(ctx, FindFieldDescriptor(ctx, id)) - ctx->settings);
        DisposeSettingsContext(ctx, kReleaseDestroy);
        return offset;
    }
};

const DialogPage* FindPage(const SettingsContext* ctx, SHORT dialogId) {
    for (SHORT i = 0; ctx != nullptr && i < ctx->dialogPages->count; ++i)
        if (ctx->dialogPages->pages[i].dialogId == dialogId) return &ctx->dialogPages->pages[i];
    return nullptr;
}

TEST_P(FinishPageChoices, EveryBoundDropDownTheModelOffersIsFilledWithItsValueSelected) {
    int checked = 0;
    const LONG answer = Prompt([&](HWND sheet) {
        for (const auto& [dialogId, marker] : kPages) {
            HWND window = ShowPageWithControl(sheet, marker);
            if (window == nullptr) continue;  // a page the model's rules leave out
            SettingsContext* ctx = PageContext(window);
            const DialogPage* page = FindPage(ctx, dialogId);
            ASSERT_NE(page, nullptr) << dialogId;
            for (SHORT c = 0; c < page->controlCount; ++c) {
                const DialogControlRow& row = page->controls[c];
                const SymbolRow* symbol = FindSymbolByKey(static_cast<WORD>(row.symbolKey));
                if (symbol == nullptr || symbol->fieldId == 0) continue;
                if (FindItemNodeByKey(static_cast<SHORT>(row.symbolKey), ctx) == 0) continue;  // in the lacks list
                HWND control = GetDlgItem(window, row.controlId);
                ASSERT_NE(control, nullptr) << dialogId << "/" << row.controlId;
                if (!IsWindowVisible(control)) continue;
                if (GetControlKind(&row) != 43 && GetControlKind(&row) != 48) continue;
                ++checked;
                EXPECT_GT(SendMessageW(control, CB_GETCOUNT, 0, 0), 0) << dialogId << "/" << row.controlId;
                // An owner-drawn list draws its entries itself (the user-setting slots draw
                // their pictures and names): a selected entry is what shows its value.
                if ((GetWindowLongW(control, GWL_STYLE) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0)
                    EXPECT_NE(SendMessageW(control, CB_GETCURSEL, 0, 0), CB_ERR) << dialogId << "/" << row.controlId;
                else
                    EXPECT_FALSE(SelectedComboText(window, row.controlId).empty()) << dialogId << "/" << row.controlId;
            }
        }
        QvexPressControl(sheet, IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    // Collation, output tray, resolution, colour, the toner saving level and the
    // user-setting slots on every model; staple and punch with the finisher of the 520
    // and 630 (the 630's fold is a check box and a picture list, no drop-down).
    const int offered = GetParam() == LineoModel::Lineo410 ? 6 : 8;
    EXPECT_EQ(checked, offered);
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, FinishPageChoices,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

// The printers with a finisher that staples, the large finisher installed.
class FinishPageStapling : public FinishPageChoices {
protected:
    void SetUp() override {
        FinishPageChoices::SetUp();
        if (HasFatalFailure()) return;
        InstallPrinterUnit(printer_, kId_qdmOutputOption2TypeFIN1NA);
    }
};

TEST_P(FinishPageStapling, StaplingChosenOnTheFinishingPageIsInTheReturnedRecord) {
    const size_t offset = RecordOffset(kId_qdmStapleType);
    ASSERT_LT(offset, kSettingsRecordSize);
    std::u16string shown;
    const LONG answer = Prompt([&](HWND sheet) {
        HWND page = ShowPageWithControl(sheet, kStapleChoice);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(ChooseComboText(page, kStapleChoice, u"Top left"));
        shown = SelectedComboText(page, kStapleChoice);
        QvexPressControl(sheet, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(shown, u"Top left");
    EXPECT_EQ(output_[offset], kStapleLeftTop);
}

// The printers with a finisher that staples.
INSTANTIATE_TEST_SUITE_P(StaplingModels, FinishPageStapling,
                         testing::Values(LineoModel::Lineo520, LineoModel::Lineo630),
                         [](const testing::TestParamInfo<LineoModel>& info) {
                             return "Lineo" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
