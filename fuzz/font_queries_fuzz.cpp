// Fuzz target: the engine's font queries, reached through the graphics library's
// hook table as the engine reaches them, with every argument the engine passes
// from the input: the face and file numbers, the query modes, the font object, the
// glyph handles and their count, and the buffers' sizes. The device record is the
// library's own, none, or a copy whose signatures the input overwrites (a record
// the engine hands back after it was torn down). The library announces no device
// fonts: every query must answer that it has none (an empty kerning list, a glyph
// set of none, no widths) and write nothing into the caller's buffers beyond the
// handle it clears. No call may crash or leak.
//
// Input: byte 0 picks the device record (bits 0-1: the library's, none, or a
// damaged copy) and with bit 2 passes no place for the font's id; byte 1 the
// face's sign; then the face and file numbers (32 bits each), the modes of the
// font tree, font data and width queries (32 bits each), a glyph count (16 bits,
// at most 1,024) and a data size (32 bits); the rest fills the font object and
// then the glyph handles.
//
// Coverage (libFuzzer's count over the committed corpus): all 4 functions of
// gr64/text/font_queries.cpp and each of their answers (DrvQueryFont,
// DrvQueryFontTree with the kerning pairs, the glyph set and another mode,
// DrvQueryFontData, DrvQueryAdvanceWidths with no glyphs, a bad mode and glyphs
// asked for), each with a valid, a missing and a damaged device record and with
// and without a place for the font's id: 18 of their 20 edges (both sides of each
// null check of the id are taken; the count leaves one edge of each unmarked).
//
// Speed: an input is four calls that read nothing beyond their arguments, on a
// device record made once per run: about 21,000 inputs a second at a load of 28.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 20,000 inputs,
// the CPU time of a run of the corpus alone taken off, two runs): 16,658 and 19,221
// at a load of 35 on 8 processors.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_reader.h"
#include "gr64/entry/driver_entry.h"
#include "gr64/pdev/pdev.h"
#include "platform/winddi.h"
#include "tests/support/pdev_stream_fixture.h"

namespace {

using QueryFontFn = IFIMETRICS* (*)(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*);
using QueryFontTreeFn = PVOID (*)(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*);
using QueryFontDataFn = LONG (*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG);
using QueryAdvanceWidthsFn = BOOL (*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG);

constexpr ULONG kMostGlyphs = 1024;
constexpr BYTE kUntouched = 0xA5;

void Fail(const char* what) {
    std::fprintf(stderr, "font_queries: %s\n", what);
    std::abort();
}

template <typename Fn>
Fn HookOf(const DRVENABLEDATA& table, ULONG index) {
    for (ULONG i = 0; i < table.c; ++i)
        if (table.pdrvfn[i].iFunc == index) return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(table.pdrvfn[i].pfn));
    Fail("a font query is missing from the hook table");
    return nullptr;
}

bool Untouched(const std::vector<BYTE>& bytes) {
    for (BYTE b : bytes)
        if (b != kUntouched) return false;
    return true;
}

struct Run {
    StreamRecorder recorder;
    Pdev* pdev = nullptr;
    QueryFontFn queryFont = nullptr;
    QueryFontTreeFn queryFontTree = nullptr;
    QueryFontDataFn queryFontData = nullptr;
    QueryAdvanceWidthsFn queryAdvanceWidths = nullptr;
};

