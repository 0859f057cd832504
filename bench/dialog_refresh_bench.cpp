// How long a dialog refresh takes on the Lineo 630 for its two largest pages, the
// margins dialog (68 controls) and the basic page (58): a refresh that looks at every
// control against one after a single setting was written, which looks again only at
// the controls whose rules or dependency lists read that setting. Prints the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/ratio_reporter.h"
#include "core/settings/companion_tables.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "core/store/message_texts.h"
#include "platform/dialogs.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"
#include "ui64/dialog/control_refresh.h"
#include "ui64/dialog/dialog_engine.h"
#include "ui64/dialog/dialog_procs.h"

namespace {

// A machine root for the whole run with a Lineo 630 installed, one context of it and
// its two pages open.
struct BenchMachine {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-dialog-machine");
        CoreProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo630, Brand::Vorna, u"");
        std::u16string name = DriverName(LineoModel::Lineo630, Brand::Vorna);
        OpenPrinterW(name.c_str(), &printer, nullptr);
        ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        // Pages are child windows: a plain pop-up holds them as a sheet would.
        HWND host = CreateDialogParamW(LoadResourceLibrary(ctx), MAKEINTRESOURCEW(4006), nullptr, nullptr, 0);
        for (WORD id : {1024, 1002}) {
            ctx->currentDialogId = id;
            HWND page = CreateDialogParamW(LoadResourceLibrary(ctx), MAKEINTRESOURCEW(id), host, &GenericDialogProc,
                                           reinterpret_cast<LPARAM>(ctx));
            if (page == nullptr) std::fprintf(stderr, "dialog %u could not be opened\n", id);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void RefreshAll(benchmark::State& state, WORD dialogId) {
    BenchMachine& m = Machine();
    DialogPage* page = FindDialogPage(m.ctx, dialogId);
    for (auto _ : state) RefreshDialogControls(m.ctx, page, 1);
}

void RefreshAfterOneWrite(benchmark::State& state, WORD dialogId) {
    BenchMachine& m = Machine();
    DialogPage* page = FindDialogPage(m.ctx, dialogId);
    const ULONGLONG copies = GetFieldValue(m.ctx, kId_dmCopies);
    for (auto _ : state) {
        SetFieldValue(m.ctx, kId_dmCopies, copies);
        RefreshDialogControls(m.ctx, page, 0);
    }
}

BENCHMARK_CAPTURE(RefreshAll, Margins1024, WORD{1024})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefreshAfterOneWrite, Margins1024, WORD{1024})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefreshAll, Basic1002, WORD{1002})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RefreshAfterOneWrite, Basic1002, WORD{1002})->Unit(benchmark::kMicrosecond);

void PrintRatios(BenchMeans& m) {
    PrintRatio(m, "dialog 1024 refresh-all / after one write", "RefreshAll/Margins1024", "RefreshAfterOneWrite/Margins1024");
    PrintRatio(m, "dialog 1002 refresh-all / after one write", "RefreshAll/Basic1002", "RefreshAfterOneWrite/Basic1002");
}

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, PrintRatios);
}
