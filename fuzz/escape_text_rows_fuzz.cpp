// Fuzz target: the escape that carries the printer-interface library's text rows to
// the graphics library at document start, as any program can send it to a device
// context of the Lineo 520: any number of bytes, rows cut short, texts without
// their terminator, codes and string ids of its own, from an address of any
// alignment. The escape goes through the library's DrvEscape on a device context
// enabled once for the run. Every row the bytes hold whole (up to the table's three)
// must take the sent text up to its terminator and at most a row's units less one;
// rows not sent keep their text; every row's text keeps its terminator; the table's
// codes and string ids never change, whatever codes the bytes carry.
//
// Input: byte 0's low three bits shift the buffer's start off its alignment; bytes
// 1-2 give the escape's input size (at most five rows and a few bytes more); the
// rest are the bytes, zero-filled when the input has fewer. The buffer ends exactly
// at the size, so any read past it is caught.
//
// Speed: the device context is enabled once; an input costs one escape and the
// reads of four rows, and the table is emptied again after it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/settings/escape_text_rows.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/graphics_library_run.h"
#include "gr64/stream/driver_escapes.h"
#include "gr64/stream/option_text_table.h"
#include "platform/eng_objects.h"

namespace {

using EscapeFn = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

constexpr size_t kMostBytes = 5 * sizeof(EscapeTextRow) + 64;
// The table's rows and what they carry whatever is sent.
constexpr int kTextRows = kOptionTextRows - 1;
constexpr WORD kCodes[kTextRows] = {731, 733, 735};
constexpr WORD kStringIds[kTextRows] = {15000, 15001, 15002};

struct Run {
    EscapeFn escape = nullptr;
    SURFOBJ surface{};
};

Run* TheRun() {
    static Run* run = []() -> Run* {
        const GraphicsLibraryRun* library = GraphicsLibraryRunState();
        if (library->printer == nullptr) return nullptr;
        auto enablePdev = Hook<EnablePdevFn>(library->hooks, INDEX_DrvEnablePDEV);
        auto completePdev = Hook<CompletePdevFn>(library->hooks, INDEX_DrvCompletePDEV);
        auto* made = new Run;
        made->escape = Hook<EscapeFn>(library->hooks, INDEX_DrvEscape);
        if (enablePdev == nullptr || completePdev == nullptr || made->escape == nullptr) return nullptr;
        GDIINFO gdi{};
        DEVINFO dev{};
        DHPDEV pdev = enablePdev(nullptr, nullptr, 0, nullptr, sizeof(gdi), reinterpret_cast<ULONG*>(&gdi), sizeof(dev),
                                 &dev, nullptr, nullptr, library->printer);
        if (pdev == nullptr) return nullptr;
        completePdev(pdev, QvexCreateEngineDevice(&library->hooks, pdev));
        made->surface.dhpdev = pdev;
        return made;
    }();
    return run;
}

// The text a received row leaves in the table: up to its terminator, at most a
// row's units less one.
std::u16string Sent(const BYTE* row) {
    std::u16string text;
    for (int i = 0; i < kEscapeTextUnits - 1; ++i) {
        WCHAR unit;
        std::memcpy(&unit, row + offsetof(EscapeTextRow, text) + i * sizeof(WCHAR), sizeof unit);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

void Fail(const char* what, int row) {
    std::fprintf(stderr, "escape_text_rows: row %d %s\n", row, what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = TheRun();
    if (run == nullptr) {
        std::fprintf(stderr, "escape_text_rows: the printer or the graphics library could not be set up\n");
        std::abort();
    }
    FuzzReader in(data, size);
    const size_t shift = in.Byte() & 7;
    const size_t length = in.Word(2) % (kMostBytes + 1);
    // The bytes end where the buffer ends; the start moves off its alignment.
    std::vector<BYTE> exact(shift + length);
    BYTE* bytes = exact.data() + shift;
    in.Fill(bytes, length);

    if (run->escape(&run->surface, ESCAPE_SET_OPTION_TEXTS, static_cast<ULONG>(length), length != 0 ? bytes : nullptr, 0,
                    nullptr) != 1)
        Fail("was refused", -1);

    const int received = static_cast<int>(length / sizeof(EscapeTextRow));
    WCHAR text[kEscapeTextUnits];
    for (int row = 0; row < kTextRows; ++row) {
        ReadOptionTextRow(row, text);
        if (text[kEscapeTextUnits - 1] != 0) Fail("lost its terminator", row);
        const std::u16string wanted = row < received ? Sent(bytes + row * sizeof(EscapeTextRow)) : std::u16string();
        if (std::u16string(text) != wanted) Fail(row < received ? "does not hold the text sent" : "changed unsent", row);
        WORD id = 0;
        if (!FindOptionTextRow(kCodes[row], &id) || id != kStringIds[row]) Fail("lost its code or string id", row);
    }
    for (int row = 0; row < received && row < kOptionTextRows; ++row) {
        WORD code;
        std::memcpy(&code, bytes + row * sizeof(EscapeTextRow), sizeof code);
        WORD id = 0;
        const bool known = code == kCodes[0] || code == kCodes[1] || code == kCodes[2];
        if (FindOptionTextRow(code, &id) != (known ? 1 : 0)) Fail("took the sender's code", row);
    }
    ResetOptionTextTable();
    return 0;
}
