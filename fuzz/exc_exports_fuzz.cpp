// Fuzz target: the interface library for other programs as a program calls it, on an
// installed Lineo 520: a driver-interface handle and a command-base handle opened
// once per run, then a series of export calls whose records, ids, capability
// numbers, modes, flags and buffer sizes all come from the input. Every buffer is
// exactly as long as the call is told (or, where the call takes no size, as the
// interface's own size answer says), with the bytes past its end poisoned, so any
// access outside one is caught. No call may crash, write outside its buffer or leak;
// the handle's settings are put back after every input, so inputs do not depend on
// one another.
//
// Input: byte 0 the API version asked for in QVEXDrvInit; then calls, each an opcode
// byte followed by what that call reads (see the cases below); missing bytes read as
// zero.
//
// Speed: the calls that export the defaults or the stored settings rebuild them from
// the model and the printer's stored values as a program's call must (10 and 9 ms a
// call under the sanitizers, each exporting three times), and the ANSI record by
// printer name builds a settings context from the stored settings (5 ms); the export
// of the current settings, a merge with a caller's record and the all-capabilities
// record take 2 to 3 ms, the other calls well under 1 ms. A fuzzing run samples
// these roads by a hash of the input: one input in kHeavyShare (16) takes the heavy
// ones, one in kMediumShare (4) the medium ones (the heavy inputs among them). An
// input that does not take a road still reads the call's bytes, so the calls after
// it are the same; it skips the export or the record's build, and asks the ANSI
// record's size alone. Every other call, and an export whose flags name no mode,
// runs on every input; the replay of the corpus takes every road. The heap the
// exports keep (about 400 MB with the sanitizers) makes a leak check slow, so it
// runs every kLeakCheckPeriod inputs rather than after each. Fuzzing from the
// committed corpus under the sanitizers, an input takes about 2.5 ms; the input's
// calls take about 48% of the time and libFuzzer's bookkeeping of each input's
// features 37% (most of it its list of rare features, which the sampled roads keep
// long). The settings-record exports take about 23% (the current settings' 7%, the
// defaults' 7%, the stored settings' 4%), the capability calls 13% (the
// all-capabilities record 10%), the status sets 6%, the text answers 5%, putting the
// settings back 1.5%. The coverage's comparison tracing is 17% spread over the
// driver's code.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 1,500 inputs,
// the CPU time of a run of the corpus alone taken off): 242 to 326 in three runs at
// a load of 30 to 33 on 8 processors, 297 in one run at a load of 21: the goal of
// 300 only on a less loaded machine. What is left is the sampled heavy roads and
// libFuzzer's bookkeeping above.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/exports/all_caps_record.h"
#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/exports/devmode_export.h"
#include "exclude/drv/exports/devmode_exports.h"
#include "exclude/drv/exports/dispatch_exports.h"
#include "exclude/drv/exports/quality_data.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/api_handles.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/exc/exc_frame.h"
#include "exclude/exc/option_queries.h"
#include "exclude/exc_process.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/devmode.h"
#include "tools/printer_install.h"

// The status exports, declared as a program declares them.
extern "C" int QVEXDrvGetStatus(ApiHandle handle, unsigned id, void* record, unsigned recordVersion);
extern "C" int QVEXDrvSetStatus(ApiHandle handle, unsigned id, void* record, unsigned char* changed, int mode);

