// How long the command-base interface takes to list the values of PAPER on a base of
// the required lines: without the filter (the table's texts) and with it (one full
// trial per value: copy, derive every setting, write the handle as text, compare,
// put back); and one update of the base. Lineo 520.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "exclude/exc/command_base.h"
#include "exclude/exc/command_values.h"
#include "exclude/exc/exc_frame.h"
#include "exclude/exc_process.h"
#include "platform/machine.h"
#include "tools/printer_install.h"

namespace {

constexpr const char* kRequired =
    "@PJL SET TRAY = TRAY1 \r\n@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n"
    "@PJL SET PAPER = A4 \r\n";

// A machine root for the whole run with a Lineo 520 installed and a handle on it
// holding the required lines.
struct BenchMachine {
    ExcHandleValue handle = nullptr;

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-command-values-machine");
        ExcProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"");
        const std::u16string wide = DriverName(LineoModel::Lineo520, Brand::Vorna);
        handle = ExcGetExclusive(std::string(wide.begin(), wide.end()).c_str());
        int size = 0;
        ExcSetCommandBase(handle, kRequired, &size);
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void ListPaper(benchmark::State& state, int filter) {
    ExcHandleValue handle = Machine().handle;
    std::vector<char> text(64 * 1024);
    for (auto _ : state) {
        int needed = 0;
        ExcGetCommandValue(handle, "PAPER", filter, static_cast<int>(text.size()), text.data(), &needed);
        benchmark::DoNotOptimize(text.data());
    }
}

void PaperValues(benchmark::State& state) { ListPaper(state, 0); }
void PaperValuesFiltered(benchmark::State& state) { ListPaper(state, 1); }

void UpdateTray(benchmark::State& state) {
    ExcHandleValue handle = Machine().handle;
    bool second = false;
    for (auto _ : state) {
        int size = 0;
        ExcUpdateCommand(handle, second ? "@PJL SET TRAY = TRAY2 \r\n" : "@PJL SET TRAY = TRAY1 \r\n", &size);
        second = !second;
    }
}

BENCHMARK(PaperValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaperValuesFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateTray)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
