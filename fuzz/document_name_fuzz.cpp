// Fuzz target: an application's document name (outside input) through the start of
// a document and its first page on a device context of the Lineo 520, in the
// Windows-1252 or the double-byte 932 code page. The name becomes the job-name line
// of the job's first page, so the stream is read back and that line checked: its
// block is at most 255 bytes, and its name part holds no control byte and no double
// quote and never ends inside a double-byte character, so no name can end the line
// or start a command of its own.
//
// Input: the first byte chooses the code page (even: 1252, odd: 932); the rest are
// the name's UTF-16 units, little-endian, of any length (an odd last byte is dropped).
//
// Speed (a profile under the sanitizers of 3,000 inputs from the committed corpus):
// each input starts a document, and the job's start rebuilds the job's settings from
// the printer's stored ones, as every document must: about a fifth of the run. The
// load of the stored settings is 13% (it was 37% while each printer-data value and
// user INI key was read on its own, each read looking at its file again; the load
// now reads both from one look at each file). The enable of the device context is
// 7%, the first page (mostly the expansion of the job's commands) 5%, reading the
// stream back for the checks 5%, the set-up 7%. The sanitizer's allocation and fill
// of fresh blocks and their first touch are about a third, libFuzzer's feature
// bookkeeping 12% and the comparison tracing 7%.
//
// Rate per CPU second (libFuzzer with -seed=1 from an empty folder and the committed
// corpus, -runs=0 and -runs=3008, the difference of their user and system CPU time
// over the 3,000 inputs after the corpus): 195 at a load of 16 on 8 processors, 154
// and 155 at a load of 19 to 21, against 138 and 140 for the code before the
// stored-settings load read from one look, run beside it at the same moments. Short
// of 300 on a loaded machine.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine.h"
#include "fuzz/graphics_library_run.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/entry/pdev_lifecycle.h"
#include "gr64/pdev/pdev.h"
#include "gr64/stream/document_flow.h"
#include "platform/codepage.h"
#include "platform/eng_objects.h"
#include "platform/modules.h"
#include "platform/output_module.h"
#include "platform/spooler.h"
#include "tools/job_stream_reader.h"
#include "tools/printer_install.h"

namespace {

constexpr char kJobNamePrefix[] = "@PJL SET JOBNAME = \"";
constexpr size_t kPrefixBytes = sizeof kJobNamePrefix - 1;

struct Run {
    HANDLE printer = nullptr;
};

// The printer and the library, set up on the first input; the output module is a
// capture of the stream in memory, so no input leaves a spooler job behind. Every
// input reuses the settings context parked then, put back after each input.
const Run* RunState() {
    static Run* run = [] {
        auto* state = new Run;
        if (LoadInstalledGraphicsLibrary() == nullptr) return state;
        CaptureOutputInMemory();
        state->printer = OpenParkedPrinter();
        return state;
    }();
    return run;
}

void Fail(const char* what) {
    std::fprintf(stderr, "document_name: %s\n", what);
    std::abort();
}

// Checks the job-name block of a well-formed stream: its bounds and its name part.
void CheckJobName(const JobStream& stream, UINT codePage, bool named) {
    size_t found = 0;
    for (const StreamBlock& block : stream.blocks) {
        if (block.type != kBlockJobCommands) continue;
        const char* payload = CapturedStream().data() + block.offset + kBlockHeaderSize;
        if (block.length < kPrefixBytes || std::memcmp(payload, kJobNamePrefix, kPrefixBytes) != 0) continue;
        ++found;
        if (block.length > 255) Fail("a job-name block longer than 255 bytes");
        if (std::memcmp(payload + block.length - 3, "\"\r\n", 3) != 0) Fail("a job-name line with another end");
        const auto* name = reinterpret_cast<const BYTE*>(payload + kPrefixBytes);
        const size_t length = block.length - kPrefixBytes - 3;
        for (size_t i = 0; i < length; ++i) {
            if (IsDBCSLeadByteEx(codePage, name[i])) {
                if (i + 1 >= length) Fail("a job name that ends inside a double-byte character");
                ++i;
                continue;
            }
            if (name[i] < 0x20) Fail("a control byte in the job name");
            if (name[i] == '"') Fail("a double quote in the job name");
        }
    }
    if (found > 1 || (found == 1) != named) Fail("no job-name line, or more than one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Run* run = RunState();
    if (run->printer == nullptr) Fail("the printer or the graphics library could not be set up");
    const UINT codePage = size > 0 && (data[0] & 1) != 0 ? 932 : 1252;
    std::vector<WCHAR> name;
    for (size_t at = 1; at + 1 < size; at += 2) name.push_back(WCHAR(data[at] | data[at + 1] << 8));
    // The name ends at its first zero unit, as the engine hands it over.
    size_t units = 0;
    while (units < name.size() && name[units] != 0) ++units;
    name.resize(units);
    name.push_back(0);
    QvexSetAnsiCodePage(codePage);
    CapturedStream().clear();

    GDIINFO gdi{};
    DEVINFO dev{};
    auto* pdev = static_cast<Pdev*>(DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof(gdi),
                                                  reinterpret_cast<ULONG*>(&gdi), sizeof(dev), &dev, nullptr,
                                                  nullptr, run->printer));
    if (pdev == nullptr) Fail("the printer's own settings enabled no device context");
    // The document name, not the spooler's, names the job.
    pdev->emfSpooling = 0;
    SURFOBJ surface{};
    surface.dhpdev = pdev;
    if (!DrvStartDoc(&surface, name.data(), 7)) Fail("the document did not start");
    if (!DrvStartPage(&surface)) Fail("the first page did not start");
    if (!DrvSendPage(&surface)) Fail("the first page did not end");
    if (!DrvEndDoc(&surface, 0)) Fail("the document did not end");
    DrvDisablePDEV(pdev);

    JobStream stream;
    const std::string& bytes = CapturedStream();
    if (!ReadJobStream(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &stream)) {
        std::fprintf(stderr, "document_name: the stream reads wrong: %s\n", stream.error.c_str());
        std::abort();
    }
    CheckJobName(stream, codePage, units > 0);
    QvexSetAnsiCodePage(1252);
    ResetParkedContexts();
    return 0;
}
