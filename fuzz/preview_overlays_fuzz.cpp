// Fuzz target: the overlays the preview draws over its paper pictures, on a
// printer-interface context of an installed Lineo 520: the watermark (a rotated,
// decorated text or a scaled picture file) and the copy-protect swatch or pattern.
// What they draw comes from settings a user's stored stamps and settings files
// hold as any numbers and texts (a stamp's text, font name and style, effect,
// colour, density, angle, size, scale, position, tiling and opacity; the
// copy-protect pattern's text, font, angle, pitch and switches), and the
// watermark's picture is any file the stamp names. Both overlays are asked for
// over the basic page's preview and the two copy-protect samples, as the page
// composes them. No input may crash or read outside a text, a picture's bytes or
// a drawing surface.
//
// Input: 25 numbers of 32 bits, one for each setting in kNumbers' order (the two
// font sizes taken modulo kMostFontPoints); then four texts of a 16-bit length
// (modulo kMostTextUnits) and their UTF-16 units (the watermark's text and font
// name, the copy-protect pattern's text and font name); the rest is the picture
// file the watermark names.
//
// Coverage (libFuzzer's count over the committed corpus, then over that corpus
// grown by a one-minute run): 23 of the 25 functions of
// ui64/preview/preview_overlays.cpp, 231 then 252 of their 612 edges:
// DrawWatermarkOverlay (9 then 10 of 22) with the text (37 then 44 of 78) and the
// picture (21 then 22 of 44: a picture file, one that is none, scaled and tiled),
// DrawCopyProtectOverlay (50 then 58 of 119: the swatch, the repeated and the
// reversed pattern, outlines and the copy guard), the font, measuring and rotation
// helpers and AnswerStampOverlayEvent (5 of 16: the overlay event; the other
// events go to the core's row). Not the sample-key lookup and OverlayColour,
// which the compiler folds into their callers.
//
// Speed: an input sets its settings, writes the picture file and composes three
// pictures of 108 x 91 with their overlays: about 150 inputs a second at a load
// of 22. The stand-in's text drawing renders a whole line before it clips it, so
// the font sizes are kept below kMostFontPoints and the texts below kMostTextUnits:
// a stored size of 51,200 points cost it 6 s an input, a length of 392 units 1 s.
//
// Rate per CPU second (libFuzzer from the committed corpus, -seed=1, 1,000 inputs,
// the CPU time of a run of the corpus alone taken off): 86 to 141 at a load of 28 on
// 8 processors (two runs), 113 to 119 at a load of 30 (three runs), short of 300.
// The three pictures are the drawing stand-in's work: 36% of the time in a profile
// of 800 inputs (laying the paper's background and its key mask 24%, most of it
// decoding the preview bitmaps again for each draw, loading them 4%), the
// sanitizer's allocation and fill of the pictures' bitmaps most of the rest; the
// bitmap reader now chooses a row's depth once instead of at every pixel, which took
// about a fifth off that decoding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/model/node_queries.h"
#include "core/settings/companion_tables.h"
#include "core/settings/control_fields.h"
#include "core/settings/field_access.h"
#include "core/settings/setting_id_names.h"
#include "core/settings/settings_context.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/fuzz_reader.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "ui64/preview/preview_overlays.h"
#include "ui64/preview/value_pictures.h"

