// Fuzz target: the answers of an output filter, a library another maker installs in
// front of the output module, which the graphics library binds when a document
// starts and drives through the interface table the filter hands back. A double
// announced as such a filter answers every call from the input: whether it gives a
// table, which of the table's seven entries it fills, what its open, start and end
// of document, start and end of page, write and close answer, the job handle it
// opens and how many bytes each write says it took. A document is started, the
// pages the input asks for printed and the document ended, as the engine does.
//
// The library must answer for the filter's failures and nothing else: the document
// starts exactly when the filter gives a table and its open entry answers yes; every
// entry is called with the job handle the open gave, only between the open and the
// close, and never after the table was given back; no write follows a write that
// failed or took another count than it was given; the table a filter gives is given
// back once, and nothing of it is kept once the document has ended or failed.
//
// Input: the filter's answers, read front to back as the calls come (an exhausted
// input answers zeros): IQVEXGetInterface (a byte: bit 0 answers no, bit 1 gives no
// table) and the entries it fills (a byte, one bit an entry), the open (a byte: 0
// answers no, bit 1 opens a null job), then for each start of document, page call,
// end of document and close a byte whose bit 0 answers no, and for each write a
// byte (low bits: the count taken is the count given, one less, one more or 0;
// bit 2 answers no). The page count is the first byte's high nibble (at most 3).
//
// Coverage (libFuzzer's count over the committed corpus, then over that corpus
// grown by a four-minute run; functions inlined into a caller count in it): every
// function of gr64/stream/filter_chain.cpp, BuildFilterChain (6 of 46 edges),
// BindFilterInterface with each of its refusals (5 of 15), FilterEntryAt (2 of 6),
// CallFilterJobEntry with an entry and without (4 of 12), DisposeFilterInterface
// (3 of 12) and DropFilter (3 of 9); of the document flow, loading the output side
// (8 of 39), opening the job through the filter (7 of 24) and unloading it (5 of
// 13), DrvStartDoc (9 of 38), DrvStartPage (9 then 11 of 31), DrvSendPage (6 then
// 8 of 25), DrvEndDoc (3 of 11) and WriteOutput with each kind of failed write (9
// of 23). Most edges left are the sanitizers' own checks, and the roads of the
// output module a filter stands in front of.
//
// Speed: an input is a device context, a document of up to three empty pages and
// the filter's calls, none of which touches a file: about 250 inputs a second at a
// load of 17.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 1,500 inputs,
// the CPU time of a run of the corpus alone taken off): 277 at a load of 17 on 8
// processors, 164 to 207 at a load of 33 to 36 (three runs), short of 300: the
// document start's rebuild of the job's settings from the stored ones, which no
// input is let off, is a fifth of the time in a profile of 800 inputs (the
// printer-data reads 6%, the INI reads 5%), the enable 5%, libFuzzer's feature
// bookkeeping 8%.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "fuzz/graphics_library_run.h"
#include "fuzz/fuzz_reader.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/pdev.h"
#include "gr64/stream/document_flow.h"
#include "gr64/stream/filter_chain.h"
#include "platform/eng_objects.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "tools/printer_install.h"

namespace {

constexpr char kFilterPath[] = "C:\\Program Files\\Filters\\Hostile.dll";
constexpr char16_t kFilterPathWide[] = u"C:\\Program Files\\Filters\\Hostile.dll";
constexpr char kFilterKey[] = "Software\\VORNA\\QvexPlugins\\iQVEXFilter\\com.vorna.hostile";
constexpr size_t kTableSize = 60;
constexpr size_t kEntryAt[] = {FILTER_ENTRY_OPEN,       FILTER_ENTRY_CLOSE,    FILTER_ENTRY_START_DOC,
                               FILTER_ENTRY_END_DOC,    FILTER_ENTRY_START_PAGE, FILTER_ENTRY_END_PAGE,
                               FILTER_ENTRY_WRITE};

void Fail(const char* what) {
    std::fprintf(stderr, "output_filter_answers: %s\n", what);
    std::abort();
}

// What the filter answered and saw for the current input.
struct Filter {
    FuzzReader answers;
    BYTE table[kTableSize] = {};
    bool tableGiven = false;   // a table is out and not given back
    int disposes = 0;
    bool open = false;         // between a successful open and the close
    HANDLE job = nullptr;
    bool writeFailed = false;  // a write answered no or took another count
    bool opened = false;       // the open answered yes
    bool closes = false;       // the table holds a close entry
};
Filter gFilter;

void CheckJob(HANDLE job, const char* entry) {
    if (!gFilter.tableGiven) Fail(entry);
    if (!gFilter.open) Fail("an entry was called outside the open job");
    if (job != gFilter.job) Fail("an entry was called with another job than the open gave");
}

BOOL Answer() { return (gFilter.answers.Byte() & 1) == 0 ? TRUE : FALSE; }

BOOL Open(HANDLE* job, LPSTR* chain) {
    if (!gFilter.tableGiven) Fail("open was called without a table");
    // The chain: this filter's path first, the output module's last, then the end mark.
    if (chain == nullptr || chain[0] == nullptr || std::strcmp(chain[0], kFilterPath) != 0 || chain[1] == nullptr)
        Fail("the chain does not start with the filter and name the module");
    size_t n = 1;
    while (chain[n] != nullptr) ++n;
    if (n != 2) Fail("the chain holds other libraries than the filter and the module");
    const uint8_t answer = gFilter.answers.Byte();
    if (answer == 0) return FALSE;
    gFilter.job = (answer & 2) != 0 ? nullptr : reinterpret_cast<HANDLE>(uintptr_t(0x7000) + answer);
    *job = gFilter.job;
    gFilter.open = true;
    gFilter.opened = true;
    return TRUE;
}
BOOL Close(HANDLE job) {
    CheckJob(job, "close was called after the table was given back");
    gFilter.open = false;
    return Answer();
}
BOOL StartDoc(HANDLE job, HANDLE, DWORD) {
    CheckJob(job, "start of document was called after the table was given back");
    return Answer();
}
BOOL JobEntry(HANDLE job) {
    CheckJob(job, "a page or document entry was called after the table was given back");
    return Answer();
}
BOOL Write(HANDLE job, LPVOID bytes, DWORD length, DWORD* written) {
    CheckJob(job, "write was called after the table was given back");
    if (gFilter.writeFailed) Fail("a write followed a failed write");
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < length; ++i) sum = BYTE(sum + static_cast<const BYTE*>(bytes)[i]);
    const uint8_t answer = gFilter.answers.Byte();
    static constexpr DWORD kOff[] = {0, DWORD(-1), 1, 0};
    *written = (answer & 3) == 3 ? 0 : length + kOff[answer & 3];
    const BOOL ok = (answer & 4) == 0 ? TRUE : FALSE;
    if (!ok || *written != length) gFilter.writeFailed = true;
    return ok;
}

