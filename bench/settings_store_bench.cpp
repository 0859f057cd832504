// How long the settings stores take against the floor of writing what they produce
// once: 5,000 keys written into one section, one profile call each and through the
// core's INI functions in one write batch, against the same section written in one
// call; the administrator's default sync and a settings-file export against writing
// their finished files once; the save of the printer's stored settings with every
// stored number changed (the printer data values handed to the spooler, and the user
// INI's keys, whose rewrite waits for the disk) against one write of the printer's
// record that waits for the disk as well; and settings contexts made warm (model image
// listed) and from the context cache. Prints each ratio at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/settings/context_cache.h"
#include "core/settings/core_locks.h"
#include "core/settings/field_access.h"
#include "core/settings/field_catalogue.h"
#include "core/settings/value_types.h"
#include "core/settings/intake/admin_default_sync.h"
#include "core/settings/intake/default_settings.h"
#include "core/settings/settings_context.h"
#include "core/store/field_persistence.h"
#include "core/store/ini_files.h"
#include "core/store/ini_text.h"
#include "core/store/settings_files.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/host_files.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

constexpr int kKeyCount = 5000;
constexpr WCHAR kKeysFile[] = u"C:\\Bench\\Keys.ini";
constexpr WCHAR kExportFile[] = u"C:\\Bench\\Export.ini";
constexpr WCHAR kFloorFile[] = u"C:\\Bench\\Floor.ini";
constexpr WCHAR kLockDefaultData[] = u"LockDefaultData";

// A machine root for the whole run with a Lineo 520 installed and one context of it.
struct BenchMachine {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;

    BenchMachine() {
        QvexSetMachineRoot(std::string(QVEX_BINARY_DIR) + "/bench-store-machine");
        CoreProcessAttach();
        InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"");
        std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
        OpenPrinterW(name.c_str(), &printer, nullptr);
        CreateDirectoryW(u"C:\\Bench", nullptr);
        ctx = CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        // The settings data folder, which an installation makes.
        std::u16string ini = GetUserIniPath(ctx);
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    }
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

std::string FileBytes(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

// The floor of a store: its finished bytes written to a new file once.
void WriteOnce(LPCWSTR path, const std::string& bytes) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::u16string Digits(int i) {
    std::string text = std::to_string(i);
    return std::u16string(text.begin(), text.end());
}

// (a) 5,000 keys into one section of a new file, one call each.
void KeysOneByOne(benchmark::State& state) {
    Machine();
    for (auto _ : state) {
        DeleteFileW(kKeysFile);
        for (int i = 0; i < kKeyCount; ++i)
            WritePrivateProfileStringW(u"Section", (u"Key" + Digits(i)).c_str(), (u"Value" + Digits(i)).c_str(),
                                       kKeysFile);
    }
}
BENCHMARK(KeysOneByOne)->Unit(benchmark::kMillisecond);

// (b) The same file written once: the section in one call.
void KeysAsOneSection(benchmark::State& state) {
    Machine();
    std::u16string lines;
    for (int i = 0; i < kKeyCount; ++i) {
        lines += u"Key" + Digits(i) + u"=Value" + Digits(i);
        lines.push_back(0);
    }
    lines.push_back(0);
    for (auto _ : state) {
        DeleteFileW(kKeysFile);
        WritePrivateProfileSectionW(u"Section", lines.c_str(), kKeysFile);
    }
}
BENCHMARK(KeysAsOneSection)->Unit(benchmark::kMillisecond);

// (a2) The same keys through the core's INI functions in one write batch.
void KeysInOneBatch(benchmark::State& state) {
    Machine();
    for (auto _ : state) {
        DeleteFileW(kKeysFile);
        IniWriteBatch batch(nullptr, kKeysFile);
        for (int i = 0; i < kKeyCount; ++i)
            WriteIniString(u"Section", (u"Key" + Digits(i)).c_str(), (u"Value" + Digits(i)).c_str(), kKeysFile);
    }
}
BENCHMARK(KeysInOneBatch)->Unit(benchmark::kMillisecond);

// (c) The administrator's default sync of the open context.
void AdminDefaultSync(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) benchmark::DoNotOptimize(SyncAdminDefaults(m.ctx));
}
BENCHMARK(AdminDefaultSync)->Unit(benchmark::kMillisecond);

