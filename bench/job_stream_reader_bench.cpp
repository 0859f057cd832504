// How long the job-stream reader takes and how much memory it holds at its peak on a
// page sent in many one-record display-list blocks, at two sizes ten times apart,
// read in full, for the summary only, and for the summary in 64 KiB pieces as the
// host program reads a file. The read stays linear when ten times the blocks take
// about ten times as long and at most ten times the memory. Prints the ratios and
// the peaks at the end.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "bench/ratio_reporter.h"
#include "tools/job_stream_reader.h"

// Every allocation of the program is counted, so that a read's peak is what it holds
// beyond what was held before it began.
namespace {

size_t gLive = 0;
size_t gPeak = 0;

void* Counted(size_t size) {
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    gLive += malloc_usable_size(p);
    gPeak = std::max(gPeak, gLive);
    return p;
}

void Uncounted(void* p) {
    if (p == nullptr) return;
    gLive -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(size_t size) { return Counted(size); }
void* operator new[](size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p); }

namespace {

// The peak bytes of each benchmark's last read, by its name.
std::map<std::string, double> gPeaks;

void Put32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutBlock(std::string* out, BYTE type, const std::string& payload) {
    out->push_back(static_cast<char>(type));
    out->append(3, '\0');
    Put32(out, static_cast<uint32_t>(payload.size()));
    *out += payload;
}

// A one-page job whose page holds `records` filled rectangles, one per block.
std::string ManyBlockJob(int records) {
    std::string job;
    PutBlock(&job, kBlockJobCommands, "@PJL SET COPIES = 1\r\n");
    PutBlock(&job, kBlockPageCommands, "");
    PutBlock(&job, kBlockPageData, "");
    std::string setup = {static_cast<char>(kDlPageSetup), 0, 0, 0};
    Put32(&setup, 4800);
    Put32(&setup, 6600);
    setup += std::string("\x58\x02\x58\x02", 4);  // 600 dpi both ways
    PutBlock(&job, kBlockDisplayList, setup);
    std::string rect = {static_cast<char>(kDlRect), 0, 1, 0};
    Put32(&rect, 40);
    for (int i = 0; i < 8; ++i) Put32(&rect, static_cast<uint32_t>(i % 4 < 2 ? 0 : 1));
    for (int i = 0; i < records; ++i) PutBlock(&job, kBlockDisplayList, rect);
    PutBlock(&job, kBlockDisplayList, std::string{static_cast<char>(kDlPageEnd), 0, 0, 0});
    PutBlock(&job, kBlockPageEndCommands, "");
    return job;
}

enum class Way { Full, Summary, SummaryInPieces };

void Read(benchmark::State& state, Way way, const char* name) {
    const std::string job = ManyBlockJob(static_cast<int>(state.range(0)));
    const auto* bytes = reinterpret_cast<const BYTE*>(job.data());
    double peak = 0;
    for (auto _ : state) {
        const size_t before = gLive;
        gPeak = gLive;
        JobStream stream;
        bool ok = false;
        if (way == Way::SummaryInPieces) {
            JobStreamReader reader(job.size(), &stream, JobStreamDetail::Summary);
            for (size_t at = 0; at < job.size(); at += 65536)
                reader.Feed(bytes + at, std::min<size_t>(65536, job.size() - at));
            ok = reader.Finish();
        } else {
            ok = ReadJobStream(bytes, job.size(), &stream,
                               way == Way::Full ? JobStreamDetail::Full : JobStreamDetail::Summary);
        }
        if (!ok) state.SkipWithError(stream.error.c_str());
        benchmark::DoNotOptimize(stream.pages.data());
        peak = double(gPeak - before);
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["input_MB"] = double(job.size()) / 1e6;
    gPeaks[std::string(name) + "/" + std::to_string(state.range(0))] = peak;
}

void ReadInFull(benchmark::State& state) { Read(state, Way::Full, "ReadInFull"); }
BENCHMARK(ReadInFull)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ReadForTheSummary(benchmark::State& state) { Read(state, Way::Summary, "ReadForTheSummary"); }
BENCHMARK(ReadForTheSummary)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ReadForTheSummaryInPieces(benchmark::State& state) {
    Read(state, Way::SummaryInPieces, "ReadForTheSummaryInPieces");
}
BENCHMARK(ReadForTheSummaryInPieces)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void PrintPeakRatio(const char* what, const std::string& name) {
    const std::string small = name + "/100000", large = name + "/1000000";
    if (!gPeaks.count(small) || !gPeaks.count(large)) return;
    std::printf("%s peak bytes %s: %.0f, %s: %.0f", what, small.c_str(), gPeaks[small], large.c_str(),
                gPeaks[large]);
    if (gPeaks[small] > 0) std::printf(", ratio %.2f", gPeaks[large] / gPeaks[small]);
    std::printf("\n");
}

void PrintRatios(BenchMeans& m) {
    PrintRatio(m, "full read of ten times the blocks", "ReadInFull/1000000", "ReadInFull/100000");
    PrintRatio(m, "summary read of ten times the blocks", "ReadForTheSummary/1000000", "ReadForTheSummary/100000");
    PrintRatio(m, "summary read in pieces of ten times the blocks", "ReadForTheSummaryInPieces/1000000",
               "ReadForTheSummaryInPieces/100000");
    PrintPeakRatio("full read", "ReadInFull");
    PrintPeakRatio("summary read", "ReadForTheSummary");
    PrintPeakRatio("summary read in pieces", "ReadForTheSummaryInPieces");
}

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, PrintRatios);
}
