// How long getting a model image takes, for the Lineo 630's description: the
// parse from text into the tree, the parse and build of the image, a process's first
// load of the cache file (as every process that opens the sheets or prints pays it in
// each of the driver's libraries), a hit in the process's list, and the floors under
// them: reading the bytes the first load reads (the cache file's and the
// description's), the cache file's bytes alone, and reading the description's bytes
// and splitting them into lines. A description 64 times as large, whose copies have
// items, labels and Judges of their own (written by bench/make_wide_description.py
// when the benchmark is built), with its own read-and-split floor, shows whether the
// parse stays linear, as do descriptions of many numbered variants of one item and of
// many page values of one paper, each at two sizes ten times apart. A fresh process's
// first load and its floor are timed each by a new run of this program. Prints the
// ratios at the end.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/model/model_image_access.h"
#include "core/model/model_image_builder.h"
#include "core/model/model_image_cache.h"
#include "core/model/model_parse_tree.h"
#include "core/model/model_reader.h"
#include "core/settings/settings_context.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

std::string HostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A machine root for the whole run with a printer installed whose model description
// is the Lineo 630's, which carries the FileVersion this driver caches.
struct BenchMachine {
    std::u16string path;
    std::u16string largePath;  // 64 times as large, each copy with names of its own
    SettingsContext ctx{};
    WorkingRecord working{};

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-machine");
        InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"");
        HANDLE printer = nullptr;
        std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
        OpenPrinterW(name.c_str(), &printer, nullptr);
        path = std::u16string(kDriverFilesFolder) + u"\\" + ModelDescriptionFile(LineoModel::Lineo520);
        // The Lineo 630's shipped description, the largest of the three.
        WriteMachineFile(path, HostFile(std::string(QVEX_SOURCE_DIR) + "/models/QVL630.QPD"));
        largePath = std::u16string(kDriverFilesFolder) + u"\\QVL630X64.QPD";
        WriteMachineFile(largePath, HostFile(QVEX_WIDE_DESCRIPTION));
        // Each copy of the wide description reads as the 630's does: a copy whose
        // renamed labels no longer resolve would drop statements of its own.
        ModelParseTree* one = ParseModelDescription(path.c_str());
        ModelParseTree* wide = ParseModelDescription(largePath.c_str());
        if (one == nullptr || wide == nullptr || wide->droppedStatements != 64 * one->droppedStatements)
            std::printf("the wide description drops %u statements, 64 times the 630 would be %u\n",
                        wide != nullptr ? wide->droppedStatements : 0u,
                        one != nullptr ? 64 * one->droppedStatements : 0u);
        FreeModelParseTree(one);
        FreeModelParseTree(wide);
        ctx = GetSettingsContextTemplate();
        ctx.printer = printer;
        ctx.working = &working;
        working.mutexSwitch = 1;
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void ParseFromText(benchmark::State& state) {
    const char16_t* path = Machine().path.c_str();
    for (auto _ : state) {
        ModelParseTree* tree = ParseModelDescription(path);
        benchmark::DoNotOptimize(tree);
        FreeModelParseTree(tree);
    }
}
BENCHMARK(ParseFromText);

// The parse of the description 64 times as large, with distinct names.
void ParseLargeFromText(benchmark::State& state) {
    const char16_t* path = Machine().largePath.c_str();
    for (auto _ : state) {
        ModelParseTree* tree = ParseModelDescription(path);
        benchmark::DoNotOptimize(tree);
        FreeModelParseTree(tree);
    }
}
BENCHMARK(ParseLargeFromText);

// The floor under the parse: the description's bytes read and split into lines.
void ReadAndSplit(benchmark::State& state, const char16_t* path) {
    std::vector<std::string_view> lines;
    for (auto _ : state) {
        HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        DWORD size = GetFileSize(file, nullptr);
        std::string bytes(size, '\0');
        DWORD read = 0;
        ReadFile(file, bytes.data(), size, &read, nullptr);
        CloseHandle(file);
        lines.clear();
        std::string_view rest(bytes);
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            if (end == std::string_view::npos) end = rest.size();
            lines.push_back(rest.substr(0, end));
            rest.remove_prefix(end < rest.size() ? end + 1 : end);
        }
        benchmark::DoNotOptimize(lines.data());
    }
}
void ReadAndSplitLines(benchmark::State& state) { ReadAndSplit(state, Machine().path.c_str()); }
BENCHMARK(ReadAndSplitLines);
// The same floor under the parse of the description 64 times as large.
void ReadAndSplitLargeLines(benchmark::State& state) { ReadAndSplit(state, Machine().largePath.c_str()); }
BENCHMARK(ReadAndSplitLargeLines);

// (a) Parse and build from text.
void BuildFromText(benchmark::State& state) {
    const char16_t* path = Machine().path.c_str();
    for (auto _ : state) {
        ModelImage* image = CompileModelImage(ParseModelDescription(path));
        benchmark::DoNotOptimize(image);
        GlobalFree(image);
    }
}
BENCHMARK(BuildFromText);

