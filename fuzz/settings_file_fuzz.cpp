// Fuzz target: a settings file of arbitrary bytes is loaded into a printer's
// settings in one of the forms the driver reads them (a whole load, a stamp section,
// the device variant's language section, the extended settings, the language
// section). The input's first byte picks the form ('0'-'4' in the seeds, on a line
// of its own); the rest is the file. A file is outside input, so no input may crash,
// read out of bounds or leak; the context's settings are put back after every input
// so that runs repeat. The machine, the printer and the context are made once per
// process, so one input costs one load.
//
// Speed (a profile under the sanitizers, leaving out the run's setup): the load is
// three fifths of the time. The section's transfer is two fifths: each setting is
// looked up in the section's text, a key the section lacks answered from a table of
// its keys made once per load rather than by going round its lines (a tenth), with
// a context event per setting (a twentieth); the file's reads by the engine and the
// profile functions a quarter. The device variant applied after a whole load is a
// tenth, the user sizes read from one reading of the user's INI. The file written
// per input is 2%, libFuzzer's own bookkeeping and the kernel about a third, the
// sanitizer's allocator a third of all. The leak check after each input, which the
// context's caches set off, was a fifth of the time and runs every kLeakCheckPeriod
// inputs instead.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/settings_files.h"
#include "fuzz/fuzz_machine.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

// One printer and one context for the whole run, made on the first input.
SettingsContext* RunContext() {
    static SettingsContext* context = [] {
        CoreProcessAttach();
        const uint8_t nothing = 0;
        // Sets up the run's machine root before the printer is installed under it.
        WriteFuzzInput(u"C:\\_qvex\\seed.qst", &nothing, 0);
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return static_cast<SettingsContext*>(nullptr);
        HANDLE printer = nullptr;
        if (!OpenPrinterW(DriverName(LineoModel::Lineo520, Brand::Vorna).c_str(), &printer, nullptr)) return static_cast<SettingsContext*>(nullptr);
        return CreateSettingsContextEx(printer, printer, nullptr, 0, kModeCommandBase, 0, nullptr);
    }();
    return context;
}

// Writes the input's file in place: its host path is found once, and the file is
// truncated and written as the run's first write made it, without a stream and a
// folder check per input.
bool WriteInputFile(LPCWSTR path, const uint8_t* data, size_t size) {
    static const std::string host = [path] {
        std::string mapped;
        return WriteFuzzInput(path, nullptr, 0) && QvexMapPath(path, &mapped) ? mapped : std::string();
    }();
    if (host.empty()) return false;
    const int file = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    size_t written = 0;
    while (written < size) {
        const ssize_t now = write(file, data + written, size - written);
        if (now <= 0) break;
        written += static_cast<size_t>(now);
    }
    return close(file) == 0 && written == size;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    SettingsContext* ctx = RunContext();
    const WCHAR path[] = u"C:\\_qvex\\fuzz.qst";
    constexpr DWORD kForms[] = {0, kQstStamp, kQstDeviceVariant, kQstExtended, kQstLanguageSection | kQstQualityList};
    if (ctx == nullptr || size == 0) return 0;
    const DWORD flags = kForms[static_cast<uint8_t>(data[0] - '0') % std::size(kForms)];
    if (!WriteInputFile(path, data + 1, size - 1)) return 0;
    PushSettingsSnapshot(ctx);
    LoadSettingsFile(ctx->printer, path, flags, ctx);
    PopSettingsSnapshot(ctx, TRUE);
    // The profile functions keep no copy of a file that the next input replaces.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
    return 0;
}
