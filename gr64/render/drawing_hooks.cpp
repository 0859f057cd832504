// The drawing hooks of blits, stretches and copies, and the colour hooks. Each
// drawing call passes one gate, then draws nothing, lets the engine draw (always on
// a band bitmap), turns the call into state and drawing records, or refuses it; the
// colour hooks answer halftoning for every colour and keep one colour transform.

#include "gr64/render/drawing_hooks.h"

#include "gr64/pdev/pdev.h"
#include "gr64/render/clip_records.h"
#include "gr64/render/colour_records.h"
#include "gr64/render/drawing_records.h"
#include "gr64/render/image_render.h"
#include "gr64/stream/display_list_records.h"
#include "platform/files.h"

namespace {

constexpr ROP4 ROP4_KEEP_DESTINATION = 0xAAAA;
constexpr ROP4 ROP4_SOURCE_COPY = 0xCCCC;
constexpr ROP4 ROP4_SOURCE_THROUGH_MASK = 0xCCAA;
constexpr DWORD ROP3_SOURCE_COPY = 0xCC;
constexpr DWORD WHITE = 0xFFFFFF;
constexpr DWORD BACKGROUND_TRANSPARENT = 1;
constexpr DWORD BACKGROUND_OPAQUE = 2;

// The colour adjustment a halftoning stretch gets when the engine passes none.
constexpr COLORADJUSTMENT DEFAULT_COLOR_ADJUSTMENT = {
    sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};

// What a hook answers for a gate outcome other than GATE_DRAW.
BOOL GateAnswer(DrawingGate gate) {
    return gate == GATE_NOTHING ? TRUE : FALSE;
}

bool IsMonochromeProcess(const Pdev* pdev) {
    return pdev->colourProcess == 1 && pdev->colourMode == 1;
}

// Background mode of a ROP4: transparent when the background ROP3 keeps the
// destination.
DWORD BackgroundModeOf(ROP4 rop4) {
    return ((rop4 >> 8) & 0xFF) == 0xAA ? BACKGROUND_TRANSPARENT : BACKGROUND_OPAQUE;
}

// The ROP3 a blit with a source is drawn with: a source copied through no mask is a
// plain source copy.
DWORD BlitRop3(ROP4 rop4, const SURFOBJ* mask) {
    return rop4 == ROP4_SOURCE_THROUGH_MASK && mask == nullptr ? ROP3_SOURCE_COPY : (rop4 & 0xFF);
}

// Sets the brush of a blit with a source and its colours: the brush's, or white
// when there is none to realize. FALSE when the brush record cannot be written.
BOOL SetBlitBrush(Pdev* pdev, SURFOBJ* target, BRUSHOBJ* brush, POINTL* origin, ColourState* colours) {
    colours->foreground = colours->background = WHITE;
    if (brush == nullptr) return TRUE;
    BrushRecord* record = GetBrushRecord(pdev, target, brush, origin);
    if (record == nullptr) return TRUE;
    if (!SetBrush(pdev, record)) return FALSE;
    colours->foreground = record->foreground;
    colours->background = record->background;
    return TRUE;
}

// A blit whose source is drawn: brush, background mode, ROP and colours, the clip,
// then the image.
BOOL BlitWithSource(Pdev* pdev, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                    ROP4 rop4) {
    ColourState colours{};
    if (!SetBlitBrush(pdev, target, brush, brushOrigin, &colours)) return FALSE;
    colours.backgroundMode = WORD(BackgroundModeOf(rop4));
    if (!SetBackgroundMode(pdev, colours.backgroundMode)) return FALSE;
    if (!SetRop3(pdev, BlitRop3(rop4, mask))) return FALSE;
    colours.kind = COLOUR_KIND_BLIT;
    colours.hostIcm = BrushHostIcm(brush);
    colours.foreground = SwapColourBytes(colours.foreground);
    colours.background = SwapColourBytes(colours.background);
    if (!SetColourState(pdev, &colours)) return FALSE;
    if (PrepareClip(pdev, clip) < 0) return FALSE;
    return RenderBitBlt(pdev, xlate, source, brushOrigin, targetRect, sourcePoint, mask, maskPoint, rop4);
}

// The clip of a fill as spans when the curve-limit switch is set and the region's
// path passes the curve limit. TRUE when the spans were written and the fill is done.
bool FillAsClipSpans(Pdev* pdev, CLIPOBJ* clip, const RECTL* targetRect) {
    if (pdev->curveLimit == 0 || clip == nullptr || clip->iDComplexity != DC_COMPLEX) return false;
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (path == nullptr) return false;
    bool done = false;
    if (path->cCurves > PATH_CURVE_LIMIT) {
        done = PrepareClip(pdev, nullptr) >= 0 && EmitClipSpans(&pdev->channel, clip, targetRect) != nullptr;
    }
    EngDeletePath(path);
    return done;
}

// A blit that fills the target rectangle with a brush (no source drawn).
BOOL BlitFill(Pdev* pdev, SURFOBJ* target, CLIPOBJ* clip, RECTL* targetRect, BRUSHOBJ* brush, POINTL* brushOrigin,
              ROP4 rop4) {
    const DWORD foregroundRop3 = rop4 & 0xFF;
    BrushRecord* record;
    if (foregroundRop3 == 0x00 || foregroundRop3 == 0xFF || (foregroundRop3 == 0x55 && brush == nullptr)) {
        record = &pdev->solidBrush;
        *record = SolidBrushRecord{};
        record->foreground = foregroundRop3 == 0x00 ? 0x000000 : WHITE;
        record->background = WHITE;
    } else {
        record = GetBrushRecord(pdev, target, brush, brushOrigin);
    }
    if (!SetBrush(pdev, record)) return FALSE;

    ColourState colours{};
    MixToColourState(pdev, RopToMix(rop4), &colours, 0);
    colours.foreground = SwapColourBytes(record->foreground);
    colours.background = SwapColourBytes(record->background);
    colours.kind = COLOUR_KIND_FILL;
    colours.hostIcm = BrushHostIcm(brush);
    if (!SetColourState(pdev, &colours) || !SetBackgroundMode(pdev, colours.backgroundMode)) return FALSE;
    if (!SetRop3(pdev, MixToRop3(colours.foregroundMix))) return FALSE;

    if (FillAsClipSpans(pdev, clip, targetRect)) return TRUE;
    if (PrepareClip(pdev, clip) < 0) return FALSE;
    return WriteFillRectRecord(&pdev->channel, targetRect, targetRect, 1) != nullptr;
}

}  // namespace

