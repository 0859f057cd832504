// Fuzz target: the driver interface's opening and closing exports as a careless or
// hostile program calls them, on an installed Lineo 520: QVEXDrvCheckAPIVer and
// QVEXDrvEnable with the printer's name, that name altered (case, a cut, a tail,
// a byte inside it), a long or empty text or no name at all; QVEXDrvDisable and
// QVEXDrvGetLastError with handles it got, handles already closed, bogus values and
// 0. No call may crash or leak; every handle the input opened is closed at its end.
//
// Input: calls, each an opcode byte followed by what that call reads; missing bytes
// read as zero.
//
// The process is set up as an install has it: the printer installed and its
// printer-interface library loadable, since an enable reads the printer's settings
// record through it (without it every enable failed).
//
// Coverage (libFuzzer's count over the committed corpus): the four exports it calls
// (QVEXDrvCheckAPIVer, QVEXDrvEnable, QVEXDrvDisable, QVEXDrvGetLastError) on open,
// closed, twice-closed and bogus handles; 9 of the 10 functions of
// exclude/drv/exports/api_enable.cpp (not InitApiVersion, which QVEXDrvInit calls);
// of exclude/drv/frame/api_handles.cpp the registration, lookup and release of a
// handle (3 of 7; the others belong to the library's detach and list sizes).
//
// Speed: an enable that finds the printer builds a settings context; the others
// answer at once.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 1,000 inputs,
// the CPU time of a run of the corpus alone taken off, three runs): 46 to 72 at a
// load of 30 to 32 on 8 processors (84 in one run of 600 inputs at a load of 19; 123
// between the 1,000th and the 3,000th input of one run at a load of 30 to 33, once
// libFuzzer's list of rare features is short), short of 300. An enable that finds
// the printer builds two settings contexts from the model and the printer's stored
// settings: the printer-interface library's, for the record the enable fetches
// through it, and the handle's own. Both are steps the enable must take, of two
// modes no one context serves, and the disable flushes every parked context, so the
// next enable builds both again. In a profile of 600 inputs at a load of 19 the
// enables are a fifth of the time (the library's pass 10%, the handle's context 8%),
// libFuzzer's bookkeeping of each input's features 31% (its list of rare features
// 27%, long while a run is young), the sanitizer's allocation, fill and first touch
// of fresh blocks about 15%, and the machine's case-blind path lookup, which lists a
// folder for each file it opens, about 8%. The leak check runs every
// kLeakCheckPeriod inputs (after each input it was 3% of the time); fewer open
// handles saved nothing measurable.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exclude/drv/exports/api_exports.h"
#include "exclude/drv/frame/api_frame.h"
#include "exclude/exc_process.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "tools/printer_install.h"

namespace {

constexpr int kMostCalls = 12;
constexpr size_t kMostHandles = 4;

const std::string& PrinterName() {
    static const std::string name = [] {
        const std::u16string wide = DriverName(LineoModel::Lineo520, Brand::Vorna);
        return std::string(wide.begin(), wide.end());
    }();
    return name;
}

// The process as an installed driver has it: the printer installed, and its
// printer-interface library loadable as its own library, since an enable reads the
// printer's settings record through it as every program's first request does.
bool Ready() {
    static const bool ready = [] {
        ExcProcessAttach();
        RegisterOwnLibraries(QVEX_BINARY_DIR);
        return OpenLineoFuzzPrinter() != nullptr;
    }();
    return ready;
}

// A printer name from the input: null, the printer's own, or one altered or made up.
// Answers false for null.
bool Name(FuzzReader& in, std::string* name) {
    *name = PrinterName();
    switch (in.Byte() % 7) {
    case 0: return false;
    case 1: break;
    case 2:  // another letter case
        for (char& c : *name)
            if (in.Byte() & 1) c = static_cast<char>(c ^ 0x20);
        break;
    case 3: name->resize(in.Byte() % (name->size() + 1)); break;
    case 4: *name += in.Text(300); break;
    case 5: (*name)[in.Byte() % name->size()] = static_cast<char>(in.Byte()); break;
    default: *name = in.Text(600); break;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Ready()) return 0;
    FuzzReader in(data, size);
    std::vector<ApiHandle> open;
    std::vector<ApiHandle> closed;
    for (int call = 0; call < kMostCalls && !in.AtEnd(); ++call) {
        std::string name;
        switch (in.Byte() % 4) {
        case 0: {
            const bool named = Name(in, &name);
            QVEXDrvCheckAPIVer(named ? name.c_str() : nullptr);
            break;
        }
        case 1: {
            if (open.size() >= kMostHandles) break;
            const bool named = Name(in, &name);
            if (const ApiHandle handle = QVEXDrvEnable(named ? name.c_str() : nullptr); handle != 0)
                open.push_back(handle);
            break;
        }
        case 2:
        case 3: {
            // A handle of this input, one it closed, or any value.
            ApiHandle handle = static_cast<ApiHandle>(in.Word(4));
            const uint8_t pick = in.Byte();
            if ((pick & 3) == 1 && !open.empty()) handle = open[pick % open.size()];
            if ((pick & 3) == 2 && !closed.empty()) handle = closed[pick % closed.size()];
            if (in.Byte() & 1) {
                QVEXDrvGetLastError(handle);
                break;
            }
            QVEXDrvDisable(handle);
            for (size_t i = 0; i < open.size(); ++i) {
                if (open[i] != handle) continue;
                closed.push_back(handle);
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
            break;
        }
        }
    }
    for (ApiHandle handle : open) QVEXDrvDisable(handle);
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    // The install and what the inputs share are made before the first input: on a
    // loaded machine at a low priority they can take longer than an input may.
    Ready();
    return 0;
}
