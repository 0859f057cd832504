// The printer graphics library as the graphics engine meets it: loaded by name, its
// three entry points and thirty hooks taken from DrvEnableDriver, and device
// contexts with their surfaces enabled and disabled on a printer of every model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/eng_objects.h"
#include "platform/modules.h"
#include "tests/support/machine_fixture.h"

namespace {

using EnableDriverFn = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using QueryDriverInfoFn = BOOL (*)(DWORD, PVOID, DWORD, LPDWORD);
using EnablePdevFn = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                HANDLE);
using CompletePdevFn = void (*)(DHPDEV, HDEV);
using PdevFn = void (*)(DHPDEV);
using EnableSurfaceFn = HSURF (*)(DHPDEV);

template <typename Fn>
Fn Hook(const DRVENABLEDATA& data, ULONG index) {
    for (ULONG i = 0; i < data.c; ++i)
        if (data.pdrvfn[i].iFunc == index) return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(data.pdrvfn[i].pfn));
    return nullptr;
}

class GraphicsLibrary : public MachineTest, public testing::WithParamInterface<LineoModel> {};

TEST_P(GraphicsLibrary, EnablesAndDisablesDeviceContextsAndSurfaces) {
    RegisterOwnLibraries();
    HANDLE printer = InstallPrinter(GetParam(), Brand::Vorna);
    ASSERT_NE(printer, nullptr);
    const std::u16string path = std::u16string(kDriverFilesFolder) + u"\\QVEXGR.DLL";
    HMODULE library = LoadLibraryW(path.c_str());
    ASSERT_NE(library, nullptr) << GetLastError();
    auto query = reinterpret_cast<QueryDriverInfoFn>(GetProcAddress(library, "DrvQueryDriverInfo"));
    auto enable = reinterpret_cast<EnableDriverFn>(GetProcAddress(library, "DrvEnableDriver"));
    ASSERT_NE(query, nullptr);
    ASSERT_NE(enable, nullptr);
    ASSERT_NE(GetProcAddress(library, "DrvDisableDriver"), nullptr);
    DWORD userMode = 0, needed = 0;
    EXPECT_TRUE(query(1, &userMode, sizeof(userMode), &needed));
    EXPECT_EQ(userMode, 1u);
    DRVENABLEDATA hooks{};
    ASSERT_TRUE(enable(DDI_DRIVER_VERSION_NT5, sizeof(hooks), &hooks));
    ASSERT_EQ(hooks.c, 30u);

    std::vector<BYTE> record;
    for (int job = 0; job < 2; ++job) {
        GDIINFO gdi{};
        DEVINFO dev{};
        DEVMODEW* devmode = record.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(record.data());
        DHPDEV pdev = Hook<EnablePdevFn>(hooks, INDEX_DrvEnablePDEV)(devmode, nullptr, 0, nullptr, sizeof(gdi),
                                                                     reinterpret_cast<ULONG*>(&gdi), sizeof(dev),
                                                                     &dev, nullptr, nullptr, printer);
        ASSERT_NE(pdev, nullptr) << "job " << job;
        EXPECT_GT(gdi.ulLogPixelsX, 0u);
        EXPECT_GT(gdi.ulHorzRes, 0u);
        EXPECT_NE(dev.hpalDefault, nullptr);
        HDEV device = QvexCreateEngineDevice(&hooks, pdev);
        Hook<CompletePdevFn>(hooks, INDEX_DrvCompletePDEV)(pdev, device);
        HSURF surface = Hook<EnableSurfaceFn>(hooks, INDEX_DrvEnableSurface)(pdev);
        ASSERT_NE(surface, nullptr);
        EXPECT_NE(QvexSurfaceHooks(surface), 0u);
        Hook<PdevFn>(hooks, INDEX_DrvDisableSurface)(pdev);
        Hook<PdevFn>(hooks, INDEX_DrvDisablePDEV)(pdev);
        QvexDeleteEngineDevice(device);
        // The next job brings an application's record of two copies whose private
        // part is not the driver's.
        record.assign(1236, 0);
        auto* app = reinterpret_cast<DEVMODEW*>(record.data());
        app->dmSize = 220;
        app->dmDriverExtra = 1016;
        app->dmSpecVersion = 0x401;
        app->dmFields = DM_COPIES;
        app->dmCopies = 2;
    }
    reinterpret_cast<void (*)()>(GetProcAddress(library, "DrvDisableDriver"))();
    EXPECT_TRUE(FreeLibrary(library));
}

INSTANTIATE_TEST_SUITE_P(Models, GraphicsLibrary,
                         testing::Values(LineoModel::Lineo410, LineoModel::Lineo520, LineoModel::Lineo630));

}  // namespace