void DropColourTransform(Pdev* pdev) {
    if (pdev->colourTransform != nullptr) DeleteColorTransform(pdev->colourTransform);
    if (pdev->colourProfile != nullptr) CloseColorProfile(pdev->colourProfile);
    pdev->colourTransform = nullptr;
    pdev->colourProfile = nullptr;
}

WORD BrushHostIcm(const BRUSHOBJ* brush) {
    return brush != nullptr ? WORD(brush->flColorType & BR_HOST_ICM) : 0;
}

DrawingGate PassDrawingGate(const Pdev* pdev) {
    if (!IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GATE_INVALID;
    }
    if (pdev->drawNothing != 0) return GATE_NOTHING;
    if (pdev->flags & PDEV_JOB_FAILED) return GATE_FAILED;
    return GATE_DRAW;
}

BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    Pdev* pdev = PdevOfSurface(target);
    DrawingGate gate = PassDrawingGate(pdev);
    if (gate != GATE_DRAW) return GateAnswer(gate);
    if (pdev->banding != 0) {
        return EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush, brushOrigin,
                         rop4);
    }
    if (rop4 == ROP4_KEEP_DESTINATION) return TRUE;
    if (targetRect == nullptr) return FALSE;
    const DWORD foregroundRop3 = rop4 & 0xFF;
    if (source != nullptr && foregroundRop3 != 0x00 && foregroundRop3 != 0xFF) {
        return BlitWithSource(pdev, target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush,
                              brushOrigin, rop4);
    }
    return BlitFill(pdev, target, clip, targetRect, brush, brushOrigin, rop4);
}

