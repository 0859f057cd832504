// Fuzz target: the printer data the graphics library reads when a device context is
// enabled and a document starts, through its hooks as the engine calls them, on the
// Lineo 520. Anybody who may change the printer's data can store any type and any
// length under each name the library reads: the installed options and trays, the
// locks, the stored font tables, the authentication and user-code switches, the
// bidirectional flag, the help and log file names the job's commands carry. The
// input stores values under those names, and a device context is enabled, a
// document started, one page printed and the document ended; the stream the output
// module receives must read back as a well-formed job. No value may crash the
// library or make it read outside a value, and every value is put back after the
// input.
//
// Input: byte 0 (bit 0) leaves the page out; then values, each a 16-bit name number
// (0xFFFF ends the values; the number is taken modulo the list of names), a type
// byte (modulo 12), a 16-bit length and that many bytes (at most eight values).
//
// Roads: every input starts its document, whose start reads the stored values of
// every area again (the stored settings, the locks, the bidirectional flag); one
// input in 16 (every committed seed) first drops the parked context, so that the
// context's settings are built afresh from the printer data (the font tables, the
// help file's name), as a process's first context is.
//
// Coverage (libFuzzer's count over the committed corpus, then over that corpus
// grown by a four-minute run; functions inlined into a caller count in it): the
// readers of the stored values, LoadStoredSettings (3 of 7 edges) with
// LoadFieldFromPrinterData (9 of 23), ApplyLockedValues (9 of 26),
// UpdateBidiConfigFlag (2 of 8) with IsBidiFlagSetInPrinterData (3 of 3), the help
// file's name read into the context (3 then 4 of 13), the font lists' count and
// table readers (LoadFontLists 2 then 3 of 9, LoadFontSubstitutionTable 5 then 7
// of 16, ReadFontTableRows 4 then 6 of 12, and the table written back from the
// model when its stored count is refused), ReadPrinterDataValue (2 of 5). Most
// edges left are the sanitizers' own checks. Not reached: the start-of-document
// import of the job-control items (which reads the authentication switch) runs
// only in builds with that switch on (job_control_start reads it), and the
// Lineo 520's job commands carry neither the log file's nor the library's name.
//
// Speed: an input is a document (its settings rebuilt from about 120 printer-data
// values at its start) and one page, written back to the printer data it changed:
// about 60 inputs a second at a load of 17.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, the CPU time of
// a run of the corpus alone taken off): 120 at a load of 18 on 8 processors (1,500
// inputs), 49 to 73 at a load of 30 to 33 (1,000 inputs, three runs), short of 300.
// The document start rebuilds the settings from about 120 printer-data values (12%
// of the time in a profile of 800 inputs), the enable's context 5%, storing and
// putting back the input's values 3%; libFuzzer's feature bookkeeping 17%, and the
// sanitizer's allocation and fill of fresh blocks and the machine's case-blind path
// lookup most of the rest.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings/context_cache.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/graphics_library_run.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/pdev.h"
#include "gr64/stream/document_flow.h"
#include "platform/eng_objects.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "tools/job_stream_reader.h"
#include "tools/printer_install.h"

