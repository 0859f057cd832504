// Fuzz target: a status record from arbitrary bytes through the status set and get
// dispatch on a driver-interface context of an installed Lineo 520. The input's
// first six bytes choose the direction, the status id, the record version, the set
// mode and the API version in force; the rest is the record, filled with zeros to
// the largest record size. No input may crash, read outside the record or leak; the
// context's settings are put back after every input.
//
// Speed: the machine, the printer and the context are made once per process; what
// an input costs is the dispatch itself. A set is the driver's whole store round, as
// a program's set must be, so that what it reads next is what is stored: the
// changed fields saved to the user INI and the printer data with a context event
// each, then every stored field read back from the INI key by key, and the settings
// record passed through the device variant; a refused set is rolled back and its
// chapter fields saved again. No input is let off any of it.
//
// Profile (perf with call stacks, a fuzzing run from the committed seeds and a grown
// corpus of 294 inputs, the machine at a load of 30 on 8 processors): the saves,
// the set's own and the roll-back's, were 38% of the time (the rewrite of the user
// INI 25%, the list of its changes 7%, half of that the list growing anew for each
// save), the load of the stored settings 18% (the INI key reads 8%), the walks of
// the catalogue's rows 5% (the comparisons of the row selector traced for libFuzzer,
// though no input steers them), libFuzzer's feature collection 16%. The row
// selector is now built without comparison tracing, as the rest of the catalogue's
// walks are, and a thread's INI write batch keeps the room of its list of changes
// for the next: in the new profile (40 s) the walks are 0.3% and the list 2%, the
// saves 24% (the rewrite 17%), the load 12% (the INI key reads 5%), the roll-back
// copies 2%, the propagation 4%; libFuzzer's feature collection is 20% and page
// faults 16% (the sanitizer's quarantine handing out memory not touched before).
// Replaying the grown corpus three times (882 inputs), old and new build in turn: at
// a load of 6, 2.2 s of CPU instead of 2.8; at a load of 20 to 22, 3.5 to 3.6 instead
// of 4.1 to 4.2. Fuzzing for 60 s from the committed seeds, both builds at once: at a
// load of 6 to 10, 725 and 726 inputs a second in two runs against 786 and 685 (the
// runs' own inputs differ more than the builds); at a load of 18 to 20, 43 and 54
// against 42 and 34.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 1,500 inputs,
// the CPU time of a run of the corpus alone taken off, three runs): 167 to 211 at a
// load of 32 to 33 on 8 processors (253 in one run at a load of 19; 181 between the
// 1,500th and the 4,500th input of one run at a load of 35), short of 300. The store
// round is what an input costs: in a profile of 1,000 inputs the stored settings'
// load 6%, the roll-back 4%, the saves 4%, the propagation 1%; libFuzzer's feature
// bookkeeping 18%, the machine's case-blind path lookup about 14% (each INI and
// printer file opened is found by listing its folder), the sanitizer's allocation
// and fill of fresh blocks about 12% (the figures above were inputs a second by the
// clock at a lower load).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/api_state.h"
#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "exclude/drv/dispatch/dispatch.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/drv/frame/status_records.h"
#include "exclude/drv/frame/status_table.h"
#include "exclude/exc_process.h"
#include "fuzz/fuzz_machine.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

constexpr size_t kHeaderBytes = 6;
// The preset record is the largest status record.
constexpr size_t kLargestRecord = sizeof(StatusPresetRecord);
constexpr DWORD kLowIds = kStatusLowRowCount;
constexpr DWORD kHighFirst = 257;
constexpr DWORD kHighIds = kStatusHighRowCount;

struct Run {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
};

// The machine, the printer and a context of the driver interface with its state,
// made on the first input.
Run* TheRun() {
    static Run* run = [] {
        ExcProcessAttach();
        auto* made = new Run;
        made->ctx = OpenDriverInterfaceFuzzContext(&made->printer);
        if (made->ctx == nullptr) return static_cast<Run*>(nullptr);
        SetOfferedApiVersion(kApiHighestVersion);
        return made;
    }();
    return run;
}

// Status ids 1-83 and 257-269 from one 16-bit number.
DWORD StatusIdOf(unsigned raw) {
    const DWORD index = raw % (kLowIds + kHighIds);
    return index < kLowIds ? index + 1 : kHighFirst + (index - kLowIds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr || size < kHeaderBytes) return 0;
    const bool set = (data[0] & 1) != 0;
    const DWORD id = StatusIdOf(data[1] | (data[2] << 8));
    const DWORD version = data[3] % 16;
    const int mode = data[4] % 4;
    const int apiVersion = 3 + data[5] % (kApiHighestVersion - 2);

    std::vector<BYTE> record(std::max(kLargestRecord, size - kHeaderBytes), 0);
    std::memcpy(record.data(), data + kHeaderBytes, size - kHeaderBytes);
    std::memcpy(record.data(), &version, sizeof(version));
    BYTE changed[64] = {};

    SetCurrentApiVersion(apiVersion);
    BuildEnableBitmaps();
    // The calls reopen the printer for themselves; the context keeps the run's handle.
    run->ctx->printer = run->printer;
    run->ctx->secondHandle = run->printer;
    PushSettingsSnapshot(run->ctx);
    if (set) {
        DispatchStatusSet(run->ctx, id, record.data(), changed, mode);
    } else {
        DispatchStatusGet(run->ctx, id, record.data(), version);
    }
    PopSettingsSnapshot(run->ctx, TRUE);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // The install and what the inputs share are made before the first input: on a
    // loaded machine at a low priority they can take longer than an input may.
    TheRun();
    return 0;
}
