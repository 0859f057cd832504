// Fuzz target: a caller's settings record merged into a driver-interface handle's
// settings, as QVEXDrvGetDevmodeEx's merge mode takes it, on an installed Lineo 520.
// The input is the record, held in a buffer as long as its own size words say. No
// input may crash, read outside the record or leak; the handle's settings are put
// back after every input.
//
// Speed: the machine, the printer and the handle's context are made once per
// process; over four fifths of an input's time is the export's own merge, as a
// program's call runs it: the record passed through the device variant (every
// field's actions and the private part derived from the public one, about a quarter;
// the stored fields read back from the user INI key by key, about a fifth) and the
// job-control interface bound through the driver's files (about a seventh). The
// record is as long as its size words claim (up to 128 KB, zero-filled) in a buffer
// kept for the run, the bytes past it poisoned, instead of a fresh block per input
// (about a tenth of the time).
//
// Rate per CPU second (libFuzzer with -seed=1 from an empty folder and the committed
// corpus, -runs=0 and -runs=5005, the difference of their user and system CPU time
// over the 5,000 inputs after the corpus): 677 at a load of 16 on 8 processors.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/api_state.h"
#include "core/settings/core_locks.h"
#include "core/settings/settings_context.h"
#include "core/settings/settings_record.h"
#include "core/settings/snapshot_stack.h"
#include "core/settings/text_buffers.h"
#include "exclude/drv/exports/devmode_export.h"
#include "fuzz/fuzz_machine.h"
#include "platform/devmode.h"
#include "platform/heap.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

constexpr size_t kSizeWordsEnd = 72;  // dmSize and dmDriverExtra end here

struct Run {
    HANDLE printer = nullptr;
    SettingsContext* ctx = nullptr;
    std::vector<BYTE> out;
};

// The machine, the printer and a context of the driver interface with its state,
// made on the first input.
Run* TheRun() {
    static Run* run = [] {
        CoreProcessAttach();
        auto* made = new Run;
        made->ctx = OpenDriverInterfaceFuzzContext(&made->printer);
        if (made->ctx == nullptr) return static_cast<Run*>(nullptr);
        made->out.resize(GetDevmodeTotalSize());
        return made;
    }();
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr) return 0;
    // The record: the input's bytes, then zeros up to what its size words claim.
    static ReusedBuffer room;
    const size_t least = std::max(size, kSizeWordsEnd);
    BYTE* record = room.Take(least, data, size);
    const auto* header = reinterpret_cast<const DEVMODEW*>(record);
    const size_t claimed = size_t{header->dmSize} + header->dmDriverExtra;
    if (claimed > least) record = room.Take(claimed, data, size);

    PushSettingsSnapshot(run->ctx);
    GetApiDevmodeEx(run->ctx, kExportMerge, run->out.data(), record);
    PopSettingsSnapshot(run->ctx, TRUE);
    return 0;
}
