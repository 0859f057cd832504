// How long an outside program waits on the driver interface of a Lineo 630: opening
// and closing a handle (Enable and Disable), one capability query, one status read
// and one status change, and the build and free of the all-capabilities record,
// whose build dispatches every capability the record holds, on the 630 as shipped.
// The record's cost per query is set against one hit in the model image list, the
// cheapest thing a query does. Prints the ratios at the end.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/model/model_image_cache.h"
#include "core/settings/settings_context.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/exc_process.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

extern "C" int QVEXDrvGetStatus(ApiHandle handle, unsigned id, void* record, unsigned recordVersion);
extern "C" int QVEXDrvSetStatus(ApiHandle handle, unsigned id, void* record, unsigned char* changed, int mode);

namespace {

constexpr unsigned kBuildRecord = 0x80000001;
constexpr unsigned kFreeRecord = 0x80000002;
constexpr unsigned kCapsPaperSources = 2;
constexpr unsigned kStatusCopies = 9;

// The machine root of the run with the 630 installed and version 21 offered; the
// printer's name in ANSI, empty when the set-up failed.
const std::string& BenchPrinter() {
    static const std::string name = []() -> std::string {
        char pattern[] = "/tmp/qvex-bench-api-XXXXXX";
        const char* root = mkdtemp(pattern);
        if (root == nullptr) return {};
        QvexSetMachineRoot(root);
        RegisterOwnLibraries(QVEX_BINARY_DIR);
        ExcProcessAttach();
        const std::u16string printer = DriverName(LineoModel::Lineo630, Brand::Vorna);
        if (!InstallLineoPrinter(LineoModel::Lineo630, Brand::Vorna, printer)) return {};
        const std::u16string ini = std::u16string(kDriverFilesFolder) + u"\\RI6RO172.ini";
        if (!WritePrivateProfileStringW(u"QVEXAPI", u"QVEXAPIVer", u"21", ini.c_str())) return {};
        // A program meets a printer installed before it ran: the driver trusts what
        // it learnt of a file only once the file's last change is past the clock's
        // reach, so the run waits that long after the set-up.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        return std::string(printer.begin(), printer.end());
    }();
    return name;
}

// A handle on the bench printer at version 21, kept for the whole run.
ApiHandle BenchHandle() {
    static const ApiHandle handle = [] {
        const std::string& name = BenchPrinter();
        if (name.empty()) return ApiHandle{0};
        const ApiHandle opened = QVEXDrvEnable(name.c_str());
        const LONG request[2] = {0, 21};
        if (opened != 0 && QVEXDrvInit(opened, request) != 1) return ApiHandle{0};
        return opened;
    }();
    return handle;
}

void BM_EnableDisable(benchmark::State& state) {
    const std::string& name = BenchPrinter();
    if (name.empty()) {
        state.SkipWithError("the printer could not be installed");
        return;
    }
    for (auto _ : state) {
        const ApiHandle handle = QVEXDrvEnable(name.c_str());
        if (handle == 0) {
            state.SkipWithError("Enable failed");
            return;
        }
        QVEXDrvDisable(handle);
    }
}

void BM_CapabilityQuery(benchmark::State& state) {
    const ApiHandle handle = BenchHandle();
    if (handle == 0) {
        state.SkipWithError("no handle");
        return;
    }
    std::vector<DWORD> codes(64);
    for (auto _ : state) {
        const int count = QVEXDrvGetCaps(handle, kCapsPaperSources, nullptr);
        if (count > 0 && count <= 64) QVEXDrvGetCaps(handle, kCapsPaperSources, codes.data());
        benchmark::DoNotOptimize(codes.data());
    }
}

void BM_StatusGet(benchmark::State& state) {
    const ApiHandle handle = BenchHandle();
    if (handle == 0) {
        state.SkipWithError("no handle");
        return;
    }
    DWORD record[8] = {1};
    for (auto _ : state) {
        benchmark::DoNotOptimize(QVEXDrvGetStatus(handle, kStatusCopies, record, 1));
    }
}

void BM_StatusSet(benchmark::State& state) {
    const ApiHandle handle = BenchHandle();
    if (handle == 0) {
        state.SkipWithError("no handle");
        return;
    }
    unsigned char changed[64] = {};
    DWORD copies = 1;
    for (auto _ : state) {
        DWORD record[8] = {1, copies};
        if (QVEXDrvSetStatus(handle, kStatusCopies, record, changed, 0) == -1) {
            state.SkipWithError("the copies were refused");
            return;
        }
        copies = copies % 9 + 1;
    }
}

void BM_AllCapabilitiesRecord(benchmark::State& state) {
    const ApiHandle handle = BenchHandle();
    if (handle == 0) {
        state.SkipWithError("no handle");
        return;
    }
    for (auto _ : state) {
        const int address = QVEXDrvGetCaps(handle, kBuildRecord, nullptr);
        if (address <= 0) {
            state.SkipWithError("the record could not be built");
            return;
        }
        QVEXDrvGetCaps(handle, kFreeRecord, reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<DWORD>(address))));
    }
}

// One hit in the process's model image list for the handle's context, on a
// printer handle of its own (the interface opens one per call).
void BM_ImageListHit(benchmark::State& state) {
    const ApiHandle handle = BenchHandle();
    SettingsContext* ctx = handle != 0 ? FindApiHandleContext(handle) : nullptr;
    const std::string& name = BenchPrinter();
    const std::u16string wide(name.begin(), name.end());
    HANDLE printer = nullptr;
    if (ctx == nullptr || !OpenPrinterW(wide.c_str(), &printer, nullptr)) {
        state.SkipWithError("no printer");
        return;
    }
    HANDLE saved = ctx->printer;
    ctx->printer = printer;
    if (LoadModelImage(ctx) == nullptr) state.SkipWithError("no model image");
    else
        for (auto _ : state) benchmark::DoNotOptimize(LoadModelImage(ctx));
    ctx->printer = saved;
    ClosePrinter(printer);
}

BENCHMARK(BM_EnableDisable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapabilityQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusGet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllCapabilitiesRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageListHit);

// The capability queries one build of the record makes on the 630 at version 21,
// counted: the status bitmap's size and bits, each value and word field the bitmap
// and the version let through, and each list's count and entries.
constexpr double kRecordQueries = 183;

void PrintRatios(BenchMeans& m) {
    PrintRatio(m, "all-capabilities record / one capability query", "BM_AllCapabilitiesRecord", "BM_CapabilityQuery");
    PrintGoalMilliseconds(m, "all-capabilities record, ms a build", "BM_AllCapabilitiesRecord", 1);
    PrintGoalRatio(m, "all-capabilities record per query / image list hit", "BM_AllCapabilitiesRecord",
                   "BM_ImageListHit", 0.5, 1.0 / kRecordQueries);
}

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, PrintRatios);
}