BOOL DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode) {
    Pdev* pdev = PdevOfSurface(target);
    DrawingGate gate = PassDrawingGate(pdev);
    if (gate != GATE_DRAW) return GateAnswer(gate);
    if (pdev->banding != 0) {
        if (IsMonochromeProcess(pdev)) mode = HALFTONE;
        return EngStretchBlt(target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceRect,
                             maskPoint, mode);
    }
    if (source == nullptr || source->iType != STYPE_BITMAP) return FALSE;
    if (pdev->oneBitDeviceSurface != 0 && IsMonochromeProcess(pdev)) {
        COLORADJUSTMENT fallback = DEFAULT_COLOR_ADJUSTMENT;
        return EngStretchBlt(target, source, mask, clip, xlate, adjustment != nullptr ? adjustment : &fallback,
                             halftoneOrigin, targetRect, sourceRect, maskPoint, HALFTONE);
    }
    if (targetRect == nullptr || sourceRect == nullptr) return FALSE;
    if (PrepareClip(pdev, clip) < 0 || !SetRop3(pdev, ROP3_SOURCE_COPY)) return FALSE;
    return RenderStretchBlt(pdev, xlate, source, adjustment, halftoneOrigin, targetRect, sourceRect, mask, maskPoint,
                            mask != nullptr ? ROP4_SOURCE_THROUGH_MASK : ROP4_SOURCE_COPY);
}

BOOL DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG /*mode*/, BRUSHOBJ* brush, DWORD rop4) {
    Pdev* pdev = PdevOfSurface(target);
    DrawingGate gate = PassDrawingGate(pdev);
    if (gate != GATE_DRAW) return GateAnswer(gate);
    if (source == nullptr || source->iType != STYPE_BITMAP) return FALSE;
    if (targetRect == nullptr || sourceRect == nullptr) return FALSE;
    ColourState colours{};
    colours.backgroundMode = WORD(BackgroundModeOf(rop4));
    if (!SetBackgroundMode(pdev, colours.backgroundMode)) return FALSE;
    if (!SetBlitBrush(pdev, target, brush, halftoneOrigin, &colours)) return FALSE;
    colours.kind = COLOUR_KIND_BLIT;
    colours.hostIcm = BrushHostIcm(brush);
    colours.foreground = SwapColourBytes(colours.foreground);
    colours.background = SwapColourBytes(colours.background);
    if (!SetColourState(pdev, &colours)) return FALSE;
    if (!SetRop3(pdev, BlitRop3(rop4, mask)) || PrepareClip(pdev, clip) < 0) return FALSE;
    return RenderStretchBlt(pdev, xlate, source, adjustment, halftoneOrigin, targetRect, sourceRect, mask, maskPoint,
                            rop4);
}

BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint) {
    // The engine reads the device surface back: it has no bits, so it reads white.
    if (source == nullptr || source->iType != STYPE_BITMAP) return EngEraseSurface(target, targetRect, 0xFFFFFFFF);
    if (target == nullptr || target->iType != STYPE_DEVICE) return FALSE;
    Pdev* pdev = PdevOfSurface(target);
    DrawingGate gate = PassDrawingGate(pdev);
    if (gate != GATE_DRAW) return GateAnswer(gate);
    if (targetRect == nullptr || sourcePoint == nullptr) return FALSE;
    if (!SetRop3(pdev, ROP3_SOURCE_COPY) || PrepareClip(pdev, clip) < 0) return FALSE;
    return RenderCopyBits(pdev, xlate, source, sourcePoint, targetRect);
}

ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) {
    return DCR_HALFTONE;
}

HANDLE DrvIcmCreateColorTransform(DHPDEV handle, LOGCOLORSPACEW* colorSpace, PVOID, ULONG,
                                  PVOID destinationProfile, ULONG destinationSize, PVOID, ULONG, DWORD) {
    auto* pdev = static_cast<Pdev*>(handle);
    if (!IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // One transform per PDEV: a new one replaces the old, which is deleted rather
    // than lost.
    DropColourTransform(pdev);
    PROFILE profile{PROFILE_MEMBUFFER, destinationProfile, destinationSize};
    HPROFILE opened = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (opened == nullptr) return nullptr;
    HTRANSFORM transform = CreateColorTransformW(colorSpace, opened, nullptr, BEST_MODE);
    pdev->colourProfile = opened;
    pdev->colourTransform = transform;
    return transform;
}

BOOL DrvIcmDeleteColorTransform(DHPDEV handle, HANDLE) {
    auto* pdev = static_cast<Pdev*>(handle);
    if (!IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DropColourTransform(pdev);
    return TRUE;
}
