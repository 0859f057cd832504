// How long the list answers of the device capabilities take on the Lineo 630: the
// four lists an application asks when it fills its paper and tray choices (paper
// numbers, paper names, paper sizes, bins), once as the first run of a burst, which
// builds the settings context, and once as a following run, which takes the context
// parked by the run before. Prints the ratio.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "platform/wingdi.h"
#include "tools/printer_install.h"
#include "ui64/entry/device_capabilities.h"
#include "ui64/entry/entry_bodies.h"

namespace {

// A machine root for the whole run with a Lineo 630 installed and opened.
struct BenchMachine {
    HANDLE printer = nullptr;

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-capabilities-machine");
        CoreProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo630, Brand::Vorna, u"");
        std::u16string name = DriverName(LineoModel::Lineo630, Brand::Vorna);
        OpenPrinterW(name.c_str(), &printer, nullptr);
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

// The four list queries, each asked for its count and then for its entries.
void AskPaperAndBinLists(HANDLE printer) {
    static std::vector<BYTE> output(256 * 1024);
    for (WORD index : {DC_PAPERS, DC_PAPERNAMES, DC_PAPERSIZE, DC_BINS}) {
        const DWORD count = DeviceCapabilitiesBody(printer, nullptr, index, nullptr, nullptr);
        if (count != static_cast<DWORD>(-1) && count * 128 <= output.size())
            DeviceCapabilitiesBody(printer, nullptr, index, output.data(), nullptr);
        benchmark::DoNotOptimize(output.data());
    }
}

void FirstRun(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    for (auto _ : state) {
        state.PauseTiming();
        FlushContextCache(1);
        state.ResumeTiming();
        AskPaperAndBinLists(printer);
    }
}

void FollowingRun(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    AskPaperAndBinLists(printer);
    for (auto _ : state) AskPaperAndBinLists(printer);
}

BENCHMARK(FirstRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(FollowingRun)->Unit(benchmark::kMicrosecond);

void PrintRatios(BenchMeans& m) {
    PrintRatio(m, "paper and bin lists: first run / following run", "FirstRun", "FollowingRun");
}

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, PrintRatios);
}
