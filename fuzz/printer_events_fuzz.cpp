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
// the printer's setup (its data folder, INI sections and model database entry; the
// data upgrade of a new connection runs it once more), over a hundred milliseconds
// of a core under the sanitizers, and a deletion event on that name builds a
// settings context from the stored settings, some milliseconds; the other events,
// and any event on a name the spooler does not take for the printer, answer at
// once. A fuzzing run therefore sends the setup events to the printer's name (as
// the spooler takes it: up to a null, letters in any case) for one input in
// kSetUpShare (128) and the deletion events for one in kContextShare (8), skipping
// them in the other inputs; the replay of the corpus sends every event. That keeps
// a run near 700 inputs a second on a loaded machine, an average of some 1.5 ms.
// In a profile of two minutes of such a run, from when its corpus was read in, the
// setups are half the time (the data upgrade's second setup 18%, the pop-up
// transfer's context, built before the setup, 6%), the deletion events' contexts
// 12%, the other events 1%, and libFuzzer's bookkeeping a third (its count of each
// feature's frequency 27%: a setup reaches some 20,000 features). By where the
// time is spent, the comparison tracing is 17%, the kernel (file calls, fresh
// pages) 11%, the sanitizer's runtime 4% and the memory calls 2%. The pop-up
// transfer's context is the event's first full one, and building it loads the
// stored settings with their one-time moves (the action word stored under its own
// key, a bidirectional configuration waiting in the INI moved to printer data
// before the setup deletes its section, the batch install's hand-over), so reading
// the two names it is used for from the printer instead would change what is
// stored. The leak check runs every kLeakCheckPeriod inputs.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off): 2,220 at a load of 24 to 25
// on 8 processors.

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
// One input in this many runs the printer's setup where its events call for it,
// and one in kContextShare the deletion events on the printer's name (see Speed).
constexpr unsigned kSetUpShare = 128;
constexpr unsigned kContextShare = 8;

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

// Whether the spooler takes `name` for the printer's own: up to its first null,
// equal but for the case of ASCII letters (the printer's name has no others).
bool NamesPrinter(const std::u16string& name) {
    const std::u16string& own = PrinterName();
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    size_t i = 0;
    for (; i < own.size(); ++i)
        if (i >= name.size() || fold(name[i]) != fold(own[i])) return false;
    return i == name.size() || name[i] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (OpenLineoFuzzPrinter() == nullptr) return 0;
    const bool setUps = TakesCostlyRoad(data, size, kSetUpShare);
    const bool contexts = TakesCostlyRoad(data, size, kContextShare);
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
        const bool setsUp = event == PRINTER_EVENT_INITIALIZE || event == PRINTER_EVENT_ADD_CONNECTION;
        const bool deletes = event == PRINTER_EVENT_DELETE_CONNECTION || event == PRINTER_EVENT_DELETE;
        if (named && ((setsUp && !setUps) || (deletes && !contexts)) && NamesPrinter(name)) continue;
        PrinterEventBody(named ? name.data() : nullptr, event, flags, parameter);
    }
    PeriodicLeakCheck();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    KeepLeakChecksPeriodic(argc, argv);
    SetUpBeforeFirstInput();
    return 0;
}
