// The interface library's life in a process: an outside program may load and free
// it as often as it likes, so an unload leaves nothing behind and a load after it
// works as the first one did.

#include <gtest/gtest.h>

#include "core/settings/settings_context.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/exc_process.h"
#include "platform/heap.h"
#include "platform/system.h"
#include "tests/support/machine_fixture.h"

namespace {

using ExcProcess = MachineTest;

TEST_F(ExcProcess, UnloadFreesTheCachedContextsAndModelImagesAndALaterLoadStartsAfresh) {
    HANDLE printer = InstallPrinter(LineoModel::Lineo520, Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    const size_t liveBefore = QvexLiveAllocations();
    for (int load = 1; load <= 2; ++load) {
        ExcProcessAttach();
        SettingsContext* ctx =
            CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        ASSERT_NE(ctx, nullptr) << "load " << load;
        EXPECT_NE(ctx->modelImage, nullptr) << "load " << load;
        DisposeSettingsContext(ctx, kReleaseToCache1);
        EXPECT_GT(QvexLiveAllocations(), liveBefore) << "the context waits in the cache";
        ExcProcessDetach();
        EXPECT_EQ(QvexLiveAllocations(), liveBefore) << "load " << load;
    }
}

TEST_F(ExcProcess, UnloadClosesTheHandlesAProgramLeftOpen) {
    ASSERT_NE(InstallPrinter(LineoModel::Lineo520, Brand::Vorna), nullptr);
    const std::u16string wide = DriverName(LineoModel::Lineo520, Brand::Vorna);
    const std::string name(wide.begin(), wide.end());
    RegisterOwnLibraries();
    QvexSetTickCount(100000);  // the printer-interface library's parked context stays the same
    // The printer-interface library fills its context cache over the first rounds; what
    // it keeps there is not the unload's to free.
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        ExcProcessAttach();
        QVEXDrvDisable(QVEXDrvEnable(name.c_str()));
        ExcProcessDetach();
    }
    // Once with the handle closed, once with it left open: the unload leaves the same.
    size_t live[2] = {};
    for (int leftOpen = 0; leftOpen < 2; ++leftOpen) {
        ExcProcessAttach();
        const ApiHandle handle = QVEXDrvEnable(name.c_str());
        ASSERT_NE(handle, 0u);
        if (!leftOpen) QVEXDrvDisable(handle);
        ExcProcessDetach();
        live[leftOpen] = QvexLiveAllocations();
        EXPECT_EQ(FindApiHandleContext(handle), nullptr);
    }
    EXPECT_EQ(live[1], live[0]);
    QvexUseRealTickCount();
}

}  // namespace
