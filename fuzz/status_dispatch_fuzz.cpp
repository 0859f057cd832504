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
// record passed through the device variant. In a profile under the sanitizers (a
// fuzzing run from the committed corpus, its first 15 s left out) the set is three
// quarters of the time: the save two fifths (the rewrite of the user INI 28%), the
// load of the stored settings a fifth (the INI key reads a tenth), the roll-back of
// a refused set a fifth; the sanitizer's allocator is a quarter of all, libFuzzer's
// feature bookkeeping a fifth. Each save and each INI path asked for looked up the
// data folder again, through the registry (8% of the time): a set now looks it up
// once, as a settings build does. Replaying 186 inputs of a fuzzed corpus ten times
// each, old and new build in turn at a load of 17 to 18, that took the rate from
// about 235 to 270 inputs a second (three pairs: 206 to 272 before, 219 to 306
// after; 230 to 307 and 258 to 335 per second of CPU). It stays under 300 at that
// load: the rest of a set is the store round itself.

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
