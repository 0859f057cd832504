// Fuzz target: a settings file of arbitrary bytes is loaded into a printer's
// settings in the forms the driver reads them (a whole load, a stamp section, the
// device variant's language section, the extended settings, the language section).
// A file is outside input, so no input may crash, read out of bounds or leak; the
// context's settings are put back after every input so that runs repeat.

#include <cstddef>
#include <cstdint>

#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/settings_files.h"
#include "fuzz/fuzz_machine.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsContext* ctx = RunContext();
    const WCHAR path[] = u"C:\\_qvex\\fuzz.qst";
    if (ctx == nullptr || !WriteFuzzInput(path, data, size)) return 0;
    for (DWORD flags : {DWORD{0}, DWORD{kQstStamp}, DWORD{kQstDeviceVariant}, DWORD{kQstExtended}, DWORD{kQstLanguageSection | kQstQualityList}}) {
        PushSettingsSnapshot(ctx);
        LoadSettingsFile(ctx->printer, path, flags, ctx);
        PopSettingsSnapshot(ctx, TRUE);
    }
    return 0;
}
