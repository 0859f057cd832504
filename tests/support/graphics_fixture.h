// A machine with a printer installed and the graphics library attached as its
// library entry attaches it (module handle, core locks, the library's builds of the
// core's context steps and merge), for the tests of device contexts and surfaces.
#pragma once

#include <cstring>
#include <vector>

#include "core/settings/context_cache.h"
#include "core/settings/settings_context.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/pdev.h"
#include "platform/devmode.h"
#include "platform/eng_objects.h"
#include "platform/heap.h"
#include "platform/modules.h"
#include "platform/system.h"
#include "tests/support/machine_fixture.h"

// Stands for the module handle the loader would give the library.
inline HINSTANCE TestGraphicsModule() {
    static int marker;
    return reinterpret_cast<HINSTANCE>(&marker);
}

class GraphicsTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        QvexSetTickCount(100000);
        GraphicsLibraryEntry(TestGraphicsModule(), DLL_PROCESS_ATTACH);
        printer_ = InstallPrinter(Model(), Brand::Vorna);
        ASSERT_NE(printer_, nullptr);
    }
    void TearDown() override {
        for (Pdev* pdev : pdevs_) DrvDisablePDEV(pdev);
        pdevs_.clear();
        QvexFailNthAllocation(0);
        FlushContextCache(1);
        GraphicsLibraryEntry(TestGraphicsModule(), DLL_PROCESS_DETACH);
        QvexUseRealTickCount();
        MachineTest::TearDown();
    }
    virtual LineoModel Model() const { return LineoModel::Lineo520; }

    // The settings record an application gets for the printer: a graphics context's
    // record with `edit` applied to its settings.
    template <typename Edit>
    std::vector<BYTE> JobRecord(Edit edit) {
        SettingsContext* ctx = CreateSettingsContext(printer_, printer_, nullptr, kModeGraphics);
        EXPECT_NE(ctx, nullptr);
        if (ctx == nullptr) return {};
        edit(ctx);
        std::vector<BYTE> record(ctx->settings, ctx->settings + 1236);
        DisposeSettingsContext(ctx, kReleaseDestroy);
        return record;
    }
    std::vector<BYTE> JobRecord() {
        return JobRecord([](SettingsContext*) {});
    }

    // DrvEnablePDEV as the engine calls it; the fixture disables what it enabled.
    Pdev* Enable(const std::vector<BYTE>* record = nullptr, GDIINFO* gdi = nullptr, DEVINFO* dev = nullptr,
                 ULONG gdiSize = sizeof(GDIINFO)) {
        GDIINFO localGdi{};
        DEVINFO localDev{};
        HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2), reinterpret_cast<HSURF>(3)};
        std::vector<BYTE> copy = record != nullptr ? *record : std::vector<BYTE>{};
        auto* devmode = copy.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(copy.data());
        auto* pdev = static_cast<Pdev*>(DrvEnablePDEV(devmode, nullptr, 3, patterns, gdiSize,
                                                      reinterpret_cast<ULONG*>(gdi ? gdi : &localGdi),
                                                      sizeof(DEVINFO), dev ? dev : &localDev, nullptr, nullptr,
                                                      printer_));
        if (pdev != nullptr) {
            pdevs_.push_back(pdev);
            for (HSURF p : patterns) EXPECT_EQ(p, nullptr) << "pattern handles are zeroed";
        }
        return pdev;
    }
    // Disables a PDEV of Enable early.
    void Disable(Pdev* pdev) {
        for (auto it = pdevs_.begin(); it != pdevs_.end(); ++it) {
            if (*it != pdev) continue;
            pdevs_.erase(it);
            DrvDisablePDEV(pdev);
            return;
        }
    }

    HANDLE printer_ = nullptr;
    std::vector<Pdev*> pdevs_;
};
