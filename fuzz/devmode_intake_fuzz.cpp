// Fuzz target: settings records from outside as the printer-interface library takes
// them in, on an installed Lineo 520: the spooler's conversions (modes 1, 2 and 4,
// with any output size and an output of the current or the older layout) and the
// merge of an application's record with any public and private sizes and any quick
// request block. Input: byte 0 picks the road (low two bits: mode 1, 2, 4 or the
// merge; bit 2 the older output layout; bit 3 a per-user INI, so that mode 1 runs
// the setup work), byte 1 the merge's flag word, bytes 2-3 the output size; the rest
// is the record, held in a buffer as long as its own size words say. No input may
// crash, read outside the record or leak; the merge's context is put back after
// every input.
//
// The merge reuses the run's context. A conversion that goes past its size checks
// builds a settings context of its own and destroys it (a conversion must start
// from the printer's stored settings, never from another call's).
//
// Under the sanitizers the merge takes a few milliseconds an input, a mode-4
// conversion with room for the record a few more (its context), and a mode-1
// conversion with a per-user INI runs the printer's setup or upgrade, 50 to 80
// milliseconds. So the two roads that build a context are sampled by a hash of the
// input: one mode-1 input with bit 3 in kSetupShare (16) gets the INI and runs the
// setup, the others make the same conversion as for a user who has not set the
// printer up; one mode-4 input with room in kDefaultRecordShare (2) builds the
// default record, the others stop after the size checks. The merge, mode 2 and the
// size checks run on every input; the replay of the corpus takes every road.
// Of a one-minute run (a profile under the sanitizers), the target's own work is
// about half: the setups a sixth, the default records a tenth (the context builds
// of both together a tenth), the merge a fifth. libFuzzer's bookkeeping of each
// input's features is 29% (the feature frequencies 23%), the sanitizer's runtime
// 18%, the comparison tracing 17% and the kernel's file status checks and page
// faults 8%.
// The inputs leave the context caches changed, and libFuzzer's leak check after
// every such input took most of the run: it runs every kLeakCheckPeriod inputs
// instead.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "fuzz/fuzz_machine.h"
#include "platform/devmode.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"
#include "ui64/entry/devmode_conversion.h"
#include "ui64/entry/entry_bodies.h"
#include "ui64/intake/devmode_intake.h"

namespace {

constexpr size_t kSizeWordsEnd = 72;  // dmSize and dmDriverExtra end here
constexpr size_t kHeader = 4;
constexpr LONG kMaxOutput = 4096;
// One input in this many of those that would take it runs the printer's setup
// (mode 1 with a per-user INI) or builds the default record's context (mode 4).
constexpr unsigned kSetupShare = 16;
constexpr unsigned kDefaultRecordShare = 2;

struct Run {
    std::u16string name;
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    std::vector<BYTE> record;  // the context's record, the start of every output
    WCHAR userIni[MAX_PATH] = {};
};

// The machine, the printer (set up: batch install done and a stored default
// record) and the merge's context, made on the first input.
Run* TheRun() {
    static Run* run = [] {
        CoreProcessAttach();
        const uint8_t nothing = 0;
        WriteFuzzInput(u"C:\\_qvex\\seed.bin", &nothing, 0);
        auto* made = new Run;
        made->name = DriverName(LineoModel::Lineo520, Brand::Vorna);
        if (!InstallLineoPrinter(LineoModel::Lineo520, Brand::Vorna, u"")) return static_cast<Run*>(nullptr);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(made->name.c_str(), &made->printer, &all)) return static_cast<Run*>(nullptr);
        made->ctx = CreateSettingsContextEx(made->printer, made->printer, nullptr, 0, kModeInterfaceLibrary, 0, nullptr);
        if (made->ctx == nullptr) return static_cast<Run*>(nullptr);
        made->record.assign(made->ctx->settings, made->ctx->settings + 1236);
        DWORD one = 1;
        SetPrinterDataW(made->printer, u"BatchInstallDone", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
        std::vector<BYTE> info(4096);
        DWORD needed = 0;
        if (GetPrinterW(made->printer, 2, info.data(), static_cast<DWORD>(info.size()), &needed)) {
            auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
            level2->pDevMode = reinterpret_cast<DEVMODEW*>(made->record.data());
            SetPrinterW(made->printer, 2, info.data(), 0);
        }
        if (GetIniFileNameForPrinter(made->userIni, nullptr, 1, made->printer)) {
            std::u16string folder = made->userIni;
            for (size_t at = folder.find(u'\\', 3); at != std::u16string::npos; at = folder.find(u'\\', at + 1))
                CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
        }
        return made;
    }();
    return run;
}

}  // namespace

