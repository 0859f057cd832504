// How long the document property sheets take to open with every page shown, and how
// long one page takes to render once shown: a Lineo 630's preferences opened as an
// application opens them, each tab clicked in turn and the sheet rendered, then
// cancelled; and each page rendered again while the sheet stays open.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "platform/commctrl.h"
#include "platform/machine.h"
#include "platform/prsht.h"
#include "platform/responder.h"
#include "platform/spooler.h"
#include "platform/user_script.h"
#include "platform/wingdi.h"
#include "tools/printer_install.h"
#include "ui64/entry/document_sheets.h"
#include "ui64/entry/entry_bodies.h"

namespace {

// A machine root for the whole run with a Lineo 630 installed and a handle on it.
struct BenchMachine {
    HANDLE printer = nullptr;
    std::u16string name;
    std::vector<BYTE> output;

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-sheets-machine");
        CoreProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo630, Brand::Vorna, u"");
        name = DriverName(LineoModel::Lineo630, Brand::Vorna);
        OpenPrinterW(name.c_str(), &printer, nullptr);
        output.assign(kSettingsRecordSize, 0);
    }
    // Opens the preferences with `user` as the user's steps; the sheet's answer.
    LONG Open(std::function<void(HWND)> user) {
        QvexAnswerWith(QvexModalKind::PropertySheet, std::move(user));
        return DocumentPropertiesBody(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(output.data()),
                                      nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

HWND TabsOf(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)); }

// Clicks tab `index` and lets the page finish what it posts to itself.
void ShowTab(HWND tabs, INT index) {
    QvexPickTab(tabs, index);
    while (QvexPumpMessages() > 0) {
    }
}

// Renders the sheet as it stands; false when it cannot.
bool Render(HWND sheet) {
    HBITMAP picture = QvexRenderWindow(sheet);
    if (picture == nullptr) return false;
    DeleteObject(picture);
    return true;
}

void SheetsOpenedEveryPageRendered(benchmark::State& state) {
    BenchMachine& m = Machine();
    if (m.printer == nullptr) {
        state.SkipWithError("no printer");
        return;
    }
    INT pages = 0;
    for (auto _ : state) {
        m.Open([&](HWND sheet) {
            HWND tabs = TabsOf(sheet);
            pages = static_cast<INT>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
            for (INT index = 0; index < pages; ++index) {
                ShowTab(tabs, index);
                Render(sheet);
            }
            QvexPressControl(sheet, IDCANCEL);
        });
    }
    state.counters["pages"] = pages;
}
BENCHMARK(SheetsOpenedEveryPageRendered)->Unit(benchmark::kMillisecond);

// One page rendered again, averaged over the pages of the open sheet.
void PageRendered(benchmark::State& state) {
    BenchMachine& m = Machine();
    if (m.printer == nullptr) {
        state.SkipWithError("no printer");
        return;
    }
    bool ran = false;
    m.Open([&](HWND sheet) {
        HWND tabs = TabsOf(sheet);
        const auto pages = static_cast<INT>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        if (pages <= 0) return;
        INT index = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ShowTab(tabs, index);
            index = (index + 1) % pages;
            state.ResumeTiming();
            Render(sheet);
        }
        ran = true;
        QvexPressControl(sheet, IDCANCEL);
    });
    if (!ran) state.SkipWithError("the sheet did not open");
}
BENCHMARK(PageRendered)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