// (b) A process's first load from the cache file, which every process that opens
// the sheets or prints pays in each of the driver's libraries (each has its own core,
// and its image list goes only when the library is unloaded): the description is read
// through for its record and scanned for its version, and the image is checked.
void FirstLoadFromCache(benchmark::State& state) {
    BenchMachine& m = Machine();
    FreeModelImageCache();
    LoadModelImage(&m.ctx);  // writes the cache file
    for (auto _ : state) {
        FreeModelImageCache();
        const ModelImage* image = LoadModelImage(&m.ctx);
        benchmark::DoNotOptimize(image);
    }
    FreeModelImageCache();
}
BENCHMARK(FirstLoadFromCache);

// (c) A hit in the process-wide list.
void ListHit(benchmark::State& state) {
    BenchMachine& m = Machine();
    FreeModelImageCache();
    LoadModelImage(&m.ctx);
    for (auto _ : state) benchmark::DoNotOptimize(LoadModelImage(&m.ctx));
    FreeModelImageCache();
}
BENCHMARK(ListHit);

// Reads a whole file into a block of its size and frees it: the reading every load pays.
void ReadIntoBlock(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD size = GetFileSize(file, nullptr);
    void* block = GlobalAlloc(GMEM_FIXED, size);
    DWORD read = 0;
    ReadFile(file, block, size, &read, nullptr);
    CloseHandle(file);
    benchmark::DoNotOptimize(block);
    GlobalFree(block);
}

// The name of the cache file one load has written, with the image list emptied again.
void WrittenCacheName(BenchMachine& m, WCHAR* cache) {
    FreeModelImageCache();
    LoadModelImage(&m.ctx);
    FreeModelImageCache();
    GetBcsCacheName(m.path.c_str(), cache);
}

// (d) The floor: the cache file's bytes read into a block, nothing else.
void ReadCacheBytes(benchmark::State& state) {
    BenchMachine& m = Machine();
    WCHAR cache[kBcsCacheNameSize];
    WrittenCacheName(m, cache);
    for (auto _ : state) ReadIntoBlock(cache);
}
BENCHMARK(ReadCacheBytes);

// (d') The floor of the first load: the bytes it reads, the cache file's and the
// description's, each read into a block.
void ReadLoadedFiles(benchmark::State& state) {
    BenchMachine& m = Machine();
    WCHAR cache[kBcsCacheNameSize];
    WrittenCacheName(m, cache);
    for (auto _ : state) {
        for (LPCWSTR path : {static_cast<LPCWSTR>(cache), m.path.c_str()}) ReadIntoBlock(path);
    }
}
BENCHMARK(ReadLoadedFiles);

// What a fresh process times of its own work: a first load of the image as a library
// of the driver makes it (the printer open, as the driver's handle has it), or its
// floor, the cache file's and the description's bytes each read into a block after
// the same opening. The nanoseconds of processor time the work took (its system calls
// and page faults with it, but not the waits of a loaded machine for a processor,
// which a new process meets at random), or -1.
long long TimeOwnWork(const char* work) {
    QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-machine");
    HANDLE printer = nullptr;
    const std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
    if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return -1;
    const std::u16string path = std::u16string(kDriverFilesFolder) + u"\\" + ModelDescriptionFile(LineoModel::Lineo520);
    SettingsContext ctx = GetSettingsContextTemplate();
    WorkingRecord working{};
    ctx.printer = printer;
    ctx.working = &working;
    working.mutexSwitch = 1;
    WCHAR cache[kBcsCacheNameSize];
    if (!GetBcsCacheName(path.c_str(), cache)) return -1;
    const bool load = std::strcmp(work, "load") == 0;
    timespec from{}, to{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &from);
    const ModelImage* image = nullptr;
    if (load) {
        image = LoadModelImage(&ctx);
    } else {
        for (LPCWSTR file : {static_cast<LPCWSTR>(cache), path.c_str()}) ReadIntoBlock(file);
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &to);
    if (load && image == nullptr) return -1;
    return (to.tv_sec - from.tv_sec) * 1000000000LL + (to.tv_nsec - from.tv_nsec);
}