// The heap an input leaves changed (caches of files and contexts) made libFuzzer's
// leak check after such an input a large part of the run: the check runs every
// kLeakCheckPeriod inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    Run* run = TheRun();
    if (run == nullptr || size < kHeader) return 0;
    const uint8_t road = data[0];
    constexpr DWORD kFlags[] = {kAdoptDocumentNoSheet, kAdoptDeviceSheets, kAdoptQueryPrint, kAdoptDeviceCapabilities,
                                kAdoptAfterSetup,      kAdoptSettingsFileImport, kAdoptLockedSettingsDialog, 0};
    const DWORD flags = kFlags[data[1] % std::size(kFlags)];
    LONG outSize = static_cast<LONG>(data[2] | data[3] << 8) % (kMaxOutput + 1);

    // The record: the input's bytes, then zeros up to what its size words claim.
    static ReusedBuffer recordRoom;
    const size_t given = size - kHeader;
    size_t length = std::max(given, kSizeWordsEnd);
    DEVMODEW header{};
    std::memcpy(&header, data + kHeader, std::min(given, kSizeWordsEnd));
    length = std::max(length, size_t{header.dmSize} + header.dmDriverExtra);
    auto* in = reinterpret_cast<DEVMODEW*>(recordRoom.Take(length, data + kHeader, given));

    if ((road & 3) == 3) {
        PushSettingsSnapshot(run->ctx);
        AdoptIncomingDevmode(run->ctx, in, flags);
        PopSettingsSnapshot(run->ctx, TRUE);
        return 0;
    }
    // The output: a record of the driver's layout, or of the older one, in a buffer
    // exactly as long as the size the call is given.
    static ReusedBuffer outRoom;
    const size_t outLength = static_cast<size_t>(outSize) + 1;
    BYTE* outBytes = outRoom.Take(outLength, run->record.data(), run->record.size());
    if ((road & 4) && outLength >= kSizeWordsEnd) {
        auto* older = reinterpret_cast<DEVMODEW*>(outBytes);
        older->dmSize = 188;
        older->dmSpecVersion = 0x320;
    }
    DEVMODEW* out = outLength >= kSizeWordsEnd ? reinterpret_cast<DEVMODEW*>(outBytes) : nullptr;
    constexpr DWORD kModes[] = {kConvertCurrent, kConvert351, kConvertDriverDefault};
    const DWORD mode = kModes[road & 3];

    // Mode 1 on a printer this user has set up runs the setup: sampled, and an input
    // left out of it still makes the conversion, as for a user who has not.
    bool userIni = false;
    if (mode == kConvertCurrent) userIni = (road & 8) != 0 && TakesCostlyRoad(data, size, kSetupShare);
    // Mode 4 with room for the record builds a context for the default record:
    // sampled, and an input left out of it still makes the size checks.
    if (mode == kConvertDriverDefault) {
        LONG probe = outSize;
        if (ConvertDevmodeCore(run->name.data(), in, out, &probe, mode) == 2 &&
            !TakesCostlyRoad(data, size, kDefaultRecordShare))
            return 0;
        userIni = (road & 8) != 0;
    }
    if (userIni) WritePrivateProfileStringW(u"Fuzz", u"Made", u"1", run->userIni);
    ConvertDevModeBody(run->name.data(), in, out, &outSize, mode);
    if (userIni) DeleteFileW(run->userIni);
    return 0;
}
