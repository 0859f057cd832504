// Fuzz target: an application's escape (outside input) on a device context of the
// Lineo 520, enabled the way the graphics engine does it. The escape number, the
// input bytes and both sizes come from the fuzz input; the input and output buffers
// are as long as their sizes say, on the heap, the bytes past them poisoned, so any
// access outside either is caught. A setting escape changes what the job's first commands carry, so after
// each escape the job-start commands are expanded, framed as the job's first block
// and read back: every line must stay a command of the model description, whatever
// the escape stored.
//
// Input: escape number (4 bytes), input size (2 bytes), output size (2 bytes), all
// little-endian, then the input bytes; an input buffer longer than the bytes left is
// zero-filled. Sizes are 16-bit so that a run never allocates more than 64 KiB.
//
// Speed: an escape needs an enabled device context, and the job-start commands are
// expanded and read back after it: expanding them (twice, sizing and writing) takes
// about an eighth of an input's time now that an expansion reads the item chain
// once instead of once per setting (it was two fifths), enabling the PDEV about a
// tenth, and the sanitizer's filling of fresh blocks most of the rest. The input and
// output buffers are kept for the run. About 250 inputs a second of a core under the
// sanitizers (140 before).
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off): 372 at a load of 32 to 34 on
// 8 processors.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "fuzz/graphics_library_run.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/pdev/pdev.h"
#include "gr64/stream/command_templates.h"
#include "gr64/stream/option_text_table.h"
#include "platform/eng_objects.h"
#include "platform/modules.h"
#include "platform/spooler.h"
#include "tools/job_stream_reader.h"
#include "tools/printer_install.h"

namespace {

using EscapeFn = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

constexpr size_t kHeaderSize = 8;
constexpr char kUniversalExit[] = "\x1B%-12345X";

uint32_t Word(const uint8_t* data, size_t size, size_t at, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes && at + i < size; ++i) value |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return value;
}

// A buffer of `length` bytes (null for none) holding what the input has, any access
// past its end caught as in a block of exactly that size.
BYTE* Buffer(ReusedBuffer* room, size_t length, const uint8_t* bytes, size_t available) {
    return length == 0 ? nullptr : room->Take(length, bytes, available);
}

// Expands the job-start commands as the job's first block and reads it back. A
// failed expansion is a clean refusal; a block that reads wrong, or a line that no
// longer begins as a command (a stored value that ended its line), is a fault.
void CheckJobStart(SettingsContext* ctx) {
    int length = 0;
    const int sized = ExpandJobStartCommands(ctx, 0, nullptr, &length);
    if (sized < 0) return;
    if (sized == 0 ? length != 0 : length <= 0) std::abort();
    std::string block(kHeaderSize + static_cast<size_t>(length) + 1, '\0');
    int written = -1;
    if (length > 0) {
        if (ExpandJobStartCommands(ctx, length, block.data() + kHeaderSize, &written) != 0) std::abort();
        if (written != length || block[kHeaderSize + static_cast<size_t>(length)] != 0) std::abort();
    }
    block.pop_back();  // the closing zero byte is not part of the block
    block[0] = static_cast<char>(kBlockJobCommands);
    for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<char>((static_cast<uint32_t>(length) >> (8 * i)) & 0xFF);
    JobStream stream;
    if (!ReadJobStream(reinterpret_cast<const BYTE*>(block.data()), block.size(), &stream)) std::abort();
    if (stream.blocks.size() != 1 || stream.blocks[0].length != static_cast<DWORD>(length)) std::abort();
    for (const StreamLine& line : stream.lines) {
        std::string text = line.text;
        if (text.rfind(kUniversalExit, 0) == 0) text.erase(0, sizeof kUniversalExit - 1);
        if (text.rfind("@PJL", 0) != 0) {
            std::fprintf(stderr, "driver_escape: a job-start line that is no command: %s\n", line.text.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GraphicsLibraryRun* run = GraphicsLibraryRunState();
    if (run->printer == nullptr || run->hooks.c == 0) {
        // A run that cannot set up its printer and library would test nothing.
        std::fprintf(stderr, "driver_escape: the printer or the graphics library could not be set up\n");
        std::abort();
    }
    const ULONG escape = Word(data, size, 0, 4);
    const size_t inputSize = Word(data, size, 4, 2);
    const size_t outputSize = Word(data, size, 6, 2);
    const uint8_t* bytes = size > kHeaderSize ? data + kHeaderSize : data;
    const size_t available = size > kHeaderSize ? size - kHeaderSize : 0;
    static ReusedBuffer inputRoom, outputRoom;
    BYTE* input = Buffer(&inputRoom, inputSize, bytes, available);
    BYTE* output = Buffer(&outputRoom, outputSize, nullptr, 0);

    GDIINFO gdi{};
    DEVINFO dev{};
    auto enablePdev = Hook<EnablePdevFn>(run->hooks, INDEX_DrvEnablePDEV);
    DHPDEV pdev = enablePdev(nullptr, nullptr, 0, nullptr, sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev),
                             &dev, nullptr, nullptr, run->printer);
    if (pdev == nullptr) {
        std::fprintf(stderr, "driver_escape: the printer's own settings enabled no device context\n");
        std::abort();
    }
    HDEV device = QvexCreateEngineDevice(&run->hooks, pdev);
    Hook<CompletePdevFn>(run->hooks, INDEX_DrvCompletePDEV)(pdev, device);
    HSURF surface = Hook<EnableSurfaceFn>(run->hooks, INDEX_DrvEnableSurface)(pdev);
    SURFOBJ* object = surface != nullptr ? EngLockSurface(surface) : nullptr;
    SURFOBJ fallback{};
    fallback.dhpdev = pdev;
    Hook<EscapeFn>(run->hooks, INDEX_DrvEscape)(object != nullptr ? object : &fallback, escape,
                                                static_cast<ULONG>(inputSize), input,
                                                static_cast<ULONG>(outputSize), output);
    CheckJobStart(reinterpret_cast<Pdev*>(pdev)->settings);

    if (object != nullptr) EngUnlockSurface(object);
    if (surface != nullptr) Hook<PdevFn>(run->hooks, INDEX_DrvDisableSurface)(pdev);
    Hook<PdevFn>(run->hooks, INDEX_DrvDisablePDEV)(pdev);
    QvexDeleteEngineDevice(device);
    // Each input starts from the printer's own settings and the library's own text rows.
    ResetOptionTextTable();
    ResetParkedContexts();
    return 0;
}