namespace {

// Every printer-data name the library reads while a context's settings are built,
// a context is enabled and a document runs on the Lineo 520, in the order it first
// reads them (as the printer-data calls were listed); the log file's name is read
// by the job's commands of models that carry it.
constexpr const char16_t* kNames[] = {
    u"HelpFileName", u"Tray1", u"Tray2", u"Tray3", u"Tray4", u"Tray5", u"Tray6", u"Tray8", u"Tray9",
    u"ServerUse", u"UserCodeUse", u"RAM", u"RAMType", u"Duplex", u"LCT1", u"LCT2", u"TrayExpansion", u"Tray7",
    u"OutSideTray", u"MailBox1", u"PlockMatic", u"HDD", u"PunchUnit", u"Ostrel", u"FinTrok", u"Fin100",
    u"CVRFeeder", u"FinMFNA23", u"FinMFEU24", u"FinMFNE4", u"FinMFNoPunch", u"Fin50NA23", u"Fin50EU24",
    u"Fin50NE4", u"Fin50NoPunch", u"Fin100NA2", u"Fin100EU2", u"Fin100NE4", u"Fin100NoPunch", u"1StepNum",
    u"Tray1Field", u"Tray2Field", u"Tray3Field", u"Tray4Field", u"Tray5Field", u"Tray6Field", u"Tray7Field",
    u"CVRField", u"CVRField2", u"Tray1Orient", u"Tray2Orient", u"Tray3Orient", u"Tray4Orient", u"Tray5Orient",
    u"Tray6Orient", u"Tray7Orient", u"CVROrient", u"CVROrient2", u"Tray1Paper", u"Tray2Paper", u"Tray3Paper",
    u"Tray4Paper", u"Tray5Paper", u"Tray6Paper", u"Tray7Paper", u"CVRPaper", u"CVRPaper2", u"Tray1Media",
    u"Tray2Media", u"Tray3Media", u"Tray4Media", u"Tray5Media", u"Tray6Media", u"Tray7Media", u"CVRMedia",
    u"CVRMedia2", u"Tray1Lock", u"Tray2Lock", u"Tray3Lock", u"Tray4Lock", u"Tray5Lock", u"Tray6Lock",
    u"Tray7Lock", u"CVRLock", u"CVRLock2", u"DllUserCode", u"Other", u"Logging", u"CoverTray", u"MarkTray",
    u"ChapterTray1", u"ChapterTray2", u"ChapterTray3", u"TrayChapterSep1", u"TrayChapterSep2",
    u"TrayChapterSep3", u"ReverseCoverTray", u"FoldingUnit", u"RingBinder", u"PerfectBinder", u"FoldingPunch",
    u"FoldingFan", u"FoldingFolder", u"MultiFoldingUnit", u"CuttingUnit", u"Stacker", u"2ndStacker",
    u"AuthenticationMode", u"AuthenticationSecureMode", u"TakeOver", u"ReduceFont", u"qdmLockInfo",
    u"qdmLock000InfoBit", u"qdmLock001InfoBit", u"LockResolutionBoth", u"DeviceFontNum", u"DeviceFont",
    u"OptionFontNum", u"OptionFont", u"FontTableNum", u"TTFontTable1", u"DevFontTable1", u"TTFontTable2",
    u"DevFontTable2", u"TTFontTable3", u"DevFontTable3", u"BidiFlag", u"LogFileName",
};

constexpr size_t kMostValues = 8;
// One input in this many has its device context's settings built afresh from the
// printer data, as the first context of a process is (the reused context keeps
// what the build read: the font tables, the help file's name, the lock defaults).
constexpr unsigned kFreshBuildShare = 16;

void Fail(const char* what) {
    std::fprintf(stderr, "graphics_printer_data: %s\n", what);
    std::abort();
}

struct Written {
    size_t name;
    KeptPrinterValue kept;
};

struct Run {
    HANDLE printer = nullptr;
    std::vector<Written> written;  // this input's values, kept for the whole run
};

// The printer and the library, set up on the first input, with the output module a
// capture of the stream in memory; the settings context parked then is reused by
// every input and put back after it.
Run* TheRun() {
    static Run* run = [] {
        auto* state = new Run;
        if (LoadInstalledGraphicsLibrary() == nullptr) return state;
        CaptureOutputInMemory();
        state->printer = OpenParkedPrinter();
        return state;
    }();
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run->printer == nullptr) Fail("the printer or the graphics library could not be set up");
    if (size < 1) return 0;
    HANDLE printer = run->printer;
    const bool page = (data[0] & 1) == 0;
    std::vector<Written>& written = run->written;
    written.clear();
    size_t at = 1;
    for (size_t values = 0; at + 2 <= size && values < kMostValues; ++values) {
        const unsigned number = data[at] | data[at + 1] << 8;
        at += 2;
        if (number == 0xFFFF || at + 3 > size) break;
        const size_t name = number % std::size(kNames);
        const DWORD type = data[at] % 12;
        size_t length = data[at + 1] | data[at + 2] << 8;
        at += 3;
        length = std::min(length, size - at);
        if (std::none_of(written.begin(), written.end(), [&](const Written& w) { return w.name == name; }))
            written.push_back({name, KeepPrinterValue(printer, kNames[name])});
        SetPrinterDataW(printer, kNames[name], type, data + at, static_cast<DWORD>(length));
        at += length;
    }

    // The parked context is dropped so that this input's context is built from the
    // values it stored.
    const bool fresh = TakesCostlyRoad(data, size, kFreshBuildShare);
    if (fresh) FlushContextCache(1);

    CapturedStream().clear();
    GDIINFO gdi{};
    DEVINFO dev{};
    auto* pdev = static_cast<Pdev*>(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof(gdi),
                                                  reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr,
                                                  nullptr, printer));
    bool printed = false;
    if (pdev != nullptr) {
        pdev->emfSpooling = 0;
        SURFOBJ surface{};
        surface.dhpdev = pdev;
        WCHAR name[] = u"Stored values";
        if (DrvStartDoc(&surface, name, 7)) {
            printed = !page || (DrvStartPage(&surface) && DrvSendPage(&surface));
            printed = DrvEndDoc(&surface, 0) && printed;
        }
        DrvDisablePDEV(pdev);
    }
    if (printed) {
        JobStream stream;
        const std::string& bytes = CapturedStream();
        if (!ReadJobStream(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &stream)) {
            std::fprintf(stderr, "graphics_printer_data: the stream reads wrong: %s\n", stream.error.c_str());
            std::abort();
        }
    }
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        PutBackPrinterValue(printer, kNames[it->name], it->kept);
    if (fresh) {
        // The context built from this input's values gives way to one of the
        // printer's own, which the next inputs go back to.
        FlushContextCache(1);
        ParkPrintersContext(printer);
    }
    ResetParkedContexts();
    return 0;
}
