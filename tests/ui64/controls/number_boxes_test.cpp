// The number boxes of the pages as a user meets them: a box whose value is 0 shows
// "0" when its dialog opens with the focus in it.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"

namespace {

using NumberBoxes = ContextTest;

// Pumps what the dialogs posted (the engine finishes a page's setup that way).
void Pump() {
    MSG message;
    for (int n = 0; n < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageW(&message);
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

}  // namespace
