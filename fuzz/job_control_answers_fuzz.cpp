// Fuzz target: the job-control library's answers to every request of the driver
// other than the start-of-document import: the requests of the settings dialogs and
// the driver interface (bind and open, read, write, clear, import, export, close),
// single items read and written on an open connection, the card's hold on the
// authentication items, and the per-printer item the command-base interface reads
// for its user code. The hostile library double answers every call from the input.
// Nothing may be read or written outside a buffer, every text the items fill keeps
// its terminator, and the context's settings are put back after every input.
//
// Input: byte 0 picks the road, byte 1 (and 2) its item, mask or capacity; the rest
// are the library's answers.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off): 3,119 at a load of 23 to 24
// on 8 processors.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/settings/snapshot_stack.h"
#include "core/store/job_control.h"
#include "fuzz/hostile_job_control.h"

namespace {

// Every request code of the request runner.
constexpr DWORD kRequests[] = {kJobControlRead,       kJobControlWrite,      kJobControlClear,
                               kJobControlBindOpen,   kJobControlBindOpenReadAll, kJobControlClose,
                               kJobControlCloseToo,   kJobControlResetFlags, kJobControlImport,
                               kJobControlExport};

// An item: one of the table's, or any number.
DWORD ItemOf(uint8_t choice) {
    return choice < 2 * kJobControlItemCount ? kJobControlItemTable[choice % kJobControlItemCount].item : choice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HANDLE printer = nullptr;
    SettingsContext* ctx = HostileJobControlContext(&printer);
    if (ctx == nullptr || size < 3) return 0;
    SetHostileJobControlAnswers(data + 3, size - 3);
    const DWORD item = ItemOf(data[1]);
    const DWORD mask = data[1] | static_cast<DWORD>(data[2]) << 8;
    PushSettingsSnapshot(ctx);
    switch (data[0] % 6) {
    case 0:  // one request over the masked items, then the connection closed as a dialog does
        RunJobControlRequest(ctx, kRequests[data[0] / 6 % std::size(kRequests)], mask);
        RunJobControlRequest(ctx, kJobControlCloseToo, mask);
        break;
    case 1:
        ImportJobControlItems(ctx, mask);
        break;
    case 2:
        ExportJobControlItems(ctx, mask);
        break;
    case 3:  // single items on a connection the driver opened itself
        if (BindJobControlInterface(ctx) == 0) {
            if (OpenJobControlConnection(ctx) == 0) {
                for (int i = 0; i < 4; ++i) {
                    const DWORD one = ItemOf(NextHostileJobControlByte());
                    if (NextHostileJobControlByte() & 1) ReadJobControlItem(ctx, one);
                    else WriteJobControlItem(ctx, one, (NextHostileJobControlByte() & 1) ? DWORD{kJobControlClear} : DWORD{0});
                    IsJobControlItemCardHeld(ctx, one, NextHostileJobControlByte());
                }
                CloseJobControlConnection(ctx);
            }
            UnbindJobControlInterface(ctx);
        }
        break;
    case 4: {  // the item of a printer, into a buffer exactly as long as the capacity given
        const DWORD capacity = data[2] + 1u;
        std::vector<WCHAR> buffer(capacity);
        GetJobControlItemForPrinter(printer, item, data[0] / 6 % 5, buffer.data(), capacity);
        break;
    }
    case 5:
        ClearJobControlKindItem(ctx, item);
        break;
    }
    CheckJobControlTexts(ctx);
    PopSettingsSnapshot(ctx, TRUE);
    return 0;
}
