// Fuzz target: the spooler's printer events as the printer-interface library takes
// them, on an installed Lineo 520: any event number (the four it knows and others),
// any flags and parameter, for the printer's own name, that name altered (case, a
// cut, a tail, a byte inside it), a long or empty text or no name at all. The
// deletion event goes only to names other than the printer's own, so that the
// inputs after it still find the printer set up. No event may crash or leak.
//
// Input: events, each a byte choosing the event, four bytes of flags, eight of the
// parameter and the name (see Name); missing bytes read as zero.
//
// Speed: an initialising event or a new connection on the printer's own name runs
// the printer's setup (its data folder, INI sections and model database entry),
// over a hundred milliseconds of a core under the sanitizers; the other events
// answer at once. In a profile of two and a half minutes of a ten-minute run, from
// its second minute on, the setups are two fifths of the time (their package steps
// a sixth: the user INI's fields saved 8%, the batch install's preparation 3%), the
// data upgrade of a new connection, which runs the setup once more, a fifth, and the
// settings contexts built on the way 29% (the pop-up transfer, whose context is
// built before the setup, 10%). That context is the event's first
// full one, and building it loads the stored settings with their one-time moves (the
// action word stored under its own key, a bidirectional configuration waiting in the
// INI moved to printer data before the setup deletes its section, the batch
// install's hand-over), so reading the two names it is used for from the printer
// instead would change what is stored. Across that profile the sanitizer's runtime
// is 28% (its allocator 8%, the stacks it records for each block 7%), the memory
// calls 12% (mostly the zero fill of each context's copy of the settings' rows, on
// pages fresh from the system), the kernel (file calls, fresh pages) 23%, the
// comparison tracing 14% and libFuzzer's own bookkeeping 2%; while a run reads its
// corpus in, that bookkeeping is a tenth (most of it its count of each feature's
// frequency: a setup reaches some 20,000 features). The leak check runs every
// kLeakCheckPeriod inputs.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/winddiui.h"
#include "tools/printer_install.h"
#include "ui64/entry/printer_events.h"

namespace {

constexpr int kMostEvents = 6;

const std::u16string& PrinterName() {
    static const std::u16string name = DriverName(LineoModel::Lineo520, Brand::Vorna);
    return name;
}

// A printer name from the input: null (false), the printer's own, or one altered or
// made up.
bool Name(FuzzReader& in, std::u16string* name) {
    *name = PrinterName();
    switch (in.Byte() % 7) {
    case 0: return false;
    case 1: break;
    case 2:
        for (char16_t& c : *name)
            if (in.Byte() & 1) c = static_cast<char16_t>(c ^ 0x20);
        break;
    case 3: name->resize(in.Byte() % (name->size() + 1)); break;
    case 4:
        for (char c : in.Text(300)) name->push_back(static_cast<unsigned char>(c));
        break;
    case 5: (*name)[in.Byte() % name->size()] = static_cast<char16_t>(in.Word(2)); break;
    default:
        name->clear();
        for (size_t n = in.Byte() * 4u; n > 0 && !in.AtEnd(); --n) name->push_back(static_cast<char16_t>(in.Word(2)));
        break;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (OpenLineoFuzzPrinter() == nullptr) return 0;
    FuzzReader in(data, size);
    for (int i = 0; i < kMostEvents && !in.AtEnd(); ++i) {
        const uint8_t pick = in.Byte();
        INT event = pick % 8;  // 0 and 5-7 are no events the library knows
        if (pick & 0x80) event = static_cast<INT>(in.Word(4));
        const DWORD flags = in.Word(4);
        const LPARAM parameter = static_cast<LPARAM>(in.Word(4) | static_cast<uint64_t>(in.Word(4)) << 32);
        std::u16string name;
        const bool named = Name(in, &name);
        if (event == PRINTER_EVENT_DELETE && (!named || name == PrinterName())) continue;
        PrinterEventBody(named ? name.data() : nullptr, event, flags, parameter);
    }
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    return 0;
}
