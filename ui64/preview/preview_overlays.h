// The overlays drawn over the paper of a picture control: the watermark (a rotated,
// decorated text or a scaled picture) and the copy-protect pattern, both asked for
// with context event 7 and answered by the stamp module's row. Also the records and
// the tables the value pictures and the overlays share.
#pragma once

#include <cstddef>

#include "platform/wingdi.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct DialogControlRow;

// A control's extra record of kind 1: the six colour-adjust settings of a quality
// sample (brightness, contrast, saturation, red, green and blue balance).
struct ColourAdjustRecord {
    WORD kind;  // 1
    WORD unused[2];
    WORD settings[6];
};
static_assert(sizeof(ColourAdjustRecord) == 18 && offsetof(ColourAdjustRecord, settings) == 6);

// A control's extra record of kind 8: the settings a watermark over its paper reads.
struct WatermarkOverlayRecord {
    WORD kind;  // 8
    WORD text;
    WORD fontName;
    WORD fontStyle;
    WORD effect;
    WORD colour;
    WORD density;
    WORD angle;
    WORD fontPoints;
    WORD pictureFile;
    WORD pictureScale;
    WORD position;
    WORD tiling;
    WORD opaque;
    WORD page;  // not used for drawing
};
static_assert(sizeof(WatermarkOverlayRecord) == 30);
static_assert(offsetof(WatermarkOverlayRecord, angle) == 14 && offsetof(WatermarkOverlayRecord, opaque) == 26);

inline constexpr WORD kColourAdjustExtraKind = 1;
inline constexpr WORD kWatermarkExtraKind = 8;

// The paper pictures over which an overlay is asked for, each list ended by 0, and
// the box of each orientation.
inline constexpr int kPortraitPaperPictureCount = 22;
inline constexpr int kLandscapePaperPictureCount = 26;
extern const WORD kPortraitPaperPictures[kPortraitPaperPictureCount + 1];
extern const WORD kLandscapePaperPictures[kLandscapePaperPictureCount + 1];
inline constexpr INT kPortraitBoxWidth = 50, kPortraitBoxHeight = 69;
inline constexpr INT kLandscapeBoxWidth = 68, kLandscapeBoxHeight = 50;

// 100 * sin d and 100 * cos d for d = 0..359, rounded.
inline constexpr int kTrigEntries = 360;
extern const SHORT kSinTable[kTrigEntries];
extern const SHORT kCosTable[kTrigEntries];

// The colour of grey level `grey` under overlay colour number `number`: 1 red, 2
// green, 3 blue, 4 green and blue, 5 red and blue, 6 red and green at 255, the other
// channels at the grey level; any other number a plain grey.
COLORREF OverlayColour(INT grey, ULONGLONG number);
// Where a box of bw x bh goes inside a drawing area of w x h under position number
// `number` (0 centre, 2 top centre, 4 top right, 8 bottom left, 16 bottom centre, 32
// bottom right, any other the top left).
POINT OverlayPosition(ULONGLONG number, INT w, INT h, INT bw, INT bh);

// Draws the watermark over the paper of `control` into the composition; 0 when
// nothing was drawn (no watermark record, watermarks off, no composition).
INT DrawWatermarkOverlay(SettingsContext* ctx, DialogControlRow* control, INT boxWidth, INT boxHeight, HDC dc,
                         const RECT* rect);
// Draws the copy-protect swatch or pattern over a copy-protect sample picture; 0
// when nothing was drawn (another control, copy protection off, no composition).
INT DrawCopyProtectOverlay(SettingsContext* ctx, DialogControlRow* control, INT boxWidth, INT boxHeight, HDC dc,
                           const RECT* rect);

// The event handler of the interface library's stamp row: answers event 7 with both
// overlays and 1; every other event goes to the core's stamp row.
int AnswerStampOverlayEvent(SettingsContext* ctx, DWORD event, void* record, void* privateData);
