// The text hook: every run of text an application draws on a page of this driver.
// In the banding mode the engine draws it; otherwise it goes to the output module as
// display-list records in one of three forms (glyph bitmaps, characters with a font
// description, or glyph outlines), with its opaque and underline rectangles.

#include <cstring>

#include "core/settings/value_names.h"
#include "gr64/pdev/pdev.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/colour_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/stream/display_list_records.h"
#include "gr64/text/device_fonts.h"
#include "gr64/text/glyph_text.h"
#include "gr64/text/text_output.h"
#include "gr64/text/text_runs.h"

namespace {

constexpr DWORD kNoSolidColour = 0xFFFFFFFF;
constexpr DWORD kWhite = 0xFFFFFF;

bool IsEmpty(const RECTL& rect) {
    return rect.left == rect.right || rect.top == rect.bottom;
}

// Completes a text colour state and sends it with its background mode and ROP.
bool SendTextColours(Pdev* pdev, ColourState* colours, BRUSHOBJ* foreBrush, MIX mix) {
    colours->stroke = 0;
    colours->hasStrokeColour = 0;
    colours->foreground = SwapColourBytes(colours->foreground);
    colours->background = SwapColourBytes(colours->background);
    colours->kind = COLOUR_KIND_TEXT;
    colours->hostIcm = foreBrush != nullptr && (foreBrush->flColorType & BR_HOST_ICM) != 0 ? 1 : 0;
    return SetColourState(pdev, colours) && SetBackgroundMode(pdev, colours->backgroundMode) &&
           SetRop3(pdev, MixToRop3(mix & 0xFF));
}

// Takes a brush's colours into the colour state: a solid brush draws its colour on a
// transparent background, a pattern brush its two colours opaquely (white without a
// realized record).
void BrushColours(const BRUSHOBJ* brush, const BrushRecord* record, ColourState* colours) {
    if (brush->iSolidColor != kNoSolidColour) {
        colours->backgroundMode = 1;
        colours->foreground = brush->iSolidColor;
        colours->background = kWhite;
    } else {
        colours->backgroundMode = 2;
        colours->foreground = record != nullptr ? record->foreground : kWhite;
        colours->background = record != nullptr ? record->background : kWhite;
    }
}

// Fills the opaque rectangle behind the text with the opaque brush.
bool FillOpaqueRect(Pdev* pdev, SURFOBJ* target, const RECTL* rect, BRUSHOBJ* opaqueBrush, BRUSHOBJ* foreBrush,
                    POINTL* brushOrigin, MIX mix) {
    ColourState colours{};
    if (!MixToColourState(pdev, mix, &colours, 0)) return false;
    BrushColours(opaqueBrush, GetBrushRecord(pdev, target, opaqueBrush, brushOrigin), &colours);
    return SendTextColours(pdev, &colours, foreBrush, mix) &&
           WriteFillRectRecord(&pdev->channel, rect, nullptr, RECT_KIND_FILL) != nullptr;
}

// Sends the brush and colours the text is drawn with.
bool SetTextState(Pdev* pdev, SURFOBJ* target, BRUSHOBJ* foreBrush, POINTL* brushOrigin, MIX mix) {
    ColourState colours{};
    if (!MixToColourState(pdev, mix, &colours, 0)) return false;
    if (foreBrush == nullptr) {
        colours.backgroundMode = 1;
        colours.foreground = 0;
        colours.background = kWhite;
        return SendTextColours(pdev, &colours, foreBrush, mix);
    }
    const BrushRecord* record = GetBrushRecord(pdev, target, foreBrush, brushOrigin);
    if (!SetBrush(pdev, record)) return false;
    BrushColours(foreBrush, record, &colours);
    return SendTextColours(pdev, &colours, foreBrush, mix);
}

// Whether the run's glyphs go as bitmaps: the glyph download switch is on and no
// print mode asks for the font description.
bool UsesGlyphBitmaps(const Pdev* pdev) {
    return pdev->glyphDownload != 0 && pdev->printMethod != kVal_PrnMethod_5 && pdev->apiUse == 0 &&
           pdev->settingsRecordCondition == 0;
}

}  // namespace

