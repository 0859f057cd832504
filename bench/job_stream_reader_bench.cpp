// How long the job-stream reader takes on a page sent in many one-record display-list
// blocks, at two sizes ten times apart, read in full and for the summary only: the
// read stays linear when ten times the blocks take about ten times as long. Prints
// the ratios at the end.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/ratio_reporter.h"
#include "tools/job_stream_reader.h"

namespace {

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

void Read(benchmark::State& state, JobStreamDetail detail) {
    const std::string job = ManyBlockJob(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        JobStream stream;
        bool ok = ReadJobStream(reinterpret_cast<const BYTE*>(job.data()), job.size(), &stream, detail);
        if (!ok) state.SkipWithError(stream.error.c_str());
        benchmark::DoNotOptimize(stream.pages.data());
    }
}

void ReadInFull(benchmark::State& state) { Read(state, JobStreamDetail::Full); }
BENCHMARK(ReadInFull)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ReadForTheSummary(benchmark::State& state) { Read(state, JobStreamDetail::Summary); }
BENCHMARK(ReadForTheSummary)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void PrintRatios(BenchMeans& m) {
    PrintRatio(m, "full read of ten times the blocks", "ReadInFull/1000000", "ReadInFull/100000");
    PrintRatio(m, "summary read of ten times the blocks", "ReadForTheSummary/1000000", "ReadForTheSummary/100000");
}

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, PrintRatios);
}
