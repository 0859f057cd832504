// How long a paper preview takes to draw: a base layer and eight transparent layers
// composed off screen for a 216 x 182 picture control and stretched onto it once;
// and the same on a palette display, where the base layer's adjusted palette is
// realised.

#include <benchmark/benchmark.h>

#include <string>

#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tools/printer_install.h"
#include "ui64/preview/preview.h"

namespace {

// A machine root for the whole run with a Lineo 520 installed, one context of it and
// the picture control.
struct BenchMachine {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    HWND control = nullptr;

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-preview-machine");
        CoreProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"");
        OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &printer, nullptr);
        ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        control = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 216, 182, nullptr, nullptr,
                                  nullptr, nullptr);
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void DrawPaperPreview(BenchMachine& m) {
    BeginPreviewComposition(m.ctx);
    DrawPreviewLayer(m.ctx, nullptr, nullptr, m.control, nullptr, 6001, kPreviewBaseLayer, FALSE);
    for (UINT mark : {6050u, 6061u, 6070u, 6080u, 6091u, 6100u, 6057u, 6065u})
        DrawPreviewLayer(m.ctx, nullptr, nullptr, m.control, nullptr, mark, kPreviewTransparent, FALSE);
    EndPreviewComposition(m.ctx, m.control, nullptr);
}

void PaperPreview(benchmark::State& state) {
    BenchMachine& m = Machine();
    HBITMAP base = m.ctx == nullptr ? nullptr : LoadPreviewBitmap(m.ctx, 6001);
    if (base == nullptr) {
        state.SkipWithError("no preview pictures");
        return;
    }
    DeleteObject(base);
    for (auto _ : state) DrawPaperPreview(m);
}
BENCHMARK(PaperPreview)->Unit(benchmark::kMicrosecond);

void PaperPreviewOnPaletteDisplay(benchmark::State& state) {
    BenchMachine& m = Machine();
    QvexSetPaletteDisplay(TRUE);
    ForgetPreviewDisplayTest();
    GetPreviewState(m.ctx)->colourAdjust[1] = 60;
    for (auto _ : state) DrawPaperPreview(m);
    GetPreviewState(m.ctx)->colourAdjust[1] = 50;
    QvexSetPaletteDisplay(FALSE);
    ForgetPreviewDisplayTest();
}
BENCHMARK(PaperPreviewOnPaletteDisplay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