namespace {

// The settings the input gives a number each, in its order.
constexpr WORD kNumbers[] = {
    kId_qdmFuncSelectWaterMark, kId_qdmWmKind, kId_wdmWmFontStyle, kId_wdmWmEffect, kId_wdmWmColor,
    kId_wdmWmDensity, kId_wdmWmAngle, kId_wdmWmFontPoint, kId_wdmWmFontScale, kId_wdmWmPosi, kId_wdmWmPosiTile,
    kId_wdmWmOpaque, kId_wdmWmPage, kId_qdmFuncSelectCopyProtect, kId_qdmCopyProtectAngle, kId_qdmCopyProtectColor,
    kId_qdmCopyProtectDensity, kId_qdmCopyProtectFontPoint, kId_qdmCopyProtectFontStyle,
    kId_qdmCopyProtectFuncSelectCopyGuard, kId_qdmCopyProtectFuncSelectOutline, kId_qdmCopyProtectFuncSelectRepeat,
    kId_qdmCopyProtectFuncSelectReverse, kId_qdmCopyProtectLinePitch, kId_qdmCopyProtectPosi};
constexpr WORD kTexts[] = {kId_wdmWmChar, kId_wdmWmFontName, kId_qdmCopyProtectChar, kId_qdmCopyProtectFontName};
constexpr size_t kMostTextUnits = 80;
constexpr ULONGLONG kMostFontPoints = 144;
constexpr WCHAR kPictureFile[] = u"C:\\Docs\\mark.bmp";
constexpr INT kWidth = 108, kHeight = 91;

// The watermark record of the basic page's preview: the stamp-editing settings.
const WatermarkOverlayRecord kWatermark = {
    kWatermarkExtraKind, kId_wdmWmChar, kId_wdmWmFontName, kId_wdmWmFontStyle, kId_wdmWmEffect, kId_wdmWmColor,
    kId_wdmWmDensity, kId_wdmWmAngle, kId_wdmWmFontPoint, kId_wdmWmImage, kId_wdmWmFontScale, kId_wdmWmPosi,
    kId_wdmWmPosiTile, kId_wdmWmOpaque, kId_wdmWmPage};

void Fail(const char* what) {
    std::fprintf(stderr, "preview_overlays: %s\n", what);
    std::abort();
}

struct Run {
    SettingsContext* ctx = nullptr;
    HWND page = nullptr, window = nullptr;
    DialogControlRow rows[3]{};
};

DialogControlRow Control(SettingsContext* ctx, HWND window, const char* symbol, const void* extra) {
    const SymbolRow* found = FindSymbolByName(symbol);
    if (found == nullptr) Fail("a preview symbol is missing");
    DialogControlRow row{};
    row.symbolKey = found->symbolKey;
    SetControlWord(&row, kControlKindOffset, 2);
    SetControlItemNode(&row, FindSettingItemNode(ctx, row.symbolKey));
    SetControlWindow(&row, window);
    SetControlExtraRecord(&row, extra);
    return row;
}

Run* RunState() {
    static Run* run = [] {
        auto* made = new Run;
        made->ctx = OpenInterfaceFuzzContext();
        if (made->ctx == nullptr) Fail("the printer or its context could not be made");
        made->page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                     nullptr, nullptr);
        made->window = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 10, kWidth, kHeight, made->page,
                                       nullptr, nullptr, nullptr);
        if (made->window == nullptr) Fail("the preview's window could not be made");
        made->rows[0] = Control(made->ctx, made->window, "QPD_IDC_BASIC_PREVIEW_2039", &kWatermark);
        made->rows[1] = Control(made->ctx, made->window, "QPD_IDC_ILLEGALCOPY_PROTECT_STATIC_PRINDED_PREVIEW", nullptr);
        made->rows[2] = Control(made->ctx, made->window, "QPD_IDC_ILLEGALCOPY_PROTECT_STATIC_COPIED_PREVIEW", nullptr);
        return made;
    }();
    return run;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run* run = RunState();
    SettingsContext* ctx = run->ctx;
    FuzzReader in(data, size);
    for (WORD id : kNumbers) {
        ULONGLONG value = in.Word(4);
        // The driver's road is the same for any size past the picture's (see above).
        if (id == kId_wdmWmFontPoint || id == kId_qdmCopyProtectFontPoint) value %= kMostFontPoints;
        SetFieldValue(ctx, id, value);
    }
    for (WORD id : kTexts) {
        const std::u16string text = in.Units(in.Word(2) % kMostTextUnits);
        FieldDescriptor* field = FindFieldDescriptor(ctx, id);
        if (field != nullptr) SetFieldText(ctx, field, text.c_str());
    }
    std::string picture;
    while (!in.AtEnd()) picture.push_back(static_cast<char>(in.Byte()));
    if (!WriteFuzzInput(kPictureFile, reinterpret_cast<const uint8_t*>(picture.data()), picture.size()))
        Fail("the picture file could not be written");
    FieldDescriptor* image = FindFieldDescriptor(ctx, kId_wdmWmImage);
    if (image != nullptr) SetFieldText(ctx, image, kPictureFile);

    for (DialogControlRow& row : run->rows) ComposeValuePicture(ctx, nullptr, &row, nullptr, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // The printer's install and the context are made before the first input: on a
    // loaded machine, at a low priority, they took longer than an input may, and the
    // run stopped on its first (empty) input as a hang.
    RunState();
    return 0;
}
