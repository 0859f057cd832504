// Fuzz target: the user INI of an installed Lineo 520 as arbitrary bytes, read by the
// stored-watermark listing of the command-base interface (the stamp count of the
// language section and every stamp section). Each kind is asked for its size, then
// for its list with a buffer of that size; a list that fits must end in two NULs
// within the size the call gives, one that does not must say so with a larger size,
// and no count the file claims may make the listing walk past the stamp list's limit.
//
// The handle is opened once per run and its context's settings are put back after
// every input (the listing leaves the stamp work settings of the last stamp it
// loaded), so each input starts from the handle's settings as it was opened.
//
// Speed: the listing loads every stamp the lists name through its settings file, on
// the command-base handle's context, as the export does for a program, and an input
// lists each kind twice (its size, then its list). A count the file claims names up
// to the stamp list's limit, mostly of sections the file does not hold: such a load
// reads no key, and the path of the user INI and each keyword's model item are found
// once per listing. Replaying a fuzzed corpus under the sanitizers, loading the
// stamps takes about 65% of an input (the walks of the sections the file holds about
// 30%, the probe of each missing section through the profile functions about 13%,
// the settings-file lock about 9%), building the list entries about 18% and reading
// the count about 6%; the sanitizer's allocator fills and first touches the blocks
// of all of these. The leak check runs every kLeakCheckPeriod inputs: after each
// input it took about half of the run. About 230 inputs a second at a load of 10 on
// 8 cores, three times what the stamp-by-stamp loads allowed.
//
// Rate per CPU second (libFuzzer with -seed=1 from an empty folder and the committed
// corpus, -runs=1000 and -runs=5000, the difference of their user and system CPU time
// over the 4,000 inputs between, which holds two of the periodic leak checks and
// leaves the set-up and the corpus out): 345 at a load of 17 and 348 at 33 on 8
// processors, the user INI written through one descriptor per input. (The 145 this
// head gave before counted 1,500 inputs after the corpus at a load of 23.)

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings/settings_context.h"
#include "core/settings/snapshot_stack.h"
#include "core/store/ini_files.h"
#include "core/store/user_lists.h"
#include "exclude/exc/exc_handles.h"
#include "exclude/exc/option_queries.h"
#include "fuzz/exc_fuzz_printer.h"
#include "fuzz/fuzz_machine.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

// The heap an input leaves changed (the store's caches of files and contexts)
// sets off libFuzzer's leak check, a rerun of the input and a scan of the heap,
// after most inputs: the check runs every kLeakCheckPeriod inputs instead.
// The machine and the printer are made before the first input, so that their
// set-up counts against no input's time limit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    ExcFuzzPrinterName();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PeriodicLeakCheck();
    const std::string& name = ExcFuzzPrinterName();
    if (name.empty()) return 0;
    static const ExcHandleValue handle = ExcGetExclusive(name.c_str());
    if (handle == nullptr) return 0;
    SettingsContext* ctx = FindExcHandle(handle)->ctx;
    if (ctx == nullptr) return 0;
    PushSettingsSnapshot(ctx);
    if (WriteFuzzInput(GetUserIniPath(ctx), data, size)) {
        Check(GetStampCount(ctx) >= 0 && GetStampCount(ctx) <= kMaxStampCount);
        for (int kind : {0, 1}) {
            int needed = -1;
            int answer = ExcGetWaterMarkList(handle, kind, 0, nullptr, &needed);
            Check(answer == 0 || answer == 1 || answer == -1);
            if (answer != 1) {
                Check(answer == -1 || needed == 0);
                continue;
            }
            // A stamp section without some keys keeps what the stamp listed before it
            // left, so a second listing may differ in size: a call that finds its
            // buffer too small says so and is asked again with the size it gave.
            for (int attempt = 0; attempt < 3 && answer == 1; ++attempt) {
                Check(needed >= 2);
                std::vector<char> list(static_cast<size_t>(needed));
                const int capacity = needed;
                answer = ExcGetWaterMarkList(handle, kind, capacity, list.data(), &needed);
                Check(answer == 0 || answer == 1);
                if (answer == 0) {
                    Check(needed == 0 || (needed >= 2 && needed <= capacity));
                    if (needed != 0)
                        Check(list[static_cast<size_t>(needed) - 1] == 0 && list[static_cast<size_t>(needed) - 2] == 0);
                } else {
                    Check(needed > capacity);
                }
            }
        }
    }
    PopSettingsSnapshot(ctx, TRUE);
    return 0;
}
