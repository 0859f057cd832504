// The interface library's life in a process: an outside program may load and free
// it as often as it likes, so an unload leaves nothing behind and a load after it
// works as the first one did.

#include <gtest/gtest.h>

#include "core/settings/settings_context.h"
#include "exclude/exc_process.h"
#include "platform/heap.h"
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

}  // namespace
