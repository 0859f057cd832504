// How long the settings stores take against the floor of writing what they produce
// once: 5,000 keys written one call at a time into one section against the same
// section written in one call; the administrator's default sync and a settings-file
// export against writing their finished files once; and settings contexts made warm
// (model image listed) and from the context cache. Prints each ratio at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/settings/context_cache.h"
#include "core/settings/default_settings.h"
#include "core/settings/settings_context.h"
#include "core/settings/system_services.h"
#include "core/store/ini_files.h"
#include "core/store/settings_files.h"
#include "platform/files.h"
#include "platform/handles.h"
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

std::map<std::string, double>& Means() {
    static std::map<std::string, double> means;
    return means;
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
    for (auto _ : state) {
        WriteOnce(kFloorFile, ini);
        SetPrinterDataW(m.printer, kLockDefaultData, REG_BINARY, image.data(), size);
    }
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

// (g) A context made and destroyed with the model image already listed.
void WarmContext(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        SettingsContext* ctx = CreateSettingsContextEx(m.printer, m.printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        benchmark::DoNotOptimize(ctx);
        DisposeSettingsContext(ctx, kReleaseDestroy);
    }
}
BENCHMARK(WarmContext)->Unit(benchmark::kMicrosecond);

// (h) A context taken from the context cache and parked there again.
void ParkedContext(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        SettingsContext* ctx = CreateSettingsContextEx(m.printer, m.printer, nullptr, 0, kModeCommandBase, 0, nullptr);
        benchmark::DoNotOptimize(ctx);
        DisposeSettingsContext(ctx, kReleaseToCache2);
    }
}
BENCHMARK(ParkedContext)->Unit(benchmark::kMicrosecond);

// Collects the mean time per iteration of every run and prints the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
                Means()[name] = run.GetAdjustedRealTime() * Scale(run);
                means_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !means_.count(name)) {
                Means()[name] = run.GetAdjustedRealTime() * Scale(run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& m = Means();
        auto ratio = [&](const char* what, const char* a, const char* b) {
            if (m.count(a) && m.count(b) && m[b] > 0) std::printf("%s %s/%s: %.2f\n", what, a, b, m[a] / m[b]);
        };
        ratio("5,000 keys one call each / one section write", "KeysOneByOne", "KeysAsOneSection");
        ratio("admin default sync / its files written once", "AdminDefaultSync", "AdminDefaultSyncFloor");
        ratio("settings-file export / its file written once", "SettingsFileExport", "SettingsFileExportFloor");
        if (m.count("WarmContext")) std::printf("warm context: %.1f us\n", m["WarmContext"] / 1000.0);
        if (m.count("ParkedContext")) std::printf("parked context: %.1f us\n", m["ParkedContext"] / 1000.0);
    }

private:
    // Nanoseconds per unit of the run's time unit.
    static double Scale(const Run& run) {
        switch (run.time_unit) {
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
    std::set<std::string> means_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