Run* RunState() {
    static Run* run = [] {
        auto* made = new Run;
        made->pdev = CreateStreamPdev(&made->recorder);
        DRVENABLEDATA table{};
        if (made->pdev == nullptr || !DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof(table), &table))
            Fail("the device record or the hook table could not be made");
        made->queryFont = HookOf<QueryFontFn>(table, INDEX_DrvQueryFont);
        made->queryFontTree = HookOf<QueryFontTreeFn>(table, INDEX_DrvQueryFontTree);
        made->queryFontData = HookOf<QueryFontDataFn>(table, INDEX_DrvQueryFontData);
        made->queryAdvanceWidths = HookOf<QueryAdvanceWidthsFn>(table, INDEX_DrvQueryAdvanceWidths);
        return made;
    }();
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = RunState();
    FuzzReader in(data, size);
    const uint8_t choice = in.Byte();
    const uint8_t which = choice & 3;
    const bool noId = (choice & 4) != 0;
    const bool negativeFace = (in.Byte() & 1) != 0;
    ULONG face = in.Word(4);
    if (negativeFace) face |= 0x80000000u;
    const ULONG_PTR file = in.Word(4);
    const ULONG treeMode = in.Word(4) % 8;
    const ULONG dataMode = in.Word(4);
    const ULONG widthMode = in.Word(4) % 4;
    const ULONG count = in.Word(2) % (kMostGlyphs + 1);
    const ULONG dataSize = in.Word(4) % 4097;
    FONTOBJ font{};
    in.Fill(&font, sizeof font);
    font.pvConsumer = nullptr;
    font.pvProducer = nullptr;
    std::vector<HGLYPH> glyphs(count);
    if (count != 0) in.Fill(glyphs.data(), count * sizeof(HGLYPH));

    // The device record: the library's own, none, or a copy with its signatures
    // overwritten by the input (a record already torn down).
    static std::vector<BYTE> damaged(sizeof(Pdev));
    Pdev* pdev = run->pdev;
    if (which == 1) pdev = nullptr;
    else if (which >= 2) {
        std::memcpy(damaged.data(), run->pdev, sizeof(Pdev));
        pdev = reinterpret_cast<Pdev*>(damaged.data());
        pdev->signature ^= face | 1;
        if (which == 3) pdev->endSignature ^= ULONG(file) | 1;
    }
    const bool valid = IsValidPdev(pdev) != FALSE;

    ULONG_PTR id = 0x5A5A;
    if (run->queryFont(pdev, file, face, noId ? nullptr : &id) != nullptr || id != (noId ? 0x5A5A : 0))
        Fail("a device font was announced");
    id = noId ? 0 : 0x5A5A;
    const PVOID tree = run->queryFontTree(pdev, file, face, treeMode, noId ? nullptr : &id);
    if (id != 0) Fail("a font tree's id was left set");
    if (tree != nullptr) {
        if (!valid || treeMode != QFT_KERNPAIRS) Fail("a font tree other than the empty kerning list");
        ULONGLONG pair = 1;
        std::memcpy(&pair, tree, sizeof pair);
        if (pair != 0) Fail("the kerning list is not empty");
    }

    static std::vector<BYTE> buffer;
    buffer.assign(dataSize, kUntouched);
    GLYPHDATA glyphData;
    std::memset(&glyphData, kUntouched, sizeof glyphData);
    const HGLYPH glyph = count != 0 ? glyphs[0] : 0;
    if (run->queryFontData(pdev, &font, dataMode, glyph, &glyphData, dataSize != 0 ? buffer.data() : nullptr,
                           dataSize) != static_cast<LONG>(FD_ERROR))
        Fail("font data was answered");
    std::vector<BYTE> glyphBytes(sizeof glyphData);
    std::memcpy(glyphBytes.data(), &glyphData, sizeof glyphData);
    if (!Untouched(buffer) || !Untouched(glyphBytes)) Fail("a font-data buffer was written");

    static std::vector<BYTE> widths;
    widths.assign(size_t(count) * sizeof(USHORT), kUntouched);
    const BOOL answered = run->queryAdvanceWidths(pdev, &font, widthMode, count != 0 ? glyphs.data() : nullptr,
                                                  count != 0 ? widths.data() : nullptr, count);
    const bool expected = valid && (widthMode == QAW_GETWIDTHS || widthMode == QAW_GETEASYWIDTHS) && count == 0;
    if ((answered != FALSE) != expected) Fail("widths were answered otherwise than for no font");
    if (!Untouched(widths)) Fail("widths were written for a font the library does not have");
    return 0;
}
