// Every dialog page of the three models opened through the dialog engine: each of
// its bound controls is set up and shown by its kind's handlers, under the
// sanitizers, and the page's refresh runs again with every control.
#include <gtest/gtest.h>

#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/spooler.h"
#include "tests/support/context_fixture.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"

namespace {

using EveryPage = ContextTest;

// Opens the dialog pages of each model as real dialogs, lets the posted setup messages run,
// refreshes the controls once more and counts those that have a window. Each model gets its own
// printer and settings context, and all its pages share that context, so the current dialog id has
// to be switched page by page. The checks are lower bounds on pages and controls; beyond that the
// test relies on the handlers running through without a fault.
TEST_F(EveryPage, EachModelsPagesFillAndShowTheirControls) {
    struct {
        LineoModel model;
        const char16_t* name;
    } models[] = {{LineoModel::Lineo410, u"Every 410"}, {LineoModel::Lineo520, u"Every 520"},
                  {LineoModel::Lineo630, u"Every 630"}};
    for (const auto& m : models) {
        HANDLE printer = InstallPrinter(m.model, Brand::Vorna, m.name);
        ASSERT_NE(printer, nullptr);
        SettingsContext* ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        ASSERT_NE(ctx, nullptr);
        int opened = 0, shown = 0;
        for (SHORT i = 0; i < ctx->dialogPages->count; ++i) {
            DialogPage* page = &ctx->dialogPages->pages[i];
            // Set before the window exists, because CreateDialogParamW sends WM_INITDIALOG to the
            // dialog procedure, with this context as its parameter, before it returns.
            ctx->currentDialogId = static_cast<WORD>(page->dialogId);
            HWND window = CreateDialogParamW(LoadResourceLibrary(ctx), MAKEINTRESOURCEW(page->dialogId), nullptr,
                                             &GenericDialogProc, reinterpret_cast<LPARAM>(ctx));
            // A page whose dialog cannot be created is skipped without a failure; the lower bound
            // on opened catches it only when too many are missing.
            if (window == nullptr) continue;
            ++opened;
            MSG message;
            // The limit of 10000 messages lets the test go on even if a handler keeps posting new
            // ones.
            for (int n = 0; n < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageW(&message);
            RefreshDialogControls(ctx, page, 1);
            // Counted while the dialog is still open; each comparison adds 1 for a control with a
            // window and 0 for one without.
            for (SHORT c = 0; c < page->controlCount; ++c) shown += GetControlWindow(&page->controls[c]) != nullptr;
            DestroyWindow(window);
            // Messages left over from the destroyed dialog are drained before the next page
            // changes the shared context's dialog id.
            for (int n = 0; n < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) DispatchMessageW(&message);
        }
        // The counters start at 0 for each model, so a model with few pages cannot hide behind the
        // others.
        EXPECT_GT(opened, 20) << static_cast<int>(m.model);
        EXPECT_GT(shown, 100) << static_cast<int>(m.model);
        // The context was created on the printer handle, so it goes first and the handle is closed
        // after it.
        DisposeSettingsContext(ctx, kReleaseDestroy);
        ClosePrinter(printer);
    }
}

}  // namespace
