// How fast a page of the sample document prints through the print-job host on a
// Lineo 520 at 600 dpi: banded in monochrome and in colour (bands per second and
// bytes of image records) and recorded on a device surface (bytes of records). And
// what a whole job costs a page against the floor of its bytes: the sample pages
// (shapes, images and text, cycled) as a 2-page and a 100-page job, against writing
// the job's own bytes as the spooler does (copied once into its buffer, appended a
// buffer at a time to a file made new), with a record written new and replaced once
// as the job's is; the ratio of each job to its floor is printed.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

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

// The machine root all runs share, made on first use; removed when the program ends,
// since it keeps every job's spool file (gigabytes after a run of 100-page jobs).
std::string& BenchRoot() {
    static std::string root;
    return root;
}

// The printer installed once in the machine root.
const std::u16string& BenchPrinter() {
    static const std::u16string name = [] {
        char pattern[] = "/tmp/qvex-bench-XXXXXX";
        const char* root = mkdtemp(pattern);
        if (root == nullptr) return std::u16string();
        BenchRoot() = root;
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

// Loads the bench printer's driver into `host`; false (the run skipped) when it cannot.
bool LoadBenchDriver(benchmark::State& state, const std::u16string& printer, QvexPrintHost* host) {
    if (printer.empty()) {
        state.SkipWithError("no printer in the bench machine root");
        return false;
    }
    if (!host->LoadDriver(QvexPrintHost::DriverPathOf(printer))) {
        state.SkipWithError(host->Error().c_str());
        return false;
    }
    return true;
}

void BM_SampleDocumentPage(benchmark::State& state, PageMode mode, ULONG content) {
    const std::u16string& printer = BenchPrinter();
    QvexPrintHost host;
    if (!LoadBenchDriver(state, printer, &host)) return;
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

// The bytes of the host file at `path`, empty when it cannot be read.
std::string HostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The bytes each job size spooled, as its spool file held them, for its floor.
std::map<int64_t, std::string>& SpooledBytes() {
    static std::map<int64_t, std::string> bytes;
    return bytes;
}

// Prints `pages` pages of the sample document as one job; false with the host's error.
bool PrintPages(QvexPrintHost& host, const std::u16string& printer, int64_t pages) {
    QvexJobSpec job;
    job.printerName = printer;
    job.documentName = u"bench";
    if (!host.BeginJob(job)) return false;
    LONG width = LONG(host.GdiInfo().ulHorzRes), height = LONG(host.GdiInfo().ulVertRes);
    QvexSampleDocument document = QvexBuildSampleDocument(width, height, kSampleAll);
    for (const QvexEscapeSpec& escape : document.beforeStartDoc) host.Escape(escape);
    bool ok = host.StartDoc() && !document.pages.empty();
    for (const QvexEscapeSpec& escape : document.afterStartDoc) host.Escape(escape);
    for (int64_t n = 0; ok && n < pages; ++n) {
        const std::vector<QvexDrawOp>& page = document.pages[size_t(n) % document.pages.size()];
        ok = host.StartPage();
        for (size_t i = 0; ok && i < page.size(); ++i) ok = host.Draw(page[i]);
        ok = host.EndPage() && ok;
    }
    return host.EndDocument() && ok;
}

// The host path of job `id`'s spool file, or empty when it does not map.
std::string SpoolFilePath(DWORD id) {
    char name[32];
    std::snprintf(name, sizeof name, "%05u.SPL", unsigned(id));
    std::u16string windows = u"C:\\Windows\\System32\\spool\\PRINTERS\\";
    for (const char* c = name; *c; ++c) windows.push_back(char16_t(*c));
    std::string host;
    return QvexMapPath(windows.c_str(), &host) ? host : std::string();
}

// Each job's spool file is taken away once the job has ended, outside the timing, as
// the floor's file is and as a printer that has printed it would: left behind, the
// spool files of earlier runs (hundreds of megabytes) would still be waiting to reach
// the disk while the next job flushes its own records, and the job would be timed
// for their writing too.
void PrintJob(benchmark::State& state) {
    const std::u16string& printer = BenchPrinter();
    QvexPrintHost host;
    if (!LoadBenchDriver(state, printer, &host)) return;
    size_t bytes = 0;
    sync();
    for (auto _ : state) {
        host.ClearCalls();
        if (!PrintPages(host, printer, state.range(0))) {
            state.SkipWithError(host.Error().c_str());
            return;
        }
        state.PauseTiming();
        const std::string spool = SpoolFilePath(host.JobId());
        struct stat info;
        if (!spool.empty() && stat(spool.c_str(), &info) == 0) bytes = size_t(info.st_size);
        std::string& spooled = SpooledBytes()[state.range(0)];
        if (spooled.size() != bytes) spooled = HostFile(spool);
        if (!spool.empty()) unlink(spool.c_str());
        state.ResumeTiming();
    }
    state.counters["stream_bytes"] = double(bytes);
}
BENCHMARK(PrintJob)->Arg(2)->Arg(100)->ArgNames({"pages"})->Unit(benchmark::kMillisecond);

// Writes `bytes` to a new file at `path`; false when it cannot.
bool WriteNewFile(const std::string& path, const char* bytes, size_t size) {
    int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    size_t done = 0;
    while (out >= 0 && done < size) {
        ssize_t n = write(out, bytes + done, size - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    return out >= 0 && close(out) == 0 && done == size;
}

// The spooler's buffer: a job's bytes are gathered in it and reach the spool file a
// full buffer at a time.
constexpr size_t kSpoolBufferBytes = 256 * 1024;

// Writes `bytes` as the spooler writes a job's: to a file made new, opened for
// appending, each buffer's worth copied into the buffer and written with one call.
bool SpoolNewFile(const std::string& path, const std::string& bytes, std::vector<char>& buffer) {
    int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    bool whole = out >= 0;
    for (size_t at = 0; whole && at < bytes.size(); at += kSpoolBufferBytes) {
        const size_t n = std::min(kSpoolBufferBytes, bytes.size() - at);
        std::memcpy(buffer.data(), bytes.data() + at, n);
        whole = write(out, buffer.data(), n) == ssize_t(n);
    }
    return out >= 0 && close(out) == 0 && whole;
}

// The floor of a job: what the job does to the disk, each once and as the spooler does
// it. The job's own bytes, as its spool file held them, copied once in memory and
// written to a file made new for each run in the spooler's buffer-sized appends, and
// its record written as a new file and replaced once by rename at its end, neither
// waiting for the disk, as the job's own do not. The same bytes go the same way in
// every run; each run's files are removed outside the timing, as the job's are.
void WriteFloor(benchmark::State& state) {
    auto found = SpooledBytes().find(state.range(0));
    if (found == SpooledBytes().end() || found->second.empty()) {
        state.SkipWithError("the job of this size did not run");
        return;
    }
    const std::string& bytes = found->second;
    std::vector<char> buffer(kSpoolBufferBytes);
    const std::string record(200, 'r');
    const std::string pattern = BenchRoot() + "/floor-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back(0);
    if (BenchRoot().empty() || mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no folder for the floor");
        return;
    }
    const std::string path = std::string(folder.data()) + "/job", recordPath = std::string(folder.data()) + "/record",
                      replacement = recordPath + ".new";
    sync();
    for (auto _ : state) {
        WriteNewFile(recordPath, record.data(), record.size());
        SpoolNewFile(path, bytes, buffer);
        WriteNewFile(replacement, record.data(), record.size());
        rename(replacement.c_str(), recordPath.c_str());
        state.PauseTiming();
        unlink(path.c_str());
        unlink(recordPath.c_str());
        state.ResumeTiming();
    }
    rmdir(folder.data());
}
BENCHMARK(WriteFloor)->Arg(2)->Arg(100)->ArgNames({"pages"})->Unit(benchmark::kMillisecond);

void PrintRatios(BenchMeans& m) {
    for (const char* pages : {"2", "100"}) {
        const std::string job = std::string("PrintJob/pages:") + pages;
        if (m.count(job)) std::printf("%s-page job: %.3f ms a page\n", pages, m[job] / 1e6 / std::atof(pages));
    }
    PrintRatio(m, "2-page job / its write floor", "PrintJob/pages:2", "WriteFloor/pages:2");
    PrintRatio(m, "100-page job / its write floor", "PrintJob/pages:100", "WriteFloor/pages:100");
    PrintGoalRatio(m, "100-page job / writing its bytes once", "PrintJob/pages:100", "WriteFloor/pages:100", 10);
}

}  // namespace

int main(int argc, char** argv) {
    const int result = RunWithRatios(argc, argv, PrintRatios);
    if (!BenchRoot().empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(BenchRoot(), ignored);
    }
    return result;
}
