// The shared fixture of the tests that open the document sheet's dialogs: a newly
// set-up printer, a settings context on it bound to the dialog tables with the
// interface library's feature modules, and the windows the test opened.
#pragma once

#include <vector>

#include "core/settings/feature_modules.h"
#include "platform/wintypes.h"
#include "tests/support/machine_fixture.h"

struct SettingsContext;

class SheetTest : public MachineTest {
protected:
    // Installs a printer of `model` as the spooler sets up a new one (its shipped lists
    // in place; from a copy of the first such installation of this build) and opens the
    // context the sheets use on it.
    void SetUpSheet(LineoModel model);
    // Destroys the test's windows (the last opened first) and the context.
    void TearDown() override;
    // Dispatches the messages waiting in the queue.
    static void Pump();

    HANDLE printer_ = nullptr;
    SettingsContext* ctx_ = nullptr;
    FeatureModule rows_[kFeatureModuleCount] = {};
    std::vector<HWND> windows_;
    HWND host_ = nullptr;
};