BOOL DrvTextOut(SURFOBJ* target, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects, RECTL* opaqueRect,
                BRUSHOBJ* foreBrush, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) {
    Pdev* pdev = PdevOfSurface(target);
    const IFIMETRICS* ifi = text != nullptr && font != nullptr && pdev != nullptr ? FONTOBJ_pifi(font) : nullptr;
    if (ifi == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->drawNothing != 0) return TRUE;
    if ((pdev->flags & PDEV_JOB_FAILED) != 0) return FALSE;
    if (pdev->banding != 0) {
        POINTL zero{0, 0};
        return EngTextOut(target, text, font, clip, extraRects, opaqueRect, foreBrush, opaqueBrush,
                          brushOrigin != nullptr ? brushOrigin : &zero, mix);
    }
    if (PrepareClip(pdev, clip) == -1) return FALSE;

    if (opaqueBrush != nullptr && opaqueRect != nullptr && !IsEmpty(*opaqueRect) &&
        !FillOpaqueRect(pdev, target, opaqueRect, opaqueBrush, foreBrush, brushOrigin, mix))
        return FALSE;
    if (!SetTextState(pdev, target, foreBrush, brushOrigin, mix)) return FALSE;

    XFORMOBJ* transform = FONTOBJ_pxoGetXform(font);
    FLOATOBJ_XFORM xform{};
    if (transform == nullptr || XFORMOBJ_iGetFloatObjXform(transform, &xform) == DDI_ERROR) return FALSE;
    RunMetrics metrics{};
    ComputeRunMetrics(ifi, &xform, &metrics);

    // The descriptor starts zeroed: the font records count the face name up to the
    // first zero unit of its field.
    FontDescriptor fd;
    std::memset(&fd, 0, sizeof fd);
    fd.internalLeading = static_cast<SHORT>(metrics.internalLeading > 0x7FFF ? 0x7FFF : metrics.internalLeading);
    BOOL drawn;
    if (UsesGlyphBitmaps(pdev)) {
        if (!SelectGlyphFont(pdev, text, font, clip, ifi, &xform, metrics.emWidth, metrics.emHeight, &fd)) return FALSE;
        drawn = fd.fontKind == FONT_KIND_DEVICE
                    ? EmitTextRun(pdev, font, text, metrics.emWidth, metrics.emHeight, metrics.ascent, &fd)
                    : EmitTextGlyphs(pdev, font, text, metrics.emWidth, metrics.emHeight, metrics.ascent,
                                     metrics.descent, &xform, &fd);
    } else {
        if (!SelectDeviceFont(pdev, text, font, clip, ifi, &xform, metrics.emWidth, metrics.emHeight, &fd))
            return FALSE;
        drawn = fd.fontKind == FONT_KIND_DEVICE
                    ? EmitTextRun(pdev, font, text, metrics.emWidth, metrics.emHeight, metrics.ascent, &fd)
                    : EmitGlyphOutlines(pdev, font, text);
    }
    if (!drawn) return FALSE;

    // Underline and strike-out: the list ends at its first empty rectangle.
    for (const RECTL* rect = extraRects; rect != nullptr && !IsEmpty(*rect); ++rect)
        if (WriteFillRectRecord(&pdev->channel, rect, nullptr, RECT_KIND_FILL) == nullptr) return FALSE;
    return TRUE;
}

ULONG DrvGetGlyphMode(DHPDEV /*pdev*/, FONTOBJ* /*font*/) {
    // The engine keeps glyph bitmaps for every font: text goes out as bitmaps, or
    // as characters and outlines the engine also gives.
    return FO_GLYPHBITS;
}
