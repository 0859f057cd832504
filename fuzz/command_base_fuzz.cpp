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
// when the base is refused; nothing else is built per input. Every input then asks
// about each of its pieces' keywords: the questions are steered by the input's own
// bytes, so no input is let off them.
//
// Profile (perf with call stacks, a fuzzing run of 40 s from the committed seeds and
// a grown corpus of 168 inputs, the machine at a load of 15 to 30 on 8 processors):
// the input's calls are four fifths of the time and the rebuild three fifths.
// Before, the copy of the setting catalogue was 18% (nearly all of it the zeroing of
// its 183 KB block of rows, fresh pages from the sanitizer's allocator for each
// build, and 4% more in the kernel unmapping them), and once it was gone the copy of
// the dialog pages took its place at 19% (1,291 control rows in 80 blocks, again
// mostly the first touch of memory the sanitizer had not handed out before). A
// rebuild now takes over the old context's catalogue block and dialog page table
// and writes their rows afresh (0.6% and 1.3%), and a first build no longer zeroes
// rows it writes whole. In the new profile the stored settings' load is 24% (the
// printer-data reads 9%, the INI reads 6%), the model defaults 16%, the working
// record and settings buffers 16% (the first touch of their blocks: page faults are
// 15% of all, and fall as the sanitizer's quarantine fills and recycles), the job
// control's user code 3%, the model image 3%; the questions 6%, the updates 1%,
// libFuzzer's feature collection 10%; the printer's install (3%) is once per run.
// Replaying the grown corpus three times (504 inputs) with every road taken, the
// builds in turn at a load of 6: 42,000 page faults instead of 97,000, 2.2 s of CPU
// instead of 4.0 (at a load of 17: 4.7 instead of 7.6). Fuzzing for 60 s from the
// committed seeds, both builds at once: at a load of 6 to 10, 491 and 406 inputs a
// second in two runs (every input asking) against 281 and 159 (one in four asking);
// at a load of 18 to 20, 30 against 18. What is left of a rebuild is what a base
// must pay: the defaults, the stored settings' load and the buffers it fills. The
// inputs leave the caches changed, and libFuzzer ran each such input again for its
// leak check: the check runs every kLeakCheckPeriod inputs instead.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 1,500 inputs,
// the CPU time of a run of the corpus alone taken off, three runs): 126 to 135 at a
// load of 32 to 34 on 8 processors (176 in one run at a load of 19; 156 between the
// 1,500th and the 4,500th input of one run at a load of 35), short of 300. The
// rebuild a base must pay is three tenths of the time in a profile of 1,000 inputs
// (the stored settings' load 15%: the printer-data reads 7%, the INI reads 4%; the
// model defaults 8%), libFuzzer's feature bookkeeping 14%, the sanitizer's
// allocation and fill of fresh blocks about 15%, and the machine's case-blind path
// lookup, which lists a folder for each file it opens, about 5% (the figures above
// were inputs a second by the clock at a lower load).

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
    int changeSize = 0;
    ExcSetCommandBase(handle, pieces[0].c_str(), &changeSize);
    ReadBack(handle);
    for (size_t i = 1; i < pieces.size() && i < 16; ++i) {
        ExcUpdateCommand(handle, pieces[i].c_str(), &changeSize);
        ReadBack(handle);
        AskAbout(handle, pieces[i]);
    }
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    // The install and what the inputs share are made before the first input: on a
    // loaded machine at a low priority they can take longer than an input may.
    ExcFuzzPrinterName();
    return 0;
}