// Runs this program anew to do `work` (TimeOwnWork) and answers the nanoseconds the
// new process timed, or -1.
double TimeInFreshProcess(const char* work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char self[] = "/proc/self/exe", flag[] = "--qvex-fresh-process";
    char* argv[] = {self, flag, const_cast<char*>(work), nullptr};
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char answer[64] = {};
    size_t got = 0;
    while (spawned && got + 1 < sizeof(answer)) {
        const ssize_t n = read(pipeEnds[0], answer + got, sizeof(answer) - 1 - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(pipeEnds[0]);
    int status = 0;
    if (!spawned || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::atof(answer);
}

// A fresh process's first load and its floor, each timed by the new process itself
// (its start, the libraries' loading and the printer's opening are not timed): a new
// process meets the code, the heap and the files for the first time, as every program
// that opens the sheets or prints does, which the loop of (b) never shows.
void FreshProcess(benchmark::State& state, const char* work) {
    WCHAR cache[kBcsCacheNameSize];
    WrittenCacheName(Machine(), cache);  // the cache is current
    for (auto _ : state) {
        const double ns = TimeInFreshProcess(work);
        if (ns < 0) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        state.SetIterationTime(ns / 1e9);
    }
}
void FreshProcessFirstLoad(benchmark::State& state) { FreshProcess(state, "load"); }
void FreshProcessReadFiles(benchmark::State& state) { FreshProcess(state, "read"); }
BENCHMARK(FreshProcessFirstLoad)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreshProcessReadFiles)->UseManualTime()->Iterations(60)->Unit(benchmark::kMicrosecond);

// A description of `count` numbered variants of one item (each with its own command
// pair), or of `count` page values for one paper.
std::u16string ScaledDescription(const char* kind, int count) {
    std::string text =
        "*OpenUI *QPD_Orientation: PickOne\n*QPD_Orientation PORTRAIT: \"p\"\n*OptionCommand: {\"b\" \"\"}\n"
        "*CloseUI: *QPD_Orientation\n*OpenUI *QPD_PaperSize: PickOne | PickPage\n*QPD_PaperSize A4: \"a4\"\n";
    const bool variants = std::string_view(kind) == "variants";
    for (int i = 0; !variants && i < count; ++i)
        text += "*PageValue QPD_PaperSize A4: 600 PORTRAIT \"" + std::to_string(i) + " 0 1 1\"\n";
    text += "*CloseUI: *QPD_PaperSize\n";
    for (int v = 1; variants && v <= count; ++v) {
        text += "*OpenUI *QPD_Orientation " + std::to_string(v) + ": PickOne\n*OptionCommand: {\"v\" \"\"}\n" +
                "*CloseUI: *QPD_Orientation\n";
    }
    Machine();
    std::u16string path = std::u16string(kDriverFilesFolder) + u"\\SCALED_";
    for (char c : std::string(kind) + "_" + std::to_string(count) + ".QPD") path += static_cast<char16_t>(c);
    WriteMachineFile(path, text);
    return path;
}

// The parse and free of a description scaled to `state.range(0)` entries of `kind`:
// ten times as many should take about ten times as long.
void ParseScaled(benchmark::State& state, const char* kind) {
    const std::u16string path = ScaledDescription(kind, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ModelParseTree* tree = ParseModelDescription(path.c_str());
        benchmark::DoNotOptimize(tree);
        FreeModelParseTree(tree);
    }
}

// Numbered variants of one item.
void ParseVariants(benchmark::State& state) { ParseScaled(state, "variants"); }
BENCHMARK(ParseVariants)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Page values of one paper.
void ParsePageValues(benchmark::State& state) { ParseScaled(state, "pages"); }
BENCHMARK(ParsePageValues)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PrintRatios(BenchMeans& m) {
    PrintRatio(m, "first load in a loop / read its files' bytes", "FirstLoadFromCache", "ReadLoadedFiles");
    PrintGoalRatio(m, "a fresh process's first image load / reading its files' bytes in a fresh process",
                   "FreshProcessFirstLoad/iterations:60/manual_time",
                   "FreshProcessReadFiles/iterations:60/manual_time", 2);
    PrintGoalRatio(m, "model description parse / reading and splitting its lines", "ParseFromText",
                   "ReadAndSplitLines", 5);
    PrintRatio(m, "first load in a process / read cache bytes", "FirstLoadFromCache", "ReadCacheBytes");
    PrintRatio(m, "list hit / read cache bytes", "ListHit", "ReadCacheBytes");
    PrintRatio(m, "parse and build / first load", "BuildFromText", "FirstLoadFromCache");
    PrintRatio(m, "parse / read and split lines", "ParseFromText", "ReadAndSplitLines");
    PrintRatio(m, "parse of 64 times the text / parse", "ParseLargeFromText", "ParseFromText");
    PrintRatio(m, "parse of 64 times the text / its read and split", "ParseLargeFromText", "ReadAndSplitLargeLines");
    PrintRatio(m, "read and split of 64 times the text / of the text", "ReadAndSplitLargeLines", "ReadAndSplitLines");
    PrintRatio(m, "parse of ten times the variants", "ParseVariants/50000", "ParseVariants/5000");
    PrintRatio(m, "parse of ten times the page values", "ParsePageValues/100000", "ParsePageValues/10000");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--qvex-fresh-process") == 0) {
        const long long ns = TimeOwnWork(argv[2]);
        std::printf("%lld\n", ns);
        return ns < 0 ? 1 : 0;
    }
    return RunWithRatios(argc, argv, PrintRatios);
}
