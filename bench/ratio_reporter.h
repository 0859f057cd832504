// The console reporter of the benchmark programs: it collects the mean real time per
// iteration of every benchmark, in nanoseconds, and after the table calls the
// program's own function that prints the ratios between them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using BenchMeans = std::map<std::string, double>;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(void (*printRatios)(BenchMeans& means)) : printRatios_(printRatios) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the mean of the repetitions counts.
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                means_[name] = Nanoseconds(run);
                aggregated_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !aggregated_.count(name)) {
                means_[name] = Nanoseconds(run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatios_(means_);
    }

private:
    static double Nanoseconds(const Run& run) {
        switch (run.time_unit) {
        case benchmark::kMillisecond: return run.GetAdjustedRealTime() * 1e6;
        case benchmark::kMicrosecond: return run.GetAdjustedRealTime() * 1e3;
        default: return run.GetAdjustedRealTime();
        }
    }

    void (*printRatios_)(BenchMeans& means);
    BenchMeans means_;
    std::set<std::string> aggregated_;
};

// Prints "what a/b: ratio" when both were measured.
inline void PrintRatio(BenchMeans& m, const char* what, const char* a, const char* b) {
    if (m.count(a) && m.count(b) && m[b] > 0) std::printf("%s %s/%s: %.2f\n", what, a, b, m[a] / m[b]);
}

// Prints "ratio NAME: VALUE (goal GOAL)" for `scale` x a/b when both were measured:
// one line per figure with a goal, so that a run shows at a glance what meets it.
// The goal is the most the ratio may be.
inline void PrintGoalLine(const char* name, double value, double goal) {
    std::printf("ratio %s: %.2f (goal %g)%s\n", name, value, goal, value <= goal ? "" : "  -- not met");
}
inline void PrintGoalRatio(BenchMeans& m, const char* name, const char* a, const char* b, double goal,
                           double scale = 1.0) {
    if (m.count(a) && m.count(b) && m[b] > 0) PrintGoalLine(name, scale * m[a] / m[b], goal);
}
// The same line for a figure whose goal is a time: `a`'s mean in milliseconds.
inline void PrintGoalMilliseconds(BenchMeans& m, const char* name, const char* a, double goal) {
    if (m.count(a)) PrintGoalLine(name, m[a] / 1e6, goal);
}

// The main of a benchmark program: runs the benchmarks the command line selects and
// prints the program's ratios after them.
inline int RunWithRatios(int argc, char** argv, void (*printRatios)(BenchMeans& means)) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(printRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