BOOL GetInterface(DWORD, BYTE** table) {
    if (gFilter.tableGiven) Fail("a table was asked for while one was out");
    const uint8_t answer = gFilter.answers.Byte();
    const uint8_t filled = gFilter.answers.Byte();
    void* const entries[] = {reinterpret_cast<void*>(&Open),     reinterpret_cast<void*>(&Close),
                             reinterpret_cast<void*>(&StartDoc), reinterpret_cast<void*>(&JobEntry),
                             reinterpret_cast<void*>(&JobEntry), reinterpret_cast<void*>(&JobEntry),
                             reinterpret_cast<void*>(&Write)};
    std::memset(gFilter.table, 0xEE, sizeof gFilter.table);
    for (size_t i = 0; i < 7; ++i) {
        void* entry = (filled >> i) & 1 ? entries[i] : nullptr;
        std::memcpy(gFilter.table + kEntryAt[i], &entry, sizeof entry);
    }
    gFilter.closes = (filled & 2) != 0;
    if ((answer & 2) == 0) {
        *table = gFilter.table;
        gFilter.tableGiven = (answer & 1) == 0;
    }
    return (answer & 1) == 0 ? TRUE : FALSE;
}
void DisposeInterface(BYTE* table) {
    if (table != gFilter.table || !gFilter.tableGiven) Fail("a table was given back that was not out");
    gFilter.tableGiven = false;
    ++gFilter.disposes;
}

struct Run {
    HANDLE printer = nullptr;
};

// The printer and the library, set up on the first input, with the double installed
// at its announced path; the settings context parked then is reused by every input.
const Run* TheRun() {
    static Run* run = [] {
        auto* state = new Run;
        if (LoadInstalledGraphicsLibrary() == nullptr) return state;
        WriteFuzzInput(kFilterPathWide, reinterpret_cast<const uint8_t*>("double"), 6);
        QvexRegisterModule(u"Hostile.dll",
                           {{kFilterGetInterfaceName, reinterpret_cast<FARPROC>(&GetInterface)},
                            {kFilterDisposeInterfaceName, reinterpret_cast<FARPROC>(&DisposeInterface)}});
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kFilterKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return state;
        RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(kFilterPath), sizeof kFilterPath);
        const DWORD raw = 0;
        RegSetValueExA(key, "ForceRAW", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&raw), sizeof raw);
        RegCloseKey(key);
        state->printer = OpenParkedPrinter();
        return state;
    }();
    return run;
}

// Nothing of the filter stays with the device context once its document is over.
void CheckReleased(const Pdev* pdev) {
    if (gFilter.tableGiven) Fail("the filter's table was not given back");
    if (gFilter.disposes > 1) Fail("the filter's table was given back twice");
    if (pdev->filterInterface != nullptr || pdev->channel.write != nullptr) Fail("the filter's table is kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Run* run = TheRun();
    if (run->printer == nullptr) Fail("the printer or the graphics library could not be set up");
    if (size < 1) return 0;
    const int pages = (data[0] >> 4) % 4;
    gFilter = Filter{};
    gFilter.answers = FuzzReader(data + 1, size - 1);

    GDIINFO gdi{};
    DEVINFO dev{};
    auto* pdev = static_cast<Pdev*>(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof(gdi),
                                                  reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr,
                                                  nullptr, run->printer));
    if (pdev == nullptr) Fail("the printer's own settings enabled no device context");
    if (pdev->filterInUse == 0) Fail("the announced filter is not in use");
    SURFOBJ surface{};
    surface.dhpdev = pdev;
    WCHAR name[] = u"Filtered";
    const BOOL started = DrvStartDoc(&surface, name, 7);
    if ((started != FALSE) != gFilter.opened) Fail("the document's start does not follow the filter's open");
    if (started) {
        for (int page = 0; page < pages; ++page) {
            const bool failedBefore = gFilter.writeFailed;
            const BOOL opened = DrvStartPage(&surface);
            const BOOL sent = DrvSendPage(&surface);
            if (failedBefore && opened) Fail("a page started after a write failed");
            (void)sent;
        }
        DrvEndDoc(&surface, 0);
        if (gFilter.open && gFilter.closes) Fail("the job was not closed");
    }
    CheckReleased(pdev);
    DrvDisablePDEV(pdev);
    ResetParkedContexts();
    return 0;
}
