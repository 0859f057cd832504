// The number boxes of the pages as a user meets them: a box whose value is 0 shows
// "0" when its dialog opens with the focus in it, and every box of every page of
// the three shipped models takes the whole of its setting's range: the length limit
// a box keeps while the user types (its item's digit count) holds the text of its
// minimum and of its maximum as the box shows them, a minus sign included, and a
// length in both display units.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/units.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"
#include "ui64/base/control_kind_names.h"
#include "ui64/controls/kind_support.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"

namespace {


using NumberBoxes = ContextTest;

// Pumps what the dialogs posted (the engine finishes a page's setup that way).
void Pump() {
    MSG message;
    for (int n = 0; n < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageW(&message);
}

// The characters `value` takes shown at `scale`.
size_t ShownLength(SettingsContext* ctx, DWORD scale, LONG value) {
    WCHAR text[32] = {};
    FormatFixedPoint(text, 32, scale, value, ctx);
    return std::u16string(text).size();
}

// The longest text of the box's minimum and maximum: the option codes at the
// item's scale, or a length in millimetres (one decimal) and in inches (two).
size_t LongestText(SettingsContext* ctx, const DialogControlRow* control, const NumericItemData& item) {
    size_t longest = 0;
    for (LONG bound : {item.minimum, item.maximum}) {
        if (!IsLengthControl(control)) {
            longest = std::max(longest, ShownLength(ctx, item.scale, bound));
            continue;
        }
        for (DWORD unit : {0u, 1u}) {
            SetFieldValue(ctx, kId_qdmDspUnit, unit);
            longest = std::max(longest, ShownLength(ctx, unit == 0 ? 10 : 100, GetFieldInDisplayUnits(ctx, 0, bound)));
        }
    }
    return longest;
}

// The disk limit dialog opens with its one box first: the limit of 0 (none) shows
// as "0" there, and goes on showing while the user is in the box.
TEST_F(NumberBoxes, AZeroShowsInTheBoxThatHasTheFocus) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna, u"Zero 520");
    ASSERT_NE(printer, nullptr);
    SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(GetFieldValue(ctx, kId_qdmDiskSpace), 0u);
    constexpr WORD kDiskLimitDialog = 4029, kDiskLimitBox = 3110;
    ctx->currentDialogId = kDiskLimitDialog;
    HWND dialog = CreateDialogParamW(LoadResourceLibrary(ctx), MAKEINTRESOURCEW(kDiskLimitDialog), nullptr,
                                     &GenericDialogProc, reinterpret_cast<LPARAM>(ctx));
    ASSERT_NE(dialog, nullptr);
    Pump();
    HWND box = GetDlgItem(dialog, kDiskLimitBox);
    ASSERT_NE(box, nullptr);
    WCHAR text[32] = {};
    GetWindowTextW(box, text, 32);
    EXPECT_EQ(std::u16string(text), u"0");
    SetFocus(box);
    EXPECT_EQ(GetFocus(), box);
    SendMessageW(dialog, WM_ERASEBKGND, 0, 0);  // a refresh while the user is in the box
    GetWindowTextW(box, text, 32);
    EXPECT_EQ(std::u16string(text), u"0");
    DestroyWindow(dialog);
    Pump();
    DisposeSettingsContext(ctx, kReleaseDestroy);
    ClosePrinter(printer);
}

TEST_F(NumberBoxes, EveryNumberBoxTakesTheTextOfItsWholeRange) {
    struct {
        LineoModel model;
        const char16_t* name;
    } models[] = {{LineoModel::Lineo410, u"Limits 410"}, {LineoModel::Lineo520, u"Limits 520"},
                  {LineoModel::Lineo630, u"Limits 630"}};
    for (const auto& m : models) {
        HANDLE printer = InstallPrinter(m.model, Brand::Vorna, m.name);
        ASSERT_NE(printer, nullptr);
        SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        ASSERT_NE(ctx, nullptr);
        int checked = 0;
        for (SHORT i = 0; i < ctx->dialogPages->count; ++i) {
            DialogPage* page = &ctx->dialogPages->pages[i];
            ctx->currentDialogId = static_cast<WORD>(page->dialogId);
            HWND dialog = CreateDialogParamW(LoadResourceLibrary(ctx), MAKEINTRESOURCEW(page->dialogId), nullptr,
                                             &GenericDialogProc, reinterpret_cast<LPARAM>(ctx));
            if (dialog == nullptr) continue;
            Pump();
            for (SHORT c = 0; c < page->controlCount; ++c) {
                DialogControlRow* control = &page->controls[c];
                HWND box = GetControlWindow(control);
                NumericItemData item{};
                if (GetControlKind(control) != kKindNumberEdit || box == nullptr || !ReadNumericItem(ctx, control, &item))
                    continue;
                // The user empties the box to type: the limit is then the digit count.
                SetWindowTextW(box, u"");
                const size_t limit = static_cast<size_t>(SendMessageW(box, EM_GETLIMITTEXT, 0, 0));
                EXPECT_GE(limit, LongestText(ctx, control, item))
                    << static_cast<int>(m.model) << " dialog " << page->dialogId << " control "
                    << static_cast<WORD>(control->controlId) << " range " << item.minimum << " to " << item.maximum;
                ++checked;
            }
            DestroyWindow(dialog);
            Pump();
        }
        EXPECT_GT(checked, 20) << static_cast<int>(m.model);
        DisposeSettingsContext(ctx, kReleaseDestroy);
        ClosePrinter(printer);
    }
}

}  // namespace
