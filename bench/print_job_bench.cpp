// How fast a page of the sample document prints through the print-job host on a
// Lineo 520 at 600 dpi: banded in monochrome and in colour (bands per second and
// bytes of image records) and recorded on a device surface (bytes of records).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "platform/eng_sample_document.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "tools/job_stream_reader.h"
#include "tools/printer_install.h"

namespace {

enum class PageMode { BandingMonochrome, BandingColour, DeviceSurface };

// The machine root all runs share, with the printer installed once.
const std::u16string& BenchPrinter() {
    static const std::u16string name = [] {
        char pattern[] = "/tmp/qvex-bench-XXXXXX";
        const char* root = mkdtemp(pattern);
        if (root == nullptr) return std::u16string();
        QvexSetMachineRoot(root);
        RegisterOwnLibraries(QVEX_BINARY_DIR);
        std::u16string printer = DriverName(LineoModel::Lineo520, Brand::Vorna);
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, printer)) return std::u16string();
        return printer;
    }();
    return name;
}

// The printer's job record for `mode`: A4 at 600 dpi, banded or not, colour or not.
std::vector<BYTE> JobRecord(PageMode mode) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(BenchPrinter().c_str(), &printer, nullptr)) return {};
    SettingsContext* ctx = CreateSettingsContext(printer, printer, nullptr, kModeGraphics);
    std::vector<BYTE> record;
    if (ctx != nullptr) {
        SetFieldValue(ctx, kId_dmPaperSize, 9);  // A4
        SetFieldValue(ctx, kId_qdmImagePrint, mode == PageMode::DeviceSurface ? 0 : 1);
        SetFieldValue(ctx, kId_qdmColorProcess, mode == PageMode::BandingColour ? 2 : 1);
        SetFieldValue(ctx, kId_dmColor, mode == PageMode::BandingColour ? 2 : 1);
        record.assign(ctx->settings, ctx->settings + 1236);
        DisposeSettingsContext(ctx, kReleaseDestroy);
    }
    ClosePrinter(printer);
    return record;
}

void BM_SampleDocumentPage(benchmark::State& state, PageMode mode, ULONG content) {
    const std::u16string& printer = BenchPrinter();
    if (printer.empty()) {
        state.SkipWithError("no printer in the bench machine root");
        return;
    }
    QvexPrintHost host;
    if (!host.LoadDriver(QvexPrintHost::DriverPathOf(printer))) {
        state.SkipWithError(host.Error().c_str());
        return;
    }
    QvexJobSpec job;
    job.printerName = printer;
    job.documentName = u"bench";
    job.settings = QvexSettingsSource::Given;
    job.settingsRecord = JobRecord(mode);
    int64_t bands = 0;
    for (auto _ : state) {
        host.ClearCalls();
        if (!QvexPrintSampleDocument(host, job, content)) {
            state.SkipWithError(host.Error().c_str());
            return;
        }
        for (const QvexHookRecord& call : host.Calls()) bands += call.hook == "DrvNextBand";
    }
    if (mode != PageMode::DeviceSurface && bands == 0) {
        state.SkipWithError("the job was not banded");
        return;
    }
    std::string spooled = host.SpoolData();
    JobStream stream;
    ReadJobStream(reinterpret_cast<const BYTE*>(spooled.data()), spooled.size(), &stream);
    double imageBytes = 0, recordBytes = 0;
    for (const StreamPage& page : stream.pages) {
        for (const DisplayListRecord& record : page.records) {
            recordBytes += record.size;
            if (record.opcode == 0x20) imageBytes += record.size;
        }
    }
    state.counters["bands_per_s"] = benchmark::Counter(double(bands), benchmark::Counter::kIsRate);
    state.counters["image_bytes"] = imageBytes;
    state.counters["record_bytes"] = recordBytes;
    state.counters["stream_bytes"] = double(spooled.size());
}

BENCHMARK_CAPTURE(BM_SampleDocumentPage, shapes_banded_monochrome, PageMode::BandingMonochrome, kSampleShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleDocumentPage, shapes_banded_colour, PageMode::BandingColour, kSampleShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleDocumentPage, shapes_device_surface, PageMode::DeviceSurface, kSampleShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleDocumentPage, images_banded_monochrome, PageMode::BandingMonochrome, kSampleImages)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleDocumentPage, images_banded_colour, PageMode::BandingColour, kSampleImages)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleDocumentPage, images_device_surface, PageMode::DeviceSurface, kSampleImages)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
