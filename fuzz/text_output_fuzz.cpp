// Fuzz target: the text hook on a running page, with the font's family and face names
// (UTF-16, as a document's embedded fonts name themselves), the run's text units, its
// positions, its string flags and character increment, and the device context's
// text switches taken from the input. Nothing may crash or touch memory outside its
// own, every font record's face name must stay within its 260-byte field, and the
// page's records must check with the job-stream reader.
//
// Input: switches (1 byte: bit 0 glyph download, bit 1 end-user characters, bit 2
// print method 5, bit 3 an older Windows, bits 4-6 the transform), string flags (2
// bytes), character increment (2 bytes), family and face name lengths in units (1
// byte each), glyph count (1 byte), batch size (1 byte: 0 one batch, bit 7 positions
// given), then the two names, then per glyph its text unit (2 bytes) and its x and y
// (4 bytes each), all little-endian; what the input lacks is zero.
//
// Speed: an input is a page of its own, so that no glyph cached by one input is met
// by the next: a third of its time is the text hook drawing the run twice (each
// glyph's outline built and encoded as a path), over a third reading the page back
// with the job-stream reader (every record decoded, the check this target makes),
// an eighth sending the page and a tenth making and removing the page's device.
// About 100 to 125 inputs a second.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 6,000 inputs,
// the CPU time of a run of the corpus alone taken off): 446 at a load of 32 to 33 on
// 8 processors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gr64/render/clip_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/command_blocks.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/stream/font_descriptor.h"
#include "gr64/stream/glyph_cache.h"
#include "gr64/text/text_output.h"
#include "platform/eng_objects.h"
#include "tests/support/pdev_stream_fixture.h"
#include "tools/job_stream_reader.h"

namespace {

constexpr size_t kHeaderSize = 9;

// Transforms a run may come with: upright, rotated a quarter and an eighth turn,
// mirrored, large, turned over, degenerate and very large.
const XFORML kTransforms[8] = {
    {1.0f / 128, 0.0f, 0.0f, 1.0f / 128, 0.0f, 0.0f},   {0.0f, -1.0f / 128, 1.0f / 128, 0.0f, 0.0f, 0.0f},
    {0.0055f, -0.0055f, 0.0055f, 0.0055f, 0.0f, 0.0f}, {1.0f / 128, 0.0f, 0.0f, -1.0f / 128, 0.0f, 0.0f},
    {0.25f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f},             {-1.0f / 128, 0.0f, 0.0f, -1.0f / 128, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},               {40.0f, 0.0f, 0.0f, 40.0f, 0.0f, 0.0f},
};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
    uint32_t Take(size_t bytes) {
        uint32_t value = 0;
        for (size_t i = 0; i < bytes; ++i, ++at)
            if (at < size) value |= static_cast<uint32_t>(data[at]) << (8 * i);
        return value;
    }
};

std::u16string Name(Reader& in, size_t units) {
    std::u16string name;
    for (size_t i = 0; i < units; ++i) name.push_back(static_cast<char16_t>(in.Take(2)));
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    Reader in{data, size, 0};
    const uint32_t switches = in.Take(1);
    const FLONG accel = in.Take(2);
    const ULONG charInc = in.Take(2);
    const size_t familyUnits = in.Take(1) + 1;
    const size_t faceUnits = in.Take(1) + 1;
    const size_t glyphs = in.Take(1) % 65;
    const uint32_t batching = in.Take(1);
    static_assert(kHeaderSize == 9);

    QvexFontSpec font;
    font.uniq = 1 + (switches >> 4);
    font.familyName = Name(in, familyUnits);
    font.faceName = Name(in, faceUnits);
    font.emHeight = 12;
    font.transform = kTransforms[(switches >> 4) & 7];
    QvexStringSpec run;
    run.accel = accel;
    run.charInc = charInc;
    run.givePositions = (batching & 0x80) != 0;
    run.batchSize = batching & 0x7F;
    for (size_t i = 0; i < glyphs; ++i) {
        const auto unit = static_cast<char16_t>(in.Take(2));
        const auto x = static_cast<LONG>(in.Take(4)), y = static_cast<LONG>(in.Take(4));
        run.text.push_back(unit);
        run.glyphs.push_back(unit);
        run.positions.push_back(POINTL{x, y});
    }
    if (glyphs > 0) {
        const POINTL first = run.positions[0];
        run.background = RECTL{first.x, first.y, static_cast<LONG>(ULONG(first.x) + 10), static_cast<LONG>(ULONG(first.y) + 10)};
    }

    StreamRecorder recorder;
    Pdev* pdev = CreateStreamPdev(&recorder);
    if (pdev == nullptr || !CreateClipTracker(pdev)) std::abort();
    pdev->pageCounter = 1;
    pdev->flags |= PDEV_PAGE_OPEN;
    pdev->glyphDownload = switches & 1;
    pdev->endUserCharacters = (switches >> 1) & 1;
    pdev->printMethod = (switches & 4) != 0 ? 5 : 0;
    pdev->systemVersion.dwMajorVersion = (switches & 8) != 0 ? 5 : 10;
    OutputChannel* channel = &pdev->channel;
    if (!WriteJobStartBlock(channel, nullptr) || !WritePageStartBlock(channel, nullptr) ||
        WritePageSetupRecord(channel, 4800, 6600, 600, 600) == nullptr)
        std::abort();

    SURFOBJ surface{};
    surface.dhpdev = pdev;
    FONTOBJ* fontObject = QvexCreateFont(font);
    STROBJ* text = QvexCreateString(run);
    BRUSHOBJ* black = QvexCreateSolidBrush(0, 0);
    POINTL origin{0, 0};
    RECTL underline[2] = {{0, 0, 100, 2}, {0, 0, 0, 0}};
    // Twice, so that the second run meets the first one's font and cached glyphs.
    for (int pass = 0; pass < 2; ++pass)
        DrvTextOut(&surface, text, fontObject, nullptr, underline, nullptr, black, nullptr, &origin, 0x0D0D);

    if (WritePageEndRecord(channel) == nullptr || !FlushChannel(channel) || !WritePageEndBlock(channel, nullptr))
        std::abort();
    JobStream stream;
    if (!ReadJobStream(recorder.bytes.data(), recorder.bytes.size(), &stream)) std::abort();
    for (const StreamPage& page : stream.pages)
        for (const DisplayListRecord& record : page.records)
            if ((record.opcode == DL_FONT || record.opcode == DL_DOWNLOAD_FONT) &&
                record.faceName.size() >= static_cast<size_t>(FONT_NAME_BYTES))
                std::abort();

    QvexDeleteBrush(black);
    QvexDeleteString(text);
    QvexDeleteFont(fontObject);
    ClearGlyphCache(pdev);
    DestroyStreamPdev(pdev);
    QvexResetEngine();
    return 0;
}
