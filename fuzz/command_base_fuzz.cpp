// Fuzz target: command texts from outside as the command-base interface takes them,
// on a handle of an installed Lineo 520. Input: the bytes up to the first NUL are the
// base for ExcSetCommandBase; every further NUL-separated piece is one update for
// ExcUpdateCommand; the base and the change list are read back after each call, and
// the keyword of each piece (the piece itself when it is no command line) is asked
// for its values with and without the filter, its printer options and its printer
// value. No input may crash, read outside its text or leak.
//
// The handle is opened once per run. Setting a base rebuilds the handle's settings
// context from the printer's stored settings (a base must never start from another
// base's values, nor from a cached context), so every input pays for one build, two
// when the base is refused; nothing else is built per input. The questions about
// the pieces' keywords cost as much as a build over an input of many pieces, so one
// input in kAskShare (4), chosen by a hash of the input, asks them; the replay of the
// corpus asks them for every input. In a profile under the sanitizers (a one-minute
// run from a corpus grown over ten minutes, leaving out its reading in), the input's
// calls are four fifths of the time and the builds three fifths: the stored
// settings' load a quarter (the printer-data reads 11%, each a look at the record's
// file and a lookup in its kept parse; the INI reads 9%), the model defaults a
// quarter, the copy of the setting catalogue 4% and the dialog pages' 2%. The
// questions are 7% and the updates 7%. Across the run the comparison tracing is 19%,
// the sanitizer's runtime 15%, the kernel 14% (the status checks of the stored files
// 7%), libFuzzer's own work 6% and the zeroing and copying of blocks 5%. The inputs
// leave the caches changed, and libFuzzer ran each such input again for its leak
// check (8% of the run): the check runs every kLeakCheckPeriod inputs instead.
//
// Measured again on a machine at a load of 20 (a fuzzing run from the committed
// corpus, its first 20 s left out, with call stacks): the builds are three quarters
// of the time, and on this machine the copy of the setting catalogue is a quarter
// of all (nearly all of it the zeroing of its two large blocks, fresh pages from
// the sanitizer's allocator for each build, and the kernel's faults on them), the
// dialog pages' copy a tenth, the stored settings' load a fifth (the printer-data
// reads 9%, the status checks of the record's file 7%; the INI reads 4%), the
// model defaults 13% and the settings record's variant 15%; freeing the context 7%.
// The saves of the stored settings now look up the data and driver folders once
// per walk rather than for each INI path: replaying 140 inputs of a fuzzed corpus
// six times each at a load of 20, about 90 to 110 inputs a second before and 110 to
// 115 after (108 to 116 and 120 to 127 per second of CPU). The rest of a build is
// what a base must pay (a context from the stored settings, never a cached one).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exclude/exc/command_base.h"
#include "exclude/exc/command_grammar.h"
#include "exclude/exc/command_values.h"
#include "exclude/exc/exc_frame.h"
#include "exclude/exc/option_queries.h"
#include "fuzz/exc_fuzz_printer.h"
#include "fuzz/fuzz_machine.h"

namespace {

// One input in this many asks about its pieces' keywords (see the head comment).
constexpr unsigned kAskShare = 4;

// Reads the base and the change list back as a program would.
void ReadBack(ExcHandleValue handle) {
    int needed = 0;
    ExcGetCommandBase(handle, 0, nullptr, &needed);
    std::vector<char> text(static_cast<size_t>(needed > 0 ? needed : 1));
    ExcGetCommandBase(handle, needed, text.data(), &needed);
    ExcGetCommandChange(handle, 0, nullptr, &needed);
    text.resize(static_cast<size_t>(needed > 0 ? needed : 1));
    ExcGetCommandChange(handle, needed, text.data(), &needed);
}

// Asks every question of the command-base interface about the piece's keyword.
void AskAbout(ExcHandleValue handle, const std::string& piece) {
    char keyword[kCommandTokenMax + 1] = {};
    char value[kCommandTokenMax + 1] = {};
    std::string asked = piece.substr(0, kCommandTokenMax);
    if (ParseCommandLine(piece.c_str(), keyword, value) > 0) asked = keyword;
    std::vector<char> text;
    for (int filter : {0, 1}) {
        int needed = 0;
        ExcGetCommandValue(handle, asked.c_str(), filter, 0, nullptr, &needed);
        text.resize(static_cast<size_t>(needed > 0 ? needed : 1));
        ExcGetCommandValue(handle, asked.c_str(), filter, needed, text.data(), &needed);
    }
    for (auto* query : {&ExcGetPrinterOption, &ExcGetPrinterValue}) {
        int needed = 0;
        query(handle, asked.c_str(), 0, nullptr, &needed);
        text.resize(static_cast<size_t>(needed > 0 ? needed : 1));
        query(handle, asked.c_str(), needed, text.data(), &needed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& name = ExcFuzzPrinterName();
    if (name.empty()) return 0;
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            pieces.emplace_back();
            continue;
        }
        pieces.back().push_back(static_cast<char>(data[i]));
    }
    static ExcHandleValue handle = ExcGetExclusive(name.c_str());
    if (handle == nullptr) return 0;
    const bool asks = TakesCostlyRoad(data, size, kAskShare);
    int changeSize = 0;
    ExcSetCommandBase(handle, pieces[0].c_str(), &changeSize);
    ReadBack(handle);
    for (size_t i = 1; i < pieces.size() && i < 16; ++i) {
        ExcUpdateCommand(handle, pieces[i].c_str(), &changeSize);
        ReadBack(handle);
        if (asks) AskAbout(handle, pieces[i]);
    }
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    return 0;
}