namespace {

constexpr int kMostCalls = 8;
// The widest entry any capability list answers, in bytes: a name of 64 characters
// in either width, rounded up to leave room for records of several fields.
constexpr size_t kWidestCapsEntry = 256;
constexpr size_t kMostCapsEntries = 4096;
constexpr size_t kSizeWordsEnd = 72;  // dmSize and dmDriverExtra end here

// A settings record from the input: a 16-bit length, that many bytes, then zeros up
// to what its size words claim.
std::vector<BYTE> Record(FuzzReader& in) {
    std::vector<BYTE> record = in.Bytes(in.Word(2) % 4096);
    if (record.size() < kSizeWordsEnd) record.resize(kSizeWordsEnd, 0);
    DEVMODEW header;
    std::memcpy(&header, record.data(), kSizeWordsEnd);
    record.resize(std::max(record.size(), size_t{header.dmSize} + header.dmDriverExtra), 0);
    return record;
}

// One input in this many takes the heavy roads (the defaults' and the stored
// settings' exports, the ANSI record), and one in this many the medium ones (the
// current settings' export, a merge, the all-capabilities record).
constexpr unsigned kHeavyShare = 16;
constexpr unsigned kMediumShare = 4;

struct Run {
    std::string name;
    ApiHandle handle = 0;
    ExcHandleValue exclusive = nullptr;
    SettingsContext* ctx = nullptr;
    // Which costly roads this input takes.
    bool heavy = true;
    bool medium = true;
    ReusedBuffer capsData;
    ReusedBuffer record;
};

// Whether this input runs an export of `flags`: the defaults' and the stored
// settings' exports are heavy, the current settings' and a merge with a caller's
// record medium; flags without a mode answer an error at once, on every input.
bool TakesExport(const Run& run, int flags, bool withRecord) {
    if ((flags & (kExportDefaults | kExportStored)) != 0) return run.heavy;
    if ((flags & kExportCurrent) != 0 || (flags == kExportMerge && withRecord)) return run.medium;
    return true;
}

// The printer, the library's process state and both handles, made on the first
// input. The driver-interface handle is registered for a context made as the enable
// export makes it: the export itself first passes the printer's record through the
// printer-interface library, which this program does not load.
Run* TheRun() {
    static Run run;
    static const bool made = [] {
        ExcProcessAttach();
        HANDLE printer = nullptr;
        run.ctx = OpenDriverInterfaceFuzzContext(&printer);
        if (run.ctx == nullptr) return false;
        const std::u16string wide = DriverName(LineoModel::Lineo520, Brand::Vorna);
        run.name.assign(wide.begin(), wide.end());
        SetOfferedApiVersion(kApiHighestVersion);
        BuildEnableBitmaps();
        run.handle = RegisterApiHandle(run.ctx);
        run.exclusive = ExcGetExclusive(run.name.c_str());
        return run.handle != 0 && run.exclusive != nullptr;
    }();
    return made ? &run : nullptr;
}

// A text answer asked twice, as a program does: its size, then into a buffer of
// the capacity the input gives (which may be too small, or larger than needed).
template <typename Call>
void AskText(FuzzReader& in, Call call) {
    int needed = 0;
    call(0, nullptr, &needed);
    const int capacity = static_cast<int>(in.Word(2));
    static ReusedBuffer room;
    char* buffer = reinterpret_cast<char*>(room.Take(static_cast<size_t>(capacity)));
    call(capacity, capacity == 0 ? nullptr : buffer, &needed);
}

void Call(Run& run, FuzzReader& in) {
    const ApiHandle handle = run.handle;
    switch (in.Word(1) % 12) {
    case 0: {  // a capability: its count, then into room for that many of the widest entries
        const unsigned id = in.Word(2);
        if (id == kAllCapsBuildId || id == kAllCapsFreeId) break;
        const int count = QVEXDrvGetCaps(handle, id, nullptr);
        if (count < 0 || static_cast<size_t>(count) > kMostCapsEntries) break;
        QVEXDrvGetCaps(handle, id, run.capsData.Take(std::max<size_t>(count, 16) * kWidestCapsEntry));
        break;
    }
    case 1: {  // the all-capabilities record, built and freed
        if (!run.medium) break;
        const int address = QVEXDrvGetCaps(handle, kAllCapsBuildId, nullptr);
        if (address > 0) {
            void* record = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
            QVEXDrvGetCaps(handle, kAllCapsFreeId, record);
        }
        break;
    }
    case 2:
    case 3: {  // a status read or set with any id, version, mode and record
        const unsigned id = in.Word(2);
        const unsigned version = in.Word(1);
        const int mode = static_cast<int>(in.Word(1));
        std::vector<BYTE> record = in.Bytes(in.Word(2) % 2048);
        record.resize(std::max(record.size(), sizeof(StatusPresetRecord)), 0);
        BYTE changed[64] = {};
        if (in.Word(1) & 1) QVEXDrvSetStatus(handle, id, record.data(), changed, mode);
        else QVEXDrvGetStatus(handle, id, record.data(), version);
        break;
    }
    case 4:
    case 5: {  // the settings record in any mode with any refresh flags, with or without a caller's record
        const int flags = static_cast<int>(in.Word(1));
        const bool withRecord = (in.Word(1) & 1) != 0;
        std::vector<BYTE> record = withRecord ? Record(in) : std::vector<BYTE>();
        if (!TakesExport(run, flags, withRecord)) break;
        const int size = QVEXDrvGetDevmodeEx(handle, flags, nullptr, withRecord ? record.data() : nullptr);
        if (size <= 0) break;
        BYTE* out = run.record.Take(static_cast<size_t>(size));
        QVEXDrvGetDevmodeEx(handle, flags, out, withRecord ? record.data() : nullptr);
        QVEXDrvGetDevmode(handle, flags & ~kExportMerge, out);
        break;
    }
    case 6: {  // the version asked again
        const DWORD request[2] = {0, in.Word(1)};
        QVEXDrvInit(handle, request);
        QVEXDrvGetLastError(handle);
        break;
    }
    case 7:  // the quality data kept and put back
        if (in.Word(1) & 1) QVEXDrvSaveQualityData(handle);
        else QVEXDrvRestoreQualityData(handle);
        break;
    case 8: {  // the ANSI settings record and the INI name, asked by printer name
        const int mode = static_cast<int>(in.Word(1) % 3);
        // Only mode 1 into a buffer large enough builds the record; an input that
        // does not take that road asks its size alone.
        AskText(in, [&](int capacity, char* buffer, int* needed) {
            if (mode == 1 && buffer != nullptr && capacity >= *needed && !run.heavy) return 1;
            return ExcGetDriverDevmode(run.name.c_str(), mode, capacity, buffer, needed);
        });
        AskText(in, [&](int capacity, char* buffer, int* needed) {
            return ExcGetIniFileName(run.name.c_str(), capacity, buffer, needed);
        });
        break;
    }
    case 9: {  // a watermark list of any kind
        const int kind = static_cast<int>(in.Word(1)) - 1;
        AskText(in, [&](int capacity, char* buffer, int* needed) {
            return ExcGetWaterMarkList(run.exclusive, kind, capacity, buffer, needed);
        });
        break;
    }
    case 10:
    case 11: {  // a printer option or value asked by any keyword
        const bool value = (in.Word(1) & 1) != 0;
        const std::string keyword = in.Text(64);
        AskText(in, [&](int capacity, char* buffer, int* needed) {
            return value ? ExcGetPrinterValue(run.exclusive, keyword.c_str(), capacity, buffer, needed)
                         : ExcGetPrinterOption(run.exclusive, keyword.c_str(), capacity, buffer, needed);
        });
        break;
    }
    }
}

}  // namespace

// The heap an input leaves changed (caches, parked contexts) made libFuzzer's leak
// check after each input most of the run: the check runs every kLeakCheckPeriod
// inputs instead.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr) return 0;
    run->heavy = TakesCostlyRoad(data, size, kHeavyShare);
    run->medium = run->heavy || TakesCostlyRoad(data, size, kMediumShare);
    FuzzReader in(data, size);
    const DWORD request[2] = {0, in.Word(1)};
    QVEXDrvInit(run->handle, request);
    PushSettingsSnapshot(run->ctx);
    for (int i = 0; i < kMostCalls && !in.AtEnd(); ++i) Call(*run, in);
    PopSettingsSnapshot(run->ctx, TRUE);
    PeriodicLeakCheck();
    return 0;
}