// (d) What the sync produces, written once: the user INI and the stored image.
void AdminDefaultSyncFloor(benchmark::State& state) {
    BenchMachine& m = Machine();
    SyncAdminDefaults(m.ctx);
    const std::string ini = FileBytes(GetUserIniPath(m.ctx));
    std::vector<BYTE> image(1 << 20);
    DWORD type = 0, size = 0;
    GetPrinterDataW(m.printer, kLockDefaultData, &type, image.data(), static_cast<DWORD>(image.size()), &size);
    const std::vector<BYTE> stored = image;
    for (auto _ : state) {
        WriteOnce(kFloorFile, ini);
        // A value the spooler holds already is not written again: each round's differs.
        image[0] ^= 1;
        SetPrinterDataW(m.printer, kLockDefaultData, REG_BINARY, image.data(), size);
    }
    SetPrinterDataW(m.printer, kLockDefaultData, REG_BINARY, stored.data(), size);
}
BENCHMARK(AdminDefaultSyncFloor)->Unit(benchmark::kMillisecond);

// (e) A settings-file export of the open context into a new file.
void SettingsFileExport(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        DeleteFileW(kExportFile);
        benchmark::DoNotOptimize(ExportSettingsFile(m.printer, kExportFile, 0, m.ctx));
    }
}
BENCHMARK(SettingsFileExport)->Unit(benchmark::kMillisecond);

// (f) The exported file written once.
void SettingsFileExportFloor(benchmark::State& state) {
    BenchMachine& m = Machine();
    DeleteFileW(kExportFile);
    ExportSettingsFile(m.printer, kExportFile, 0, m.ctx);
    const std::string bytes = FileBytes(kExportFile);
    for (auto _ : state) WriteOnce(kFloorFile, bytes);
}
BENCHMARK(SettingsFileExportFloor)->Unit(benchmark::kMillisecond);

// Flips the lowest bit of every stored number of the open context (printer data of
// area 2, user INI keys of area 3), so that the next save changes each of them;
// answers how many it flipped.
int ChangeStoredNumbers(SettingsContext* ctx) {
    int changed = 0;
    FieldCatalogue* catalogue = ctx->catalogue;
    for (int row = 0; row < catalogue->count; ++row) {
        FieldDescriptor* field = &catalogue->rows[row];
        const UINT area = GetPackedArea(field->packed);
        const bool stored = (area == 2 && field->storageKind == 1) || (area == 3 && field->storageKind == 2);
        if (!stored || GetPackedType(field->packed) >= kTypeText) continue;
        WriteFieldValue(ctx, field, ReadFieldValue(ctx, field) ^ 1);
        ++changed;
    }
    return changed;
}

// The process's CPU time in nanoseconds.
double ProcessCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The process's read and write system calls so far (syscr + syscw of /proc/self/io):
// every read, write, pread and append the stores make; opens, locks and flushes are
// not among them (strace counts them, see docs/benchmarks.md).
double ProcessReadWriteCalls() {
    std::ifstream io("/proc/self/io");
    double calls = 0;
    for (std::string key; io >> key;) {
        double value = 0;
        io >> value;
        if (key == "syscr:" || key == "syscw:") calls += value;
    }
    return calls;
}

// CPU time and read/write calls per round of the save and of its floor, taken around
// the timed work only (the benchmark's own table gives real time, which a save's
// flush of the disk decides).
struct RoundCost {
    double cpu = 0, calls = 0, rounds = 0;
};
RoundCost saveCost, floorCost;

// (e2) The save of the stored settings on OK with every stored number changed since
// the last save: the printer data values handed to the spooler and the settings kept
// in the user INI. The values change outside the timing.
void SaveStoredSettings(benchmark::State& state) {
    BenchMachine& m = Machine();
    int changed = 0;
    saveCost = {};
    for (auto _ : state) {
        state.PauseTiming();
        changed = ChangeStoredNumbers(m.ctx);
        const double cpu = ProcessCpuNanoseconds(), calls = ProcessReadWriteCalls();
        state.ResumeTiming();
        SaveStoredFields(m.printer, m.ctx, 2, kSaveEvenUnchanged);
        SaveStoredFields(m.printer, m.ctx, 3, kSaveAllFields);
        state.PauseTiming();
        saveCost.cpu += ProcessCpuNanoseconds() - cpu;
        saveCost.calls += ProcessReadWriteCalls() - calls;
        ++saveCost.rounds;
        state.ResumeTiming();
    }
    state.counters["changed_values"] = changed;
}
BENCHMARK(SaveStoredSettings)->Unit(benchmark::kMillisecond);

