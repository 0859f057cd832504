// The shared fixture of the document sheet's dialog tests: the printer, its context
// and the test's windows.

#include "tests/support/sheet_fixture.h"

#include <algorithm>

#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "platform/winuser.h"
#include "ui64/dialog/control_binding.h"
#include "ui64/intake/interface_variants.h"

// A failed ASSERT returns only from this method, so the calling test runs on unless it checks for
// the failure itself.
void SheetTest::SetUpSheet(LineoModel model) {
    CoreProcessAttach();
    RegisterOwnLibraries();
    printer_ = InstallPrinterFromCopy(model, Brand::Vorna, u"", PrinterSetup::Initialise);
    ASSERT_NE(printer_, nullptr);
    LONG count = 0;
    const FeatureModule* own = GetInterfaceModuleTable(&count);
    // The second bound keeps the copy inside rows_, whatever count the library reports.
    for (LONG i = 0; i < count && i < kFeatureModuleCount; ++i) rows_[i] = own[i];
    QvexUseFeatureModuleTable(rows_, count);
    ctx_ = CreateSettingsContextEx(printer_, printer_, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
    ASSERT_NE(ctx_, nullptr);
    BindDialogControls(ctx_, nullptr);
}

void SheetTest::TearDown() {
    // Destroying a window also destroys its children and owned windows, so IsWindow skips handles
    // that are already gone.
    for (auto w = windows_.rbegin(); w != windows_.rend(); ++w)
        if (IsWindow(*w)) DestroyWindow(*w);
    // A host_ that is also in windows_ was handled by the loop above.
    if (host_ != nullptr && std::find(windows_.begin(), windows_.end(), host_) == windows_.end() && IsWindow(host_))
        DestroyWindow(host_);
    // ctx_ is still null when SetUpSheet stopped early.
    if (ctx_ != nullptr) DisposeSettingsContext(ctx_, kReleaseDestroy);
    QvexUseFeatureModuleTable(nullptr, 0);
    FlushContextCache(1);
    CoreProcessDetach();
    MachineTest::TearDown();
}

void SheetTest::Pump() {
    MSG message;
    // PeekMessageW does not wait, and the limit ends the loop even if handlers keep posting
    // messages.
    for (int i = 0; i < 10000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&message);
}