// (f2) The floor of the save: the printer's record, with its printer data, written
// once as the spooler writes a record it replaces (into a file that holds bytes, so
// flushed as the save's rewrite of the user INI is).
void PrinterRecordFloor(benchmark::State& state) {
    BenchMachine& m = Machine();
    SaveStoredFields(m.printer, m.ctx, 2, kSaveEvenUnchanged);
    const std::filesystem::path folder = std::string(QVEX_BINARY_DIR) + "/bench-store-machine/.qvex/spooler/printers";
    std::string bytes;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        bytes = text.str();
    }
    const std::string copy = std::string(QVEX_BINARY_DIR) + "/bench-store-machine/record-floor";
    QvexReplaceHostFile(copy, bytes);
    floorCost = {};
    for (auto _ : state) {
        const double cpu = ProcessCpuNanoseconds(), calls = ProcessReadWriteCalls();
        QvexReplaceHostFile(copy, bytes);
        floorCost.cpu += ProcessCpuNanoseconds() - cpu;
        floorCost.calls += ProcessReadWriteCalls() - calls;
        ++floorCost.rounds;
    }
}
BENCHMARK(PrinterRecordFloor)->Unit(benchmark::kMillisecond);

// (g) A context made with the model image already listed and destroyed, and (h) a
// context taken from the context cache and parked there again.
void MadeAndReleased(benchmark::State& state, WORD release) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        SettingsContext* ctx = CreateSettingsContextEx(m.printer, m.printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        benchmark::DoNotOptimize(ctx);
        DisposeSettingsContext(ctx, release);
    }
}
BENCHMARK_CAPTURE(MadeAndReleased, Warm, WORD{kReleaseDestroy})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MadeAndReleased, Parked, WORD{kReleaseToCache2})->Unit(benchmark::kMicrosecond);

void PrintRatios(BenchMeans& m) {
    PrintRatio(m, "5,000 keys one call each / one section write", "KeysOneByOne", "KeysAsOneSection");
    PrintRatio(m, "5,000 keys in one store write / one section write", "KeysInOneBatch", "KeysAsOneSection");
    PrintRatio(m, "stored settings saved / printer record written once", "SaveStoredSettings", "PrinterRecordFloor");
    PrintRatio(m, "admin default sync / its files written once", "AdminDefaultSync", "AdminDefaultSyncFloor");
    PrintRatio(m, "settings-file export / its file written once", "SettingsFileExport", "SettingsFileExportFloor");
    PrintGoalRatio(m, "5,000 keys one profile call each / one section write", "KeysOneByOne", "KeysAsOneSection", 20);
    // One lock, one read of the record and one write: about twice writing it once, in
    // the CPU the save spends (both sides wait for the disk's flush alike).
    if (saveCost.rounds > 0 && floorCost.rounds > 0 && floorCost.cpu > 0) {
        PrintGoalLine("stored settings saved / printer record written once, CPU",
                      (saveCost.cpu / saveCost.rounds) / (floorCost.cpu / floorCost.rounds), 2);
        std::printf("read and write calls per round: save %.0f, printer record written once %.0f\n",
                    saveCost.calls / saveCost.rounds, floorCost.calls / floorCost.rounds);
    }
    PrintGoalMilliseconds(m, "warm settings context, ms", "MadeAndReleased/Warm", 1.5);
    for (const char* name : {"MadeAndReleased/Warm", "MadeAndReleased/Parked"})
        if (m.count(name)) std::printf("%s context: %.1f us\n", name, m[name] / 1000.0);
    // A warm context took 15 ms before the settings store and the context's set-up
    // were made to read each thing once.
    if (m.count("MadeAndReleased/Warm") && m["MadeAndReleased/Warm"] > 0)
        std::printf("warm context: %.1f times cheaper than the old 15 ms\n", 15e6 / m["MadeAndReleased/Warm"]);
}

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, PrintRatios);
}
